#include "data/DataLocation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;

// Where the data file lives: beside a portable program, in the user's application-data
// folder for an installed one, or where --data says.
class TestDataLocation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void folderChosen_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("fileBeside");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable, writable") << false << false << "program";
        // Run by an administrator, the system's program folder is writable: still not there.
        QTest::newRow("installed, writable") << true << false << "appdata";
        // A data file someone already keeps beside the program stays in use.
        QTest::newRow("installed, file beside") << true << true << "program";
    }
    void folderChosen()
    {
        QFETCH(bool, installed);
        QFETCH(bool, fileBeside);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        const QString program = QDir(prefix.path()).filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        if (installed)
            QVERIFY(QDir().mkpath(QDir(prefix.path()).filePath(QStringLiteral("share/ostrel"))));
        if (fileBeside) {
            QFile f(QDir(program).filePath(DataLocation::dataFileName()));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString folder = DataLocation::resolve({}, program).folder();
        QCOMPARE(folder, expected == u"program"
                             ? QDir::cleanPath(program)
                             : QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void dataOptionWins()
    {
        QTemporaryDir prefix, chosen;
        QCOMPARE(DataLocation::resolve(chosen.path(), prefix.path()).folder(), QDir(chosen.path()).absolutePath());
    }
};

QTEST_MAIN(TestDataLocation)
#include "tst_datalocation.moc"
