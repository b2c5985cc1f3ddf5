#include "app/Application.h"

#include "app/AppLook.h"
#include "data/DbError.h"
#include "widgets/Prompter.h"

namespace ostrel {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ostrel"));
    setOrganizationName(QStringLiteral("Ostrel"));
    setApplicationDisplayName(ProductTitle);
    setApplicationVersion(QStringLiteral("3.2"));
    setWindowIcon(AppLook::programIcon());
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
