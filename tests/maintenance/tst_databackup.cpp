#include "data/DataFileLock.h"
#include "data/DataLocation.h"
#include "data/Schema.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"
#include "maintenance/DataBackup.h"
#include "support/TestDatabase.h"
#include "support/TidyUpRefused.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace ostrel;
using ostrel::test::TestDatabase;
using ostrel::test::TidyUpRefused;

namespace {

int customersNamed(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n"), {{QStringLiteral("n"), name}})
        .toInt();
}

// Opens the file as a database of its own for the length of this call, so the count comes from
// what is on disk and not from the program's connection.
int customersIn(const QString& file, const QString& name)
{
    ConnectionSettings s;
    s.sqliteFile = file;
    Database copy(s, Database::OpenMode::MustExist);
    return customersNamed(copy, name);
}

void addCustomer(Database& db, const QString& name)
{
    db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES (:n)"), {{QStringLiteral("n"), name}});
}

// Looks only beside the data file. On a server the kept copy goes beside the chosen backup, which
// callers have to check separately.
QStringList safetyCopies(const TestDatabase& t)
{
    return QDir(t.folder()).entryList({QStringLiteral("*恢复前*")}, QDir::Files);
}

// Truncate drops what was there before, so empty bytes turn a good backup into a file of length
// zero.
void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestDataBackup : public QObject {
    Q_OBJECT
private slots:
    void firstBackupAddsTheRecordRowThenOverwritesIt()
    {
        TestDatabase t;
        t->execute(QStringLiteral("DELETE FROM bktime"));
        DataBackup backup(t.db());
        // An empty table must read as "no backup yet" and not as a record with an odd time.
        QVERIFY(!backup.lastBackup().hasTime);
        backup.recordBackup(QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("/a"));
        backup.recordBackup(QStringLiteral("2024-05-02 11:00:00"), QStringLiteral("/b"));
        const auto rows = t->rows(QStringLiteral("SELECT bk_time, bk_path FROM bktime"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("bk_time")).toString(), QStringLiteral("2024-05-02 11:00:00"));
        QCOMPARE(rows[0].value(QStringLiteral("bk_path")).toString(), QStringLiteral("/b"));
        // Built from the recorded folder alone: /b gives /b/trfp.db in the platform's separators,
        // though no such file exists.
        QCOMPARE(backup.latestBackupFile(), QDir::toNativeSeparators(QStringLiteral("/b/trfp.db")));
    }

    void shownTimeCarriesTheWeekday_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("saturday") << "2011-03-05 10:00:00" << "2011-03-05 10:00:00 周六";
        QTest::newRow("sunday") << "2026-12-13 23:59:59" << "2026-12-13 23:59:59 周日";
        // A text written by another program is shown as it is, not refused.
        QTest::newRow("unreadable") << "5.3.2011 10:00" << "5.3.2011 10:00";
    }
    void shownTimeCarriesTheWeekday()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The weekday is spelled in the default locale: 2026-12-13, a Sunday, gives 周日 only under
        // a Chinese one. It is set back afterwards so that later cases do not depend on this one
        // having run.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(DataBackup::timeWithWeekday(stored), shown);
        QLocale::setDefault(QLocale::c());
    }

    void twoBackupsOnOneDayLeaveTheLaterCheckedCopy()
    {
        TestDatabase t;
        t->execute(QStringLiteral("DELETE FROM bktime"));
        const QString folder = DataBackup::ensureDayFolder(t.folder(), QDate(2011, 3, 5));
        QCOMPARE(QDir(folder), QDir(t.folder() + QStringLiteral("/数据备份/20110305")));
        DataBackup backup(t.db());
        QCOMPARE(backup.backupInto(folder), QString());
        addCustomer(t.db(), QStringLiteral("later"));
        // Starting at -1 lets the checks below notice a progress callback that was never called
        // with a measure.
        int done = -1, total = -1;
        // The record keeps whole seconds. A backup made at 10:00:00.7 is stored as 10:00:00, which
        // would seem earlier than a start at 10:00:00.5; going back one second to 09:59:59.5 keeps
        // the comparison true.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(backup.backupInto(folder,
                                   [&](int d, int n) {
                                       if (n > 0) // a check going on reports no measure
                                           done = d, total = n;
                                   }),
                 QString());
        QVERIFY(total > 0);
        // The last measured report must reach the total, or a progress bar would stop short of its
        // end.
        QCOMPARE(done, total);
        // One self-contained file: no temporary name, no log beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("trfp.db")});
        const QString copy = QDir(folder).filePath(QStringLiteral("trfp.db"));
        QCOMPARE(backup.checkBackupFile(copy), QString());
        QCOMPARE(customersIn(copy, QStringLiteral("later")), 1);
        const BackupRecord last = backup.lastBackup();
        QCOMPARE(last.folder, QDir::toNativeSeparators(folder));
        const QDateTime when = QDateTime::fromString(last.time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(when >= before && when <= QDateTime::currentDateTime(), qPrintable(last.time));
        // Two backups were made since the table was emptied, so a single row shows that the second
        // record replaced the first.
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM bktime")).toInt(), 1);
    }

    // The copy at closing is skipped while the data file is as it was at the last copy and
    // that copy is still there; a change from any connection, or a lost or touched copy,
    // makes it again.
    void closingCopySkippedOnlyWhenNothingChanged_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a change here") << "here" << false;
        QTest::newRow("a change by another connection") << "other" << false;
        QTest::newRow("the copy deleted") << "deleted" << false;
        QTest::newRow("the copy written since") << "touched" << false;
    }
    void closingCopySkippedOnlyWhenNothingChanged()
    {
        QFETCH(QString, between);
        QFETCH(bool, skipped);
        if (TestDatabase::onPostgres())
            QSKIP("a server's data is not copied at closing");
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/day");
        const QString copy = folder + QStringLiteral("/trfp.db");
        // Nothing has been copied to this folder yet, so the first call can never be a skipped
        // one.
        const DataBackup::ClosingCopy first = backup.backupAtClosing(folder);
        QCOMPARE(first.problem, QString());
        QVERIFY(!first.skipped);
        if (between == QLatin1String("here")) {
            addCustomer(t.db(), QStringLiteral("later"));
        } else if (between == QLatin1String("other")) {
            // Written through a different connection on purpose: a check that only counted the
            // changes of its own connection would miss this one and leave an outdated copy.
            addCustomer(*t.openSecond(), QStringLiteral("later"));
        } else if (between == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(copy));
        } else if (between == QLatin1String("touched")) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The copy was made only moments ago, so its time is moved a full minute ahead to be
            // sure that it differs. The content stays good; the changed time alone must be enough
            // to make the copy again.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        const DataBackup::ClosingCopy second = backup.backupAtClosing(folder);
        QCOMPARE(second.problem, QString());
        QCOMPARE(second.skipped, skipped);
        QCOMPARE(backup.checkBackupFile(copy), QString());
        if (between == QLatin1String("here") || between == QLatin1String("other"))
            QCOMPARE(customersIn(copy, QStringLiteral("later")), 1);
        // Whichever way the second call went, nothing has happened since. The third must be
        // skipped, so a copy made again has to renew what it is compared with, and nothing the
        // copying itself writes may count as a change.
        QVERIFY(backup.backupAtClosing(folder).skipped);
    }

    void failedBackupRecordsNothingAndKeepsTheEarlierCopy_data()
    {
        QTest::addColumn<QString>("obstacle");
        // Root ignores file permissions, so the obstacles are things in the way.
        QTest::newRow("folder is a file") << "file";
        QTest::newRow("temporary name held by a folder") << "partial";
    }
    void failedBackupRecordsNothingAndKeepsTheEarlierCopy()
    {
        QFETCH(QString, obstacle);
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        TestDatabase t;
        DataBackup backup(t.db());
        QString folder = t.folder() + QStringLiteral("/day");
        QCOMPARE(backup.backupInto(folder), QString());
        const BackupRecord first = backup.lastBackup();
        // Two backups can fall within the same second and carry the same time. A date long past
        // makes a wrongly written record show.
        t->execute(QStringLiteral("UPDATE bktime SET bk_time = '2000-01-01 00:00:00'"));
        // Missing from the first copy, so a count of 0 in that file at the end proves that the
        // failed attempt did not write over it.
        addCustomer(t.db(), QStringLiteral("after the good copy"));
        if (obstacle == QLatin1String("file")) {
            writeFile(t.folder() + QStringLiteral("/blocked"), "x");
            folder = t.folder() + QStringLiteral("/blocked/day");
        } else {
            // The name the copy is first written under is taken by a folder. The folder inside it
            // keeps it from being removed like an empty one, so the obstacle holds.
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/trfp.db.partial/inside")));
        }
        const QString problem = backup.backupInto(folder);
        QVERIFY(!problem.isEmpty());
        QCOMPARE(backup.lastBackup().time, QStringLiteral("2000-01-01 00:00:00"));
        QCOMPARE(backup.lastBackup().folder, first.folder);
        const QString good = t.folder() + QStringLiteral("/day/trfp.db");
        QCOMPARE(backup.checkBackupFile(good), QString());
        QCOMPARE(customersIn(good, QStringLiteral("after the good copy")), 0);
    }

    void restoreRefusesUnsoundFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty") << "empty";
        QTest::newRow("text") << "text";
        QTest::newRow("corrupt") << "corrupt";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("made by a newer version") << "newer";
        QTest::newRow("the data file itself") << "self";
        QTest::newRow("a folder") << "folder";
        // Sound and of this version, but not all the program needs, or with someone else's parts.
        QTest::newRow("the company table dropped") << "drop 销货单位";
        QTest::newRow("most tables dropped") << "drop most";
        QTest::newRow("a column dropped") << "drop column";
        QTest::newRow("a trigger dropped") << "drop trigger";
        QTest::newRow("a table of someone else's") << "foreign table";
        QTest::newRow("a trigger of someone else's") << "foreign trigger";
        QTest::newRow("an older file without a table its upgrade does not make") << "older";
    }
    void restoreRefusesUnsoundFiles()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("self") && TestDatabase::onPostgres())
            QSKIP("a server has no data file");
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/chosen");
        QCOMPARE(backup.backupInto(folder), QString());
        QString file = folder + QStringLiteral("/trfp.db");
        if (kind == QLatin1String("missing")) {
            file = folder + QStringLiteral("/none.db");
        } else if (kind == QLatin1String("empty")) {
            writeFile(file, {});
        } else if (kind == QLatin1String("text")) {
            writeFile(file, "送货单\n这不是数据文件\n");
        } else if (kind == QLatin1String("corrupt")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 64 * 1024);
            f.seek(4096); // every page after the first
            f.write(QByteArray(int(f.size() - 4096), '\xA5'));
        } else if (kind == QLatin1String("foreign")) {
            QFile::remove(file);
            ConnectionSettings s;
            s.sqliteFile = file;
            Database other(s);
            other.execute(QStringLiteral("CREATE TABLE notes (x TEXT)"));
        } else if (kind == QLatin1String("folder")) {
            file = folder;
        } else if (kind.startsWith(QLatin1String("drop")) || kind.startsWith(QLatin1String("foreign"))
                   || kind == QLatin1String("older")) {
            ConnectionSettings s;
            s.sqliteFile = file;
            Database copy(s, Database::OpenMode::MustExist);
            QStringList statements;
            if (kind == QStringLiteral("drop 销货单位") || kind == QLatin1String("older")) {
                statements << QStringLiteral("DROP TABLE 销货单位");
            } else if (kind == QLatin1String("drop most")) {
                int dropped = 0;
                for (const TableDef& table : Schema::tables()) {
                    if (table.name != QLatin1String("cust") && table.name != QLatin1String("bktime")
                        && table.name != QLatin1String("usertable") && table.name != QLatin1String("sp")
                        && table.name != QLatin1String("shd") && table.name != QLatin1String("shdsp") && dropped < 24) {
                        statements << QStringLiteral("DROP TABLE %1").arg(table.name);
                        ++dropped;
                    }
                }
            } else if (kind == QLatin1String("drop column")) {
                statements << QStringLiteral("ALTER TABLE cust DROP COLUMN 送货地址");
            } else if (kind == QLatin1String("drop trigger")) {
                statements << QStringLiteral("DROP TRIGGER shdhj_ai");
            } else if (kind == QLatin1String("foreign table")) {
                statements << QStringLiteral("CREATE TABLE notes (x TEXT)");
            } else {
                statements << QStringLiteral("CREATE TRIGGER tidy AFTER INSERT ON cust BEGIN DELETE FROM sp; END");
            }
            if (kind == QLatin1String("older"))
                statements << QStringLiteral("DELETE FROM schema_version WHERE version > 15");
            for (const QString& sql : statements)
                copy.execute(sql);
        } else if (kind == QLatin1String("newer")) {
            ConnectionSettings s;
            s.sqliteFile = file;
            Database copy(s, Database::OpenMode::MustExist);
            copy.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"),
                         {{QStringLiteral("v"), SchemaMigrator::latestVersion() + 1}});
        } else {
            file = t.settings().sqliteFile;
        }
        addCustomer(t.db(), QStringLiteral("kept"));
        const QString problem = backup.restoreFrom(file).problem;
        QVERIFY(!problem.isEmpty());
        QCOMPARE(backup.checkBackupFile(file), problem);
        QCOMPARE(customersNamed(t.db(), QStringLiteral("kept")), 1);
        QCOMPARE(safetyCopies(t), QStringList());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*恢复前*")}, QDir::Files), QStringList());
    }

    void restoreBringsBackTheBackupAndKeepsWhatItReplaced()
    {
        TestDatabase t;
        DataBackup backup(t.db());
        addCustomer(t.db(), QStringLiteral("in the backup"));
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        t->execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = 'in the backup'"));
        addCustomer(t.db(), QStringLiteral("after the backup"));

        // The program restoring its own data holds the file as every program does.
        QString problem;
        const auto program = t->isSQLite() ? DataFileLock::share(t.settings().sqliteFile, &problem) : nullptr;
        QVERIFY2(!t->isSQLite() || program, qPrintable(problem));
        int done = -1, total = -1;
        const DataBackup::RestoreResult result =
            backup.restoreFrom(folder + QStringLiteral("/trfp.db"), [&](int d, int n) {
                if (n > 0) // a check going on reports no measure
                    done = d, total = n;
            });
        QCOMPARE(result.problem, QString());
        QVERIFY(total > 0);
        QCOMPARE(done, total);
        // The program's own connection sees the restored data at once.
        QCOMPARE(customersNamed(t.db(), QStringLiteral("in the backup")), 1);
        QCOMPARE(customersNamed(t.db(), QStringLiteral("after the backup")), 0);
        // So does a connection opened afterwards (the next start of the program).
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("in the backup")), 1);
        if (!TestDatabase::onPostgres())
            QCOMPARE(t->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));

        // Kept beside the data file, or for a server beside the backup it was replaced by.
        const QString safety = QDir::fromNativeSeparators(result.safetyCopy);
        QCOMPARE(QFileInfo(safety).dir(), QDir(TestDatabase::onPostgres() ? folder : t.folder()));
        QCOMPARE(QFileInfo(safety).dir().entryList({QStringLiteral("*恢复前*")}, QDir::Files).size(), 1);
        QCOMPARE(backup.checkBackupFile(safety), QString());
        QCOMPARE(customersIn(safety, QStringLiteral("after the backup")), 1);
        QCOMPARE(customersIn(safety, QStringLiteral("in the backup")), 0);
    }
    // The backup's copy is renamed over the target and the target's log removed: into the
    // data folder, however reached, that would cut the program off its own file.
    void backupOverTheDataFileItselfIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the data folder") << "direct";
        QTest::newRow("through ..") << "dots";
        QTest::newRow("through a link") << "link";
    }
    void backupOverTheDataFileItselfIsRefused()
    {
        QFETCH(QString, road);
        if (TestDatabase::onPostgres())
            QSKIP("a server has no data file");
        TestDatabase t;
        DataBackup backup(t.db());
        addCustomer(t.db(), QStringLiteral("before"));
        QString folder = t.folder();
        if (road == QLatin1String("dots")) {
            QVERIFY(QDir().mkpath(t.folder() + QStringLiteral("/day")));
            folder = t.folder() + QStringLiteral("/day/..");
        } else if (road == QLatin1String("link")) {
            folder = t.folder() + QStringLiteral("/to-the-data");
            QVERIFY(QFile::link(t.folder(), folder));
        }
        t->execute(QStringLiteral("DELETE FROM bktime"));
        const QString problem = backup.backupInto(folder);
        QVERIFY2(problem.contains(QStringLiteral("正在使用的数据文件")), qPrintable(problem));
        QVERIFY(!backup.lastBackup().hasTime);
        // What is written afterwards is in the data file every later start reads.
        addCustomer(t.db(), QStringLiteral("after"));
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("before")), 1);
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("after")), 1);
        QCOMPARE(QDir(t.folder()).entryList({QStringLiteral("*.partial*")}, QDir::Files), QStringList());
    }

    // A copy is never stuck behind other workstations: after a few fresh starts the rest is
    // copied in one step, and the progress says it waits for them.
    void copyEndsWhileAnotherConnectionKeepsWriting_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void copyEndsWhileAnotherConnectionKeepsWriting()
    {
        QFETCH(bool, restore);
        TestDatabase t;
        DataBackup backup(t.db());
        // About 24 MB of layouts, so the copy takes many steps.
        const QByteArray bulk(512 * 1024, 'x');
        for (int i = 0; i < 48; ++i) {
            t->execute(QStringLiteral("INSERT INTO bbmc (报表名称, bc) VALUES (:n, :b)"),
                       {{QStringLiteral("n"), QStringLiteral("bulk %1").arg(i)},
                        {QStringLiteral("b"), bulk + QByteArray::number(i)}});
        }
        const QString folder = t.folder() + QStringLiteral("/day");
        if (restore)
            QCOMPARE(backup.backupInto(folder), QString());

        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        QString writerProblem;
        std::thread writer([&] {
            try {
                const std::unique_ptr<Database> other = t.openSecond();
                QElapsedTimer running;
                running.start();
                while (!stop && running.elapsed() < 60000) {
                    addCustomer(*other, QStringLiteral("written meanwhile"));
                    // What a workstation's commits do every thousand pages of log: move them into
                    // the file, which makes a copy in progress start again.
                    if (!TestDatabase::onPostgres())
                        other->rows(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    ++written;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } catch (const DbError& e) {
                writerProblem = e.message();
            }
        });
        while (written < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bool waited = false;
        // Each step takes a little longer than the writer's pause, as over a network share.
        const CopyProgress progress = [&](int, int total) {
            if (total == SQLiteCopy::WaitingForOthers)
                waited = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
        QElapsedTimer copying;
        copying.start();
        const QString problem = restore ? backup.restoreFrom(folder + QStringLiteral("/trfp.db"), progress).problem
                                        : backup.backupInto(folder, progress);
        const qint64 took = copying.elapsed();
        const bool writerStillRunning = !stop && written > 5;
        stop = true;
        writer.join();
        QCOMPARE(writerProblem, QString());
        QCOMPARE(problem, QString());
        QVERIFY2(writerStillRunning && took < 40000, qPrintable(QString::number(took)));
        if (!TestDatabase::onPostgres())
            QVERIFY(waited);
        if (!restore)
            QCOMPARE(backup.checkBackupFile(folder + QStringLiteral("/trfp.db")), QString());
    }

    // Two restores within one second keep both copies of what they replaced; leftovers of a
    // killed copy beside the data file are cleared.
    void safetyCopiesNeverReplaceEachOther()
    {
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        const QString file = folder + QStringLiteral("/trfp.db");
        const QDir kept(TestDatabase::onPostgres() ? folder : t.folder());
        // Copies named for this second and the next few already there, as an earlier restore left them.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList earlier;
        for (int s = 0; s < 4; ++s) {
            const QString name =
                QStringLiteral("trfp-恢复前-%1.db").arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            writeFile(kept.filePath(name), "earlier");
            earlier << name;
        }
        const QStringList leftovers{QStringLiteral("trfp-恢复前-20000101-000000.db.partial"),
                                    QStringLiteral("trfp-恢复前-20000101-000000.db.partial-journal")};
        // Left by a copy killed an hour ago; one written a moment ago may be another workstation's, under way.
        for (const QString& name : leftovers) {
            writeFile(kept.filePath(name), "killed");
            QFile f(kept.filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const QString underWay = QStringLiteral("trfp-恢复前-20000101-000001.db.partial");
        writeFile(kept.filePath(underWay), "being written");
        for (int i = 0; i < 2; ++i) {
            addCustomer(t.db(), QStringLiteral("restore %1").arg(i));
            const DataBackup::RestoreResult result = backup.restoreFrom(file);
            QCOMPARE(result.problem, QString());
            QVERIFY(!earlier.contains(QFileInfo(result.safetyCopy).fileName()));
            QCOMPARE(customersIn(QDir::fromNativeSeparators(result.safetyCopy), QStringLiteral("restore %1").arg(i)),
                     1);
        }
        for (const QString& name : earlier) {
            QFile f(kept.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("earlier"));
        }
        QCOMPARE(kept.entryList({QStringLiteral("*恢复前*.db")}, QDir::Files).size(), earlier.size() + 2);
        for (const QString& name : leftovers)
            QVERIFY2(!kept.exists(name), qPrintable(name));
        QVERIFY(kept.exists(underWay));
    }

    // The file is read through once per restore: the window's check before its question is the
    // check (the restore goes straight to its copy); a file changed after its check is checked again.
    void restoreReadsTheCheckedFileOnce()
    {
        TestDatabase t;
        DataBackup backup(t.db());
        // Enough indexed rows that the full check takes a while and reports that it goes on
        // (every tenth of a second).
        {
            ConnectionSettings s;
            s.sqliteFile = t.folder() + QStringLiteral("/lines.db");
            Database lines(s);
            SchemaMigrator::migrate(lines);
            lines.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120000) "
                "INSERT INTO shdsp (送货单号, 客户名称, 商品编号, 名称) "
                "SELECT printf('N%08d', i / 7), printf('客户%05d', i % 3000), printf('P%06d', i % 50000), "
                "printf('商品名称%d', i) FROM n"));
        }
        const QString file = t.folder() + QStringLiteral("/lines.db");
        // Reports with no measure before the first measured one: a check of the chosen file.
        int checking = 0;
        bool measured = false;
        const CopyProgress progress = [&](int, int total) {
            if (total > 0)
                measured = true;
            else if (!measured)
                ++checking;
        };
        QCOMPARE(backup.checkBackupFile(file, progress), QString());
        QVERIFY(checking > 0);
        checking = 0;
        measured = false;
        QCOMPARE(backup.restoreFrom(file, progress).problem, QString());
        QCOMPARE(checking, 0);

        QCOMPARE(backup.checkBackupFile(file), QString());
        {
            ConnectionSettings s;
            s.sqliteFile = file;
            Database copy(s, Database::OpenMode::MustExist);
            copy.execute(QStringLiteral("CREATE TABLE notes (x TEXT)"));
        }
        addCustomer(t.db(), QStringLiteral("kept"));
        QVERIFY(!backup.restoreFrom(file).problem.isEmpty());
        QCOMPARE(customersNamed(t.db(), QStringLiteral("kept")), 1);
    }

    // A workstation in the middle of its work holds a table: the restore waits a few seconds,
    // then gives up, changes nothing and names the sessions still connected.
    void serverRestoreWaitsForOtherWorkstationsThenNamesThem()
    {
        if (!TestDatabase::onPostgres())
            QSKIP("a data file that another program has open is refused at once (tst_admintool)");
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        const std::unique_ptr<Database> other = t.openSecond();
        Transaction unfinished(*other);
        addCustomer(*other, QStringLiteral("being saved"));

        QElapsedTimer clock;
        clock.start();
        const DataBackup::RestoreResult result = backup.restoreFrom(folder + QStringLiteral("/trfp.db"));
        QVERIFY(clock.elapsed() >= DataBackup::ServerLockWaitSeconds * 1000 - 200);
        QVERIFY(!result.dataChanged);
        QVERIFY2(result.problem.contains(QStringLiteral("其他工作站正在使用")), qPrintable(result.problem));
        QVERIFY2(result.problem.contains(QStringLiteral("tst_databackup@") + QSysInfo::machineHostName()),
                 qPrintable(result.problem));
        QVERIFY2(result.problem.contains(QStringLiteral("事务没有结束")), qPrintable(result.problem));
        QCOMPARE(result.safetyCopy, QString());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*恢复前*")}, QDir::Files), QStringList());
        // The other workstation's work goes on and stays.
        unfinished.commit();
        QCOMPARE(customersNamed(t.db(), QStringLiteral("being saved")), 1);
    }

    // A workstation's save holds a table the restore has yet to take and then wants one the
    // restore already holds: the server ends one of the two. Neither fails for it: the restore
    // lets go, the save finishes, and the restore takes every table afterwards.
    void serverRestoreWaitsOutAWorkstationThatWantsATableItHolds()
    {
        if (!TestDatabase::onPostgres())
            QSKIP("a data file that another program has open is refused at once (tst_admintool)");
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        std::atomic<bool> holding{false};
        QString saverProblem;
        std::thread saver([&] {
            try {
                const std::unique_ptr<Database> other = t.openSecond();
                Transaction tx(*other);
                other->scalar(QStringLiteral("SELECT count(*) FROM cust_sp"));
                holding = true;
                // The restore has taken the tables before cust_sp in its list and waits for cust_sp.
                QElapsedTimer waiting;
                waiting.start();
                while (other->scalar(QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = "
                                                    "l.relation WHERE c.relname = 'cust_sp' AND NOT l.granted"))
                               .toInt()
                           == 0
                       && waiting.elapsed() < 10000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                addCustomer(*other, QStringLiteral("saved meanwhile"));
                tx.commit();
            } catch (const DbError& e) {
                saverProblem = e.message();
            }
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const DataBackup::RestoreResult result = backup.restoreFrom(folder + QStringLiteral("/trfp.db"));
        saver.join();
        QCOMPARE(saverProblem, QString());
        QCOMPARE(result.problem, QString());
        // The save went in before the restore: it is in the copy kept, not in the restored data.
        QCOMPARE(customersIn(QDir::fromNativeSeparators(result.safetyCopy), QStringLiteral("saved meanwhile")), 1);
        QCOMPARE(customersNamed(t.db(), QStringLiteral("saved meanwhile")), 0);
    }

    void serverRestoreTellsTheOtherWorkstations()
    {
        TestDatabase t;
        DataBackup backup(t.db());
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        const std::unique_ptr<Database> other = t.openSecond();
        QObject watcher;
        QStringList heard;
        const bool watching =
            DataBackup::watchForRestores(*other, &watcher, [&heard](const QString& who) { heard << who; });
        // The restoring workstation itself starts again on its own.
        bool heardItself = false;
        QObject self;
        DataBackup::watchForRestores(t.db(), &self, [&heardItself](const QString&) { heardItself = true; });
        if (!TestDatabase::onPostgres()) {
            QVERIFY(!watching); // a data file is never restored while another program has it open
            return;
        }
        QVERIFY(watching);
        QCOMPARE(backup.restoreFrom(folder + QStringLiteral("/trfp.db")).problem, QString());
        QTRY_COMPARE(heard, QStringList{QSysInfo::machineHostName()});
        QVERIFY(!heardItself);
    }

    // The upgrade of an older backup fails once its content is in the data file (another
    // connection holds the file), or the server's tidy-up fails once the load is committed:
    // the data is the backup's, and the result says so instead of "nothing changed".
    void failureAfterTheDataWasReplacedIsNoNothingChanged()
    {
        TestDatabase t;
        DataBackup backup(t.db());
        addCustomer(t.db(), QStringLiteral("in the backup"));
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(backup.backupInto(folder), QString());
        const QString file = folder + QStringLiteral("/trfp.db");
        t->execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = 'in the backup'"));
        addCustomer(t.db(), QStringLiteral("after the backup"));

        std::unique_ptr<TidyUpRefused> trap;
        std::unique_ptr<Database> blocker;
        CopyProgress progress;
        if (TestDatabase::onPostgres()) {
            trap = std::make_unique<TidyUpRefused>(t.settings());
        } else {
            {
                // A backup of the version before: the restore upgrades it in place.
                ConnectionSettings s;
                s.sqliteFile = file;
                Database old(s, Database::OpenMode::MustExist);
                old.execute(QStringLiteral("DELETE FROM schema_version WHERE version = :v"),
                            {{QStringLiteral("v"), SchemaMigrator::latestVersion()}});
            }
            // As soon as the backup's pages are in the data file, another connection takes the
            // file for writing and keeps it through the upgrade.
            progress = [&](int done, int total) {
                if (blocker || total <= 0 || done < total)
                    return;
                std::unique_ptr<Database> second = t.openSecond();
                if (customersNamed(*second, QStringLiteral("in the backup")) == 0)
                    return;
                second->beginTransaction();
                blocker = std::move(second);
            };
        }
        const DataBackup::RestoreResult result = backup.restoreFrom(file, progress);
        if (blocker)
            blocker->rollbackTransaction();
        QVERIFY(TestDatabase::onPostgres() || blocker);
        QVERIFY2(!result.problem.isEmpty(), "the injected failure did not happen");
        QVERIFY(result.dataChanged);
        QVERIFY2(!result.problem.contains(QStringLiteral("保持原样")), qPrintable(result.problem));
        QVERIFY2(result.problem.contains(TestDatabase::onPostgres() ? QStringLiteral("VACUUM")
                                                                    : QStringLiteral("升级")),
                 qPrintable(result.problem));
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("in the backup")), 1);
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("after the backup")), 0);
        QCOMPARE(customersIn(QDir::fromNativeSeparators(result.safetyCopy), QStringLiteral("after the backup")), 1);
        if (!TestDatabase::onPostgres()) {
            // The next start finishes the upgrade.
            SchemaMigrator::migrate(t.db());
            QCOMPARE(SchemaMigrator::currentVersion(t.db()), SchemaMigrator::latestVersion());
        }
    }
};

QTEST_GUILESS_MAIN(TestDataBackup)
#include "tst_databackup.moc"
