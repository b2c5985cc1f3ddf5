#include "app/Application.h"

#include "app/AppLook.h"
#include "data/DbError.h"
#include "widgets/ComboPopupWidth.h"
#include "widgets/Prompter.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    speakChinese();
}

bool Application::speakChinese()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString name = QStringLiteral("chineseTranslator");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* loaded = new QTranslator(app);
    loaded->setObjectName(name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" names the catalogue that pulls in qtbase and the other modules' files.
    if (!loaded->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !loaded->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    return true;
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
