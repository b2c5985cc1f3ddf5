/*
 * Checks which earlier prices PriceHistory returns for a customer and product, in what order and
 * how many. The tests save delivery notes through addNote, ask latest() and compare the note
 * numbers, which identify the entries. A last test asks SQLite for its query plan to make sure
 * that such lookups use the intended indexes and need no separate sort.
 */
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "entry/PriceHistory.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The amounts are QVariants so that a value can be left out: loose stays an invalid QVariant
// unless a test gives it.
struct Line {
    QString product;
    QVariant quantity;
    QVariant price;
    QVariant loose = {};
};

// Writes one shd row for the note and one shdsp row per line, joined by 送货单号. Date and status are
// stored only on the note while the customer is on both, so a line alone does not tell when it was
// delivered or whether it was voided.
void addNote(Database& db, const QString& number, const QString& customer, const QDate& date, const QList<Line>& lines,
             const QString& status = NoteStatus::Printed)
{
    db.execute(u("INSERT INTO shd (送货单号, 客户名称, 日期2, 状态) VALUES (:n, :k, :d, :s)"),
               {{u("n"), number}, {u("k"), customer}, {u("d"), date}, {u("s"), status}});
    for (const Line& l : lines) {
        db.execute(
            u("INSERT INTO shdsp (送货单号, 客户名称, 商品编号, 数量, 售价, 散数) VALUES (:n, :k, :b, :q, :p, :l)"),
            {{u("n"), number},
             {u("k"), customer},
             {u("b"), l.product},
             {u("q"), l.quantity},
             {u("p"), l.price},
             {u("l"), l.loose}});
    }
}

QStringList numbers(const QList<PriceHistory::Entry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.number;
    return out;
}
} // namespace

class TestPriceHistory : public QObject {
    Q_OBJECT
private slots:
    void latestFirstOfThisCustomerAndProduct()
    {
        TestDatabase t;
        Database& db = t.db();
        const QDate d(2026, 3, 1);
        // Saved out of date order: a note for an earlier day entered later.
        addNote(db, u("003"), u("百利日杂"), d.addDays(2), {{u("P1"), 2, 10.5}, {u("P2"), 1, 99}});
        addNote(db, u("001"), u("百利日杂"), d, {{u("P1"), 5, 9.8}});
        addNote(db, u("009"), u("百利日杂"), d.addDays(1), {{u("P1"), 1, 10.0}});
        addNote(db, u("002"), u("百利日杂"), d.addDays(2), {{u("P1"), 3, 10.2}});
        // Another customer's price for the same product, another product of this customer.
        addNote(db, u("004"), u("东方五金"), d.addDays(5), {{u("P1"), 7, 8.0}});
        addNote(db, u("005"), u("百利日杂"), d.addDays(6), {{u("P2"), 4, 98}});
        // Nothing charged: a voided note, and a line without a quantity.
        addNote(db, u("006"), u("百利日杂"), d.addDays(7), {{u("P1"), 9, 1.0}}, NoteStatus::Void);
        addNote(db, u("007"), u("百利日杂"), d.addDays(8), {{u("P1"), 0, 2.0}});
        // Loose pieces only still count as a delivery.
        addNote(db, u("008"), u("百利日杂"), d.addDays(3), {{u("P1"), 0, 11.0, 6}});

        const QList<PriceHistory::Entry> all = PriceHistory(db).latest(u("百利日杂"), u("P1"), 10);
        // By date this is day 3, 2, 2, 1, 0 after d. 003 and 002 share a day, and the higher
        // number comes first although 003 was saved before 002. The limit of 10 exceeds the five
        // matches, so none is cut off.
        QCOMPARE(numbers(all), (QStringList{u("008"), u("003"), u("002"), u("009"), u("001")}));
        QCOMPARE(all.first().date, d.addDays(3));
        // Note 003 also has a P2 line at 99, so 10.5 shows that the price comes from the line of
        // the product asked for.
        QCOMPARE(all.at(1).price.toDouble(), 10.5);
        QCOMPARE(all.at(1).quantity.toDouble(), 2.0);

        QCOMPARE(numbers(PriceHistory(db).latest(u("百利日杂"), u("P1"), 2)), (QStringList{u("008"), u("003")}));
        QCOMPARE(numbers(PriceHistory(db).latest(u("东方五金"), u("P1"))), QStringList{u("004")});
        QVERIFY(PriceHistory(db).latest(u("东方五金"), u("P2")).isEmpty());
        // An empty customer name gives an empty list rather than the prices of every customer.
        QVERIFY(PriceHistory(db).latest(QString(), u("P1")).isEmpty());
    }

    // Eight notes on eight successive days, asked for without a limit: N8 down to N4 come back and
    // N3 to N1 are left out.
    void atMostFiveByDefault()
    {
        TestDatabase t;
        for (int i = 1; i <= 8; ++i)
            addNote(t.db(), QStringLiteral("N%1").arg(i), u("百利日杂"), QDate(2026, 1, i), {{u("P1"), 1, i}});
        const auto entries = PriceHistory(t.db()).latest(u("百利日杂"), u("P1"));
        QCOMPARE(numbers(entries), (QStringList{u("N8"), u("N7"), u("N6"), u("N5"), u("N4")}));
    }

    // The latest notes are looked through first; a product missing from them is
    // still found in older ones, and voided notes take no place among the latest.
    void beyondTheLatestNotes()
    {
        TestDatabase t;
        Database& db = t.db();
        // Note counts are built from the constant, so the test still reaches past the first look
        // if RecentNotes changes.
        const int recent = PriceHistory::RecentNotes;
        const QDate start(2020, 1, 1);
        // Old notes with P1 and P2; then more notes than are looked through first,
        // all with P2 and two of them with P1.
        for (int i = 0; i < 4; ++i)
            addNote(db, QStringLiteral("A%1").arg(i), u("百利日杂"), start.addDays(i),
                    {{u("P1"), 1, 10 + i}, {u("P2"), 1, 20 + i}});
        // Makes recent + 5 notes, so the newest RecentNotes of them start at index 5. B007 and
        // B(recent + 2) are thus both inside the first look, and all the A notes lie outside it.
        for (int i = 0; i < recent + 5; ++i) {
            QList<Line> lines{{u("P2"), 1, 30 + i}};
            if (i == 7 || i == recent + 2)
                lines << Line{u("P1"), 1, 40 + i};
            addNote(db, QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), u("百利日杂"), start.addDays(100 + i),
                    lines);
        }
        // Many newer voided notes with P3, over one older P3 note that counts.
        addNote(db, u("C0"), u("百利日杂"), start.addDays(50), {{u("P3"), 1, 5}});
        for (int i = 0; i < recent + 5; ++i)
            addNote(db, QStringLiteral("V%1").arg(i), u("百利日杂"), start.addDays(1000 + i), {{u("P3"), 1, 6}},
                    NoteStatus::Void);
        // Another customer's newer notes take no place among this one's.
        for (int i = 0; i < recent; ++i)
            addNote(db, QStringLiteral("D%1").arg(i), u("东方五金"), start.addDays(2000 + i), {{u("P1"), 1, 1}});

        PriceHistory history(db);
        // Only two of the five entries are among the recent notes; A3, A2 and A1 must come from
        // the older ones. A0 would be the sixth and is cut off.
        QCOMPARE(numbers(history.latest(u("百利日杂"), u("P1"))),
                 (QStringList{QStringLiteral("B%1").arg(recent + 2, 3, 10, QLatin1Char('0')), u("B007"), u("A3"),
                              u("A2"), u("A1")}));
        // Every B note has P2, so here the recent notes alone fill the limit of 3. The newest has
        // index recent + 4 and hence the price 30 + recent + 4.
        const QList<PriceHistory::Entry> p2 = history.latest(u("百利日杂"), u("P2"), 3);
        QCOMPARE(numbers(p2), (QStringList{QStringLiteral("B%1").arg(recent + 4, 3, 10, QLatin1Char('0')),
                                           QStringLiteral("B%1").arg(recent + 3, 3, 10, QLatin1Char('0')),
                                           QStringLiteral("B%1").arg(recent + 2, 3, 10, QLatin1Char('0'))}));
        QCOMPARE(p2.first().price.toDouble(), 30.0 + recent + 4);
        // C0 is older than all the B notes as well as the voided ones, so it is found only by
        // going beyond the recent notes.
        QCOMPARE(numbers(history.latest(u("百利日杂"), u("P3"))), QStringList{u("C0")});
    }

    // The second statement fixes the customer and sorts by date descending, so an index on
    // customer and then date can be read backwards to deliver the rows in order.
    void readFromIndexes_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("index");
        QTest::newRow("a customer's lines of a product")
            << u("SELECT spid FROM shdsp WHERE 客户名称 = 'a' AND 商品编号 = 'b'") << u("ix_shdsp_客户名称_商品编号");
        QTest::newRow("a customer's notes newest first")
            << u("SELECT 送货单号, 日期2 FROM shd WHERE 客户名称 = 'a' AND (状态 IS NULL OR 状态 <> 'x') "
                 "ORDER BY 日期2 DESC, 送货单号 DESC LIMIT 50")
            << u("ix_shd_客户名称_日期2");
    }
    void readFromIndexes()
    {
        QFETCH(QString, statement);
        QFETCH(QString, index);
        TestDatabase t;
        // This has to come before the query, since EXPLAIN QUERY PLAN is SQLite syntax that
        // PostgreSQL does not accept.
        if (TestDatabase::onPostgres())
            QSKIP("the plan of a server depends on its statistics; the SQLite plan shows the index is used");
        QStringList plan;
        QSqlQuery q = t->query(u("EXPLAIN QUERY PLAN ") + statement);
        // Column 3 of SQLite's plan output is the readable detail, which names the index used and
        // mentions a TEMP B-TREE when rows must be sorted.
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(u(" | "));
        QVERIFY2(text.contains(index), qPrintable(text));
        QVERIFY2(!text.contains(u("TEMP B-TREE")), qPrintable(text)); // no sort of every row
    }
};

// No widgets are used here, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestPriceHistory)
#include "tst_pricehistory.moc"
