/*
 * Checks the two places where rows are ticked: products to be put on an order, and order lines to
 * be deleted. Both keep ticks per workstation, which the tests imitate with a second connection to
 * the same database. For products, the path runs from search through ticking to
 * addTickedToOrder(), which writes ddd lines and clears the ticks. For order lines, deleteTicked()
 * works on one order at a time and weighs the order's status against the session's right.
 */
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "domain/OrderLineTicks.h"
#include "trading/OrderProductPicker.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Products written out of code order, so code order is something the list does.
void addProducts(Database& db)
{
    // The fields are read by position below. The lower-case ab-1 is expected first in the list, so
    // the order must ignore letter case: a plain comparison of character codes would put it after
    // Q7.
    const QList<QStringList> products{
        {s("P2"), s("螺母"), s("M8"), s("白"), s("个"), s("0.5"), s("常备")},
        {s("ab-1"), s("垫片"), s("Φ6"), QString(), s("片"), s("0.1"), QString()},
        {s("P1"), s("螺丝"), s("M6"), s("黑"), s("个"), s("0.2"), s("进口")},
        {s("Q7"), s("胶带"), QString(), QString(), s("卷"), s("3"), QString()},
    };
    for (const QStringList& p : products) {
        db.insert(s("sp"),
                  {{s("商品编号"), p[0]},
                   {s("名称"), p[1]},
                   {s("规格型号"), p[2]},
                   {s("颜色"), p[3]},
                   {s("单位"), p[4]},
                   {s("售价"), p[5].toDouble()},
                   {s("备注"), p[6]}},
                  s("编号"));
    }
}

// Sees only the rows loaded so far, so a list longer than one page needs fetchAll() first. The
// result keeps the list's order, which lets tests use indexOf() to find a row number.
QStringList codes(const OrderProductPicker& picker, bool tickedOnly = false)
{
    QStringList r;
    for (int i = 0; i < picker.rowCount(); ++i) {
        if (!tickedOnly || picker.isTicked(i))
            r << picker.value(i, s("商品编号")).toString();
    }
    return r;
}

// Order DD1 with three lines, DD2 with one.
QList<qint64> addOrderLines(Database& db, const QString& status = {})
{
    db.insert(s("ddm"), {{s("单据编号"), s("DD1")}, {s("状态"), status}}, s("rid"));
    db.insert(s("ddm"), {{s("单据编号"), s("DD2")}}, s("rid"));
    QList<qint64> ids;
    // The returned ids follow this order: ids[0] to ids[2] belong to DD1 and ids[3] to DD2.
    for (const char* order : {"DD1", "DD1", "DD1", "DD2"})
        ids << db.insert(s("ddd"), {{s("单据编号"), s(order)}, {s("商品编号"), s("P1")}, {s("数量"), 1.0}}, s("ID"));
    return ids;
}

Session as(const QString& right)
{
    Session session;
    session.right = right;
    return session;
}

} // namespace

class TestOrderTicks : public QObject {
    Q_OBJECT
private slots:
    void searchAndTickAllMatchCodeOrName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty lists all") << QString() << QStringList{s("ab-1"), s("P1"), s("P2"), s("Q7")};
        // 螺 occurs in the names 螺丝 (P1) and 螺母 (P2) but in no code.
        QTest::newRow("by name") << s("螺") << QStringList{s("P1"), s("P2")};
        QTest::newRow("trimmed, letter case ignored") << s("  AB ") << QStringList{s("ab-1")};
        QTest::newRow("code part") << s("p") << QStringList{s("P1"), s("P2")};
        // M6 is the specification of P1, so an empty result proves that this column is left out.
        QTest::newRow("specification is not searched") << s("M6") << QStringList();
        // The quote is searched for as ordinary text, and no code or name contains it.
        QTest::newRow("quote typed") << s("P1' OR 1=1 --") << QStringList();
    }
    void searchAndTickAllMatchCodeOrName()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        TestDatabase t;
        addProducts(t.db());
        OrderProductPicker picker(t.db());
        picker.search(text);
        QCOMPARE(codes(picker), listed);
        // "全选" with the search text ticks exactly what the search shows.
        picker.tickAll(text);
        // The empty search brings back all four products, so a tick set on a product outside the
        // search text would show up here.
        picker.search(QString());
        QCOMPARE(codes(picker, true), listed);
        QCOMPARE(picker.tickedCount(), listed.size());
        picker.untickAll();
        QCOMPARE(picker.tickedCount(), 0);
        QVERIFY(codes(picker, true).isEmpty());
    }

    void tickedProductsBecomeOrderLines()
    {
        TestDatabase t;
        addProducts(t.db());
        OrderProductPicker picker(t.db());
        picker.search(QString());
        QCOMPARE(picker.value(0, s("选择")).toBool(), false);
        // P2 is ticked before P1, and the two go through different doors, setTicked() and the
        // model's setData() on column 0. Both must count, and the result must still come in code
        // order.
        picker.setTicked(int(codes(picker).indexOf(s("P2"))), true);
        picker.setData(picker.index(int(codes(picker).indexOf(s("P1"))), 0), true);
        QCOMPARE(picker.tickedProducts().value(0).value(s("商品编号")).toString(), s("P1"));

        // The test writes no ddm row for DD5: the lines are stored under the number alone.
        QCOMPARE(picker.addTickedToOrder(s("DD5")), 2);

        const QList<QVariantMap> lines = t->rows(s("SELECT * FROM ddd ORDER BY ID"));
        QCOMPARE(lines.size(), 2);
        const QVariantMap& p1 = lines.at(0); // code order
        QCOMPARE(p1.value(s("单据编号")).toString(), s("DD5"));
        QCOMPARE(p1.value(s("商品编号")).toString(), s("P1"));
        QCOMPARE(p1.value(s("名称")).toString(), s("螺丝"));
        QCOMPARE(p1.value(s("规格型号")).toString(), s("M6"));
        QCOMPARE(p1.value(s("单位")).toString(), s("个"));
        QCOMPARE(p1.value(s("售价")).toDouble(), 0.2);
        QCOMPARE(p1.value(s("备注")).toString(), s("进口"));
        // A product has no order quantity, so the new line starts with null rather than 0.
        QVERIFY(p1.value(s("数量")).isNull());
        QCOMPARE(lines.at(1).value(s("商品编号")).toString(), s("P2"));
        // Adding uses up the ticks; otherwise the next call would add the same products again.
        QCOMPARE(picker.tickedCount(), 0);
        QVERIFY(codes(picker, true).isEmpty());
        // The products' own marks are never used.
        QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 选择 = ") + t->boolLiteral(true)).toInt(), 0);
        // Picked again: no duplicate test, a second line.
        picker.setTicked(int(codes(picker).indexOf(s("P1"))), true);
        QCOMPARE(picker.addTickedToOrder(s("DD5")), 1);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM ddd WHERE 商品编号 = 'P1'")).toInt(), 2);
    }

    void picksBelongToTheirWorkstation()
    {
        TestDatabase t;
        addProducts(t.db());
        // A second connection plays the other workstation.
        auto other = t.openSecond();
        OrderProductPicker mine(t.db());
        OrderProductPicker theirs(*other);
        mine.search(QString());
        theirs.search(QString());
        theirs.setTicked(int(codes(theirs).indexOf(s("Q7"))), true);

        // This ticks all four products, Q7 included, yet the other side must still see its own
        // single tick. The reload makes it read the stored ticks again instead of repeating what
        // it had in memory.
        mine.tickAll(QString());
        theirs.reload();
        QCOMPARE(codes(theirs, true), QStringList{s("Q7")});
        mine.untickAll();
        theirs.reload();
        QCOMPARE(codes(theirs, true), QStringList{s("Q7")});

        // 螺 ticks P1 and P2, so two lines go to DD1, and the other side's Q7 is neither added nor
        // cleared.
        mine.tickAll(s("螺"));
        QCOMPARE(mine.addTickedToOrder(s("DD1")), 2);
        QCOMPARE(theirs.tickedCount(), 1);
        QCOMPARE(theirs.addTickedToOrder(s("DD2")), 1);
        QCOMPARE(t->texts(s("SELECT 商品编号 FROM ddd WHERE 单据编号 = 'DD2'")), QStringList{s("Q7")});
    }

    void longListIsReadInPages()
    {
        TestDatabase t;
        QSqlQuery insert = t->prepare(s("INSERT INTO sp (商品编号, 名称) VALUES (:c, :n)"));
        // The codes are padded to four digits so that text order equals number order and row 449
        // holds C0449. Unpadded, C10 would sort before C2.
        for (int i = 0; i < 450; ++i)
            t->exec(insert, {{s("c"), s("C%1").arg(i, 4, 10, QLatin1Char('0'))}, {s("n"), s("品%1").arg(i)}});
        OrderProductPicker picker(t.db());
        picker.search(QString());
        QCOMPARE(picker.rowCount(), OrderProductPicker::PageSize);
        // More rows must be waiting, which holds only while PageSize stays below 450.
        QVERIFY(picker.canFetchMore());
        picker.fetchAll();
        QCOMPARE(picker.rowCount(), 450);
        QCOMPARE(picker.value(449, s("商品编号")).toString(), s("C0449"));
        picker.setTicked(420, true);
        // The reload drops what was fetched, so fetchAll() is needed again before codes() can see
        // row 420. The tick itself must survive.
        picker.reload();
        picker.fetchAll();
        QCOMPARE(codes(picker, true), QStringList{s("C0420")});
    }

    void orderLineTicksBelongToTheirWorkstation()
    {
        TestDatabase t;
        const QList<qint64> ids = addOrderLines(t.db());
        auto other = t.openSecond();
        OrderLineTicks mine(t.db());
        OrderLineTicks theirs(*other);
        // The other side ticks a line that this side will tick too, so the same id is held twice,
        // once for each workstation.
        theirs.setTicked(ids[2], true);

        mine.tickAll(s("DD1"));
        QCOMPARE(mine.ticked(s("DD1")), (QList<qint64>{ids[0], ids[1], ids[2]}));
        QVERIFY(mine.ticked(s("DD2")).isEmpty());
        QCOMPARE(theirs.ticked(s("DD1")), QList<qint64>{ids[2]});
        mine.untickAll(s("DD1"));
        QVERIFY(mine.ticked(s("DD1")).isEmpty());
        QVERIFY(theirs.isTicked(ids[2]));

        mine.setTicked(ids[0], true);
        mine.setTicked(ids[1], true);
        // Leaves ids[0] as the only tick here, so one of the three lines of DD1 is deleted and two
        // remain.
        mine.setTicked(ids[1], false);
        QCOMPARE(mine.deleteTicked(s("DD1"), as(Right::Operate)), 1);
        // Their tick deletes nothing here, and stays with them.
        QCOMPARE(t->scalar(s("SELECT count(*) FROM ddd WHERE 单据编号 = 'DD1'")).toInt(), 2);
        QCOMPARE(theirs.ticked(s("DD1")), QList<qint64>{ids[2]});
    }

    void approvedOrderLinesNeedAManager_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("deleted");
        // The last value is what deleteTicked() returns: the number of lines deleted, or -1 for a
        // refusal. Only 已审核 restricts deletion; a completed order does not.
        QTest::newRow("open, 操作") << QString() << Right::Operate << 2;
        QTest::newRow("approved, 操作") << s("已审核") << Right::Operate << -1;
        QTest::newRow("approved, 财务") << s("已审核") << Right::Finance << -1;
        QTest::newRow("approved, 管理") << s("已审核") << Right::Manage << 2;
        QTest::newRow("completed, 操作") << s("已完成") << Right::Operate << 2;
    }
    void approvedOrderLinesNeedAManager()
    {
        QFETCH(QString, status);
        QFETCH(QString, right);
        QFETCH(int, deleted);
        TestDatabase t;
        const QList<qint64> ids = addOrderLines(t.db());
        OrderLineTicks ticks(t.db());
        ticks.tickAll(s("DD1"));
        // Two of the three lines of DD1 stay ticked, so a permitted deletion removes 2 and leaves
        // 1. The tick on DD2 must play no part in it.
        ticks.setTicked(ids[1], false);
        ticks.tickAll(s("DD2"));
        // Approved on another workstation after the window read the order.
        QVERIFY(OrderLineTicks::mayDelete(QString(), as(right)));
        // The status changes after the ticks were set, so deleteTicked() has to go by the stored
        // status at the moment of deletion. It is given only the order number and the session.
        t->execute(s("UPDATE ddm SET 状态 = :s WHERE 单据编号 = 'DD1'"), {{s("s"), status}});
        QCOMPARE(OrderLineTicks::mayDelete(status, as(right)), deleted >= 0);

        QCOMPARE(ticks.deleteTicked(s("DD1"), as(right)), deleted);

        // A refusal must delete nothing at all, so all three lines remain.
        QCOMPARE(t->scalar(s("SELECT count(*) FROM ddd WHERE 单据编号 = 'DD1'")).toInt(), deleted < 0 ? 3 : 1);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM ddd WHERE 单据编号 = 'DD2'")).toInt(), 1);
        // The tick on the other order survives whether the deletion went through or was refused.
        QCOMPARE(ticks.ticked(s("DD2")), QList<qint64>{ids[3]});
    }
};

QTEST_GUILESS_MAIN(TestOrderTicks)
#include "tst_orderticks.moc"
