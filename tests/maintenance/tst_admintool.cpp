#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "maintenance/DataBackup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run admin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_ADMIN), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

class TestAdminTool : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ConnectionSettings s;
        s.sqliteFile = DataLocation(data()).dataFile();
        Database db(s);
        SchemaMigrator::migrate(db);
        db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('命令行')"));
        QDir().mkpath(m_dir->filePath(QStringLiteral("other")));
        QFile text(m_dir->filePath(QStringLiteral("other/notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database");
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("check the data file") << QStringList{"check"} << 0 << QStringLiteral("数据版本");
        QTest::newRow("check a text file") << QStringList{"check", "@/other/notes.txt"} << 1
                                           << QStringLiteral("不是数据库文件");
        QTest::newRow("check a missing file") << QStringList{"check", "@/none.db"} << 1 << QStringLiteral("找不到");
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("缺少命令");
        QTest::newRow("unknown command") << QStringList{"restore"} << 2 << QStringLiteral("不认识的命令");
        QTest::newRow("backup without --to") << QStringList{"backup"} << 2 << QStringLiteral("--to");
        QTest::newRow("backup of no data") << QStringList{"backup", "--to", "@/copy"} << 2
                                           << QStringLiteral("找不到数据文件");
        QTest::newRow("backup into a file") << QStringList{"backup", "--to", "@/other/notes.txt"} << 1
                                            << QStringLiteral("备份没有完成");
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // "@" stands for the test's folder; the data folder is given to every run but the one without data.
        for (QString& a : args)
            a.replace(QLatin1Char('@'), m_dir->path());
        const bool noData = QTest::currentDataTag() == QByteArray("backup of no data");
        args << QStringLiteral("--data") << (noData ? m_dir->filePath(QStringLiteral("other")) : data());
        const Run r = admin(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("copy"))));
    }

    void backupWritesACheckedCopyAndRecordsIt()
    {
        const QString to = m_dir->filePath(QStringLiteral("copy"));
        const Run r = admin({QStringLiteral("backup"), QStringLiteral("--to"), to, QStringLiteral("--data"), data()});
        QCOMPARE(r.exitCode, 0);
        const QString copy = QDir(to).filePath(QStringLiteral("trfp.db"));
        const Run check = admin({QStringLiteral("check"), copy});
        QCOMPARE(check.exitCode, 0);
        ConnectionSettings s;
        s.sqliteFile = DataLocation(data()).dataFile();
        Database db(s, Database::OpenMode::MustExist);
        QCOMPARE(DataBackup(db).lastBackup().folder, QDir::toNativeSeparators(to));
        s.sqliteFile = copy;
        Database backup(s, Database::OpenMode::MustExist);
        QCOMPARE(backup.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '命令行'")).toInt(), 1);
    }

private:
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestAdminTool)
#include "tst_admintool.moc"
