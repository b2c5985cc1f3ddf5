/*
 * Tests the customer tree at three levels: CustomerBook, which holds the rules and writes the
 * database; CustomerTreeModel, which shows the tree; and CustomerTreePanel, worked through its
 * buttons. The hierarchy lives in cust, where FatherId holds the parent's psid, or 0 at the top
 * level. Most tests start from the small Tree fixture and look at the database as well as at the
 * returned result, since a refusal must also leave the rows alone. The model is a separate copy,
 * so it has to be loaded or moved along after the book has written.
 */
#include "data/Database.h"
#include "masterdata/CustomerBook.h"
#include "masterdata/CustomerTreeModel.h"
#include "masterdata/CustomerTreePanel.h"
#include "masterdata/NewCustomerDialog.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// 客户名称 (from the new file) ─┬─ 甲
//                               │    └─ 甲一
//                               └─ 乙
// 丙 (top level)
struct Tree {
    // Each Tree brings its own database, so changes never reach another test.
    TestDatabase t;
    // The database hands out the psids, so they are kept here for the tests: root is the customer
    // already in the new file, then 甲, 甲一, 乙 and 丙.
    qint64 root = 0, a = 0, a1 = 0, b = 0, c = 0;
    Tree()
    {
        // Works without a WHERE because a new database has exactly one customer at this point.
        root = t->scalar(QStringLiteral("SELECT psid FROM cust")).toLongLong();
        a = add(QStringLiteral("甲"), root);
        a1 = add(QStringLiteral("甲一"), a);
        b = add(QStringLiteral("乙"), root);
        c = add(QStringLiteral("丙"), 0);
    }
    // Inserts directly and returns the new psid. It bypasses CustomerBook, so the fixture does not
    // depend on the code under test.
    qint64 add(const QString& name, qint64 father)
    {
        return t->insert(QStringLiteral("cust"),
                         {{QStringLiteral("客户名称"), name}, {QStringLiteral("FatherId"), father}},
                         QStringLiteral("psid"));
    }
    // Reads the stored parent, which can differ from what a loaded model shows.
    qint64 father(qint64 psid)
    {
        return t->scalar(QStringLiteral("SELECT FatherId FROM cust WHERE psid = :p"), {{QStringLiteral("p"), psid}})
            .toLongLong();
    }
    int count(const QString& sql) { return t->scalar(sql).toInt(); }
};

// Leaves the other fields at their defaults.
CustomerBook::Fields named(const QString& name)
{
    CustomerBook::Fields f;
    f.name = name;
    return f;
}

// Direct children only, in row order. The default parent, an invalid index, stands for the top
// level.
QStringList captions(const CustomerTreeModel& m, const QModelIndex& parent = {})
{
    QStringList r;
    for (int i = 0; i < m.rowCount(parent); ++i)
        r << m.index(i, 0, parent).data().toString();
    return r;
}
} // namespace

class TestCustomers : public QObject {
    Q_OBJECT
private slots:
    // The place is passed as an int and cast back in the test. An empty expectedParent means the
    // top level, which is stored as FatherId 0.
    void placementOfNewCustomers_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("selected"); // "" for none
        QTest::addColumn<QString>("expectedParent");
        // 甲一 sits under 甲, so its sibling must get 甲 as parent and not 甲一 itself.
        QTest::newRow("sibling of a sub-customer gets its parent") << int(CustomerBook::Place::Sibling) << "甲一"
                                                                   << "甲";
        QTest::newRow("sibling of a top-level customer") << int(CustomerBook::Place::Sibling) << "丙"
                                                         << "";
        QTest::newRow("sub-customer") << int(CustomerBook::Place::Child) << "乙"
                                      << "乙";
        // Child would need a parent, but with none selected the customer goes to the top level
        // instead of being refused.
        QTest::newRow("nothing selected: top level") << int(CustomerBook::Place::Child) << ""
                                                     << "";
    }
    void placementOfNewCustomers()
    {
        QFETCH(int, place);
        QFETCH(QString, selected);
        QFETCH(QString, expectedParent);
        Tree tree;
        CustomerBook book(tree.t.db());
        // Stays empty when nothing is selected, which is how add() tells that case from a real
        // psid.
        std::optional<qint64> sel;
        if (!selected.isEmpty())
            sel = tree.t
                      ->scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = :n"),
                               {{QStringLiteral("n"), selected}})
                      .toLongLong();
        CustomerBook::Fields f = named(QStringLiteral("  新客户  "));
        f.address = QStringLiteral("地址");
        f.hidePrices = true;
        const auto out = book.add(CustomerBook::Place(place), sel, f);
        QVERIFY(out.done());
        // The customer is dereferenced without a check, which relies on the done() test just
        // before.
        const auto row = *book.customer(out.psid);
        QCOMPARE(row.value(QStringLiteral("客户名称")).toString(), QStringLiteral("新客户"));
        QCOMPARE(row.value(QStringLiteral("送货地址")).toString(), QStringLiteral("地址"));
        // The column's name speaks of printing the unit price, but it takes hidePrices as it is:
        // true here means the prices are hidden.
        QVERIFY(row.value(QStringLiteral("是否打印单价")).toBool());
        const qint64 parent = expectedParent.isEmpty()
                                  ? 0
                                  : tree.t
                                        ->scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = :n"),
                                                 {{QStringLiteral("n"), expectedParent}})
                                        .toLongLong();
        QCOMPARE(tree.father(out.psid), parent);
        // Placed after the last sibling.
        CustomerTreeModel model;
        model.load(tree.t.db());
        const QModelIndex added = model.indexOfPsid(out.psid);
        // For the sibling of 甲一 this is row 1 of 2 under 甲.
        QCOMPARE(added.row(), model.rowCount(added.parent()) - 1);
    }

    void emptyOrTakenNamesAddNothing()
    {
        Tree tree;
        CustomerBook book(tree.t.db());
        const int before = tree.count(QStringLiteral("SELECT count(*) FROM cust"));
        // Three spaces are empty after trimming.
        QVERIFY(!book.add(CustomerBook::Place::Child, tree.a, named(QStringLiteral("   "))).done());
        // 乙 is a child of the root, not of 甲, so a name must be unique in the whole tree and not
        // just among siblings.
        const auto taken = book.add(CustomerBook::Place::Child, tree.a, named(QStringLiteral("乙")));
        QVERIFY(!taken.done());
        QVERIFY(taken.refusal.contains(QStringLiteral("乙")));
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust")), before);
    }

    // Lines A and B belong to 甲, by psid and by name only, and must follow the rename. C and D
    // belong to other customers and must not.
    void renameChangesTheCustomerAndAllItsWorkingLinesOnly()
    {
        Tree tree;
        auto& db = tree.t.db();
        db.execute(QStringLiteral("INSERT INTO cust_sp (psid, 客户名称, 商品编号) VALUES (:p, '甲', 'A')"),
                   {{QStringLiteral("p"), tree.a}});
        db.execute(
            QStringLiteral("INSERT INTO cust_sp (客户名称, 商品编号) VALUES ('甲', 'B')")); // from a pick list: no psid
        // 甲一 begins with 甲, so a rename that matched part of a name would wrongly catch this line.
        db.execute(
            QStringLiteral("INSERT INTO cust_sp (客户名称, 商品编号) VALUES ('甲一', 'C')")); // another customer's
        db.execute(QStringLiteral("INSERT INTO cust_sp (psid, 客户名称, 商品编号) VALUES (:p, '乙', 'D')"),
                   {{QStringLiteral("p"), tree.b}});
        // This row and the khdj price below keep the old name: the rename touches cust and cust_sp
        // only.
        db.execute(QStringLiteral("INSERT INTO shd (送货单号, 客户名称) VALUES ('1', '甲')"));
        db.execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A', '甲', 9)"));
        CustomerBook book(db);
        // The quote checks that the name survives being written through SQL. The space inside must
        // stay, while those added around it in the call are trimmed.
        const QString name = QStringLiteral("O'Neil 甲");
        QVERIFY(book.rename(tree.a, QStringLiteral("  ") + name + QStringLiteral(" ")).done());
        QCOMPARE(book.customer(tree.a)->value(QStringLiteral("客户名称")).toString(), name);
        // Every line the customer's list shows moves with it; other customers' lines stay.
        QCOMPARE(
            db.texts(QStringLiteral("SELECT 商品编号 FROM cust_sp WHERE 客户名称 = 'O''Neil 甲' ORDER BY 商品编号")),
            (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 客户名称 = '甲'")), 0);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 商品编号 = 'C' AND 客户名称 = '甲一'")),
                 1);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 商品编号 = 'D' AND 客户名称 = '乙'")),
                 1);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM shd WHERE 客户名称 = '甲'")), 1);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM khdj WHERE 客户名称 = '甲'")), 1);

        QVERIFY(!book.rename(tree.a, QString()).done());
        QVERIFY(!book.rename(tree.a, QStringLiteral("乙")).refusal.isEmpty());
        // Neither refused rename, to an empty name or to the taken 乙, may have changed anything.
        QCOMPARE(book.customer(tree.a)->value(QStringLiteral("客户名称")).toString(), name);
    }

    void deleteRefusalsChangeNothing_data()
    {
        QTest::addColumn<bool>("lineHasPsid");
        QTest::newRow("line from the quick entry") << true;
        QTest::newRow("line from a pick list, no psid") << false;
    }
    // 甲 is refused for its child and 乙 for its working line. Both have a price in khdj, which must
    // survive the refusals.
    void deleteRefusalsChangeNothing()
    {
        QFETCH(bool, lineHasPsid);
        Tree tree;
        auto& db = tree.t.db();
        db.execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A', '甲', 9)"));
        db.execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A', '乙', 8)"));
        // 乙 has to be refused either way, so remove() must look for lines by name as well as by
        // psid.
        if (lineHasPsid)
            db.execute(QStringLiteral("INSERT INTO cust_sp (psid, 客户名称) VALUES (:p, '乙')"),
                       {{QStringLiteral("p"), tree.b}});
        else
            db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 商品编号) VALUES ('乙', 'A')"));
        CustomerBook book(db);
        QCOMPARE(book.remove(tree.a), CustomerBook::Removal::HasChildren);
        QCOMPARE(book.remove(tree.b), CustomerBook::Removal::HasWorkingLines);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM khdj")), 2);
        // The root and the four customers added by Tree.
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust")), 5);

        // The order matters: 甲 can go only after its child 甲一 has gone.
        QCOMPARE(book.remove(tree.a1), CustomerBook::Removal::Removed);
        QCOMPARE(book.remove(tree.a), CustomerBook::Removal::Removed);
        // Deleting takes the customer's own prices along, found by name, and leaves those of 乙.
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM khdj WHERE 客户名称 = '甲'")), 0);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM khdj WHERE 客户名称 = '乙'")), 1);
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust")), 3);
    }

    void moveRefusesDescendantsAndMovesTheSubtreeFirst()
    {
        Tree tree;
        CustomerBook book(tree.t.db());
        // Moving 甲 under its own child, or under itself, would cut a loop off from the rest of the
        // tree.
        QVERIFY(!book.move(tree.a, tree.a1));
        QVERIFY(!book.move(tree.a, tree.a));
        QCOMPARE(tree.father(tree.a), tree.root);

        CustomerTreeModel model;
        model.load(tree.t.db());
        tree.add(QStringLiteral("丙一"), tree.c);
        // 丙一 was inserted behind the model's back, so the model has to be loaded again to know it.
        model.load(tree.t.db());
        QVERIFY(
            !model.moveToFirstChild(model.nodeOf(model.indexOfPsid(tree.a)), model.nodeOf(model.indexOfPsid(tree.a1))));
        // A move takes two steps: the book changes FatherId in the database, then the model shifts
        // the node to match without a reload.
        QVERIFY(book.move(tree.a, tree.c));
        QVERIFY(
            model.moveToFirstChild(model.nodeOf(model.indexOfPsid(tree.a)), model.nodeOf(model.indexOfPsid(tree.c))));
        QCOMPARE(tree.father(tree.a), tree.c);
        // Only the FatherId of 甲 changes. 甲一 still points to 甲 and so moves with it.
        QCOMPARE(tree.father(tree.a1), tree.a); // the subtree comes along
        const QModelIndex c = model.indexOfPsid(tree.c);
        // 甲 comes before the older 丙一 because the node is inserted as the first child.
        QCOMPARE(captions(model, c), (QStringList{"甲", "丙一"}));
        QCOMPARE(captions(model, model.indexOfPsid(tree.a)), QStringList{"甲一"});
        QCOMPARE(captions(model, model.indexOfPsid(tree.root)), QStringList{"乙"});
    }

    void searchMatchesCodeAddressAndPhones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // The stored code is K-002: the search trims its text and ignores case.
        QTest::newRow("code") << " k-002 "
                              << "乙";
        QTest::newRow("address") << "人民路"
                                 << "甲";
        // Part of a number is enough: 1390 finds 13900001111.
        QTest::newRow("mobile") << "1390"
                                << "丙";
        // An empty name is the answer when nothing matches.
        QTest::newRow("none") << "不存在"
                              << "";
    }
    void searchMatchesCodeAddressAndPhones()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        Tree tree;
        tree.t->execute(QStringLiteral("UPDATE cust SET 送货地址 = '人民路1号' WHERE 客户名称 = '甲'"));
        tree.t->execute(QStringLiteral("UPDATE cust SET 客户编号 = 'K-002' WHERE 客户名称 = '乙'"));
        tree.t->execute(QStringLiteral("UPDATE cust SET 手机 = '13900001111' WHERE 客户名称 = '丙'"));
        QCOMPARE(CustomerBook(tree.t.db()).searchName(text), name);
    }

    void panelAddsRenamesAndDeletesThroughItsButtons()
    {
        Tree tree;
        ScriptedPrompter prompter;
        CustomerTreePanel panel(tree.t.db());
        panel.reload();
        QCOMPARE(panel.currentName(), QStringLiteral("甲一")); // the deepest first node
        panel.show();

        // "下级客户" under 甲一, typed into the dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = panel.findChild<NewCustomerDialog*>(QStringLiteral("TAcustform"));
            dialog->findChild<QLineEdit*>(QStringLiteral("khmc"))->setText(QStringLiteral("甲一分店"));
            dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn15"))->click();
        // The new customer becomes the selected one, so the rename that follows applies to it.
        QCOMPARE(panel.currentName(), QStringLiteral("甲一分店"));
        QCOMPARE(tree.father(panel.currentPsid()), tree.a1);

        prompter.answerText(QStringLiteral("甲一新店"));
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn16"))->click();
        QCOMPARE(prompter.shown().last().title, QStringLiteral("修改客户名称"));
        QCOMPARE(panel.currentName(), QStringLiteral("甲一新店"));

        // 甲 has sub-customers: refused with the exact message.
        panel.selectPsid(tree.a);
        // A yes is waiting, so the refusal comes from the sub-customers and not from a declined
        // question.
        prompter.answerQuestion(true);
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn32"))->click();
        QCOMPARE(prompter.shown().last().title, QStringLiteral("提示信息"));
        QCOMPARE(prompter.lastText(), QStringLiteral("该客户下有下级客户,不能删除该客户"));

        // Looked up by the new name, which also shows that the rename reached the database.
        const qint64 shop =
            tree.t->scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = '甲一新店'")).toLongLong();
        panel.selectPsid(shop);
        // First a no, which must keep the customer, then a yes for the same one, which must remove
        // it from both the model and the table.
        prompter.answerQuestion(false);
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn32"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("是否删除客户？"));
        QVERIFY(panel.model()->indexOfPsid(shop).isValid());
        prompter.answerQuestion(true);
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn32"))->click();
        QVERIFY(!panel.model()->indexOfPsid(shop).isValid());
        QCOMPARE(tree.count(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '甲一新店'")), 0);
    }

    void emptyTableSelectsNothing()
    {
        TestDatabase t;
        // Removes the customer that a new database starts with.
        t->execute(QStringLiteral("DELETE FROM cust"));
        CustomerTreePanel panel(t.db());
        QSignalSpy selected(&panel, &CustomerTreePanel::customerSelected);
        panel.reload();
        // A psid of 0 means no selection. Listeners must not be told of it as if a customer had
        // been chosen, so no signal is expected.
        QCOMPARE(panel.currentPsid(), 0);
        QCOMPARE(selected.count(), 0);
    }
};

QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"
