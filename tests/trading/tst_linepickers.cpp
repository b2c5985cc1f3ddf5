/*
 * Runs the two pickers that fill document lines, one offering products at a supplier's price and
 * one offering delivered lines for a return, against a temporary database filled by the helpers at
 * the top. The path is the same for both: start() sets the supplier or customer, a search or
 * showNote() narrows the list, ticks are set, and tickedLines() hands over the ticked rows and
 * clears the ticks. Two tests open a second connection to show that ticks are kept apart per
 * workstation. The last test carries a picked line on through the grid model, saving and posting,
 * to check refund and stock.
 */
#include "data/Database.h"
#include "data/RecordBatch.h"
#include "domain/DocumentKind.h"
#include "domain/TradingDocuments.h"
#include "support/ModelRows.h"
#include "support/TestDatabase.h"
#include "trading/DocumentLinesModel.h"
#include "trading/PurchaseProductPicker.h"
#include "trading/ReturnLinePicker.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::modelRows;
using ostrel::test::TestDatabase;

namespace {

// Decodes the literal as UTF-8, which the Chinese table, column and value names need to reach the
// database unchanged.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Products and supplier prices, written out of code order:
//   ab-1  no price row          own 进价 0.1
//   P1    供甲 3.5, 供乙 4      (供甲 priced it twice; the later row counts)
//   P2    供乙 only             never offered to 供甲
//   Q7    no price row          own 进价 3
void addProducts(Database& db)
{
    // Fields are code, name, specification, unit and own price. Expected lists run ab-1, P1, P2,
    // Q7, which is neither this insertion order nor plain byte order, where capitals would come
    // before ab-1.
    const QList<QStringList> products{
        {s("P2"), s("螺母"), s("M8"), s("个"), s("0.5")},
        {s("ab-1"), s("垫片"), s("Φ6"), s("片"), s("0.1")},
        {s("P1"), s("螺丝"), s("M6"), s("个"), s("0.2")},
        {s("Q7"), s("胶带"), QString(), s("卷"), s("3")},
    };
    // Each product carries a remark of its own, so a picker that showed it in place of the price
    // row's remark would fail the expected lists, where ab-1 and Q7 have an empty one.
    for (const QStringList& p : products)
        db.insert(s("sp"),
                  {{s("商品编号"), p[0]},
                   {s("名称"), p[1]},
                   {s("规格型号"), p[2]},
                   {s("单位"), p[3]},
                   {s("进价"), p[4].toDouble()},
                   {s("备注"), s("产品备注")}},
                  s("编号"));
    // Fields are code, supplier, price and remark. The two 供甲 prices for P1 have another
    // supplier's row between them, and the later one, 3.5, must win over 3.
    const QList<QStringList> prices{
        {s("P1"), s("供甲"), s("3"), s("旧价")},
        {s("P1"), s("供乙"), s("4"), QString()},
        {s("P2"), s("供乙"), s("0.45"), QString()},
        {s("P1"), s("供甲"), s("3.5"), s("年度价")},
    };
    for (const QStringList& p : prices)
        db.insert(
            s("gysdj"),
            {{s("商品编号"), p[0]}, {s("供应商名称"), p[1]}, {s("供应商价格"), p[2].toDouble()}, {s("备注"), p[3]}},
            s("rid"));
}

// Reads the codes in row order, so comparing the result checks both content and sorting. It sees
// just the rows the list currently shows: a tick on a row hidden by a search does not appear.
QStringList codes(const TickListModel& list, bool tickedOnly = false)
{
    QStringList r;
    for (int i = 0; i < list.rowCount(); ++i)
        if (!tickedOnly || list.isTicked(i))
            r << list.value(i, s("商品编号")).toString();
    return r;
}

// Gives the row of the first line with this code, or -1 when the code is not listed. The row is
// valid until the list changes, so tests look it up right before use.
int rowOf(const TickListModel& list, const QString& code)
{
    return int(codes(list).indexOf(code));
}

// Delivery notes: SH001 and SH002 of 客户甲 (SH001 with three lines), SH003 of 客户乙.
void addNotes(Database& db)
{
    // The day and the street number are taken from the last character of the note number, so each
    // note's values differ.
    for (const char* n : {"SH001", "SH003", "SH002"})
        db.insert(s("shd"),
                  {{s("送货单号"), s(n)},
                   {s("客户名称"), s(n) == s("SH003") ? s("客户乙") : s("客户甲")},
                   {s("日期"), s("2026年05月0%1日").arg(s(n).right(1))},
                   {s("送货地址"), s("东街%1号").arg(s(n).right(1))}},
                  s("rid"));
    // The id is the line's place within its note. SH001's lines are inserted as 2, 1, 3, so
    // reading them back as A1, B2, C3 proves sorting by place and not by insertion.
    struct Line {
        const char* note;
        int id;
        const char* code;
        double quantity, price, discount, amount;
    };
    // 金额 as charged: 3 × 10 at 90 % with 13 % tax is 30.51, not quantity × price.
    const QList<Line> lines{{"SH001", 2, "B2", 5, 4, 100, 20},
                            {"SH001", 1, "A1", 3, 10, 90, 30.51},
                            {"SH001", 3, "C3", 1, 2.5, 100, 2.5},
                            {"SH002", 1, "A1", 7, 10, 100, 70},
                            {"SH003", 1, "A1", 9, 10, 100, 90}};
    for (const Line& l : lines)
        db.insert(s("shdsp"),
                  {{s("送货单号"), s(l.note)},
                   {s("id"), l.id},
                   {s("商品编号"), s(l.code)},
                   {s("名称"), s("品") + s(l.code)},
                   {s("单位"), s("个")},
                   {s("数量"), l.quantity},
                   {s("售价"), l.price},
                   {s("折扣"), l.discount},
                   {s("金额"), l.amount},
                   {s("备注"), s("送%1").arg(l.id)}},
                  s("spid"));
}

// Collects the note numbers in list order, for comparing content and sorting at once.
QStringList noteNumbers(const ReturnLinePicker& picker)
{
    QStringList r;
    for (int i = 0; i < picker.notes()->rowCount(); ++i)
        r << picker.noteAt(i);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test run builds its own TestDatabase, so no row depends on what
// another wrote.
class TestLinePickers : public QObject {
    Q_OBJECT
private slots:
    void purchaseOfferFollowsTheSupplier_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("listed"); // code:进价:供应商名称:备注
        QTest::newRow("供甲: own prices and the latest of its own")
            << s("供甲") << QStringList{s("ab-1:0.1::"), s("P1:3.5:供甲:年度价"), s("Q7:3::")};
        // The spaces around the name must be ignored, or no price row would match and P1 and P2
        // would drop out.
        QTest::newRow("供乙: its prices")
            << s(" 供乙 ") << QStringList{s("ab-1:0.1::"), s("P1:4:供乙:"), s("P2:0.45:供乙:"), s("Q7:3::")};
        QTest::newRow("no supplier: products nobody prices") << QString() << QStringList{s("ab-1:0.1::"), s("Q7:3::")};
        // The quote has to be taken as part of the name. It then matches no supplier, leaving the
        // same two products as an empty name does.
        QTest::newRow("quote in the name") << s("供' OR 1=1 --") << QStringList{s("ab-1:0.1::"), s("Q7:3::")};
    }
    void purchaseOfferFollowsTheSupplier()
    {
        QFETCH(QString, supplier);
        QFETCH(QStringList, listed);
        TestDatabase t;
        addProducts(t.db());
        PurchaseProductPicker picker(t.db());
        picker.start(supplier);
        QStringList got;
        // Each row is flattened to one string, so a mismatch in any field shows in a single
        // comparison. A product without a price row ends in two empty fields, as in ab-1:0.1::.
        for (int i = 0; i < picker.rowCount(); ++i)
            got << QStringList{picker.value(i, s("商品编号")).toString(),
                               QString::number(picker.value(i, s("进价")).toDouble()),
                               picker.value(i, s("供应商名称")).toString(), picker.value(i, s("备注")).toString()}
                       .join(QLatin1Char(':'));
        QCOMPARE(got, listed);
        QCOMPARE(codes(picker, true), QStringList());
    }

    void purchaseSearchAndTickAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        // P2 is missing because it has price rows, but none from 供甲, the supplier this test starts
        // with.
        QTest::newRow("empty: every offered product") << QString() << QStringList{s("ab-1"), s("P1"), s("Q7")};
        QTest::newRow("by name, trimmed") << s(" 螺 ") << QStringList{s("P1")}; // 螺母 is 供乙's alone
        QTest::newRow("code, letter case ignored") << s("AB") << QStringList{s("ab-1")};
        // The text occurs in the remark of P1's listed price row, so a search that covered remarks
        // would find P1 here.
        QTest::newRow("remark is not searched") << s("年度") << QStringList();
        QTest::newRow("quote typed") << s("P1' OR 1=1 --") << QStringList();
    }
    // Each row's text is used twice, for search() and for tickAll(), and both must choose the same
    // products.
    void purchaseSearchAndTickAll()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        TestDatabase t;
        addProducts(t.db());
        PurchaseProductPicker picker(t.db());
        picker.start(s("供甲"));
        picker.search(text);
        QCOMPARE(codes(picker), listed);
        // "全选" with the search text ticks exactly what the search shows, never a product not offered.
        picker.tickAll(text);
        // With the search cleared every offered row is visible again, so a tick set outside the
        // text would show. For 螺 that means P1 is ticked while ab-1 and Q7 are not.
        picker.search(QString());
        QCOMPARE(codes(picker, true), listed);
        QCOMPARE(picker.tickedCount(), listed.size());
        picker.untickAll();
        QCOMPARE(picker.tickedCount(), 0);
        QCOMPARE(codes(picker, true), QStringList());
    }

    void tickedProductsBecomePurchaseLines()
    {
        TestDatabase t;
        addProducts(t.db());
        PurchaseProductPicker picker(t.db());
        picker.start(s("供甲"));
        // Q7 is ticked before P1, yet the lines below are expected as P1, Q7: they follow the
        // list's order, not the order of ticking.
        picker.setTicked(rowOf(picker, s("Q7")), true);
        QVERIFY(picker.setData(picker.index(rowOf(picker, s("P1")), 0), true)); // as the grid ticks

        const QList<QVariantMap> lines = picker.tickedLines();
        QCOMPARE(lines.size(), 2);
        const QVariantMap p1{{s("商品编号"), s("P1")}, {s("名称"), s("螺丝")}, {s("规格型号"), s("M6")},
                             {s("单位"), s("个")},     {s("进价"), 3.5},       {s("备注"), s("年度价")}};
        // QVariantMap keeps its keys sorted, so this compares the exact set of fields regardless
        // of how either map was filled. An extra field fails as surely as a missing one.
        QCOMPARE(lines.at(0).keys(), p1.keys()); // no quantity
        // Values are compared as text, so it does not matter which numeric type the database
        // returns for the price.
        for (auto it = p1.cbegin(); it != p1.cend(); ++it)
            QCOMPARE(lines.at(0).value(it.key()).toString(), it.value().toString());
        QCOMPARE(lines.at(1).value(s("商品编号")).toString(), s("Q7"));
        QCOMPARE(lines.at(1).value(s("进价")).toDouble(), 3.0);
        QVERIFY(lines.at(1).value(s("备注")).toString().isEmpty()); // the remark is the price row's
        // The call clears the ticks; the products' own marks and the shared scratch list are never used.
        QCOMPARE(picker.tickedCount(), 0);
        QCOMPARE(codes(picker, true), QStringList());
        QVERIFY(picker.tickedLines().isEmpty());
        QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 选择 = ") + t->boolLiteral(true)).toInt(), 0);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM xzjhcp")).toInt(), 0);
    }

    void purchaseTicksBelongToTheirWorkstation()
    {
        TestDatabase t;
        addProducts(t.db());
        // The second connection stands for another workstation on the same data. It is declared
        // before the picker that refers to it, so it is destroyed after that picker.
        auto other = t.openSecond();
        PurchaseProductPicker mine(t.db());
        PurchaseProductPicker theirs(*other);
        mine.start(s("供甲"));
        theirs.start(s("供甲"));
        theirs.setTicked(rowOf(theirs, s("Q7")), true);

        // This also ticks Q7, which the other workstation has ticked already. The same product
        // must be able to carry both ticks without either affecting the other.
        mine.tickAll(QString());
        // Reloading reads the list afresh, so the check covers what is stored and not merely what
        // the model remembered.
        theirs.reload();
        QCOMPARE(codes(theirs, true), QStringList{s("Q7")});
        mine.untickAll();
        // After untickAll() a single new tick must yield a single line. Taking it with
        // tickedLines() clears this workstation's ticks, and the reload below shows that Q7 is
        // still ticked on the other one.
        mine.setTicked(rowOf(mine, s("ab-1")), true);
        QCOMPARE(mine.tickedLines().size(), 1);
        theirs.reload();
        QCOMPARE(codes(theirs, true), QStringList{s("Q7")});
        // Opening the picker again starts from no ticks, on this workstation only.
        mine.tickAll(QString());
        mine.start(s("供甲"));
        QCOMPARE(mine.tickedCount(), 0);
        // value(0) gives an empty map if the list is empty, so a lost tick makes the comparison
        // fail instead of reading past the end.
        QCOMPARE(theirs.tickedLines().value(0).value(s("商品编号")).toString(), s("Q7"));
    }

    void noteListOfTheCustomer_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("newest number first") << s("客户甲") << QString() << QStringList{s("SH002"), s("SH001")};
        QTest::newRow("customer without notes") << s("客户丙") << QString() << QStringList();
        // The leading space and the lower-case letters must both be ignored for this to find
        // SH001.
        QTest::newRow("number part, letter case ignored") << s("客户甲") << s(" sh001") << QStringList{s("SH001")};
        // The text is matched against the customer name too, so it keeps both of this customer's
        // notes.
        QTest::newRow("customer name") << s("客户甲") << s("甲") << QStringList{s("SH002"), s("SH001")};
        QTest::newRow("another customer's note stays out") << s("客户甲") << s("SH003") << QStringList();
        QTest::newRow("quote typed") << s("客户甲") << s("' OR 1=1 --") << QStringList();
    }
    void noteListOfTheCustomer()
    {
        QFETCH(QString, customer);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        TestDatabase t;
        addNotes(t.db());
        ReturnLinePicker picker(t.db());
        picker.start(customer);
        picker.searchNotes(text);
        QCOMPARE(noteNumbers(picker), listed);
        // Row 0 exists exactly when notes are expected. With an empty list the address must come
        // back null, and otherwise it must hold a value.
        QCOMPARE(picker.notes()->value(0, s("送货地址")).isNull(), listed.isEmpty());
        QCOMPARE(picker.rowCount(), 0); // no note's lines before one is chosen
    }

    // The number selects which of the three paged lists the test reads.
    void picksReadInPagesAreTheWholeList_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("products offered") << 0;
        QTest::newRow("lines of a note") << 1;
        QTest::newRow("notes of a customer") << 2;
    }
    void picksReadInPagesAreTheWholeList()
    {
        QFETCH(int, list);
        TestDatabase t;
        addProducts(t.db());
        addNotes(t.db());
        // Ties and empty values in each order: codes and line places twice or not at all,
        // notes without a number; every row told apart by another field.
        for (int i = 0; i < 4; ++i) {
            // The first two products get no code, and the other two repeat ab-1 and Q7. The added
            // note lines follow the same pattern, with no place for two of them and places 2 and 3
            // a second time.
            const QVariant code = i < 2 ? QVariant() : QVariant(i == 2 ? s("ab-1") : s("Q7"));
            t->insert(s("sp"), {{s("商品编号"), code}, {s("名称"), s("加%1").arg(i)}}, s("编号"));
            t->insert(s("shdsp"),
                      {{s("送货单号"), s("SH001")},
                       {s("id"), i < 2 ? QVariant() : QVariant(i)},
                       {s("商品编号"), s("A1")},
                       {s("备注"), s("加%1").arg(i)}},
                      s("spid"));
            if (i < 2)
                t->insert(s("shd"), {{s("客户名称"), s("客户甲")}, {s("送货地址"), s("加%1").arg(i)}}, s("rid"));
        }
        // Builds a new picker for each page size. The size is set before start(), so the first
        // read is already paged, and the note list has a page size of its own.
        const auto rows = [&](int pageSize) {
            if (list == 0) {
                PurchaseProductPicker picker(t.db());
                picker.setPageSize(pageSize);
                picker.start(QString());
                return modelRows(picker);
            }
            ReturnLinePicker picker(t.db());
            picker.setPageSize(pageSize);
            picker.notes()->setPageSize(pageSize);
            picker.start(s("客户甲"));
            if (list == 2)
                return modelRows(*picker.notes());
            picker.showNote(s("SH001"));
            return modelRows(picker);
        };
        // A page of 1000 holds any of these lists whole, which gives the reference without a page
        // break.
        const QStringList whole = rows(1000);
        // Guards against comparing empty lists with each other. The note list is the shortest to
        // expect: two numbered notes of the customer and the two without a number.
        QVERIFY(whole.size() >= 4);
        // Small pages put breaks between rows that tie in the sort order; at size 1 every row is
        // followed by one. If ties were not settled the same way on each read, rows would repeat
        // or go missing.
        for (int pageSize : {1, 2, 5})
            QCOMPARE(rows(pageSize), whole);
    }

    void tickedDeliveredLinesBecomeReturnLines()
    {
        TestDatabase t;
        addNotes(t.db());
        auto other = t.openSecond();
        ReturnLinePicker mine(t.db());
        ReturnLinePicker theirs(*other);
        mine.start(s("客户甲"));
        theirs.start(s("客户甲"));
        mine.showNote(s("SH001"));
        theirs.showNote(s("SH001"));
        QCOMPARE(codes(mine), (QStringList{s("A1"), s("B2"), s("C3")})); // line order
        // Row 1 is B2, which this workstation leaves unticked. If ticks were shared, B2 would turn
        // up among the lines taken below.
        theirs.setTicked(1, true);
        mine.setTicked(0, true);
        QVERIFY(mine.setData(mine.index(2, 0), true)); // as the grid ticks
        // Showing another note must not lose the ticks on SH001, since its lines are taken while
        // SH002 is on screen.
        mine.showNote(s("SH002"));
        mine.setTicked(0, true); // another note's tick is not taken, and is cleared too

        const QList<QVariantMap> lines = mine.tickedLines(s("SH001"));
        QCOMPARE(lines.size(), 2);
        const QVariantMap& a1 = lines.at(0);
        QCOMPARE(a1.value(s("送货单号")).toString(), s("SH001"));
        QCOMPARE(a1.value(s("商品编号")).toString(), s("A1"));
        QCOMPARE(a1.value(s("名称")).toString(), s("品A1"));
        QCOMPARE(a1.value(s("单位")).toString(), s("个"));
        QCOMPARE(a1.value(s("数量")).toDouble(), 3.0);
        QCOMPARE(a1.value(s("售价")).toDouble(), 10.0);
        QCOMPARE(a1.value(s("折扣")).toDouble(), 90.0);
        // Three at 10 less 10 % is 27, and 13 % tax makes 30.51. The picker has to pass on the
        // stored amount, as quantity times price would give 30.
        QCOMPARE(a1.value(s("金额")).toDouble(), 30.51);
        QCOMPARE(a1.value(s("备注")).toString(), s("送1"));
        // The delivered line was stored without a specification, but the field must still be
        // present in the map.
        QVERIFY(a1.contains(s("规格型号")));
        QCOMPARE(lines.at(1).value(s("商品编号")).toString(), s("C3"));
        QCOMPARE(lines.at(1).value(s("送货单号")).toString(), s("SH001"));

        QCOMPARE(codes(mine, true), QStringList());
        // The tick set on SH002 must be gone as well, although its line was not handed over.
        mine.showNote(s("SH002"));
        QCOMPARE(codes(mine, true), QStringList());
        QVERIFY(mine.tickedLines(s("SH001")).isEmpty());
        // Their tick stays theirs; the delivery lines' own marks are never written.
        theirs.reload();
        QCOMPARE(codes(theirs, true), QStringList{s("B2")});
        QCOMPARE(theirs.tickedLines(s("SH001")).value(0).value(s("数量")).toDouble(), 5.0);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM shdsp WHERE 选择 = ") + t->boolLiteral(true)).toInt(), 0);
    }

    // A delivered line of 2 and 5 loose pieces of 4 (10 a unit, 2.5 a piece) took 3.25 out of
    // stock and charged 32.5. Picked for a return it brings its loose pieces, and posting puts
    // back what the refund pays for: as delivered, or as corrected in the grid.
    void aReturnPickedFromANoteBringsItsLoosePiecesBack_data()
    {
        QTest::addColumn<QString>("corrected"); // field=value typed in the return grid, or empty
        QTest::addColumn<double>("refund");
        QTest::addColumn<double>("stock");
        // 2 × 10 + 5 × 2.5 = 32.5 refunded, and 2 + 5 / 4 = 3.25 back in stock.
        QTest::newRow("as delivered") << QString() << 32.5 << 3.25;
        // 1 × 10 + 5 × 2.5 = 22.5, and 1 + 5 / 4 = 2.25: the loose pieces stay when the units are
        // corrected.
        QTest::newRow("one unit fewer") << s("数量=1") << 22.5 << 2.25;
        QTest::newRow("no loose pieces back") << s("散数=0") << 20.0 << 2.0;
        // 2 × 10 + 2 × 2.5 = 25, and 2 + 2 / 4 = 2.5.
        QTest::newRow("two pieces back") << s("散数=2") << 25.0 << 2.5;
    }
    void aReturnPickedFromANoteBringsItsLoosePiecesBack()
    {
        QFETCH(QString, corrected);
        QFETCH(double, refund);
        QFETCH(double, stock);
        TestDatabase t;
        // Stock starts at zero, so the figure read after posting is exactly what the return put
        // back.
        t->insert(s("sp"), {{s("商品编号"), s("A1")}, {s("库存"), 0.0}}, s("编号"));
        t->insert(s("shd"), {{s("送货单号"), s("SH009")}, {s("客户名称"), s("客户甲")}}, s("rid"));
        t->insert(s("shdsp"),
                  {{s("送货单号"), s("SH009")},
                   {s("id"), 1},
                   {s("商品编号"), s("A1")},
                   {s("数量"), 2.0},
                   {s("散数"), 5.0},
                   {s("单位数量"), 4.0},
                   {s("散数单价"), 2.5},
                   {s("售价"), 10.0},
                   {s("金额"), 32.5}},
                  s("spid"));
        ReturnLinePicker picker(t.db());
        picker.start(s("客户甲"));
        picker.showNote(s("SH009"));
        picker.setTicked(0, true);
        const QList<QVariantMap> picked = picker.tickedLines(s("SH009"));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0].value(s("散数")).toDouble(), 5.0);
        QCOMPARE(picked[0].value(s("单位数量")).toDouble(), 4.0);

        // As the returns window takes a pick: the line at the amount charged, then what the user corrects.
        const DocumentKind& kind = DocumentKind::returns();
        DocumentLinesModel lines(kind, {s("商品编号"), s("数量"), s("散数"), s("售价"), s("金额")});
        const int row = lines.appendLine(picked[0]);
        lines.setValue(row, s("金额"), picked[0].value(s("金额")));
        // The text is split at the equals sign into field and value, so 数量=1 sets the quantity to
        // 1. This comes after the charged amount is set, because the correction has to recalculate
        // that amount, here from 32.5 to 22.5.
        if (!corrected.isEmpty())
            QVERIFY(lines.setValue(row, corrected.section(u'=', 0, 0), corrected.section(u'=', 1)));
        QCOMPARE(lines.value(row, s("金额")).toDouble(), refund);

        Session session;
        session.storedName = s("张三");
        TradingDocuments docs(t.db(), session, kind);
        DocumentHeader header;
        header.date = QDate(2026, 5, 14);
        header.party = s("客户甲");
        // Saving yields the number by which the return is read back and posted. The stored amount
        // is checked before posting, so a wrong refund can be told apart from a wrong stock
        // movement.
        const DocumentResult saved = docs.save(header, lines.lines(), header.date);
        QVERIFY2(saved.done, qPrintable(saved.message));
        const QList<DocumentLine> stored = docs.lines(saved.number);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].values.value(s("金额")).toDouble(), refund);
        QVERIFY(docs.post(saved.number).done);
        QCOMPARE(t->scalar(s("SELECT 库存 FROM sp WHERE 商品编号 = 'A1'")).toDouble(), stock);
        // The returns counted against what the customer owes are the refund.
        QCOMPARE(t->scalar(s("SELECT SUM(金额) FROM thd")).toDouble(), refund);
    }
};

// Supplies a main() that needs no display. The moc output is included below because the class with
// Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestLinePickers)
#include "tst_linepickers.moc"
