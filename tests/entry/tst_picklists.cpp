/*
 * Tests the two lists from which lines are picked into cust_sp, the working lines of a customer:
 * one over the products in sp, one over the orders in ddm and their lines in ddd. Each case fills
 * a database through the helpers, opens a list for a customer, ticks rows and presses OK or delete
 * by calling the method, then reads the tables back. Ticks are kept per workstation, which the
 * cases with a second database connection check. A product list must be rebuilt, and an order list
 * opened, before its rows are read.
 */
#include "data/Database.h"
#include "data/Transaction.h"
#include "entry/OrderPickList.h"
#include "entry/ProductPickList.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Specification and remark are built from the code, such as 规格A100 and 注A100, so a copied line
// shows which product it came from. Categories left out are stored as null.
void addProduct(Database& db, const QString& code, const QString& name, const QVariant& price,
                const QVariant& category = {}, const QVariant& category2 = {})
{
    db.insert(u("sp"),
              {{u("商品编号"), code},
               {u("名称"), name},
               {u("售价"), price},
               {u("类别"), category},
               {u("类别2"), category2},
               {u("规格型号"), u("规格") + code},
               {u("单位"), u("个")},
               {u("备注"), u("注") + code}},
              u("编号"));
}

// Adds a row on each call and replaces none, so a customer can have several prices for one
// product.
void rememberPrice(Database& db, const QString& customer, const QString& code, const QVariant& price)
{
    db.insert(u("khdj"), {{u("客户名称"), customer}, {u("商品编号"), code}, {u("客户价格"), price}}, u("rid"));
}

// Ordering by id gives the lines in the order they were added, which the cases rely on when they
// pick a line by position.
QList<QVariantMap> workingLines(Database& db, const QString& customer)
{
    return db.rows(u("SELECT * FROM cust_sp WHERE 客户名称 = :c ORDER BY id"), {{u("c"), customer}});
}

QStringList codesOf(const QList<QVariantMap>& rows)
{
    QStringList r;
    for (const QVariantMap& row : rows)
        r << row.value(u("商品编号")).toString();
    return r;
}

// Rows are read in pages and rowCount covers only those fetched so far, so the rest is fetched
// before looping.
QStringList listedCodes(ProductPickList& list)
{
    list.fetchAll();
    QStringList r;
    for (int i = 0; i < list.rowCount(); ++i)
        r << list.value(i, u("商品编号")).toString();
    return r;
}

// Asks the list for its ticked products instead of going through the rows shown, so ticks outside
// the current search count too.
QStringList tickedCodes(ProductPickList& list)
{
    return codesOf(list.tickedProducts());
}

// The row holds only until the list is rebuilt, searched or narrowed again. Gives -1 when the
// product is not listed.
int rowOf(ProductPickList& list, const QString& code)
{
    list.fetchAll();
    for (int i = 0; i < list.rowCount(); ++i) {
        if (list.value(i, u("商品编号")).toString() == code)
            return i;
    }
    return -1;
}

// The catalogue most cases pick from.
void fillCatalogue(Database& db)
{
    // Entered out of code order, so a list sorted by code cannot be mistaken for one in order of
    // entry. The category 五金工具 of B200 contains both 五金 and 工具, which separates matching a part
    // from matching the exact value.
    addProduct(db, u("C300"), u("六角螺母"), 2.0, u("五金"), u("螺母"));
    addProduct(db, u("A100"), u("十字螺丝"), 10.0, u("五金"), u("螺丝"));
    addProduct(db, u("B200"), u("一字螺丝"), 5.0, u("五金工具"), u("螺丝"));
    addProduct(db, u("D400"), u("扳手"), 30.0, u("工具"), {});
    addProduct(db, u("E500"), u("胶带"), 4.0, {}, {});
}

// Orders of customers 甲 and 乙: number → lines of (quantity, delivered).
struct OrderLine {
    QString code;
    QVariant quantity;
    // Null means that nothing has been delivered yet.
    QVariant delivered;
    QString contract;
    // Lines that name no price get 2.5, which the expected amounts are worked out from.
    double price = 2.5;
};
// Writes one ddm row for the order and one ddd row per line, joined by 单据编号. An empty status is an
// order not yet approved.
void addOrder(Database& db, const QString& number, const QString& customer, const QList<OrderLine>& lines,
              const QString& status = {}, const QDate& date = QDate(2024, 5, 1))
{
    db.insert(u("ddm"),
              {{u("单据编号"), number},
               {u("客户名称"), customer},
               {u("状态"), status},
               {u("日期"), date},
               {u("工号"), u("Admin")}},
              u("rid"));
    for (const OrderLine& l : lines)
        db.insert(u("ddd"),
                  {{u("单据编号"), number},
                   {u("商品编号"), l.code},
                   {u("名称"), u("品") + l.code},
                   {u("数量"), l.quantity},
                   {u("送货数量"), l.delivered},
                   {u("合同货号"), l.contract},
                   {u("售价"), l.price},
                   {u("单位"), u("箱")},
                   {u("规格型号"), u("大")},
                   {u("备注"), u("注")}},
                  u("ID"));
}

QStringList orderNumbers(OrderPickList& list)
{
    QStringList r;
    for (int i = 0; i < list.orders()->rowCount(); ++i)
        r << list.orders()->value(i, u("单据编号")).toString();
    return r;
}

// Gives the lines of the order selected at the moment, so the result changes with selectOrder,
// search and sortOrders.
QStringList lineCodes(OrderPickList& list)
{
    QStringList r;
    for (int i = 0; i < list.lines()->rowCount(); ++i)
        r << list.lines()->value(i, u("商品编号")).toString();
    return r;
}

// Gives -1 when the selected order has no such line. Look the row up again after sorting or
// deleting.
int lineRowOf(OrderPickList& list, const QString& code)
{
    return int(lineCodes(list).indexOf(code));
}

Session withRight(const QString& right)
{
    Session s;
    s.enteredName = u("someone");
    s.right = right;
    return s;
}
} // namespace

class TestPickLists : public QObject {
    Q_OBJECT
private slots:
    // ---- product pick list

    void customerPricesReplaceListPrices()
    {
        TestDatabase t;
        fillCatalogue(t.db());
        rememberPrice(t.db(), u("甲"), u("A100"), 7.0);
        rememberPrice(t.db(), u("甲"), u("A100"), 8.0); // the later row counts
        rememberPrice(t.db(), u("乙"), u("B200"), 3.0); // another customer's price
        rememberPrice(t.db(), u("甲"), u("D400"), {});  // remembered without a price
        ProductPickList list(t.db());
        list.rebuild(u("甲"));
        QCOMPARE(listedCodes(list), (QStringList{u("A100"), u("B200"), u("C300"), u("D400"), u("E500")}));
        const int a = rowOf(list, u("A100"));
        QCOMPARE(list.value(a, u("售价")).toDouble(), 8.0);
        // The customer name is filled only on rows whose price was remembered for that customer,
        // as the check on B200 below shows.
        QCOMPARE(list.value(a, u("客户名称")).toString(), u("甲"));
        const int b = rowOf(list, u("B200"));
        QCOMPARE(list.value(b, u("售价")).toDouble(), 5.0);
        QVERIFY(list.value(b, u("客户名称")).toString().isEmpty());
        // A remembered row without a price still replaces the list price, so D400 shows null and
        // not 30.
        QVERIFY(list.value(rowOf(list, u("D400")), u("售价")).isNull());

        // Another customer's list has its own prices.
        list.rebuild(u("乙"));
        // After the rebuild A100 is back at its list price of 10 and B200 takes the 3 remembered
        // for 乙, so nothing of the previous customer stays behind.
        QCOMPARE(list.value(rowOf(list, u("A100")), u("售价")).toDouble(), 10.0);
        QCOMPARE(list.value(rowOf(list, u("B200")), u("售价")).toDouble(), 3.0);
    }

    void okAddsTickedProductsInCodeOrderWithoutDuplicateCheck()
    {
        TestDatabase t;
        fillCatalogue(t.db());
        rememberPrice(t.db(), u("甲"), u("A100"), 8.0);
        // A line for A100 exists already; OK must add a second one beside it.
        t->insert(u("cust_sp"), {{u("客户名称"), u("甲")}, {u("商品编号"), u("A100")}, {u("数量"), 2.0}}, u("id"));
        ProductPickList list(t.db());
        list.rebuild(u("甲"));
        // Ticked before A100, so the order of the added lines shows that they follow the code and
        // not the order of ticking.
        list.setTicked(rowOf(list, u("C300")), true);
        list.setTicked(rowOf(list, u("A100")), true);
        QCOMPARE(list.addTickedToWorkingLines(), 2);

        const QList<QVariantMap> lines = workingLines(t.db(), u("甲"));
        QCOMPARE(codesOf(lines), (QStringList{u("A100"), u("A100"), u("C300")}));
        // Position 0 is the line that was there before, so the A100 added by OK is at position 1.
        const QVariantMap added = lines.at(1);
        QCOMPARE(added.value(u("售价")).toDouble(), 8.0);
        QCOMPARE(added.value(u("名称")).toString(), u("十字螺丝"));
        QCOMPARE(added.value(u("类别")).toString(), u("五金"));
        QCOMPARE(added.value(u("规格型号")).toString(), u("规格A100"));
        QCOMPARE(added.value(u("单位")).toString(), u("个"));
        QCOMPARE(added.value(u("备注")).toString(), u("注A100"));
        // Quantity and amount stay null; the 2 of the older line for the same product is not taken
        // over.
        QVERIFY(added.value(u("数量")).isNull());
        QVERIFY(added.value(u("金额")).isNull());
        QCOMPARE(lines.at(2).value(u("售价")).toDouble(), 2.0);

        // The ticks are gone, on the list shown and in the store.
        QCOMPARE(list.tickedCount(), 0);
        QVERIFY(!list.isTicked(rowOf(list, u("A100"))));
        // A second OK finds no ticks and adds nothing, so the customer still has 3 lines.
        QCOMPARE(list.addTickedToWorkingLines(), 0);
        QCOMPARE(workingLines(t.db(), u("甲")).size(), 3);
    }

    void selectAll_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("empty box ticks everything")
            << QString() << QStringList{u("A100"), u("B200"), u("C300"), u("D400"), u("E500")};
        QTest::newRow("part of a name") << u("螺丝") << QStringList{u("A100"), u("B200")};
        QTest::newRow("part of a code, any case") << u("b2") << QStringList{u("B200")};
        QTest::newRow("blanks around the text") << u(" 螺母 ") << QStringList{u("C300")};
        // The search lists products by category too, but ticks by code or name only.
        QTest::newRow("category text ticks nothing") << u("工具") << QStringList{};
    }
    void selectAll()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, ticked);
        TestDatabase t;
        fillCatalogue(t.db());
        ProductPickList list(t.db());
        list.rebuild(u("甲"));
        // The same text goes to the search and to the ticking, yet they may choose differently: 工具
        // lists B200 and D400 but ticks neither.
        list.search(search);
        list.tickAll(search);
        QCOMPARE(tickedCodes(list), ticked);
        // Checks the tick shown on each row as well, since it has to agree with the stored ticks.
        for (int i = 0; i < list.rowCount(); ++i)
            QCOMPARE(list.isTicked(i), ticked.contains(list.value(i, u("商品编号")).toString()));
        list.untickAll();
        QCOMPARE(list.tickedCount(), 0);
    }

    void searchAndCategoriesNarrowTheList()
    {
        TestDatabase t;
        fillCatalogue(t.db());
        ProductPickList list(t.db());
        list.rebuild(u("甲"));
        // Blanks around the text are ignored. B200 is found through 五金工具 and D400 through 工具.
        list.search(u(" 工具 "));
        QCOMPARE(listedCodes(list), (QStringList{u("B200"), u("D400")}));
        // Text of blanks alone counts as no search and brings back the whole catalogue.
        list.search(u("  "));
        QCOMPARE(listedCodes(list).size(), 5);

        // The boxes offer exact values without empties; the list matches parts.
        QCOMPARE(list.categories(), (QStringList{u("五金"), u("五金工具"), u("工具")}));
        QCOMPARE(list.subcategories(u("五金")), (QStringList{u("螺丝"), u("螺母")}));
        // Only A100 has exactly 五金 and 螺丝; B200 is a 螺丝 too, but under 五金工具.
        QCOMPARE(list.names(u("五金"), u("螺丝")), QStringList{u("十字螺丝")});
        list.showCategory(u("五金"));
        QCOMPARE(listedCodes(list), (QStringList{u("A100"), u("B200"), u("C300")}));
        // Here 五金 matches as a part, so B200 is listed, although names() above left it out for the
        // same pair.
        list.showSubcategory(u("五金"), u("螺丝"));
        QCOMPARE(listedCodes(list), (QStringList{u("A100"), u("B200")}));
        list.showName(u("五金"), u("螺丝"), u("十字"));
        QCOMPARE(listedCodes(list), QStringList{u("A100")});
    }

    void longListIsReadAPageAtATime()
    {
        TestDatabase t;
        // Two full pages and a part of a third, so both a full and a short last fetch occur.
        const int products = ProductPickList::PageSize * 2 + 50;
        // One transaction around the inserts spares a commit for each row.
        Transaction tx(t.db());
        QSqlQuery insert = t->prepare(u("INSERT INTO sp (商品编号, 名称, 售价) VALUES (:c, :n, 1)"));
        // Counts down so that the order of entry is the reverse of the code order. Codes are
        // padded to five digits, because as text P10 would sort before P2 while P00002 comes
        // before P00010.
        for (int i = products; i >= 1; --i)
            t->exec(insert, {{u("c"), QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'))}, {u("n"), u("件")}});
        tx.commit();
        ProductPickList list(t.db());
        list.rebuild(u("甲"));
        QCOMPARE(list.rowCount(), ProductPickList::PageSize);
        QVERIFY(list.canFetchMore());
        list.fetchMore();
        QCOMPARE(list.rowCount(), ProductPickList::PageSize * 2);
        list.fetchAll();
        QCOMPARE(list.rowCount(), products);
        QVERIFY(!list.canFetchMore());
        // Row 0 must hold P00001, row 1 P00002 and so on, which would fail if a page border
        // dropped or repeated a product.
        for (int i = 0; i < products; ++i)
            QCOMPARE(list.value(i, u("商品编号")).toString(),
                     QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0')));

        // Ticking everything keeps the first page only until scrolled.
        list.tickAll({});
        // The list goes back to one page of rows, while the ticks cover all products, including
        // those not fetched.
        QCOMPARE(list.rowCount(), ProductPickList::PageSize);
        QCOMPARE(list.tickedCount(), products);
    }

    void ticksBelongToOneWorkstation()
    {
        TestDatabase t;
        fillCatalogue(t.db());
        // A second connection to the same database plays the other workstation.
        auto other = t.openSecond();
        ProductPickList mine(t.db());
        mine.rebuild(u("甲"));
        mine.tickAll({});
        ProductPickList theirs(*other);
        // Rebuilt after my ticks were set, so a rebuild that cleared ticks for everybody would be
        // caught below.
        theirs.rebuild(u("乙"));
        QCOMPARE(theirs.tickedCount(), 0);
        theirs.setTicked(rowOf(theirs, u("E500")), true);
        QCOMPARE(theirs.addTickedToWorkingLines(), 1);

        // Their rebuild and their OK neither cleared nor used my ticks.
        QCOMPARE(mine.tickedCount(), 5);
        QCOMPARE(codesOf(workingLines(t.db(), u("乙"))), QStringList{u("E500")});
        // My 5 ticks still go to 甲, the customer my list was rebuilt for.
        QCOMPARE(mine.addTickedToWorkingLines(), 5);
        QCOMPARE(workingLines(t.db(), u("甲")).size(), 5);
    }

    // ---- customer-order pick list

    void onlyOrdersWithSomethingLeftAreListed()
    {
        TestDatabase t;
        // Entered before order 0002 but expected after it, which shows that orders are listed by
        // number. A null delivery leaves all 5 open.
        addOrder(t.db(), u("DD2024050003"), u("甲"), {{u("A"), 5.0, {}, {}}}); // nothing delivered
        addOrder(t.db(), u("DD2024050001"), u("甲"),
                 {{u("A"), 10.0, 10.0, {}}, {u("B"), 4.0, 4.0, {}}}); // all delivered
        addOrder(t.db(), u("DD2024050002"), u("甲"), {{u("A"), 10.0, 10.0, {}}, {u("B"), 3.0, 1.0, {}}}); // part left
        addOrder(t.db(), u("DD2024050004"), u("乙"), {{u("A"), 5.0, {}, {}}});  // another customer
        addOrder(t.db(), u("DD2024050005"), u("甲"), {{u("A"), 5.0, 6.0, {}}}); // over-delivered
        OrderPickList list(t.db(), withRight(u("管理")));
        list.open(u("甲"));
        // Order 0001 has nothing left and 0005 has 1 too many delivered, so neither appears. One
        // open line is enough to list 0002, where B still lacks 2.
        QCOMPARE(orderNumbers(list), (QStringList{u("DD2024050002"), u("DD2024050003")}));
        QCOMPARE(list.selectedOrder(), u("DD2024050002"));
        // The selected order shows all its lines, including A, which is fully delivered.
        QCOMPARE(lineCodes(list), (QStringList{u("A"), u("B")}));

        list.search(u("0003"));
        QCOMPARE(orderNumbers(list), QStringList{u("DD2024050003")});
        // A search selects the first order it finds, so the lines always belong to an order in the
        // list.
        QCOMPARE(list.selectedOrder(), u("DD2024050003"));
        // Order 0001 matches the text but is fully delivered; searching must not bring it back,
        // and with no order left the lines are empty too.
        list.search(u("0001"));
        QVERIFY(orderNumbers(list).isEmpty());
        QCOMPARE(list.lines()->rowCount(), 0);
    }

    void titleClicksSortBothLists()
    {
        TestDatabase t;
        addOrder(t.db(), u("DD1"), u("甲"), {{u("A"), 1.0, {}, {}}, {u("C"), 1.0, {}, {}}, {u("B"), 1.0, {}, {}}}, {},
                 QDate(2024, 5, 3));
        addOrder(t.db(), u("DD2"), u("甲"), {{u("X"), 1.0, {}, {}}}, {}, QDate(2024, 5, 9));
        OrderPickList list(t.db(), withRight(u("管理")));
        list.open(u("甲"));
        // Until a title is clicked the lines keep their order of entry: A, C, B.
        QCOMPARE(lineCodes(list), (QStringList{u("A"), u("C"), u("B")}));
        list.sortLines(u("商品编号"), Qt::DescendingOrder);
        QCOMPARE(lineCodes(list), (QStringList{u("C"), u("B"), u("A")}));
        list.sortLines(u("商品编号"), Qt::AscendingOrder);
        QCOMPARE(lineCodes(list), (QStringList{u("A"), u("B"), u("C")}));

        // Sorting the orders shows the first order's lines again.
        list.sortOrders(u("日期"), Qt::DescendingOrder);
        QCOMPARE(orderNumbers(list), (QStringList{u("DD2"), u("DD1")}));
        // With the latest date first, DD2 moves to the top and becomes the selected order, so its
        // single line X is shown.
        QCOMPARE(lineCodes(list), QStringList{u("X")});
        list.sortOrders(u("日期"), Qt::AscendingOrder);
        QCOMPARE(orderNumbers(list), (QStringList{u("DD1"), u("DD2")}));
        // The list has no such field, so the call changes nothing and the orders stay as last
        // sorted.
        list.sortOrders(u("no such field; DROP TABLE ddd"), Qt::AscendingOrder);
        QCOMPARE(orderNumbers(list), (QStringList{u("DD1"), u("DD2")}));
    }

    void okDrawsTickedLinesOfTheSelectedOrder()
    {
        TestDatabase t;
        addOrder(t.db(), u("DD1"), u("甲"),
                 {{u("A"), 5.0, 2.0, u("HT-7")},
                  {u("B"), 3.0, {}, u("HT-8")},
                  {u("C"), 0.0, {}, u("HT-9")},
                  {u("D"), 2.0, {}, u("HT-10")}});
        addOrder(t.db(), u("DD2"), u("甲"), {{u("X"), 1.0, {}, u("HT-X")}});
        OrderPickList list(t.db(), withRight(u("操作员")));
        list.open(u("甲"));
        // Rows count from 0 in the list, so this selects DD2.
        list.selectOrder(1);
        list.setTicked(0, true); // a tick on another order's line
        list.selectOrder(0);
        // B stays unticked and C has a quantity of 0, so of the lines in DD1 only A and D can be
        // drawn, which gives the count of 2 below.
        for (const char* code : {"A", "C", "D"})
            list.setTicked(lineRowOf(list, u(code)), true);
        // A price edited in the list is written with OK and used.
        QVERIFY(list.lines()->setData(
            list.lines()->index(lineRowOf(list, u("D")), OrderPickList::lineFields().indexOf(u("售价"))), 4.25));
        QCOMPARE(list.addTickedToWorkingLines(), 2);

        const QList<QVariantMap> lines = workingLines(t.db(), u("甲"));
        QCOMPARE(codesOf(lines), (QStringList{u("A"), u("D")}));
        const QVariantMap a = lines.at(0);
        // The contract number of the order line, 合同货号, ends up in 采购单号 of the working line.
        QCOMPARE(a.value(u("采购单号")).toString(), u("HT-7"));
        QCOMPARE(a.value(u("单据编号")).toString(), u("DD1"));
        // 2 of the 5 are delivered already, but the full 5 is copied and the amount is 5 × 2.5 =
        // 12.5.
        QCOMPARE(a.value(u("数量")).toDouble(), 5.0); // the ordered quantity
        QCOMPARE(a.value(u("售价")).toDouble(), 2.5);
        QCOMPARE(a.value(u("金额")).toDouble(), 12.5);
        QCOMPARE(a.value(u("名称")).toString(), u("品A"));
        QCOMPARE(a.value(u("单位")).toString(), u("箱"));
        QCOMPARE(a.value(u("规格型号")).toString(), u("大"));
        QCOMPARE(a.value(u("备注")).toString(), u("注"));
        QCOMPARE(lines.at(1).value(u("售价")).toDouble(), 4.25);
        // Uses the edited price: 2 × 4.25 = 8.5.
        QCOMPARE(lines.at(1).value(u("金额")).toDouble(), 8.5);
        QCOMPARE(t->scalar(u("SELECT 售价 FROM ddd WHERE 商品编号 = 'D'")).toDouble(), 4.25);

        // Every tick is cleared, the other order's included; ddd.选择 is not used.
        for (int i = 0; i < list.lines()->rowCount(); ++i)
            QVERIFY(!list.isTicked(i));
        list.selectOrder(1);
        QVERIFY(!list.isTicked(0));
        // boolLiteral supplies the spelling of true that the connected database expects in a
        // statement.
        QCOMPARE(t->scalar(u("SELECT count(*) FROM ddd WHERE 选择 = ") + t->boolLiteral(true)).toInt(), 0);

        // With no order selected nothing is drawn.
        list.setTicked(0, true);
        // Row -1 deselects the order. The tick just set on DD2 is still there, but OK draws only
        // from a selected order, so the customer keeps 2 lines.
        list.selectOrder(-1);
        QCOMPARE(list.addTickedToWorkingLines(), 0);
        QCOMPARE(workingLines(t.db(), u("甲")).size(), 2);
    }

    void orderLineTicksBelongToOneWorkstation()
    {
        TestDatabase t;
        addOrder(t.db(), u("DD1"), u("甲"), {{u("A"), 5.0, {}, {}}, {u("B"), 5.0, {}, {}}});
        auto other = t.openSecond();
        OrderPickList mine(t.db(), withRight(u("管理")));
        mine.open(u("甲"));
        mine.setTicked(0, true);
        OrderPickList theirs(*other, withRight(u("管理")));
        theirs.open(u("甲"));
        QVERIFY(!theirs.isTicked(0));
        // They tick B, the other line, so the two workstations hold different ticks on the same
        // order.
        theirs.setTicked(1, true);
        QCOMPARE(theirs.deleteTicked(), 1);
        // Their only ticked line has just been deleted, and my tick on A must not be used in its
        // place.
        QCOMPARE(theirs.addTickedToWorkingLines(), 0);

        // Their delete and OK left my tick; it still draws my line.
        mine.reloadLines();
        QCOMPARE(lineCodes(mine), QStringList{u("A")});
        QVERIFY(mine.isTicked(0));
        QCOMPARE(mine.addTickedToWorkingLines(), 1);
        QCOMPARE(codesOf(workingLines(t.db(), u("甲"))), QStringList{u("A")});
    }

    void approvedOrdersLoseLinesToManagersOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("allowed");
        // The first row is the control: a clerk may delete as long as the order is not approved,
        // so the refusals that follow are due to the approval.
        QTest::newRow("open order, clerk") << QString() << u("操作员") << true;
        QTest::newRow("approved, clerk") << u("已审核") << u("操作员") << false;
        QTest::newRow("approved, finance") << u("已审核") << u("财务") << false;
        QTest::newRow("approved, manager") << u("已审核") << u("管理") << true;
    }
    void approvedOrdersLoseLinesToManagersOnly()
    {
        QFETCH(QString, status);
        QFETCH(QString, right);
        QFETCH(bool, allowed);
        TestDatabase t;
        addOrder(t.db(), u("DD1"), u("甲"), {{u("A"), 5.0, {}, {}}, {u("B"), 5.0, {}, {}}, {u("C"), 5.0, {}, {}}},
                 status);
        OrderPickList list(t.db(), withRight(right));
        list.open(u("甲"));
        list.setTicked(lineRowOf(list, u("A")), true);
        list.setTicked(lineRowOf(list, u("C")), true);
        QCOMPARE(list.mayDeleteTicked(), allowed);
        // A refusal returns 0 and deletes nothing, not even part of the ticked lines.
        QCOMPARE(list.deleteTicked(), allowed ? 2 : 0);
        QCOMPARE(lineCodes(list), allowed ? QStringList{u("B")} : (QStringList{u("A"), u("B"), u("C")}));
        // Counts in the table itself, since the list could hide lines that are still stored: 3
        // less the 2 ticked leaves 1.
        QCOMPARE(t->scalar(u("SELECT count(*) FROM ddd")).toInt(), allowed ? 1 : 3);
    }

    // Approved on another workstation after the list was opened: the clerk's delete is
    // judged by the approval stored now, not by the one the list read.
    void approvalMeanwhileStopsAClerksDelete()
    {
        TestDatabase t;
        addOrder(t.db(), u("DD1"), u("甲"), {{u("A"), 5.0, {}, {}}, {u("B"), 5.0, {}, {}}}, {});
        OrderPickList list(t.db(), withRight(u("操作员")));
        list.open(u("甲"));
        list.setTicked(lineRowOf(list, u("A")), true);
        // Changes the stored status behind the back of the open list, which is deliberately not
        // reloaded before the delete.
        t->execute(u("UPDATE ddm SET 状态 = '已审核' WHERE 单据编号 = 'DD1'"));
        QCOMPARE(list.deleteTicked(), 0);
        QCOMPARE(t->scalar(u("SELECT count(*) FROM ddd")).toInt(), 2);
    }
};

// The lists are used without any widget, so a main without a GUI is enough and the test runs where
// no display is available.
QTEST_GUILESS_MAIN(TestPickLists)
#include "tst_picklists.moc"
