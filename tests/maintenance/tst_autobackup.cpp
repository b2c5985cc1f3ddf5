/*
 * Exercises the plain file backup: the one row of bktime that remembers the last backup, the copy
 * placed in a dated folder, and a copy that cannot be made. backupInto answers with an empty
 * string when it worked and with a text when it did not, so a comparison with QString() is the
 * check for success. The copying cases need a SQLite data file and are skipped on PostgreSQL.
 */
#include "maintenance/AutoBackup.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void firstBackupAddsTheRecordRowThenOverwritesIt()
    {
        TestDatabase t;
        // With the table emptied, the first call has to insert a row and the second has to find
        // and change it; two inserts would give two rows.
        t->execute(QStringLiteral("DELETE FROM bktime"));
        AutoBackup::recordBackup(t.db(), QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("/a"));
        AutoBackup::recordBackup(t.db(), QStringLiteral("2024-05-02 11:00:00"), QStringLiteral("/b"));
        const auto rows = t->rows(QStringLiteral("SELECT bk_time, bk_path FROM bktime"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("bk_time")).toString(), QStringLiteral("2024-05-02 11:00:00"));
        QCOMPARE(rows[0].value(QStringLiteral("bk_path")).toString(), QStringLiteral("/b"));
    }

    void twoBackupsOnOneDayLeaveTheLaterOne()
    {
        if (TestDatabase::onPostgres())
            QSKIP("a shared server database is backed up by the server");
        TestDatabase t;
        const QString folder = AutoBackup::ensureDayFolder(t.folder(), QDate(2011, 3, 5));
        QCOMPARE(QDir(folder), QDir(t.folder() + QStringLiteral("/数据备份/20110305")));
        QCOMPARE(AutoBackup::backupInto(t.db(), folder), QString());
        // Tells the two copies apart: this customer exists only after the first one, so a count of
        // 1 in the file proves that the second replaced it.
        t->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('later')"));
        QCOMPARE(AutoBackup::backupInto(t.db(), folder), QString());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("trfp.db")});
        ConnectionSettings s;
        s.sqliteFile = QDir(folder).filePath(QStringLiteral("trfp.db"));
        Database copy(s, Database::OpenMode::MustExist);
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = 'later'")).toInt(), 1);
    }

    void failedCopyIsReportedAndNotRecorded()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        TestDatabase t;
        // A file where the folder should be: no folder can be made there.
        const QString blocker = t.folder() + QStringLiteral("/blocked");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString problem = AutoBackup::backupInto(t.db(), blocker + QStringLiteral("/day"));
        QVERIFY(!problem.isEmpty());
        // bktime is not cleared in this case, so the check rests on a new test database holding no
        // backup time.
        QVERIFY(t->scalar(QStringLiteral("SELECT bk_time FROM bktime")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
