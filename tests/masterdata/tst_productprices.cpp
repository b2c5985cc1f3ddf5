/*
 * Checks how a product turns into delivery, purchase and return lines, how prices per customer are
 * learned and then laid over the pick list, and how ticks in a chooser become price rows. Expected
 * results are mostly read back with plain SQL, so a class is judged by what it stored as well as
 * by what it returns. The pick list xzcp sits between two steps: it has to be filled from sp
 * before CustomerPrices can overwrite prices in it. Answers for a ScriptedPrompter are set before
 * the call that asks, because the question comes up inside that call.
 */
#include "data/Database.h"
#include "masterdata/BasicLists.h"
#include "masterdata/ChooserList.h"
#include "masterdata/CustomerPrices.h"
#include "masterdata/ProductPicking.h"
#include "masterdata/SupplierList.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Table and column names are Chinese, so literals go through UTF-8 here; the source has to stay
// saved in that encoding or the SQL would name other columns.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}
int count(Database& db, const QString& sql, const QVariantMap& params = {})
{
    return db.scalar(sql, params).toInt();
}
// Returns the new row's psid, which rows in cust_sp need to point back to their customer.
qint64 addCustomer(Database& db, const QString& code, const QString& name)
{
    return db.insert(s("cust"), {{s("客户编号"), code}, {s("客户名称"), name}, {s("FatherId"), 0}}, s("psid"));
}
void addSupplier(Database& db, const QString& code, const QString& name)
{
    db.insert(s("gys"), {{s("编号"), code}, {s("名称"), name}}, s("rid"));
}
// Copies three columns only, so 客户名称 in xzcp stays unset until a customer's price is applied. That
// is how a test tells replaced rows from untouched ones.
void fillPickList(Database& db)
{
    db.execute(s("INSERT INTO xzcp (商品编号, 名称, 售价) SELECT 商品编号, 名称, 售价 FROM sp"));
}
QVariant pickPrice(Database& db, const QString& code)
{
    return db.scalar(s("SELECT 售价 FROM xzcp WHERE 商品编号 = :c"), {{s("c"), code}});
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class TestProductPrices : public QObject {
    Q_OBJECT
private slots:
    // The loose price is the price divided by the piece count, rounded to two decimals with ties
    // going to the even digit. 0.125 and 0.375 are exact in binary, so they are true ties: 0.125
    // gives 0.12, where rounding half up would give 0.13, and 0.375 gives 0.38.
    void deliveryPickCopiesTheProductWithTheLoosePiecePrice_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("pieces");
        QTest::addColumn<QVariant>("loosePrice"); // invalid: not set
        QTest::newRow("no count") << QVariant(10.0) << QVariant() << QVariant();
        QTest::newRow("count 0") << QVariant(10.0) << QVariant(0.0) << QVariant();
        QTest::newRow("10 / 3") << QVariant(10.0) << QVariant(3.0) << QVariant(3.33);
        QTest::newRow("half cent to even") << QVariant(0.125) << QVariant(1.0) << QVariant(0.12);
        QTest::newRow("half cent up to even") << QVariant(0.375) << QVariant(1.0) << QVariant(0.38);
        QTest::newRow("count as text") << QVariant(20.0) << QVariant(s("8")) << QVariant(2.5);
    }
    void deliveryPickCopiesTheProductWithTheLoosePiecePrice()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, pieces);
        QFETCH(QVariant, loosePrice);
        const QVariantMap product{{s("商品编号"), s("P1")}, {s("名称"), s("螺丝")},  {s("类别"), s("五金")},
                                  {s("规格型号"), s("M8")}, {s("单位"), s("盒")},    {s("售价"), price},
                                  {s("产地"), s("宁波")},   {s("单位数量"), pieces}, {s("含税单价"), 11.3},
                                  {s("进价"), 4.0},         {s("折扣"), 90.0}};
        const QVariantMap line = ProductPicking::deliveryLine(product, 42);
        QCOMPARE(line.value(s("psid")).toLongLong(), 42);
        for (const char* f : {"商品编号", "名称", "类别", "规格型号", "单位", "售价", "产地", "含税单价"})
            QCOMPARE(line.value(s(f)), product.value(s(f)));
        // The purchase price must not reach a line meant for the customer.
        QVERIFY(!line.contains(s("进价")));
        // With no count, or a count of 0, there is nothing to divide by; both fields are then left
        // out altogether, not written as 0 or empty.
        if (!loosePrice.isValid()) {
            QVERIFY(!line.contains(s("散数单价")));
            QVERIFY(!line.contains(s("单位数量")));
        } else {
            QCOMPARE(line.value(s("散数单价")).toDouble(), loosePrice.toDouble());
            QCOMPARE(line.value(s("单位数量")).toDouble(), pieces.toDouble());
        }
        const QVariantMap purchase = ProductPicking::purchaseLine(product);
        // The exact size catches a field that slips into the purchase line, which checks on single
        // fields would miss.
        QCOMPARE(purchase.keys().size(), 8);
        QCOMPARE(purchase.value(s("进价")).toDouble(), 4.0);
        QVERIFY(!purchase.contains(s("售价")));
        const QVariantMap ret = ProductPicking::returnLine(product);
        QCOMPARE(ret.value(s("折扣")).toDouble(), 90.0);
        QVERIFY(!ret.contains(s("进价")));
        // A return line takes the loose pieces' price and count as a delivery line does.
        QCOMPARE(ret.value(s("散数单价")), line.value(s("散数单价")));
        // For rows without a usable count both maps lack the field, and value() gives an invalid
        // QVariant on each side, so the comparison holds there too.
        QCOMPARE(ret.value(s("单位数量")), line.value(s("单位数量")));
    }

    void deliveryPickAsksBeforeAProductAlreadyOnTheLines()
    {
        TestDatabase t;
        // The apostrophe is deliberate test data: a name pasted between SQL quotes would end the
        // literal early and break the statement.
        const qint64 psid = addCustomer(t.db(), s("K1"), s("O'Brien"));
        addCustomer(t.db(), s("K2"), s("别人"));
        t->execute(s("INSERT INTO cust_sp (psid, 客户名称, 商品编号) VALUES (:p, :n, 'P1')"),
                   {{s("p"), psid}, {s("n"), s("O'Brien")}});
        const QVariantMap product{{s("商品编号"), s("P1")}, {s("售价"), 10.0}};
        ScriptedPrompter prompter;

        prompter.answerQuestion(false);
        auto pick = ProductPicking::pickForDelivery(t.db(), psid, s("O'Brien"), product);
        QCOMPARE(pick.status, ProductPicking::DeliveryPick::Status::Declined);
        QVERIFY(pick.line.isEmpty());
        QCOMPARE(prompter.lastText(), s("送货清单已存在此商品,是否确定输入重复商品?"));
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Question);

        prompter.answerQuestion(true);
        pick = ProductPicking::pickForDelivery(t.db(), psid, s("O'Brien"), product);
        QCOMPARE(pick.status, ProductPicking::DeliveryPick::Status::Picked);
        QCOMPARE(pick.line.value(s("商品编号")).toString(), s("P1"));

        // Forgets the earlier questions, so that the empty list below speaks for the P2 pick
        // alone.
        prompter.clear();
        pick = ProductPicking::pickForDelivery(t.db(), psid, s("O'Brien"), {{s("商品编号"), s("P2")}});
        QCOMPARE(pick.status, ProductPicking::DeliveryPick::Status::Picked);
        QVERIFY(prompter.shown().isEmpty()); // another customer's lines do not count either
        // P1 is on the lines of O'Brien, yet asking for the other customer must say no: the lookup
        // goes by product and customer together.
        QVERIFY(!ProductPicking::isOnWorkingLines(t.db(), s("P1"), s("别人")));

        // With no customer chosen the pick stops with a warning, even for a product that would
        // otherwise raise the duplicate question.
        pick = ProductPicking::pickForDelivery(t.db(), 0, QString(), product);
        QCOMPARE(pick.status, ProductPicking::DeliveryPick::Status::NoCustomer);
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
    }

    void learnedPricesReplaceListPricesForThatCustomerOnly()
    {
        TestDatabase t;
        t->execute(s("INSERT INTO sp (商品编号, 名称, 售价) VALUES ('P', '甲', 15), ('Q', '乙', 20), ('R', '丙', 30)"));
        CustomerPrices prices(t.db());
        // No khdj row exists for this pair yet, so learning has to insert one carrying both the
        // code and the name of the customer.
        prices.learn(s("K1"), s("A'1"), {{s("P"), 12.5}});
        QCOMPARE(count(t.db(),
                       s("SELECT count(*) FROM khdj WHERE 商品编号 = 'P' AND 客户名称 = :n AND 客户价格 = 12.5 AND "
                         "客户编号 = 'K1'"),
                       {{s("n"), s("A'1")}}),
                 1);

        // Applying overwrites 售价 in xzcp in place: P goes from 15 to 12.5, while Q has no learned
        // price and keeps 20.
        fillPickList(t.db());
        prices.applyToPickList(s("A'1"));
        QCOMPARE(pickPrice(t.db(), s("P")).toDouble(), 12.5);
        QCOMPARE(t->scalar(s("SELECT 客户名称 FROM xzcp WHERE 商品编号 = 'P'")).toString(), s("A'1"));
        QCOMPARE(pickPrice(t.db(), s("Q")).toDouble(), 20.0);
        // The customer name is written only on rows whose price was replaced.
        QVERIFY(t->scalar(s("SELECT 客户名称 FROM xzcp WHERE 商品编号 = 'Q'")).toString().isEmpty());

        // The list still holds 12.5 from the previous customer, so it is emptied and refilled from
        // sp before B's prices are applied.
        t->execute(s("DELETE FROM xzcp"));
        fillPickList(t.db());
        prices.applyToPickList(s("B")); // another customer sees the list price
        QCOMPARE(pickPrice(t.db(), s("P")).toDouble(), 15.0);

        // A second note: 11 replaces 12.5 on every row of the pair, and no row is added.
        t->execute(s("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('P', :n, 9)"), {{s("n"), s("A'1")}});
        prices.learn(s("K1"), s("A'1"), {{s("P"), 11.0}, {s("Q"), 18.0}});
        // P had rows at 12.5 and 9; both now read 11 and the count is still 2. Q had no row, so
        // its 18 is stored in a new one.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'P'")), 2);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'P' AND 客户价格 = 11")), 2);
        QCOMPARE(prices.priceOf(s("Q"), s("A'1")).toDouble(), 18.0);

        // A chooser row without a price empties that product's price for the customer.
        t->execute(s("INSERT INTO khdj (商品编号, 客户名称) VALUES ('R', :n)"), {{s("n"), s("A'1")}});
        t->execute(s("DELETE FROM xzcp"));
        fillPickList(t.db());
        prices.applyToPickList(s("A'1"));
        QCOMPARE(pickPrice(t.db(), s("P")).toDouble(), 11.0);
        // R has a list price of 30, so NULL here shows that an empty customer price wins over the
        // list price and is not skipped.
        QVERIFY(pickPrice(t.db(), s("R")).isNull());
    }

    // P stands on the lines twice, at 3 and then at 4. Taken in order, the later line overwrites
    // the earlier one, leaving P at 4 and one row each for P and Q.
    void learningFromTheWorkingLinesTakesThemInOrder()
    {
        TestDatabase t;
        const qint64 psid = addCustomer(t.db(), s("K1"), s("甲"));
        t->execute(s("INSERT INTO cust_sp (psid, 客户名称, 商品编号, 售价) VALUES (:p, '甲', 'P', 3), (:p, '甲', 'P', "
                     "4), (:p, '甲', 'Q', 5)"),
                   {{s("p"), psid}});
        CustomerPrices(t.db()).learnFromWorkingLines(psid, s("K1"), s("甲"));
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj")), 2);
        QCOMPARE(t->scalar(s("SELECT 客户价格 FROM khdj WHERE 商品编号 = 'P'")).toDouble(), 4.0);
    }

    void markAllTicksEveryRowOrTheMatchingOnes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ticked");
        QTest::newRow("customers, empty search") << int(ChooserList::Kind::Customers) << "" << 3;
        QTest::newRow("customers, by name") << int(ChooserList::Kind::Customers) << "公司" << 2;
        QTest::newRow("customers, by code, other case") << int(ChooserList::Kind::Customers) << "k3" << 1;
        QTest::newRow("suppliers, empty search") << int(ChooserList::Kind::Suppliers) << "" << 3;
        QTest::newRow("suppliers, by name") << int(ChooserList::Kind::Suppliers) << "公司" << 2;
    }
    void markAllTicksEveryRowOrTheMatchingOnes()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, ticked);
        TestDatabase t;
        // The expected counts assume exactly three customers, so any rows the new database starts
        // with are removed.
        t->execute(s("DELETE FROM cust"));
        addCustomer(t.db(), s("K1"), s("甲公司"));
        addCustomer(t.db(), s("K2"), s("乙公司"));
        addCustomer(t.db(), s("K3"), s("丙商行"));
        addSupplier(t.db(), s("G1"), s("甲公司"));
        addSupplier(t.db(), s("G2"), s("乙公司"));
        addSupplier(t.db(), s("G3"), s("丙商行"));
        ChooserList list(t.db(), ChooserList::Kind(kind));
        list.search(text);
        list.tickAll(text);
        QCOMPARE(list.tickedCount(), ticked);
        // Widening the search shows all three rows again while the ticks stay. For "k3" one row
        // was ticked, and one of the three must still show its tick.
        list.search(QString());
        QCOMPARE(list.rowCount(), 3);
        int shown = 0;
        for (int r = 0; r < list.rowCount(); ++r)
            shown += list.isTicked(r) ? 1 : 0;
        QCOMPARE(shown, ticked);
        list.clearTicks();
        QCOMPARE(list.tickedCount(), 0);
    }

    void insertAddsARowPerTickEvenForAnExistingPair()
    {
        TestDatabase t;
        t->execute(s("DELETE FROM cust"));
        addCustomer(t.db(), s("K1"), s("O'Brien"));
        addCustomer(t.db(), s("K2"), s("乙"));
        t->execute(s("INSERT INTO khdj (商品编号, 客户编号, 客户名称, 客户价格) VALUES ('P', 'K1', :n, 8)"),
                   {{s("n"), s("O'Brien")}});
        ChooserList list(t.db(), ChooserList::Kind::Customers);
        // Finds the customer by lower-case text from the middle of the name.
        list.search(s("brien"));
        QCOMPARE(list.rowCount(), 1);
        list.setTicked(0, true);
        // Another workstation neither sees nor clears this workstation's ticks.
        auto other = t.openSecond();
        ChooserList otherList(*other, ChooserList::Kind::Customers);
        otherList.search(QString());
        QCOMPARE(otherList.tickedCount(), 0);
        otherList.tickAll(QString());
        otherList.clearTicks();
        QCOMPARE(list.tickedCount(), 1);

        QCOMPARE(list.insertPrices(s("P")), 1);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'P' AND 客户名称 = :n"),
                       {{s("n"), s("O'Brien")}}),
                 2);
        // Sorting by rid downwards puts the newest row first; its price is empty, while the older
        // row keeps its 8.
        QVERIFY(t->scalar(s("SELECT 客户价格 FROM khdj WHERE 商品编号 = 'P' ORDER BY rid DESC")).isNull());
        // Inserting also clears the ticks, so the same selection is not carried into a next
        // insert.
        QCOMPARE(list.tickedCount(), 0);

        ChooserList suppliers(t.db(), ChooserList::Kind::Suppliers);
        // Added after the chooser was built but before its search, which is the step that reads
        // the rows.
        addSupplier(t.db(), s("G1"), s("供一"));
        suppliers.search(QString());
        suppliers.setTicked(0, true);
        QCOMPARE(suppliers.insertPrices(s("P")), 1);
        // In SQL, joining with NULL yields NULL, so this one comparison proves that both code and
        // name were stored.
        QCOMPARE(t->scalar(s("SELECT 供应商编号 || 供应商名称 FROM gysdj WHERE 商品编号 = 'P'")).toString(),
                 s("G1供一"));
    }

    void suppliersSearchAndDeleteOnSave()
    {
        TestDatabase t;
        addSupplier(t.db(), s("G2"), s("乙"));
        addSupplier(t.db(), s("G1"), s("甲"));
        t->execute(s("UPDATE gys SET 地址 = '人民路' WHERE 编号 = 'G2'"));
        t->execute(s("INSERT INTO gysdj (商品编号, 供应商编号, 供应商名称) VALUES ('P', 'G1', '甲')"));
        SupplierList list(t.db());
        list.loadAll();
        // G2 was inserted first, so G1 in row 0 shows the list is sorted by code.
        QCOMPARE(list.model()->value(0, s("编号")).toString(), s("G1"));
        // The text occurs only in the address of G2, so the search covers that column as well.
        list.search(s("人民"));
        QCOMPARE(list.model()->rowCount(), 1);
        // Row 0 of the filtered list is G2; loading everything again makes it G1, the supplier to
        // be removed.
        list.loadAll();
        list.remove(0);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys")), 2);
        list.save();
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys")), 1);
        // Deleting the supplier leaves its price rows in gysdj alone.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gysdj")), 1);
        QCOMPARE(list.names(), QStringList{s("乙")});
    }

    void basicListsAreReadByExactNameAndShownOnce()
    {
        TestDatabase t;
        t->execute(s("DELETE FROM zlmc"));
        t->execute(s("DELETE FROM zllb"));
        const qint64 unit = t->insert(s("zllb"), {{s("资料类别"), s("单位")}}, s("zid"));
        // The same name with a trailing space is a separate category, and its entry 吨 must not
        // turn up among the units.
        const qint64 other = t->insert(s("zllb"), {{s("资料类别"), s("单位 ")}}, s("zid"));
        for (const char* e : {"箱", "个", "箱", "包"})
            t->insert(s("zlmc"), {{s("ZID"), unit}, {s("名称"), s(e)}}, s("rid"));
        t->insert(s("zlmc"), {{s("ZID"), other}, {s("名称"), s("吨")}}, s("rid"));
        const QStringList units = BasicLists(t.db()).units();
        QCOMPARE(units.size(), 3);
        QVERIFY(!units.contains(s("吨")));
        // Compared as sets, so the order of the units is left open.
        QCOMPARE(QSet<QString>(units.begin(), units.end()), (QSet<QString>{s("箱"), s("个"), s("包")}));
        // zllb was emptied and no warehouse category added, which must give an empty list.
        QVERIFY(BasicLists(t.db()).warehouses().isEmpty());
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output has to be included after it; without
// that the test would not link.
QTEST_MAIN(TestProductPrices)
#include "tst_productprices.moc"
