/*
 * Checks the customer tree twice: as the plain structure built from rows of psid, parent psid and
 * name, and as the item model a view reads. The data-driven cases write their rows as short text;
 * parseRows turns that into input for build, and outline or nameOrNone turns the result back into
 * text to compare. The database cases fill the cust table and go through load, so they also cover
 * null names, defaulted parents and reloading. Nodes are addressed by position and customers by
 * psid, and indexOfPsid and psid lead from one to the other.
 */
#include "data/Database.h"
#include "masterdata/CustomerTree.h"
#include "masterdata/CustomerTreeModel.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// "psid:FatherId:name" separated by spaces, e.g. "1:0:甲 2:1:乙".
QList<CustomerTree::Row> parseRows(const QString& text)
{
    QList<CustomerTree::Row> rows;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // An item must split into exactly three parts, so a name in a test row can hold neither a
        // space nor a colon.
        Q_ASSERT(parts.size() == 3);
        rows.append({parts[0].toLongLong(), parts[1].toLongLong(), parts[2]});
    }
    return rows;
}

// The tree as "name(child,child),name": order and nesting in one line.
QString outline(const CustomerTree& tree, int parent = CustomerTree::NoNode)
{
    QStringList parts;
    for (int n : tree.childrenOf(parent)) {
        QString part = tree.name(n);
        // A leaf adds no brackets; a node with children recurses with itself as parent, so 甲 with
        // child 乙 gives 甲(乙).
        if (!tree.node(n).children.isEmpty())
            part += QLatin1Char('(') + outline(tree, n) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

QString nameOrNone(const CustomerTree& tree, int node)
{
    return node == CustomerTree::NoNode ? QStringLiteral("-") : tree.name(node);
}

// name is a QVariant so that a caller can pass an empty one and store NULL.
void addCustomer(Database& db, qint64 psid, qint64 fatherId, const QVariant& name)
{
    db.execute(QStringLiteral("INSERT INTO cust (psid, FatherId, 客户名称) VALUES (:p, :f, :n)"),
               {{QStringLiteral("p"), psid}, {QStringLiteral("f"), fatherId}, {QStringLiteral("n"), name}});
}

} // namespace

class TestCustomerTree : public QObject {
    Q_OBJECT

private slots:
    void buildsShape_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("flat, psid order") << "3:0:丙 1:0:甲 2:0:乙"
                                          << "甲,乙,丙";
        QTest::newRow("three levels") << "1:0:华南 2:1:广州 3:2:天河店 4:1:深圳 5:0:华东"
                                      << "华南(广州(天河店),深圳),华东";
        QTest::newRow("child listed before its parent") << "2:9:子 9:0:父 1:0:首"
                                                        << "首,父(子)";
        QTest::newRow("children in psid order, not name order") << "1:0:A 7:1:a 3:1:c 5:1:b"
                                                                << "A(c,b,a)";
        // 2 names parent 42, which no row has, so 2 goes to the top level at its place in psid
        // order and keeps its own child 3.
        QTest::newRow("missing parent shows at top level") << "1:0:甲 2:42:孤 3:2:孤下 4:0:乙"
                                                           << "甲,孤(孤下),乙";
        QTest::newRow("own parent") << "1:0:甲 2:2:自 3:0:乙"
                                    << "甲,自,乙";
        // 4 and 5 name each other as parent, so neither hangs from the top level. Cutting at the
        // smaller psid makes 4 a top-level node, with 5 below it and 6 below 5.
        QTest::newRow("ring of two, cut at smaller psid") << "1:0:甲 4:5:环一 5:4:环二 6:5:环下"
                                                          << "甲,环一(环二(环下))";
        // Going up from 2 leads to 8, 9 and back to 8. 2 is the smallest psid here but is not on
        // the ring, so the cut falls on 8, whose children 2 and 9 then follow in psid order.
        QTest::newRow("ring entered from below") << "2:8:下 8:9:环甲 9:8:环乙"
                                                 << "环甲(下,环乙)";
        QTest::newRow("two separate rings") << "1:2:A 2:1:B 3:4:C 4:3:D"
                                            << "A(B),C(D)";
    }
    void buildsShape()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        const QList<CustomerTree::Row> input = parseRows(rows);
        CustomerTree tree;
        tree.build(input);
        QCOMPARE(outline(tree), expected);
        QCOMPARE(tree.size(), input.size());

        // Every customer exactly once in tree order, and parents agree with children.
        QSet<int> seen;
        for (int n : tree.treeOrder())
            seen.insert(n);
        // A set drops repeats, so its size alone would miss a node visited twice; the length of
        // treeOrder in the next check settles that.
        QCOMPARE(seen.size(), tree.size());
        QCOMPARE(tree.treeOrder().size(), tree.size());
        for (int n = 0; n < tree.size(); ++n) {
            const QList<int>& siblings = tree.childrenOf(tree.parent(n));
            // The fallback -2 equals no position n, so a row number outside the sibling list fails
            // here; the default 0 would wrongly match node 0.
            QCOMPARE(siblings.value(tree.node(n).row, -2), n);
            QCOMPARE(tree.indexOfPsid(tree.psid(n)), n);
        }
    }

    void firstDeepestNode_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty selects nothing") << ""
                                               << "-";
        QTest::newRow("single") << "1:0:甲"
                                << "甲";
        // The walk takes the first child at each step: 1 leads to 2, a leaf, and ends there
        // although 5 lies deeper under 3.
        QTest::newRow("first children down, not the deepest anywhere")
            << "1:0:甲 2:1:甲一 3:1:甲二 4:3:甲二下 5:4:甲二下下"
            << "甲一";
        QTest::newRow("follows first child three levels") << "1:0:A 2:1:B 3:2:C 4:2:D 5:0:E"
                                                          << "C";
        QTest::newRow("first by psid, not by insertion") << "5:0:后 2:0:先 7:2:先下"
                                                         << "先下";
    }
    void firstDeepestNode()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        CustomerTree tree;
        tree.build(parseRows(rows));
        QCOMPARE(nameOrNone(tree, tree.firstDeepestNode()), expected);
    }

    void findFirstContaining_data()
    {
        const QString rows = QStringLiteral("1:0:华南 2:1:广州华联 3:2:ABC贸易 4:0:华联 5:1:佛山 6:0:ＡＢＣ");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Tree order is 1, 2, 3, 5, 4, 6, so 2 is met before 4 even though 4 is an exact match.
        QTest::newRow("containing node earlier in tree order wins") << rows << "华联"
                                                                    << "广州华联";
        QTest::newRow("whole name") << rows << "佛山"
                                    << "佛山";
        QTest::newRow("ASCII letter case ignored") << rows << "abc"
                                                   << "ABC贸易";
        QTest::newRow("mixed case") << rows << "aBc贸"
                                    << "ABC贸易";
        // psid 6 holds the full-width capitals; ignoring case covers ASCII letters alone, so
        // full-width small letters find nothing.
        QTest::newRow("full-width letters only match themselves") << rows << "ａｂｃ"
                                                                  << "-";
        QTest::newRow("tree order, not psid order") << "1:0:甲 2:0:乙店 3:1:甲店"
                                                    << "店"
                                                    << "甲店";
        QTest::newRow("nothing contains it") << rows << "上海"
                                             << "-";
        QTest::newRow("empty text finds nothing") << rows << ""
                                                  << "-";
        QTest::newRow("empty tree") << ""
                                    << "华"
                                    << "-";
    }
    void findFirstContaining()
    {
        QFETCH(QString, rows);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CustomerTree tree;
        tree.build(parseRows(rows));
        QCOMPARE(nameOrNone(tree, tree.findFirstContaining(text)), expected);
    }

    void loadsFromTheTable()
    {
        TestDatabase t;
        // The table is emptied first because the outlines below cover the whole table, and rows
        // already there would show up in them.
        t->execute(QStringLiteral("DELETE FROM cust"));
        CustomerTree tree;
        tree.load(t.db());
        QVERIFY(tree.isEmpty());
        QCOMPARE(tree.firstDeepestNode(), CustomerTree::NoNode);

        addCustomer(t.db(), 30, 10, QStringLiteral("天河店"));
        addCustomer(t.db(), 10, 0, QStringLiteral("广州华联"));
        addCustomer(t.db(), 20, 10, QStringLiteral("O'Brien's"));
        addCustomer(t.db(), 5, 0, QVariant()); // a null name is shown empty
        addCustomer(t.db(), 40, 77, QStringLiteral("无上级"));
        // Rows written without a FatherId take the default 0.
        t->execute(QStringLiteral("INSERT INTO cust (psid, 客户名称) VALUES (50, '导入')"));

        tree.load(t.db());
        // The leading comma is psid 5 with its empty name. Under 10, child 20 comes before 30; 40
        // names the absent parent 77 and 50 has the default 0, so both are at the top level.
        QCOMPARE(outline(tree), QStringLiteral(",广州华联(O'Brien's,天河店),无上级,导入"));
        const int shop = tree.indexOfPsid(30);
        QCOMPARE(tree.name(shop), QStringLiteral("天河店"));
        QCOMPARE(tree.psid(tree.parent(shop)), qint64(10));
        QCOMPARE(tree.depth(shop), 1);
        // The father id stays 77 although the node was placed at the top level, so the broken link
        // can still be seen.
        QCOMPARE(tree.node(tree.indexOfPsid(40)).fatherId, qint64(77));
        QCOMPARE(tree.firstDeepestNode(), tree.indexOfPsid(5));
        QCOMPARE(tree.findFirstContaining(u"o'b"), tree.indexOfPsid(20));

        // A second load replaces the first, it does not add to it.
        t->execute(QStringLiteral("DELETE FROM cust WHERE psid IN (5, 20)"));
        tree.load(t.db());
        QCOMPARE(outline(tree), QStringLiteral("广州华联(天河店),无上级,导入"));
        QCOMPARE(tree.indexOfPsid(20), CustomerTree::NoNode);
        // With 5 gone, 10 is the first top-level node and the walk ends at its remaining child 30.
        QCOMPARE(tree.firstDeepestNode(), tree.indexOfPsid(30));
    }

    void modelServesAView()
    {
        TestDatabase t;
        t->execute(QStringLiteral("DELETE FROM cust"));
        addCustomer(t.db(), 1, 0, QStringLiteral("华南"));
        addCustomer(t.db(), 2, 1, QStringLiteral("广州"));
        addCustomer(t.db(), 3, 2, QStringLiteral("天河店"));
        addCustomer(t.db(), 4, 2, QStringLiteral("越秀店"));
        addCustomer(t.db(), 5, 0, QStringLiteral("华东"));

        CustomerTreeModel model;
        // Attached before load so that the tester also follows the model through its resets; a
        // broken model rule is reported as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.load(t.db());
        QCOMPARE(resets.count(), 1);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        const QModelIndex south = model.index(0, 0);
        const QModelIndex gz = model.index(0, 0, south);
        const QModelIndex yuexiu = model.index(1, 0, gz);
        QCOMPARE(yuexiu.data().toString(), QStringLiteral("越秀店"));
        QCOMPARE(yuexiu.data(CustomerTreeModel::PsidRole).toLongLong(), qint64(4));
        QCOMPARE(yuexiu.data(CustomerTreeModel::FatherIdRole).toLongLong(), qint64(2));
        // Index equality compares row, column, internal id and model, so parent() must rebuild the
        // very index that index() handed out.
        QCOMPARE(yuexiu.parent(), gz);
        QCOMPARE(gz.parent(), south);
        QVERIFY(!south.parent().isValid());
        QCOMPARE(model.rowCount(gz), 2);
        QVERIFY(!model.hasChildren(yuexiu));
        // gz has rows 0 and 1 and the model has one column, so this request and the next lie just
        // past the end.
        QVERIFY(!model.index(2, 0, gz).isValid());
        QVERIFY(!model.index(0, 1).isValid());

        QCOMPARE(model.indexOfPsid(4), yuexiu);
        QCOMPARE(model.firstDeepestIndex().data().toString(), QStringLiteral("天河店"));
        QCOMPARE(model.findFirstContaining(u"店"), model.indexOfPsid(3));
        QVERIFY(!model.findFirstContaining(u"上海").isValid());

        t->execute(QStringLiteral("DELETE FROM cust"));
        model.load(t.db());
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.firstDeepestIndex().isValid());
    }
};

QTEST_GUILESS_MAIN(TestCustomerTree)
#include "tst_customertree.moc"
