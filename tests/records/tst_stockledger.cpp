/*
 * Drives notes, purchases and returns through the application's own classes on a test database and
 * checks what lands in stock_moves. A Fixture seeds products, opening rows, a customer and working
 * lines; its take() turns a road name into the matching calls and gives back a document number.
 * One test replays lists of roads and compares ledger, stock and the last move of A; the other
 * reads a StockCard over different periods. Each data row builds its own Fixture, so the order of
 * roads matters only within a row.
 */
#include "core/NoteStatus.h"
#include "core/Rights.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "domain/NoteNumbering.h"
#include "domain/StockCard.h"
#include "domain/StockMoves.h"
#include "domain/TradingDocuments.h"
#include "entry/NotePrintFlow.h"
#include "printing/BatchPrint.h"
#include "printing/RecordPrint.h"
#include "records/NoteCopier.h"
#include "records/NoteStatusChange.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

const QDate Today(2026, 5, 14);

// A printer that takes every page.
report::OutputResult accept(const report::PreparedReport&, const QString&)
{
    // A default OutputResult stands for a successful print; the preview road passes the same
    // value.
    return {};
}

// Products A (库存 100, 进价 5) and B (库存 20, 进价 3) with their opening rows, and customer
// 甲 with working lines 3 of A and 2 of B; every road is taken as the windows take it.
struct Fixture {
    TestDatabase t;
    Session session;
    Fixture()
    {
        session.storedName = session.enteredName = u("张三");
        session.right = Right::Manage;
        // The spelled-out first tuple fixes the element type of the list, so the entries after it
        // can be bare braces.
        for (const auto& [code, stock, cost] : {std::tuple{"A", 100.0, 5.0}, {"B", 20.0, 3.0}})
            t->insert(u("sp"), {{u("商品编号"), u(code)}, {u("名称"), u(code)}, {u("库存"), stock}, {u("进价"), cost}},
                      u("编号"));
        // Has to follow the product inserts, because it selects from sp. Without these rows the
        // ledger of A would start at 0 against a stock of 100, and the difference check would fail
        // on every road.
        addOpeningRows();
        t->insert(u("cust"), {{u("客户名称"), u("甲")}, {u("FatherId"), 0}}, u("psid"));
        enterLines();
    }
    // As the upgrade writes them.
    void addOpeningRows()
    {
        // 库存 fills both 数量 and 结存, so the sum of moves and the running balance start out equal to
        // the stock.
        t->execute(u("INSERT INTO stock_moves (商品编号, 数量, 结存, 单位成本, 单据类型) "
                     "SELECT 商品编号, 库存, 库存, 进价, '期初' FROM sp"));
    }
    // Deletes the customer's lines first, so it can be called again before each new note and still
    // leave exactly 3 of A (金额 30) and 2 of B (金额 20).
    void enterLines()
    {
        t->execute(u("DELETE FROM cust_sp WHERE 客户名称 = '甲'"));
        for (const auto& [code, quantity] : {std::pair{"A", 3.0}, {"B", 2.0}})
            t->insert(u("cust_sp"),
                      {{u("客户名称"), u("甲")}, {u("商品编号"), u(code)}, {u("名称"), u(code)}, {u("数量"), quantity},
                       {u("售价"), 10.0}, {u("金额"), quantity * 10}},
                      u("id"));
    }
    NoteDraft draft()
    {
        NoteDraft d;
        d.customerName = u("甲");
        d.shownNumber = NoteNumbering(t.db()).showNext(Today);
        d.dateText = Today.toString(u("yyyy-MM-dd"));
        return d;
    }
    CurrentNote note() const
    {
        CurrentNote n;
        n.customerName = u("甲");
        return n;
    }
    // Roads pass notes around by their printed number, while the record classes want the rid; this
    // maps one to the other.
    qint64 keyOf(const QString& number)
    {
        return t->scalar(u("SELECT rid FROM shd WHERE 送货单号 = :n"), {{u("n"), number}}).toLongLong();
    }
    double stock(const QString& code)
    {
        return t->scalar(u("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{u("c"), code}}).toDouble();
    }

    // Takes one road; returns the number of the note or document it made or worked on.
    QString take(const QString& road)
    {
        NotePrintFlow flow(t.db(), session);
        if (road == u("direct")) {
            enterLines();
            return flow.printDirect(draft(), note(), accept).number;
        }
        if (road == u("preview")) {
            enterLines();
            // The callback takes the place of the preview window and reports a finished print at
            // once, so the road completes without anyone pressing a button.
            return flow
                .previewPrint(draft(), note(),
                              [](const CurrentNote&, const NotePrintFlow::Printed& printed) {
                                  printed(u("通用格式"), report::OutputResult{});
                              })
                .number;
        }
        if (road == u("later")) {
            enterLines();
            return flow.saveForLater(draft()).number;
        }
        // The newest note is the one with the highest rid. A road that works on an existing note
        // therefore needs an earlier road that made one; a purchase alone does not, since only a
        // return uses this number among the documents.
        const QString last = t->scalar(u("SELECT 送货单号 FROM shd ORDER BY rid DESC")).toString();
        if (road == u("record")) {
            // Reports the print as already accepted, so no page is prepared here.
            RecordPrint(t.db()).accepted(keyOf(last), {last, PrintLog::Way::Record, u("通用格式"), {}}, session);
            return last;
        }
        if (road == u("batch")) {
            BatchPrint(t.db(), session, accept).run({keyOf(last)});
            return last;
        }
        if (road == u("copy")) {
            NoteCopier(t.db()).copy(keyOf(last), Today);
            return last;
        }
        if (road == u("delete")) {
            NoteStatusChange(t.db(), session).remove(keyOf(last));
            return last;
        }
        if (road == u("purchase") || road == u("return")) {
            const DocumentKind& kind = road == u("purchase") ? DocumentKind::purchase() : DocumentKind::returns();
            TradingDocuments docs(t.db(), session, kind);
            DocumentHeader h;
            h.date = Today;
            h.party = u("甲");
            DocumentLine a;
            // The price 8 differs on purpose from A's cost of 5: a return priced at 8 must still
            // be booked at 5, and a mix-up of the two would show. The return line also names the
            // delivery note the goods left on.
            a.values = {{u("商品编号"), u("A")}, {u("数量"), road == u("purchase") ? 10.0 : 1.0}, {kind.priceField, 8.0}};
            if (road == u("return"))
                a.values.insert(u("送货单号"), last);
            // post() works on the number that save() assigns, so the document has to be stored
            // first.
            const QString number = docs.save(h, {a}, Today).number;
            docs.post(number);
            return number;
        }
        // Any other road is a status the last note is marked with.
        NoteStatusChange(t.db(), session).mark(keyOf(last), road);
        // Handing back the note's own number lets the test check that a move caused by a status
        // change is booked under that note.
        return last;
    }
};
} // namespace

class TestStockLedger : public QObject {
    Q_OBJECT
private slots:
    // Whatever road goods take, the ledger of every product adds up to its stock, each move
    // names its document, and goods come back (voided or returned) at the cost they left at.
    void ledgerAddsUpToStockOnEveryRoad_data()
    {
        QTest::addColumn<QStringList>("roads");
        QTest::addColumn<double>("stockA");
        QTest::addColumn<QString>("lastKind"); // of the last ledger row of A; empty: no row of the last road
        QTest::addColumn<double>("lastCost");
        QTest::newRow("direct") << QStringList{u("direct")} << 97.0 << u("送货单") << 5.0;
        QTest::newRow("preview") << QStringList{u("preview")} << 97.0 << u("送货单") << 5.0;
        QTest::newRow("record") << QStringList{u("later"), u("record")} << 97.0 << u("送货单") << 5.0;
        QTest::newRow("batch print") << QStringList{u("later"), u("batch")} << 97.0 << u("送货单") << 5.0;
        // A goes 100 - 3 + 10 + 3 = 110. The purchase at 8 lies between the note and its voiding,
        // yet the goods come back at 5.
        QTest::newRow("void") << QStringList{u("direct"), u("purchase"), NoteStatus::Void} << 110.0 << u("作废")
                              << 5.0;
        // Voiding brings A back to 100 and marking the note paid takes the 3 out again, which is
        // why the last move is a 送货单 row and not 作废.
        QTest::newRow("status changes")
            << QStringList{u("direct"), NoteStatus::SignedBack, NoteStatus::Void, NoteStatus::Paid} << 97.0
            << u("送货单") << 5.0;
        QTest::newRow("purchase") << QStringList{u("purchase")} << 110.0 << u("进货单") << 8.0;
        QTest::newRow("return") << QStringList{u("direct"), u("purchase"), u("return")} << 108.0 << u("退货单")
                                << 5.0;
        // Copying a note moves no goods: A stays at the 97 the first print left.
        QTest::newRow("copy") << QStringList{u("direct"), u("copy")} << 97.0 << QString() << 0.0;
        // A note saved for later has not touched the stock, so deleting it leaves 100 and writes
        // no move.
        QTest::newRow("delete") << QStringList{u("later"), u("delete")} << 100.0 << QString() << 0.0;
    }
    void ledgerAddsUpToStockOnEveryRoad()
    {
        QFETCH(QStringList, roads);
        QFETCH(double, stockA);
        QFETCH(QString, lastKind);
        QFETCH(double, lastCost);
        Fixture f;
        QString number;
        qint64 before = 0; // the last ledger row before the last road
        for (const QString& road : roads) {
            // Read before the road is taken, so after the loop it marks where the last road's rows
            // begin; COALESCE turns an empty table into 0.
            before = f.t->scalar(u("SELECT COALESCE(MAX(id), 0) FROM stock_moves")).toLongLong();
            number = f.take(road);
            QVERIFY2(!number.isEmpty(), qPrintable(road));
            // Checked after every road and not just at the end, as a wrong move could be cancelled
            // by a later one, for instance a note by its voiding.
            QCOMPARE(StockMoves::differenceTexts(StockMoves::differences(f.t.db())), QStringList());
        }
        QCOMPARE(f.stock(u("A")), stockA);
        const QList<QVariantMap> moves = f.t->rows(
            u("SELECT 单据类型, 单据编号, 单位成本, 结存, 操作员 FROM stock_moves WHERE id > :last AND 商品编号 = 'A' "
              "ORDER BY id"),
            {{u("last"), before}});
        if (lastKind.isEmpty()) {
            QCOMPARE(moves.size(), 0);
            return;
        }
        // Exactly one row for A: a second would mean the road booked the goods twice.
        QCOMPARE(moves.size(), 1);
        const QVariantMap move = moves.first();
        QCOMPARE(move.value(u("单据类型")).toString(), lastKind);
        QCOMPARE(move.value(u("单据编号")).toString(), number);
        QCOMPARE(move.value(u("单位成本")).toDouble(), lastCost);
        QCOMPARE(move.value(u("结存")).toDouble(), stockA);
        QCOMPARE(move.value(u("操作员")).toString(), u("张三"));
    }

    // The card of a product: the stock and value a period opens with, each move with its
    // document and the running balance, and what it closes with (the stock of the product).
    void stockCardOfAProduct_data()
    {
        QTest::addColumn<int>("fromDays"); // from today + fromDays to today + toDays
        QTest::addColumn<int>("toDays");
        QTest::addColumn<double>("opening");
        QTest::addColumn<QStringList>("moves"); // kind number-mark quantity balance value-balance
        QTest::addColumn<double>("closingValue");
        // Values follow each move's own cost: 100 x 5 = 500, less 3 x 5 is 485, plus 10 x 8 is
        // 565, plus 3 x 5 is 580.
        QTest::newRow("today") << 0 << 0 << 100.0
                               << QStringList{u("送货单 -3 97 485"), u("进货单 10 107 565"), u("作废 3 110 580")}
                               << 580.0;
        // The opening rows count as opening stock even for a period that ends before today, and
        // they are not listed as moves.
        QTest::newRow("up to yesterday") << -7 << -1 << 100.0 << QStringList{} << 500.0;
        QTest::newRow("from tomorrow") << 1 << 7 << 110.0 << QStringList{} << 580.0;
    }
    void stockCardOfAProduct()
    {
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(double, opening);
        QFETCH(QStringList, moves);
        QFETCH(double, closingValue);
        Fixture f;
        const QString note = f.take(u("direct"));
        const QString purchase = f.take(u("purchase"));
        f.take(NoteStatus::Void);
        // The period is built from the real date, not the fixed Today the notes carry, because the
        // moves are expected on the day the test runs.
        const QDate today = QDate::currentDate();
        const StockCard card(f.t.db(), u("A"), today.addDays(fromDays), today.addDays(toDays));
        QCOMPARE(card.openingQuantity(), opening);
        QStringList got;
        for (const StockCard::Move& m : card.moves()) {
            got << QStringLiteral("%1 %2 %3 %4").arg(m.kind).arg(m.quantity).arg(m.balance).arg(m.balanceValue);
            // The voiding carries the number of the note it reverses, so only the purchase has a
            // different one.
            QCOMPARE(m.number, m.kind == u("进货单") ? purchase : note);
            QCOMPARE(m.user, u("张三"));
        }
        QCOMPARE(got, moves);
        QCOMPARE(card.closingValue(), closingValue);
        // Closing stock equals present stock only if the period reaches today; the one ending
        // yesterday closes at 100 while A stands at 110.
        if (toDays >= 0)
            QCOMPARE(card.closingQuantity(), f.stock(u("A")));
        QCOMPARE(card.quantityIn() - card.quantityOut(), card.closingQuantity() - card.openingQuantity());
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_MAIN(TestStockLedger)
#include "tst_stockledger.moc"
