/*
 * Runs the admin command-line tool as a child process and checks its exit code, its messages and
 * what it left in the data. Before each test and data row a new temporary folder receives a
 * migrated data file with one known customer, a text file and a database with a spoiled header.
 * Tests then reopen the data on a connection of their own, where that customer's presence tells
 * whether a restore or migration took effect. Inner scopes close connections and locks before the
 * tool needs the file or server database to itself. Server tests skip themselves unless
 * OSTREL_TEST_PG is set.
 */
#include "data/DataFileLock.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "maintenance/DataBackup.h"
#include "support/TidyUpRefused.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace ostrel;

namespace {

// What one run of the tool left behind. The -1 stays when the run did not end normally; no test
// expects it, so a crash or a timeout fails the exit code check.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and collects its result. The typed bytes are all the standard input it
// gets, and an empty environment means it inherits the test's own.
Run admin(const QStringList& args, const QByteArray& typed = {}, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSTREL_ADMIN), args);
    p.write(typed);
    // Ends the input, so a tool that asks a question with nothing typed reads the end of input
    // instead of waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// A database of its own on the test server, dropped again at the end.
class ServerDatabase {
public:
    // Creates the database under a name made of the process id and the suffix: process 4711 with
    // "migrate" gives ostrel_admin_4711_migrate. The name goes into the SQL unquoted, so a suffix
    // must be lower-case letters, digits or underscores.
    explicit ServerDatabase(const QString& suffix)
    {
        m_admin = ConnectionSettings::fromPostgresKeywords(qEnvironmentVariable("OSTREL_TEST_PG"));
        m_mine = m_admin;
        m_mine.databaseName = QStringLiteral("ostrel_admin_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
        // Works from the administrative database, because PostgreSQL cannot drop the database a
        // session is connected to. The drop first clears a leftover from an earlier process with
        // the same id.
        Database db(m_admin);
        db.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_mine.databaseName);
        db.execute(QStringLiteral("CREATE DATABASE ") + m_mine.databaseName);
    }
    // Needs the connections to this database closed first, as PostgreSQL refuses to drop one in
    // use; declare this object before them so that it is destroyed last.
    ~ServerDatabase()
    {
        // An exception leaving a destructor would end the test program, so a failed drop is
        // swallowed and the database stays on the server.
        try {
            Database db(m_admin);
            db.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_mine.databaseName);
        } catch (const DbError&) {
        }
    }
    const ConnectionSettings& settings() const { return m_mine; }
    // The connection text for --server. It carries no password, since the tool turns one down on
    // the command line with exit code 2.
    QString keywords() const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(m_mine.host)
            .arg(m_mine.port)
            .arg(m_mine.databaseName, m_mine.user);
    }
private:
    ConnectionSettings m_admin;
    ConnectionSettings m_mine;
};

} // namespace

// Qt Test calls init before each test slot and each data row; a _data slot fills the table for the
// slot of the same name.
class TestAdminTool : public QObject {
    Q_OBJECT
private slots:
    // Builds the folder the tests work in: data holds the live data file, other holds files that
    // are no usable backup. If a check fails here, Qt Test does not run the test itself.
    void init()
    {
        // Assigning the new folder deletes the previous one with its contents, so no row sees what
        // an earlier row did.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ConnectionSettings s;
        s.sqliteFile = DataLocation(data()).dataFile();
        Database db(s);
        SchemaMigrator::migrate(db);
        // The customer the later checks count: one row means the data is in place, none means it
        // was deleted and not brought back.
        db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('命令行')"));
        QDir().mkpath(m_dir->filePath(QStringLiteral("other")));
        QFile text(m_dir->filePath(QStringLiteral("other/notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database");
        text.close();
        // A data file whose header the engine refuses: it names the fault in English.
        QVERIFY(QFile::copy(DataLocation(data()).dataFile(), m_dir->filePath(QStringLiteral("other/broken.db"))));
        QFile broken(m_dir->filePath(QStringLiteral("other/broken.db")));
        QVERIFY(broken.open(QIODevice::ReadWrite));
        // SQLite's signature fills bytes 0 to 15 and stays whole, so the file still looks like a
        // database; the eight 0xFF bytes then overwrite header fields at 16 to 23.
        QVERIFY(broken.seek(16));
        broken.write(QByteArray(8, '\xff'));
    }

    // Each row gives the arguments, the expected exit code and a text the output must contain. In
    // these rows 0 is success, 1 a command that was understood but failed or was refused, and 2 a
    // command line or data folder the tool cannot work with.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("check the data file") << QStringList{"check"} << 0 << QStringLiteral("数据版本");
        QTest::newRow("check a text file") << QStringList{"check", "@/other/notes.txt"} << 1
                                           << QStringLiteral("不是数据库文件");
        QTest::newRow("check a broken header") << QStringList{"check", "@/other/broken.db"} << 1
                                               << QStringLiteral("文件不是数据库");
        QTest::newRow("restore from a broken header")
            << QStringList{"restore", "@/other/broken.db", "--yes"} << 1 << QStringLiteral("文件不是数据库");
        QTest::newRow("check a missing file") << QStringList{"check", "@/none.db"} << 1 << QStringLiteral("找不到");
        QTest::newRow("check a folder") << QStringList{"check", "@/other"} << 1 << QStringLiteral("是一个文件夹");
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("缺少命令");
        QTest::newRow("unknown command") << QStringList{"tidy"} << 2 << QStringLiteral("不认识的命令");
        QTest::newRow("restore without a file") << QStringList{"restore"} << 2 << QStringLiteral("备份文件名");
        QTest::newRow("restore from a text file")
            << QStringList{"restore", "@/other/notes.txt", "--yes"} << 1 << QStringLiteral("数据没有改变");
        QTest::newRow("restore from the data file")
            << QStringList{"restore", "@/data/trfp.db", "--yes"} << 1 << QStringLiteral("数据没有改变");
        QTest::newRow("migrate nowhere") << QStringList{"migrate"} << 2 << QStringLiteral("--to postgresql");
        QTest::newRow("migrate without a server")
            << QStringList{"migrate", "--to", "postgresql"} << 2 << QStringLiteral("--server");
        QTest::newRow("password on the command line")
            << QStringList{"migrate", "--to", "postgresql", "--server", "host=127.0.0.1 dbname=x password=secret"} << 2
            << QStringLiteral("不要在命令行里写密码");
        QTest::newRow("backup without --to") << QStringList{"backup"} << 2 << QStringLiteral("--to");
        // This row's data folder is other, which has files but no data file; that counts as a
        // usage error, code 2, not as a failed backup, code 1.
        QTest::newRow("backup of no data") << QStringList{"backup", "--to", "@/copy"} << 2
                                           << QStringLiteral("找不到数据文件");
        QTest::newRow("backup into a file") << QStringList{"backup", "--to", "@/other/notes.txt"} << 1
                                            << QStringLiteral("备份没有完成");
    }
    // Runs one row, then checks that the command changed nothing: no backup folder, the customer
    // still there and no file set aside by a restore.
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // "@" stands for the test's folder; the data folder is given to every run but the one without data.
        for (QString& a : args)
            a.replace(QLatin1Char('@'), m_dir->path());
        // Comparing with a QByteArray compares the text; two plain char pointers would compare
        // addresses.
        const bool noData = QTest::currentDataTag() == QByteArray("backup of no data");
        args << QStringLiteral("--data") << (noData ? m_dir->filePath(QStringLiteral("other")) : data());
        const Run r = admin(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("copy"))));
        QCOMPARE(customers(QStringLiteral("命令行")), 1);
        // A restore that goes through keeps the replaced data in a file with 恢复前 in its name, so
        // an empty list shows that none got that far.
        QCOMPARE(QDir(data()).entryList({QStringLiteral("*恢复前*")}, QDir::Files), QStringList());
    }

    // Asked first; only "y" restores. Either way the answer is reported.
    void restoreAsksUnlessTold_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("restored");
        QTest::newRow("answered no") << QStringList{} << QByteArray("n\n") << false;
        // Empty input means the tool meets the end of input at its question, which must count as
        // no.
        QTest::newRow("nothing answered") << QStringList{} << QByteArray() << false;
        QTest::newRow("answered yes") << QStringList{} << QByteArray("y\n") << true;
        QTest::newRow("--yes") << QStringList{QStringLiteral("--yes")} << QByteArray() << true;
    }
    // Backs up, deletes the customer from the live data and restores: the customer is back only if
    // the restore really ran.
    void restoreAsksUnlessTold()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, typed);
        QFETCH(bool, restored);
        const QString to = m_dir->filePath(QStringLiteral("copy"));
        QCOMPARE(
            admin({QStringLiteral("backup"), QStringLiteral("--to"), to, QStringLiteral("--data"), data()}).exitCode,
            0);
        {
            // The scope closes this connection before the tool is started on the same file.
            Database db(settings());
            db.execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = '命令行'"));
        }
        const Run r = admin(QStringList{QStringLiteral("restore"), QDir(to).filePath(QStringLiteral("trfp.db")),
                                        QStringLiteral("--data"), data()}
                                + extra,
                            typed);
        // Declining is reported as 1, not 0, so a calling script can tell that nothing was
        // restored.
        QCOMPARE(r.exitCode, restored ? 0 : 1);
        QVERIFY2((r.out + r.err).contains(restored ? QStringLiteral("数据恢复完毕") : QStringLiteral("没有恢复")),
                 qPrintable(r.out + r.err));
        QCOMPARE(customers(QStringLiteral("命令行")), restored ? 1 : 0);
        QCOMPARE(QDir(data()).entryList({QStringLiteral("*恢复前*")}, QDir::Files).size(), restored ? 1 : 0);
    }

    // A shop's data file moved to a new server database, then checked there.
    void migrateIntoAServerDatabase()
    {
        const QString server = qEnvironmentVariable("OSTREL_TEST_PG");
        if (server.isEmpty())
            QSKIP("needs a PostgreSQL server (OSTREL_TEST_PG)");
        const ConnectionSettings admin_ = ConnectionSettings::fromPostgresKeywords(server);
        ConnectionSettings target = admin_;
        target.databaseName = QStringLiteral("ostrel_admin_%1").arg(QCoreApplication::applicationPid());
        {
            Database db(admin_);
            db.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + target.databaseName);
            db.execute(QStringLiteral("CREATE DATABASE ") + target.databaseName);
        }
        const QString keywords = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                     .arg(target.host)
                                     .arg(target.port)
                                     .arg(target.databaseName, target.user);
        const QStringList move{QStringLiteral("migrate"),
                               QStringLiteral("--to"),
                               QStringLiteral("postgresql"),
                               QStringLiteral("--server"),
                               keywords,
                               QStringLiteral("--data"),
                               data()};
        const Run r = admin(move);
        QCOMPARE(r.exitCode, 0);
        {
            // Closed again before the drop at the end, which PostgreSQL refuses while a session is
            // connected.
            Database db(target);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '命令行'")).toInt(), 1);
            QCOMPARE(SchemaMigrator::currentVersion(db), SchemaMigrator::latestVersion());
            db.execute(QStringLiteral("INSERT INTO shd (送货单号) VALUES ('X1')"));
        }
        // Once the server holds notes, a second move is refused.
        const Run again = admin(move);
        // 1 rather than 3: the refusal comes before the tool has changed anything on the server.
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("只能迁移到空的数据库")), qPrintable(again.err));
        Database db(admin_);
        db.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + target.databaseName);
    }

    // While the program has the data open, a backup into its own folder (however reached)
    // is refused, and what the program writes afterwards stays in the data file.
    void backupIntoTheDataFolderIsRefused_data()
    {
        // Three spellings of one folder, so comparing the path text alone would let the last two
        // through.
        QTest::addColumn<QString>("to");
        QTest::newRow("the data folder") << "@/data";
        QTest::newRow("through ..") << "@/other/../data";
        QTest::newRow("through a link") << "@/link";
    }
    void backupIntoTheDataFolderIsRefused()
    {
        QFETCH(QString, to);
        QVERIFY(QFile::link(data(), m_dir->filePath(QStringLiteral("link"))));
        to.replace(QLatin1Char('@'), m_dir->path());
        Database program(settings(), Database::OpenMode::MustExist);
        program.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('before')"));
        const Run r = admin({QStringLiteral("backup"), QStringLiteral("--to"), to, QStringLiteral("--data"), data()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("正在使用的数据文件")), qPrintable(r.err));
        // Had the tool put another file in place of the open one, these rows could go into the
        // replaced file, and the fresh connection in customers would not find 20.
        for (int i = 0; i < 20; ++i)
            program.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('after')"));
        QCOMPARE(customers(QStringLiteral("before")), 1);
        QCOMPARE(customers(QStringLiteral("after")), 20);
    }

    // The program holds its data file while it runs: a restore then changes nothing.
    void restoreRefusedWhileTheProgramHasTheFile()
    {
        const QString to = m_dir->filePath(QStringLiteral("copy"));
        QCOMPARE(
            admin({QStringLiteral("backup"), QStringLiteral("--to"), to, QStringLiteral("--data"), data()}).exitCode,
            0);
        const QStringList restore{QStringLiteral("restore"), QDir(to).filePath(QStringLiteral("trfp.db")),
                                  QStringLiteral("--yes"), QStringLiteral("--data"), data()};
        {
            QString problem;
            // This variable holds the lock; the end of the scope releases it, and the second
            // restore needs that to succeed.
            const auto program = DataFileLock::share(settings().sqliteFile, &problem); // as the program does
            QVERIFY2(program, qPrintable(problem));
            const Run r = admin(restore);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("正由另一个程序使用")) && r.err.contains(QStringLiteral("数据没有改变")),
                     qPrintable(r.err));
            QCOMPARE(QDir(data()).entryList({QStringLiteral("*恢复前*")}, QDir::Files), QStringList());
        }
        // Closed, it restores.
        QCOMPARE(admin(restore).exitCode, 0);
    }

    // Ties the help text to the exit codes the other tests rely on. The four texts are matched
    // literally, so rewording the help means changing them here too.
    void helpNamesEveryExitCode()
    {
        const Run r = admin({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        for (const QString& code : {QStringLiteral("0 完成"), QStringLiteral("1 没有通过或没有完成（数据没有改变）"),
                                    QStringLiteral("2 用法错误"), QStringLiteral("3 数据已经改变之后")})
            QVERIFY2(r.out.contains(code), qPrintable(r.out));
    }

    // A step that fails once the server's data was replaced (the tidy-up after a committed
    // load) is exit code 3 with the state of the data, never "nothing changed".
    void failureAfterTheServersDataChangedIsExitCode3_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("migrate") << QStringLiteral("migrate");
        QTest::newRow("restore") << QStringLiteral("restore");
    }
    // Sets a trap that makes the tidy-up fail, runs the command and expects code 3. The customer
    // must be on the server afterwards in either branch, which shows that the message matches the
    // data.
    void failureAfterTheServersDataChangedIsExitCode3()
    {
        QFETCH(QString, command);
        if (qEnvironmentVariableIsEmpty("OSTREL_TEST_PG"))
            QSKIP("needs a PostgreSQL server (OSTREL_TEST_PG)");
        // Declared first and so destroyed last, after the trap and the connections below.
        ServerDatabase server(command);
        const QStringList move{QStringLiteral("migrate"), QStringLiteral("--to"),   QStringLiteral("postgresql"),
                               QStringLiteral("--server"), server.keywords(), QStringLiteral("--data"),
                               data()};
        if (command == QLatin1String("migrate")) {
            {
                // A database a workstation has already started on: our tables, no business yet.
                Database db(server.settings());
                // Tables without business rows still count as empty; otherwise the tool would
                // refuse with code 1 before loading anything.
                SchemaMigrator::migrate(db);
            }
            const ostrel::test::TidyUpRefused trap(server.settings());
            const Run r = admin(move);
            QVERIFY2(r.exitCode == 3, qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("数据已经迁移")) && r.err.contains(QStringLiteral("VACUUM")),
                     qPrintable(r.err));
        } else {
            // Without the trap the same move ends with 0, so the code 3 further down comes from
            // the restore's own tidy-up.
            QCOMPARE(admin(move).exitCode, 0);
            // The workstation now works on the server; its backup is restored there.
            const QString folder = m_dir->filePath(QStringLiteral("server"));
            // This folder gets just a settings file, which leads the tool to the server instead of
            // to a local data file.
            QDir().mkpath(folder);
            {
                // QSettings writes its file when destroyed at the latest; the scope makes that
                // happen before the tool reads it.
                QSettings ini(DataLocation(folder).settingsFile(), QSettings::IniFormat);
                server.settings().writeTo(ini);
            }
            const QString to = m_dir->filePath(QStringLiteral("copy"));
            QCOMPARE(
                admin({QStringLiteral("backup"), QStringLiteral("--to"), to, QStringLiteral("--data"), folder}).exitCode,
                0);
            {
                Database db(server.settings());
                db.execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = '命令行'"));
            }
            const ostrel::test::TidyUpRefused trap(server.settings());
            const Run r = admin({QStringLiteral("restore"), QDir(to).filePath(QStringLiteral("trfp.db")),
                                 QStringLiteral("--yes"), QStringLiteral("--data"), folder});
            QVERIFY2(r.exitCode == 3, qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("数据已经恢复")) && r.err.contains(QStringLiteral("VACUUM"))
                         && !r.err.contains(QStringLiteral("数据没有改变")),
                     qPrintable(r.err));
        }
        Database db(server.settings());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '命令行'")).toInt(), 1);
    }

    // Check names every product whose stock is not what its ledger adds up to, and fails for it.
    void checkReportsStockThatDiffersFromItsLedger()
    {
        ConnectionSettings s;
        s.sqliteFile = m_dir->filePath(QStringLiteral("ledger.db"));
        {
            Database db(s);
            SchemaMigrator::migrate(db);
            // A1 has stock 5 and ledger 5, B2 has 3 against 2, C3 has 0 against 0, so B2 alone
            // differs. Naming std::tuple in the first entry fixes the type for the braced ones
            // after it.
            for (const auto& [code, stock, ledger] : {std::tuple{"A1", 5.0, 5.0}, {"B2", 3.0, 2.0}, {"C3", 0.0, 0.0}}) {
                db.insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), QString::fromUtf8(code)},
                                                 {QStringLiteral("名称"), QStringLiteral("品名")},
                                                 {QStringLiteral("库存"), stock}},
                          QStringLiteral("编号"));
                db.insert(QStringLiteral("stock_moves"), {{QStringLiteral("商品编号"), QString::fromUtf8(code)},
                                                          {QStringLiteral("数量"), ledger},
                                                          {QStringLiteral("单据类型"), QStringLiteral("期初")}},
                          QStringLiteral("id"));
            }
        }
        const Run wrong = admin({QStringLiteral("check"), s.sqliteFile});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(QStringLiteral("商品“B2”（品名）库存 3，库存明细合计 2。")), qPrintable(wrong.err));
        QVERIFY2(!wrong.err.contains(QStringLiteral("A1")) && !wrong.err.contains(QStringLiteral("C3")),
                 qPrintable(wrong.err));
        QVERIFY2(wrong.err.contains(QStringLiteral("1 个商品的库存与库存明细不符")), qPrintable(wrong.err));
        {
            Database db(s, Database::OpenMode::MustExist);
            // Sets the stock to the ledger's 2, the one change between the failing check and the
            // passing one.
            db.execute(QStringLiteral("UPDATE sp SET 库存 = 2 WHERE 商品编号 = 'B2'"));
        }
        const Run right = admin({QStringLiteral("check"), s.sqliteFile});
        QCOMPARE(right.exitCode, 0);
    }

    // Follows one backup through three places: check accepts the copy, the live data records the
    // folder, and the copy holds the customer.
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
    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.sqliteFile = DataLocation(data()).dataFile();
        return s;
    }
    // Opens a new connection for each count, so it reads what the file under that name holds now,
    // and closes it on return.
    int customers(const QString& name) const
    {
        Database db(settings(), Database::OpenMode::MustExist);
        return db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n"), {{QStringLiteral("n"), name}})
            .toInt();
    }
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    // Owns the test's folder, and deleting it removes the files too. The paths from data and
    // settings depend on it, so they are valid once init has run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// No display is needed, as the tool runs as a process of its own.
QTEST_GUILESS_MAIN(TestAdminTool)
#include "tst_admintool.moc"
