/*
 * Checks how StockMoves changes the stock in sp and the delivered quantities in ddd when delivery
 * notes go out or come back. The tests that need a database start from a Fixture, whose lines lie
 * in shdsp under a note number and in cust_sp under a customer name; they call StockMoves and read
 * the tables back with SQL. Two entrances are covered: outForEnteredNote takes a customer's
 * working lines, while forStatusChange takes a saved note with its status before and after. The
 * sums in perProduct and deliveryShares are tested on plain lists without a database.
 */
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "domain/StockMoves.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
void addProduct(Database& db, const QString& code, const QVariant& stock)
{
    db.insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), code}, {QStringLiteral("库存"), stock}},
              QStringLiteral("编号"));
}
void addLine(Database& db, const QString& table, const QVariantMap& values)
{
    // The third argument names the key column of the table, and shdsp calls its key spid where the
    // other table filled here has id.
    db.insert(table, values, table == QLatin1String("shdsp") ? QStringLiteral("spid") : QStringLiteral("id"));
}
// A value left out stays an empty QVariant, so a line without loose pieces differs from one with 0
// of them. The map holds neither note number nor customer; the caller adds whichever the target
// table needs.
QVariantMap line(const QString& code, const QVariant& quantity, const QVariant& loose = {},
                 const QVariant& perUnit = {})
{
    return {{QStringLiteral("商品编号"), code},
            {QStringLiteral("数量"), quantity},
            {QStringLiteral("散数"), loose},
            {QStringLiteral("单位数量"), perUnit}};
}
double stockOf(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{QStringLiteral("c"), code}})
        .toDouble();
}

// Products A (库存 100) and B (库存 empty); a saved note N1 with three lines and
// the same lines as customer 甲's working lines, plus one working line with no quantity.
struct Fixture {
    TestDatabase t;
    Fixture()
    {
        addProduct(t.db(), QStringLiteral("A"), 100.0);
        addProduct(t.db(), QStringLiteral("B"), QVariant());
        // A is spread over two lines with another product between them, so its total needs adding
        // up across the note. B has loose pieces only: 6 of them at 4 to the unit make 1.5 units.
        const QList<QVariantMap> lines{line(QStringLiteral("A"), 4.0, 3.0, 12.0),
                                       line(QStringLiteral("B"), QVariant(), 6.0, 4.0), line(QStringLiteral("A"), 1.0)};
        // Each line is taken by value because the loop changes it: the note number goes in for
        // shdsp, then comes out again before the customer name is added for cust_sp.
        for (QVariantMap l : lines) {
            l.insert(QStringLiteral("送货单号"), QStringLiteral("N1"));
            addLine(t.db(), QStringLiteral("shdsp"), l);
            l.remove(QStringLiteral("送货单号"));
            l.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
            addLine(t.db(), QStringLiteral("cust_sp"), l);
        }
        // A zero quantity with zero loose pieces must move nothing, so the working lines still add
        // up to the same totals as the saved note.
        QVariantMap none = line(QStringLiteral("A"), 0.0, 0.0, 12.0);
        none.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
        addLine(t.db(), QStringLiteral("cust_sp"), none);
    }
};
} // namespace

class TestStockMoves : public QObject {
    Q_OBJECT
private slots:
    void linesAddUpPerProduct()
    {
        const QList<StockLine> lines{{QStringLiteral("A"), 4.0, 3.0, 12.0, {}},
                                     {QStringLiteral("B"), std::nullopt, std::nullopt, 12.0, {}},
                                     {QStringLiteral("C"), std::nullopt, 6.0, 4.0, {}},
                                     {QStringLiteral("A"), 1.0, std::nullopt, std::nullopt, {}}};
        // Each line counts as quantity + loose / perUnit, with missing parts as 0: A gives 4 +
        // 3/12 + 1 = 5.25 and C gives 6/4 = 1.5. The last A line has no unit size, which must not
        // matter when there are no loose pieces.
        const auto sums = StockMoves::perProduct(lines);
        QCOMPARE(sums.size(), 2); // B moves nothing
        // The extra parentheses keep the commas inside the braces and the template arguments from
        // splitting the macro's arguments.
        QCOMPARE(sums[0], (QPair<QString, double>{QStringLiteral("A"), 5.25}));
        QCOMPARE(sums[1], (QPair<QString, double>{QStringLiteral("C"), 1.5}));
    }

    void everyRoadOutComesBackWhole_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("note being entered, printed") << "entered";
        QTest::newRow("saved note printed later") << "saved";
    }
    void everyRoadOutComesBackWhole()
    {
        // 4 + 3/12 and 1 of A, 6/4 of B: out by any road, back by voiding, to the cent.
        QFETCH(QString, road);
        Fixture f;
        StockMoves moves(f.t.db());
        // The two branches read different tables: the customer name finds the lines in cust_sp,
        // the note number those in shdsp. Equal stock afterwards shows that both are counted by
        // the same rule.
        if (road == QLatin1String("entered"))
            moves.outForEnteredNote(QStringLiteral("甲"));
        else
            moves.forStatusChange(QStringLiteral("N1"), NoteStatus::Unprinted, NoteStatus::Printed);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0 - 5.25);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("B")), -1.5);

        // Voiding works from the saved lines of N1 even when the goods went out through the
        // working lines. The stock returns to its start only because both sets of lines add up to
        // the same quantities.
        moves.forStatusChange(QStringLiteral("N1"), NoteStatus::Printed, NoteStatus::Void);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("B")), 0.0);
    }

    // Unprinted and void notes have their goods in stock; printed, sent out, signed back and paid
    // notes have them out. Only a change between these two groups moves stock: void to paid takes
    // 5.25 off, while printed to signed back leaves 100.
    void statusChangesMoveOnlyAcrossTheLine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("stockA");
        QTest::newRow("printed → signed back") << NoteStatus::Printed << NoteStatus::SignedBack << 100.0;
        QTest::newRow("unprinted → void") << NoteStatus::Unprinted << NoteStatus::Void << 100.0;
        QTest::newRow("void → unprinted") << NoteStatus::Void << NoteStatus::Unprinted << 100.0;
        QTest::newRow("void → paid") << NoteStatus::Void << NoteStatus::Paid << 100.0 - 5.25;
        // Nothing was taken out beforehand, so the stock rises to 105.25: the movement follows
        // from the two statuses passed in, not from what happened to the note earlier.
        QTest::newRow("sent out → unprinted") << NoteStatus::SentOut << NoteStatus::Unprinted << 100.0 + 5.25;
    }
    void statusChangesMoveOnlyAcrossTheLine()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, stockA);
        Fixture f;
        StockMoves(f.t.db()).forStatusChange(QStringLiteral("N1"), from, to);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), stockA);
    }

    void aPrintedNoteDeliversOnOrders()
    {
        Fixture f;
        // The fixture's own working lines for 甲 would be taken out as well and spoil the totals,
        // so they go first.
        f.t->execute(QStringLiteral("DELETE FROM cust_sp"));
        // 送货数量 and 剩余数量 are left empty on the new order line, so the first delivery has to start
        // from an empty value as if it were 0.
        f.t->insert(QStringLiteral("ddd"),
                    {{QStringLiteral("单据编号"), QStringLiteral("DD1")},
                     {QStringLiteral("商品编号"), QStringLiteral("A")},
                     {QStringLiteral("数量"), 10.0}},
                    QStringLiteral("ID"));
        // Both lines name order DD1 and carry 6 loose pieces at 12 to the unit. The order counts 2
        // + 1 = 3 of its 10 and has 7 left, while the stock loses 2.5 + 1.5 = 4.
        for (const double q : {2.0, 1.0}) {
            QVariantMap l = line(QStringLiteral("A"), q, 6.0, 12.0);
            l.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
            l.insert(QStringLiteral("单据编号"), QStringLiteral("DD1"));
            addLine(f.t.db(), QStringLiteral("cust_sp"), l);
        }
        StockMoves(f.t.db()).outForEnteredNote(QStringLiteral("甲"));
        // The order counts what was delivered in units; stock counts the loose pieces too.
        const QVariantMap order = f.t->rows(QStringLiteral("SELECT 送货数量, 剩余数量 FROM ddd")).value(0);
        QCOMPARE(order.value(QStringLiteral("送货数量")).toDouble(), 3.0);
        QCOMPARE(order.value(QStringLiteral("剩余数量")).toDouble(), 7.0);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0 - 4.0);
    }

    // What one note delivers on a product, shared over that order's lines with the product.
    void deliveriesShareOutOverOrderLines_data()
    {
        // Position i of ordered, delivered and shares belongs to the same order line. In each row
        // the shares add up to due.
        QTest::addColumn<QList<double>>("ordered");
        QTest::addColumn<QList<double>>("delivered");
        QTest::addColumn<double>("due");
        QTest::addColumn<QList<double>>("shares");
        QTest::newRow("first line first") << QList<double>{5, 5} << QList<double>{0, 0} << 3.0 << QList<double>{3, 0};
        // The first line has room for 5 − 3 = 2, so the other 2 of the 4 go to the second.
        QTest::newRow("then the next") << QList<double>{5, 5} << QList<double>{3, 0} << 4.0 << QList<double>{2, 2};
        // The first line is full and the second has room for 3; the 2 left over go to the last
        // line as well, which makes 5.
        QTest::newRow("beyond the last line's remainder onto the last")
            << QList<double>{5, 5} << QList<double>{5, 2} << 5.0 << QList<double>{0, 5};
        QTest::newRow("a line delivered beyond its order has no room")
            << QList<double>{5, 5, 5} << QList<double>{7, 0, 0} << 6.0 << QList<double>{0, 5, 1};
        QTest::newRow("one line takes all") << QList<double>{10} << QList<double>{0} << 12.0 << QList<double>{12};
        QTest::newRow("taken back from the last line first")
            << QList<double>{5, 5} << QList<double>{5, 2} << -4.0 << QList<double>{-2, -2};
        // The second line has nothing to give back and the first only 1, so the remaining 2 also
        // come off the first line and the share is −3.
        QTest::newRow("taken back beyond what was delivered, off the first")
            << QList<double>{5, 5} << QList<double>{1, 0} << -3.0 << QList<double>{-3, 0};
        // 0.3 − 0.1 is 0.19999999999999998 in doubles: no crumb of it may land on the last line.
        QTest::newRow("rounding noise is no leftover")
            << QList<double>{0.3, 5} << QList<double>{0.1, 0} << 0.2 << QList<double>{0.2, 0};
    }
    void deliveriesShareOutOverOrderLines()
    {
        QFETCH(QList<double>, ordered);
        QFETCH(QList<double>, delivered);
        QFETCH(double, due);
        QFETCH(QList<double>, shares);
        QList<QPair<double, double>> lines;
        for (qsizetype i = 0; i < ordered.size(); ++i)
            lines.append({ordered.at(i), delivered.at(i)});
        QCOMPARE(StockMoves::deliveryShares(lines, due), shares);
    }

    // Order DD1 has product A on one line or on two (two contract numbers), and B; DD2 has A
    // too. Notes drawn from DD1 deliver on A one after another: DD1's A lines count each
    // delivery once between them, and no other line moves.
    void previewPrintDeliversOnceOverAnOrdersLines_data()
    {
        QTest::addColumn<QList<double>>("orderedA");
        QTest::addColumn<QList<double>>("deliveries");
        // 送货数量/剩余数量 of DD1's A lines after each note ("-": not delivered on yet)
        QTest::addColumn<QStringList>("after");
        QTest::newRow("one line") << QList<double>{10} << QList<double>{3, 4, 5} << QStringList{"3/7", "7/3", "12/-2"};
        // Of the second note's 4, the first line takes its last 2 and the second line the other 2.
        // The third note finds room for only 3, yet all 5 go onto the last line, which ends at 7
        // delivered and −2 remaining.
        QTest::newRow("two lines") << QList<double>{5, 5} << QList<double>{3, 4, 5}
                                   << QStringList{"3/2 -", "5/0 2/3", "5/0 7/-2"};
    }
    void previewPrintDeliversOnceOverAnOrdersLines()
    {
        QFETCH(QList<double>, orderedA);
        QFETCH(QList<double>, deliveries);
        QFETCH(QStringList, after);
        Fixture f;
        f.t->execute(QStringLiteral("DELETE FROM cust_sp"));
        // Returns the new row's key, so that each order line can be read back by itself later.
        const auto orderLine = [&](const QString& order, const QString& code, double quantity,
                                   const QString& contract) {
            return f.t->insert(QStringLiteral("ddd"),
                               {{QStringLiteral("单据编号"), order},
                                {QStringLiteral("商品编号"), code},
                                {QStringLiteral("合同货号"), contract},
                                {QStringLiteral("数量"), quantity}},
                               QStringLiteral("ID"));
        };
        const qint64 otherOrder = orderLine(QStringLiteral("DD2"), QStringLiteral("A"), 5, QStringLiteral("H0"));
        QList<qint64> linesA{
            orderLine(QStringLiteral("DD1"), QStringLiteral("A"), orderedA.at(0), QStringLiteral("H1"))};
        // The order's line of another product lies between its A lines.
        const qint64 otherProduct = orderLine(QStringLiteral("DD1"), QStringLiteral("B"), 5, QStringLiteral("H9"));
        for (qsizetype i = 1; i < orderedA.size(); ++i)
            linesA << orderLine(QStringLiteral("DD1"), QStringLiteral("A"), orderedA.at(i),
                                QStringLiteral("H%1").arg(i + 1));
        // A dash means both columns are still empty. A line whose share is 0 must not be written
        // at all: storing 0 in it would show as a number and fail the comparison.
        const auto state = [&](qint64 id) {
            const QVariantMap r = f.t->rows(QStringLiteral("SELECT 送货数量, 剩余数量 FROM ddd WHERE ID = :id"),
                                            {{QStringLiteral("id"), id}})
                                      .value(0);
            if (r.value(QStringLiteral("送货数量")).isNull() && r.value(QStringLiteral("剩余数量")).isNull())
                return QStringLiteral("-");
            return QStringLiteral("%1/%2")
                .arg(r.value(QStringLiteral("送货数量")).toDouble())
                .arg(r.value(QStringLiteral("剩余数量")).toDouble());
        };
        for (qsizetype step = 0; step < deliveries.size(); ++step) {
            // Each note has A on two lines, one with the code typed in lower case: codes ignore
            // letter case, so both lines deliver on the same order lines, together once.
            f.t->execute(QStringLiteral("DELETE FROM cust_sp"));
            // The quantity is split into 1 and the rest, so a delivery of 3 comes as 1 of A and 2
            // of a. Deliveries must be above 1 for both lines to carry something.
            for (const auto& [code, quantity] :
                 {std::pair{QStringLiteral("A"), 1.0}, std::pair{QStringLiteral("a"), deliveries.at(step) - 1}}) {
                QVariantMap l = line(code, quantity);
                l.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
                l.insert(QStringLiteral("单据编号"), QStringLiteral("DD1"));
                addLine(f.t.db(), QStringLiteral("cust_sp"), l);
            }
            // Each step runs on the same database, so the delivered quantities build up from note
            // to note and the expected states are running totals.
            StockMoves(f.t.db()).outForEnteredNote(QStringLiteral("甲"));
            QStringList states;
            for (const qint64 id : std::as_const(linesA))
                states << state(id);
            QCOMPARE(states.join(u' '), after.at(step));
            QCOMPARE(state(otherProduct), QStringLiteral("-"));
            QCOMPARE(state(otherOrder), QStringLiteral("-"));
        }
    }
};

// The test class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
