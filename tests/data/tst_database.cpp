/*
 * Exercises the connection layer against a real database: transactions, text comparison, dialect
 * helpers, kept reads, live marks, refused statements, and the opening, refusing and copying of
 * SQLite files. The slots share no state: they build a TestDatabase or a file in a temporary
 * folder of their own, and it goes away when the slot returns. What differs between SQLite and
 * PostgreSQL is split by TestDatabase::onPostgres(), which skips a slot or leaves out a part. The
 * permission test hands its file to the separate probe program, because the outcome depends on the
 * user who opens it.
 */
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ostrel;
using ostrel::test::TestDatabase;

// Has no data members. The two static helpers take the connection as an argument, so that a row
// can also be added through a second connection, as the kept-read test does.
class TestDatabaseLayer : public QObject {
    Q_OBJECT

    static int customers(Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM cust")).toInt(); }
    static void addCustomer(Database& db, const QString& name)
    {
        // The name is bound and not pasted into the SQL, so a name with an apostrophe, such as
        // O'Brien's shop in the comparison test, needs no escaping.
        db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES (:n)"), {{QStringLiteral("n"), name}});
    }

private slots:
    // Three ways to leave a guard's block: without commit, by an exception before commit, and
    // after commit. The count must end at before, before and before + 1. It is read after the
    // block has closed, because an uncommitted guard rolls back in its destructor.
    void transactionCommitsOnlyWhenTold()
    {
        TestDatabase t;
        const int before = customers(t.db());
        {
            Transaction tx(t.db());
            addCustomer(t.db(), QStringLiteral("甲"));
        } // no commit: rolled back
        QCOMPARE(customers(t.db()), before);
        try {
            Transaction tx(t.db());
            addCustomer(t.db(), QStringLiteral("乙"));
            // The missing table makes this call throw, so the commit below is passed over and the
            // guard is destroyed before the handler runs. Should no error come, 乙 would be
            // committed and the count after the block would be one too high, so no QFAIL is
            // needed.
            t->execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            tx.commit();
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(customers(t.db()), before);
        // Shows that the guard gave back its level while the exception unwound. A depth left at 1
        // would turn the next guard into a nested one.
        QCOMPARE(t->transactionDepth(), 0);
        {
            Transaction tx(t.db());
            addCustomer(t.db(), QStringLiteral("丙"));
            tx.commit();
        }
        QCOMPARE(customers(t.db()), before + 1);
    }

    // The inner guard ends without commit and undoes 内, yet the outer one can still commit 外. The
    // count therefore rises by one, not by two or zero, and the check by name shows which of the
    // two rows stayed.
    void nestedGuardRollsBackOnlyItsPart()
    {
        TestDatabase t;
        const int before = customers(t.db());
        {
            Transaction outer(t.db());
            addCustomer(t.db(), QStringLiteral("外"));
            {
                Transaction inner(t.db());
                addCustomer(t.db(), QStringLiteral("内"));
            }
            outer.commit();
        }
        QCOMPARE(customers(t.db()), before + 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '内'")).toInt(), 0);
    }

    void textComparesIgnoringAsciiCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // The two expectations are separate: equal is for the = comparison, contains for the LIKE
        // search. For 华联 typed against 广州华联 they part: not equal, but contained.
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("contains");
        QTest::newRow("same") << "Admin"
                              << "Admin" << true << true;
        QTest::newRow("other case") << "Admin"
                                    << "aDMIN" << true << true;
        QTest::newRow("apostrophe") << "O'Brien's shop"
                                    << "o'brien's SHOP" << true << true;
        QTest::newRow("part") << "广州华联"
                              << "华联" << false << true;
        // A typed % keeps its meaning as a wildcard: a%3 fits ABC-123 as A, then BC-12, then 3. If
        // containsPattern escaped the sign, this row would fail, since the text a%3 itself is not
        // in the name.
        QTest::newRow("wildcard typed") << "ABC-123"
                                        << "a%3" << false << true;
        QTest::newRow("different") << "甲"
                                   << "乙" << false << false;
    }
    void textComparesIgnoringAsciiCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, equal);
        QFETCH(bool, contains);
        TestDatabase t;
        addCustomer(t.db(), stored);
        // The count is read as a yes or no with == 1, so a second matching customer would count as
        // "not equal" as well. The names in the data rows must not match a customer the test
        // database starts with.
        const int eq =
            t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n"), {{QStringLiteral("n"), typed}})
                .toInt();
        QCOMPARE(eq == 1, equal);
        // likeIgnoringCase writes the condition from the column and the bare parameter name,
        // without a colon. The value is bound under that same name, already wrapped by
        // containsPattern.
        const int like = t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE ")
                                       + t->likeIgnoringCase(QStringLiteral("客户名称"), QStringLiteral("p")),
                                   {{QStringLiteral("p"), Database::containsPattern(typed)}})
                             .toInt();
        QCOMPARE(like == 1, contains);
    }

    // Runs the SQL pieces the connection writes for its own server and checks the values they
    // give, not their text, so the same expectations serve SQLite and PostgreSQL.
    void dialectHelpers()
    {
        TestDatabase t;
        // The four reads of the date below have no WHERE clause, so they depend on this being the
        // one row in sk.
        t->execute(QStringLiteral("INSERT INTO sk (日期, 客户名称, 收款金额) VALUES (:d, :c, :a)"),
                   {{QStringLiteral("d"), QDateTime(QDate(2024, 5, 1), QTime(9, 30))},
                    {QStringLiteral("c"), QStringLiteral("甲")},
                    {QStringLiteral("a"), 12.5}});
        QCOMPARE(t->scalar(QStringLiteral("SELECT ") + t->monthOf(QStringLiteral("日期")) + QStringLiteral(" FROM sk"))
                     .toInt(),
                 5);
        QCOMPARE(t->scalar(QStringLiteral("SELECT ") + t->yearOf(QStringLiteral("日期")) + QStringLiteral(" FROM sk"))
                     .toInt(),
                 2024);
        QCOMPARE(t->scalar(QStringLiteral("SELECT ") + t->sql().yearMonthOf(QStringLiteral("日期"))
                           + QStringLiteral(" FROM sk"))
                     .toString(),
                 QStringLiteral("2024-05"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 日期 FROM sk")).toDateTime(),
                 QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
        // No customer has been added in this test yet and the update has no WHERE clause, so the
        // expected count of 1 means that cust starts with one row. A change to the starting data
        // would show here.
        t->execute(QStringLiteral("UPDATE cust SET 选择 = ") + t->boolLiteral(true));
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 选择 = :b"), {{QStringLiteral("b"), true}})
                     .toInt(),
                 1);
        // Five more customers make sure that there are more rows than the limit, so the size of 3
        // comes from the limit and not from a short table.
        for (int i = 0; i < 5; ++i)
            addCustomer(t.db(), QStringLiteral("c%1").arg(i));
        QCOMPARE(t->rows(QStringLiteral("SELECT * FROM cust ORDER BY psid") + Database::limit(3)).size(), 3);
        // The last argument names the key column whose new value is returned. Reading the name
        // back by that id proves that the number belongs to the row just inserted.
        const qint64 id = t->insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("新")}},
                                    QStringLiteral("psid"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 客户名称 FROM cust WHERE psid = :id"), {{QStringLiteral("id"), id}})
                     .toString(),
                 QStringLiteral("新"));
    }

    // A read kept prepared by its text answers for the values of each call, sees what
    // another workstation saved since, survives a failure and a changed table, and
    // holds nothing open between calls.
    void keptReadAnswersEachCallAfresh()
    {
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("甲"));
        addCustomer(t.db(), QStringLiteral("乙"));
        const QString byName = QStringLiteral("SELECT 客户名称 AS name, psid FROM cust WHERE 客户名称 = :n");
        QStringList columns;
        QList<QVariantList> rows = t->table(byName, {{QStringLiteral("n"), QStringLiteral("甲")}}, &columns);
        // The labels are those of the result, so the alias name stands here in place of 客户名称.
        QCOMPARE(columns, QStringList({QStringLiteral("name"), QStringLiteral("psid")}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first().toString(), QStringLiteral("甲"));
        // Same text, other value: a kept statement that held on to its first binding would answer
        // 甲 again.
        rows = t->table(byName, {{QStringLiteral("n"), QStringLiteral("乙")}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first().toString(), QStringLiteral("乙"));

        // Saved on another connection after the first read.
        const QString count = QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 <> :n");
        const int before = t->table(count, {{QStringLiteral("n"), QString()}}).value(0).value(0).toInt();
        {
            std::unique_ptr<Database> other = t.openSecond();
            addCustomer(*other, QStringLiteral("丙"));
            // Nothing of the reads above holds the other connection back from a change.
            other->execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = :n"),
                           {{QStringLiteral("n"), QStringLiteral("乙")}});
        }
        QCOMPARE(t->table(count, {{QStringLiteral("n"), QString()}}).value(0).value(0).toInt(), before);
        // The count cannot tell a fresh answer from a stale one, as 丙 came while 乙 went. These two
        // reads by name can: the first text was already kept when the other connection made its
        // changes.
        QVERIFY(t->table(byName, {{QStringLiteral("n"), QStringLiteral("乙")}}).isEmpty());
        QCOMPARE(t->table(byName, {{QStringLiteral("n"), QStringLiteral("丙")}}).size(), 1);

        // A failing read throws and leaves the next one sound.
        const QString division = QStringLiteral("SELECT CAST(:a AS INTEGER) / CAST(:b AS INTEGER) FROM cust");
        if (TestDatabase::onPostgres()) { // SQLite answers NULL for a division by zero
            QVERIFY_THROWS_EXCEPTION(DbError, t->table(division, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}));
        }
        // The casts make this a division of whole numbers, 6 / 3 = 2. On PostgreSQL the very same
        // text has just failed, so the answer also shows that the failure did not spoil the kept
        // statement.
        QCOMPARE(t->table(division, {{QStringLiteral("a"), 6}, {QStringLiteral("b"), 3}}).value(0).value(0).toInt(), 2);

        // A table changed under a kept read.
        t->execute(QStringLiteral("CREATE TABLE kept_probe (a INTEGER)"));
        t->execute(QStringLiteral("INSERT INTO kept_probe (a) VALUES (1)"));
        const QString all = QStringLiteral("SELECT * FROM kept_probe WHERE a >= :a");
        // This first read matters beyond its own check: it puts the text in use while the table
        // has one column, so that the next read meets a statement older than the change.
        QCOMPARE(t->table(all, {{QStringLiteral("a"), 0}}).value(0).size(), 1);
        t->execute(QStringLiteral("ALTER TABLE kept_probe ADD COLUMN b INTEGER"));
        // The text is unchanged, but SELECT * must be worked out anew: two values in the row and
        // both names in columns. A statement still prepared for the old table would give one
        // column or an error.
        QCOMPARE(t->table(all, {{QStringLiteral("a"), 0}}, &columns).value(0).size(), 2);
        QCOMPARE(columns, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        t->execute(QStringLiteral("DROP TABLE kept_probe"));
    }

    // A connection's mark is live exactly as long as the connection is open, whichever
    // process asks: what a closed or crashed workstation held is no one's.
    void aMarkLivesAsLongAsItsConnection()
    {
        TestDatabase t;
        auto second = t.openSecond();
        const QString mark = second->liveMark();
        // Asking again must not make a new mark, while two connections of one process need
        // different ones. Otherwise a closed connection would go on counting as live through its
        // neighbour.
        QCOMPARE(second->liveMark(), mark);
        QVERIFY(mark != t->liveMark());
        QVERIFY(t->isLive(mark));
        QVERIFY(t->isLive(t->liveMark()));
        second.reset();
        // A server ends the session a moment after the client went.
        QTRY_VERIFY(!t->isLive(mark));
        // Text that is not a mark at all counts as not live. A well-formed mark from another
        // computer, at the end of this test, gets the opposite answer.
        QVERIFY(!t->isLive(QStringLiteral("a mark of some other kind")));
        if (TestDatabase::onPostgres())
            return;
        // Other processes on this computer: one that runs (the one that started this
        // test), one that has ended; and a process on another computer, which this one
        // cannot look at, counts as live.
        const QString host = QSysInfo::machineHostName();
        // Writes a mark in the SQLite form for a process that has no connection here. Computer pc
        // and process 4711 give sqlite/pc/4711//x.
        const auto markOf = [](const QString& computer, qint64 pid) {
            return QStringLiteral("sqlite/%1/%2//x").arg(computer).arg(pid);
        };
        QVERIFY(t->isLive(markOf(host, qint64(getppid()))));
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        // Has to be read before waitForFinished, because QProcess reports 0 as the id of a process
        // that is no longer running.
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QVERIFY(!t->isLive(markOf(host, pid)));
        // Same process number as in the check above, other computer name: the answer turns from
        // ended to live, so here the name decides.
        QVERIFY(t->isLive(markOf(host + QStringLiteral("-elsewhere"), pid)));
    }

    // A statement the server refuses (a number another workstation saved meanwhile) leaves
    // nothing prepared on the connection, in a transaction or outside one: a workstation
    // refused all day does not pile statements up on the server.
    void aRefusedStatementLeavesNothingPrepared()
    {
        if (!TestDatabase::onPostgres())
            QSKIP("a server's prepared statements");
        TestDatabase t;
        const QVariantMap taken{{QStringLiteral("送货单号"), QStringLiteral("N1")}};
        // Takes the number N1, so that the later inserts of the same 送货单号 are refused.
        t->insert(QStringLiteral("shd"), taken, QStringLiteral("rid"));
        // pg_prepared_statements lists the statements of the session that asks, so the count has
        // to go through the connection under test. From a second connection it would say nothing
        // about this one.
        const auto prepared = [&t] { return t->scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt(); };
        const int before = prepared();
        // Depth 0 runs outside any transaction, 1 inside one, and 2 inside a nested one. The
        // guards in the vector live to the end of the inner block and are not committed, so depth
        // and count are checked after that block, when they have ended.
        for (int depth = 0; depth <= 2; ++depth) {
            {
                std::vector<std::unique_ptr<Transaction>> open;
                for (int i = 0; i < depth; ++i)
                    open.push_back(std::make_unique<Transaction>(t.db()));
                QVERIFY_THROWS_EXCEPTION(DbError, t->insert(QStringLiteral("shd"), taken, QStringLiteral("rid")));
                const QString kept = QStringLiteral("SELECT CAST(:a AS INTEGER) / CAST(:b AS INTEGER)");
                if (depth == 0) // a kept read that fails; inside a transaction the refusal has ended it already
                    QVERIFY_THROWS_EXCEPTION(DbError, t->table(kept, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}));
            }
            QCOMPARE(t->transactionDepth(), 0);
            QCOMPARE(prepared(), before);
        }
        // A savepoint rolled back leaves its transaction going, with nothing of the refusal kept.
        Transaction tx(t.db());
        {
            // PostgreSQL refuses further statements in a transaction after an error until it is
            // rolled back, at least to a savepoint. This inner guard takes the failure on itself;
            // without it the insert of N2 below would be refused too.
            Transaction part(t.db());
            QVERIFY_THROWS_EXCEPTION(DbError, t->insert(QStringLiteral("shd"), taken, QStringLiteral("rid")));
        }
        QCOMPARE(prepared(), before);
        t->insert(QStringLiteral("shd"), {{QStringLiteral("送货单号"), QStringLiteral("N2")}}, QStringLiteral("rid"));
        tx.commit();
        // N1 from the start and N2 from the committed transaction; none of the refused inserts
        // left a row.
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 2);
    }

    void failedStatementCarriesTheDatabaseMessage()
    {
        TestDatabase t;
        try {
            t->execute(QStringLiteral("SELECT no_such_field FROM cust"));
            QFAIL("no error");
        } catch (const DbError& e) {
            // The message is in the server's words, so letter case is ignored. The statement is
            // the text passed in and must carry the name as it was written.
            QVERIFY(e.message().contains(QStringLiteral("no_such_field"), Qt::CaseInsensitive));
            QVERIFY(e.statement().contains(QStringLiteral("no_such_field")));
        }
    }

    // Three unusable files, each to be named by its path. The missing one and the one that is no
    // database fail on opening. The third opens, being sound SQLite, and is refused by migrate;
    // its connection is therefore made outside the try block.
    void badFilesAreNamedInTheMessage()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        QTemporaryDir dir;
        ConnectionSettings s;
        const QString missing = dir.filePath(QStringLiteral("missing.db"));
        s.sqliteFile = missing;
        try {
            Database db(s, Database::OpenMode::MustExist);
            QFAIL("missing file opened");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(missing));
        }
        // SQLite by itself creates a file that is not there, so MustExist has to fail without
        // leaving an empty file behind.
        QVERIFY(!QFile::exists(missing));

        const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file exists and has a plausible size, but does not begin with SQLite's header,
            // so it fails as a database and not as missing.
            f.write(QByteArray(4096, 'x'));
        }
        s.sqliteFile = foreign;
        try {
            Database db(s, Database::OpenMode::MustExist);
            QFAIL("a file that is no database opened");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(foreign));
        }

        // A sound SQLite file of another program.
        const QString other = dir.filePath(QStringLiteral("other.db"));
        s.sqliteFile = other;
        {
            // Without a mode argument the missing file is created. The block closes this
            // connection before the file is opened again as an existing one.
            Database db(s);
            db.execute(QStringLiteral("CREATE TABLE invoices (id INTEGER)"));
        }
        Database db(s, Database::OpenMode::MustExist);
        try {
            SchemaMigrator::migrate(db);
            QFAIL("a foreign database was taken over");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(other));
        }
        // The refusal came as an exception, but the connection still answers, and it shows that
        // migrate had not begun to add tables.
        QVERIFY(!db.tableExists(QStringLiteral("cust")));
    }

    // A file the program refuses is not touched: no journal switch, no new tables, no
    // files left beside it. An empty file is refused too, not made into a new data file.
    void refusedFileIsLeftAsItWas_data()
    {
        QTest::addColumn<QStringList>("statements"); // made with these; none: an empty file
        QTest::addColumn<QString>("reason");         // part of the message
        QTest::newRow("another program's file")
            << QStringList{"CREATE TABLE invoices (id INTEGER)", "INSERT INTO invoices VALUES (1)"}
            << QStringLiteral("不是本程序的数据库");
        // This file has a cust table as the program's own files do, and a version above the
        // latest, so the expected reason is the version and not a foreign origin.
        QTest::newRow("a newer version's file")
            << QStringList{"CREATE TABLE schema_version (version INTEGER NOT NULL)",
                           "INSERT INTO schema_version VALUES (999)", "CREATE TABLE cust (psid INTEGER)"}
            << QStringLiteral("更新版本");
        QTest::newRow("an empty file") << QStringList{} << QStringLiteral("0 字节");
    }
    void refusedFileIsLeftAsItWas()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, reason);
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trfp.db"));
        {
            QFile f(file);
            // Opening for writing creates a file of 0 bytes. With no statements it stays so for
            // the third data row; with statements SQLite accepts the empty file as a new database
            // and fills it.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (!statements.isEmpty()) {
            // Made without this program's connection, in SQLite's own default journal mode.
            {
                QSqlDatabase maker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
                maker.setDatabaseName(file);
                QVERIFY(maker.open());
                QSqlQuery q(maker);
                for (const QString& sql : statements)
                    QVERIFY2(q.exec(sql), qPrintable(sql));
            }
            // Qt wants no QSqlDatabase or QSqlQuery of a connection left when it is removed; the
            // block above ends both first.
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        }
        // An empty result means that the file could not be opened, as even an empty file has a
        // hash of 32 bytes. The check on before keeps two failed reads from passing as
        // "unchanged".
        const auto hash = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray before = hash();
        QVERIFY(!before.isEmpty());

        ConnectionSettings s;
        s.sqliteFile = file;
        QString message;
        try {
            // As the program starts: open, then bring the schema up to date.
            Database db(s, Database::OpenMode::CreateIfMissing);
            SchemaMigrator::migrate(db);
        } catch (const DbError& e) {
            message = e.message();
        }
        // If nothing was thrown, message is still empty and this check fails. The connection is
        // closed by now, so the hash and the search for side files see what it left behind.
        QVERIFY2(message.contains(file), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(hash(), before);
        // The first two names belong to the write-ahead log, the last to the rollback journal. Any
        // of them here would show that work on the refused file had begun.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(file + QLatin1String(suffix)), suffix);
    }

    // Data this user may not write is refused at start with the file or folder and the cause
    // named, in either journal mode, instead of opening for reading and failing at every
    // save. Run as another user (nobody, when the test runs as root, who may write anything),
    // so the system's own permissions decide.
    void readOnlyDataIsNamedAtStart_data()
    {
        QTest::addColumn<bool>("writeAheadLog");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("named");  // "file", "folder", or empty: opened and saved
        QTest::addColumn<QString>("reason"); // part of the message
        QTest::newRow("a read-only file, write-ahead log") << true << 0444 << 0777 << "file" << "是只读的";
        // A writable file is not enough: SQLite creates its log or journal beside the data file,
        // so a folder without write permission (0555) has to be refused although the file itself
        // is 0666.
        QTest::newRow("a read-only folder, write-ahead log")
            << true << 0666 << 0555 << "folder" << "“trfp.db-wal”和“trfp.db-shm”";
        QTest::newRow("a read-only file, rollback journal") << false << 0444 << 0777 << "file" << "是只读的";
        QTest::newRow("a read-only folder, rollback journal") << false << 0666 << 0555 << "folder" << "“trfp.db-journal”";
        QTest::newRow("writable") << true << 0666 << 0777 << "" << "";
    }
    void readOnlyDataIsNamedAtStart()
    {
        QFETCH(bool, writeAheadLog);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        QStringList asAnotherUser;
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
                QSKIP("runs as root without runuser: permissions cannot be tried");
            // The -- ends runuser's own options; the probe and its argument are added after it.
            // For an ordinary user the list stays empty, and the probe is started directly.
            asAnotherUser << QStringLiteral("-u") << QStringLiteral("nobody") << QStringLiteral("--");
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString file = folder + QStringLiteral("/trfp.db");
        ConnectionSettings s;
        s.sqliteFile = file;
        {
            Database db(s);
            SchemaMigrator::migrate(db);
            // The journal mode is stored in the file, so the probe's connection later meets the
            // mode chosen here.
            if (!writeAheadLog)
                db.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        // SQLite removes the -wal file when the last connection closes. One left over would be
        // there for the probe to use, and the read-only folder would no longer be put to the test.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        const auto mode = [](const QString& path, int bits) {
            return ::chmod(QFile::encodeName(path).constData(), mode_t(bits)) == 0;
        };
        // QTemporaryDir makes its folder for the owner alone. With 0755 another user can pass
        // through it to the data folder, so the modes under test decide and not the folder above
        // them.
        QVERIFY(mode(dir.path(), 0755) && mode(file, fileMode) && mode(folder, folderMode));
        // Files can be removed only from a writable folder, so the permission comes back however
        // the function is left, a failed check included, before QTemporaryDir cleans up.
        const auto restore = qScopeGuard([&] { mode(folder, 0777); });

        QProcess probe;
        if (asAnotherUser.isEmpty())
            probe.start(QStringLiteral(OPEN_DATA_PROBE), {file});
        else
            probe.start(QStringLiteral("runuser"), asAnotherUser << QStringLiteral(OPEN_DATA_PROBE) << file);
        QVERIFY(probe.waitForFinished(20000));
        // The probe returns 0 for a refusal as well as for a success, so the result is read from
        // its lines and not from its exit code.
        const QStringList said = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                         Qt::SkipEmptyParts);
        const QString context = said.join(QStringLiteral(" / ")) + QString::fromUtf8(probe.readAllStandardError());
        if (named.isEmpty()) {
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(said, (QStringList{QStringLiteral("opened"), QStringLiteral("saved")}));
            return;
        }
        // One line, since the probe does not try to save after a refusal. It turns line breaks in
        // a message into spaces, so a longer message still counts as one.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("refused ")), qPrintable(context));
        // The expected text depends on what the row says is at fault, so a read-only folder
        // reported as a read-only file fails the test.
        const QString where = named == QLatin1String("file") ? QStringLiteral("数据文件“%1”").arg(file)
                                                             : QStringLiteral("数据文件夹“%1”").arg(folder);
        QVERIFY2(said.first().contains(where), qPrintable(context));
        QVERIFY2(said.first().contains(reason), qPrintable(context));
        QVERIFY2(said.first().contains(QStringLiteral("没有写入权限")), qPrintable(context));
    }

    // Only a missing file is made new; a file taken into use runs with the write-ahead log.
    void missingFileIsMadeNew()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        QTemporaryDir dir;
        ConnectionSettings s;
        s.sqliteFile = dir.filePath(QStringLiteral("trfp.db"));
        Database db(s, Database::OpenMode::CreateIfMissing);
        SchemaMigrator::migrate(db);
        QCOMPARE(SchemaMigrator::currentVersion(db), SchemaMigrator::latestVersion());
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // The copy is taken while the source connection is still open, and then opened with MustExist,
    // so a copy that was not written fails there and is not created empty.
    void onlineCopyIsASoundDatabase()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("复制"));
        const QString target = t.folder() + QStringLiteral("/copy.db");
        t->copySQLiteTo(target);
        ConnectionSettings s;
        s.sqliteFile = target;
        Database copy(s, Database::OpenMode::MustExist);
        // SQLite answers with the single row ok for a sound file and with descriptions of the
        // damage otherwise. The count after it shows that the row saved just before the copy came
        // along.
        QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '复制'")).toInt(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file is included because a
// Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
