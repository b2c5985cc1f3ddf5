#include "app/Application.h"

#include "app/AppLook.h"
#include "data/DbError.h"
#include "widgets/ComboPopupWidth.h"
#include "widgets/Prompter.h"

namespace ostrel {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Organisation and application name give the application-data folder (Ostrel/ostrel).
    // No display name: Qt would append it to every title bar ("登录 — …"), and each
    // window's title is its caption alone; the product title is shown where it belongs
    // (main window, about box, start-up messages).
    setApplicationName(QStringLiteral("ostrel"));
    setOrganizationName(QStringLiteral("Ostrel"));
    setApplicationVersion(QStringLiteral("3.2"));
    setWindowIcon(AppLook::programIcon());
    ComboPopupWidth::install();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        Prompter::current().message(QStringLiteral("错误"), e.message(), Prompter::Icon::Critical);
    } catch (const std::exception& e) {
        Prompter::current().message(QStringLiteral("错误"), QString::fromLocal8Bit(e.what()), Prompter::Icon::Critical);
    }
    return false;
}

} // namespace ostrel
