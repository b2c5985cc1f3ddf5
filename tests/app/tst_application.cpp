#include "app/Application.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>

using namespace ostrel;

// Runs inside the program's own application object (see main below).
class TestApplication : public QObject {
    Q_OBJECT
private slots:
    // Qt appends a display name that was set to every title bar on X11 and Windows
    // ("登录 — …", "信息 — …"). Unless one is set, the display name follows the
    // application name, and the title bars show the captions alone.
    void noDisplayNameIsAppendedToTitles()
    {
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString display = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(display, QStringLiteral("probe"));
    }

    // The names the data folder is found by stay as they were.
    void dataFolderNamesStay()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Ostrel"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ostrel"));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    .endsWith(QStringLiteral("/Ostrel/ostrel")));
    }

    // Qt's standard dialogs and buttons speak Chinese, and dates take the Chinese form.
    void standardDialogsSpeakChinese()
    {
        QVERIFY2(Application::speakChinese(), "Qt's Chinese translations are not installed");
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QVERIFY(box.button(QDialogButtonBox::Ok)->text().startsWith(QStringLiteral("确定")));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QVERIFY(QLocale().toString(QDate(2026, 3, 5), QLocale::LongFormat).contains(QStringLiteral("年")));
        // Loading twice installs nothing twice.
        QVERIFY(Application::speakChinese());
        QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
