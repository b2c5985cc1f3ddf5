/*
 * Runs reads through a BackgroundQuery and checks that their results arrive, that they can be
 * replaced, cancelled or abandoned, and that they cannot change data. Each test hands the
 * connection of its own TestDatabase to the query, attaches signal spies, starts a read and lets
 * the event loop turn until finished or failed has been counted. The spies have to be attached
 * before the read starts, since a spy records only what is emitted after it exists.
 */
#include "data/BackgroundQuery.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// A read that runs for many seconds unless it is cancelled.
QString slowRead()
{
    // Both variants run far beyond the 5 seconds the timing tests allow, so a read that was waited
    // for instead of stopped shows up in the elapsed time.
    return TestDatabase::onPostgres()
               ? QStringLiteral("SELECT 1 FROM pg_sleep(30)")
               : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                                "SELECT count(*) FROM c");
}

} // namespace

class TestBackgroundQuery : public QObject {
    Q_OBJECT
private slots:
    void deliversEveryRow()
    {
        TestDatabase t;
        t->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('甲'), ('乙')"));
        // Declared after the database, so it is destroyed first, while the connection it was given
        // still exists.
        BackgroundQuery query(t.db());
        QSignalSpy finished(&query, &BackgroundQuery::finished);
        query.run(QStringLiteral("SELECT 客户名称, psid AS k FROM cust WHERE 客户名称 IN (:a, :b)"),
                  {{QStringLiteral("a"), QStringLiteral("甲")}, {QStringLiteral("b"), QStringLiteral("乙")}});
        // No event loop has turned since run(), so the busy state must be set by the call itself.
        QVERIFY(query.isBusy());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!query.isBusy());
        const auto rows = finished.first().first().value<QList<QVariantList>>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(query.columns(), (QStringList{QStringLiteral("客户名称"), QStringLiteral("k")}));
        // The statement has no ORDER BY, so the names are sorted before comparing; by code point 乙
        // comes before 甲.
        QStringList names{rows.at(0).at(0).toString(), rows.at(1).at(0).toString()};
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
    }

    // The next keystroke's read replaces a slow one: the slow one is stopped at once and
    // its result never arrives.
    void aNewRunCancelsTheSlowOne()
    {
        TestDatabase t;
        BackgroundQuery query(t.db());
        QSignalSpy finished(&query, &BackgroundQuery::finished);
        QSignalSpy failed(&query, &BackgroundQuery::failed);
        query.run(slowRead());
        // Without this pause the second run could replace a read that had not yet begun, and
        // stopping a running statement would go untested.
        QTest::qWait(300); // under way
        QElapsedTimer took;
        took.start();
        query.run(QStringLiteral("SELECT 42"));
        // The wait is longer than the 5 second bound below, so a result that comes late fails
        // there with the measured time printed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(finished.first().first().value<QList<QVariantList>>().first().first().toInt(), 42);
        // Gives a stray result or error of the replaced read time to arrive before both signals
        // are counted again.
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 0);
    }

    void cancelledRunDeliversNothing()
    {
        TestDatabase t;
        BackgroundQuery query(t.db());
        QSignalSpy finished(&query, &BackgroundQuery::finished);
        QSignalSpy failed(&query, &BackgroundQuery::failed);
        query.run(slowRead());
        QTest::qWait(300);
        query.cancel();
        // Checked without a turn of the event loop: cancel() must clear the busy state before it
        // returns.
        QVERIFY(!query.isBusy());
        QTest::qWait(500);
        QCOMPARE(finished.size() + failed.size(), 0);
        // A cancelled query stays usable, and the single result can only belong to this read.
        query.run(QStringLiteral("SELECT 7"));
        QTRY_COMPARE(finished.size(), 1);
    }

    // A window closed while a long read runs does not wait for it.
    void closingStopsTheRunningRead()
    {
        TestDatabase t;
        QElapsedTimer took;
        {
            // The inner scope makes the destructor run after the timer has started, so the elapsed
            // time is that of tearing down a busy query.
            BackgroundQuery query(t.db());
            query.run(slowRead());
            QTest::qWait(300);
            took.start();
        }
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    }

    // The worker's connection is read-only: a write is refused and changes nothing.
    void neverWrites()
    {
        TestDatabase t;
        BackgroundQuery query(t.db());
        QSignalSpy failed(&query, &BackgroundQuery::failed);
        query.run(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('written behind the window')"));
        QTRY_COMPARE(failed.size(), 1);
        // Counted over the test's own connection, so the answer does not depend on the worker's.
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = 'written behind the window'"))
                     .toInt(),
                 0);

        // Nor does a read of several statements, which gets the same connection.
        query.runRead([](const Database& db, QStringList*) {
            // The read before the insert shows that the connection works; the insert then throws
            // inside the function, which must surface as failed, not as a result.
            const int before = db.scalar(QStringLiteral("SELECT count(*) FROM cust")).toInt();
            db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('written behind the window')"));
            return QList<QVariantList>{{before}};
        });
        // The spy keeps counting: one failure from run(), the second from runRead().
        QTRY_COMPARE(failed.size(), 2);
        QCOMPARE(
            t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = 'written behind the window'")).toInt(),
            0);
    }

    // A read of several statements delivers what it makes of them.
    void runsAReadOfSeveralStatements()
    {
        TestDatabase t;
        t->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('甲'), ('乙')"));
        BackgroundQuery query(t.db());
        QSignalSpy finished(&query, &BackgroundQuery::finished);
        // The function captures nothing and works only on the connection passed in; it names the
        // result columns itself, because no single statement could supply them.
        query.runRead([](const Database& db, QStringList* columns) {
            *columns << QStringLiteral("n") << QStringLiteral("first");
            const QVariant n = db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 IN ('甲', '乙')"));
            const QVariant first =
                db.scalar(QStringLiteral("SELECT MIN(客户名称) FROM cust WHERE 客户名称 IN ('甲', '乙')"));
            return QList<QVariantList>{{n, first}};
        });
        QTRY_COMPARE(finished.size(), 1);
        const auto rows = finished.first().first().value<QList<QVariantList>>();
        QCOMPARE(rows.value(0).value(0).toInt(), 2);
        // Which name is the smaller depends on the database's collation, so the expected value is
        // asked of the same database.
        QCOMPARE(rows.value(0).value(1).toString(),
                 t->scalar(QStringLiteral("SELECT MIN(客户名称) FROM cust WHERE 客户名称 IN ('甲', '乙')")).toString());
        QCOMPARE(query.columns(), (QStringList{QStringLiteral("n"), QStringLiteral("first")}));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundQuery)
#include "tst_backgroundquery.moc"
