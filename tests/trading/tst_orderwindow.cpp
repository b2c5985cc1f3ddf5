// The customer-order window as a person uses it: adding an order and its
// lines, the quick entry's three cases, approval and its undo by right, ticks
// and the ticked-line delete, completion on showing, the remaining filter and
// title sorting.

#include "core/Rights.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "trading/DocumentWindow.h"
#include "trading/OrderImport.h"
#include "DocumentWindowTesting.h"
#include "trading/ProductTickList.h"
#include "trading/ProductTickWindow.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;
using namespace ostrel::test;

namespace {
// The expected document numbers carry this year and month, as in DD2026050001, and the seeded ones
// use the same month. Changing the date means changing them all.
const QDate Today(2026, 5, 14);

// Types into the quick-entry field. The call has to be qualified: inside this namespace the plain
// name finds only this two-argument function.
void enter(QWidget& w, const QString& text)
{
    ostrel::test::enter(w, u("sp"), text);
}

// Showing the window already runs the completion of delivered orders, so orders that it should see
// have to be stored before this call. The window goes on using db afterwards, so the database must
// be declared first in a test and thus outlive it.
std::unique_ptr<DocumentWindow> orderWindow(Database& db, const QString& right)
{
    auto w = std::make_unique<DocumentWindow>(db, user(right), DocumentKind::order(), DocumentWindowLook::order());
    w->setToday(Today);
    w->show();
    return w;
}

// The names decide the quick entry's cases: 螺 is in both A1 and C3 but not in B2, so it matches
// twice, while the code A1 matches once. The price 0.375 makes three pieces cost 1.125, a tie
// between two cents.
void addProducts(Database& db)
{
    db.execute(u("INSERT INTO sp (商品编号, 名称, 单位, 进价, 售价) VALUES "
                 "('A1', '螺丝', '盒', 2, 0.375), ('B2', '垫片', '包', 3, 12), ('C3', '螺母', '个', 1, 4)"));
    db.execute(u("INSERT INTO cust (客户名称) VALUES ('客户甲')"));
}

// An order with lines of (数量, 送货数量), stored as the delivery side leaves them.
void addOrder(Database& db, const QString& number, const QString& state, const QList<QPair<double, QVariant>>& lines)
{
    db.insert(u("ddm"), {{u("单据编号"), number}, {u("客户名称"), u("客户甲")}, {u("状态"), state}}, u("rid"));
    // All lines carry the same product, so tests recognise a line by its quantity. An invalid
    // variant as delivered stands for nothing delivered, and 剩余数量 is left unset.
    for (const auto& [ordered, delivered] : lines)
        db.insert(u("ddd"),
                  {{u("单据编号"), number}, {u("商品编号"), u("A1")}, {u("数量"), ordered}, {u("送货数量"), delivered}},
                  u("ID"));
}

// A NULL state and an empty text both come back equal to QString(), so a test for an open order
// accepts either.
QString stateOf(Database& db, const QString& number)
{
    return db.scalar(u("SELECT 状态 FROM ddm WHERE 单据编号 = :n"), {{u("n"), number}}).toString();
}

// Reads the database and not the grid, which shows whether a line was stored or is only on screen.
int lineCount(Database& db, const QString& number)
{
    return db.scalar(u("SELECT count(*) FROM ddd WHERE 单据编号 = :n"), {{u("n"), number}}).toInt();
}
} // namespace

// The tests find controls by object name or caption, act on them as a user would, and then read
// the result from the grids, the database and the scripted prompter, which takes the place of the
// message boxes.
class TestOrderWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsAndTitles();
    void orderEnteredApprovedAndUndone();
    void severalMatchesOpenThePickerNarrowed();
    void tickedLinesDeletedByRight_data();
    void tickedLinesDeletedByRight();
    void completionRemainingFilterAndSorting();
    void importNeedsAnOrderAndFillsItsLines();
};

void TestOrderWindow::controlsAndTitles()
{
    TestDatabase t;
    auto w = orderWindow(t.db(), Right::Operate);
    QCOMPARE(w->objectName(), u("TddglForm"));
    QCOMPARE(w->windowTitle(), u("订单管理"));
    // These object names are what the tests look controls up by; the name is passed to QVERIFY2 so
    // that a failure says which one is gone.
    for (const char* name : {"ddno", "ck", "khmc", "czedit", "sdt", "dtedit", "ddqx", "ddd", "sp", "BitBtn11", "jhloc",
                             "kc", "ddmgrid", "dddgrid"})
        QVERIFY2(w->findChild<QWidget*>(u(name)), name);
    QStringList captions;
    // Collected by the number in the object name, so the list below checks which button carries
    // which caption and not their position on screen.
    for (int i = 1; i <= 10; ++i)
        captions << child<QPushButton>(*w, QStringLiteral("BitBtn%1").arg(i))->text();
    QCOMPARE(captions, (QStringList{u("增加 &A"), u("复制 &C"), u("修改 &E"), u("删除订单&D"), u("关闭 &X"),
                                    u("保存 &S"), u("审核 &U"), u("反审核 &R"), u("删除所选产品&Q"), u("打印 &P")}));
    auto* grid = child<DataGrid>(*w, u("ddd"));
    // Columns are addressed by field name while the user sees another title: the field 类别 is shown
    // as 批号, and 售价 as 单价.
    QCOMPARE(grid->columnTitle(u("合同货号")), u("合同号"));
    QCOMPARE(grid->columnTitle(u("类别")), u("批号"));
    QCOMPARE(grid->columnTitle(u("数量")), u("订单数量"));
    QCOMPARE(grid->columnTitle(u("售价")), u("单价"));
    QCOMPARE(grid->footerText(grid->columnOf(u("规格型号"))), u("合计"));
    auto* lines = child<DataGrid>(*w, u("dddgrid"));
    // Compared relative to 数量, so other columns may move as long as these three stay side by side.
    QCOMPARE(lines->columnOf(u("送货数量")), lines->columnOf(u("数量")) + 1);
    QCOMPARE(lines->columnOf(u("剩余数量")), lines->columnOf(u("数量")) + 2);
    QCOMPARE(child<DataGrid>(*w, u("ddmgrid"))->columnTitle(u("单据编号")), u("订单编号"));

    // Nothing is typed into before 增加.
    QVERIFY(!child<QWidget>(*w, u("tpan"))->isEnabled());
    QVERIFY(!grid->isEnabled());
    press(*w, u("增加 &A"));
    QVERIFY(child<QWidget>(*w, u("tpan"))->isEnabled());
    QVERIFY(grid->isEnabled());
    QCOMPARE(child<QLineEdit>(*w, u("ddno"))->text(), u("DD2026050001"));
}

void TestOrderWindow::orderEnteredApprovedAndUndone()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    auto w = orderWindow(t.db(), Right::Operate);
    press(*w, u("增加 &A"));
    auto* grid = child<DataGrid>(*w, u("ddd"));

    // A line needs a customer first.
    child<QAction>(*w, u("additem"))->trigger();
    // The refusal must also leave the grid without a half-made line, hence the row count of 0
    // below.
    QCOMPARE(prompter.lastText(), u("客户名称不能为空！"));
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Critical);
    QCOMPARE(grid->model()->rowCount(), 0);

    child<QComboBox>(*w, u("khmc"))->setEditText(u("客户甲"));
    // Typed in lower case on purpose: the code is found regardless of case.
    enter(*w, u("a1")); // one match: priced at the product's 售价
    enter(*w, u("A1")); // again: one more
    enter(*w, u("X9")); // no match: the typed code
    // Three entries give two rows, because the second A1 raised the quantity of the first to 2,
    // and 2 × 0.375 is 0.75.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->cellText(0, u("数量")), u("2"));
    QCOMPARE(grid->cellText(0, u("金额")), u("0.75"));
    // Changing the quantity recalculates the amount at once, before anything is saved.
    type(grid, 0, u("数量"), u("3"));
    QCOMPARE(grid->cellText(0, u("金额")), u("1.12")); // 1.125 to the even cent
    // The model rejects the text by returning false, and the cell keeps its former 1 from the
    // unmatched entry.
    QVERIFY(!grid->model()->setData(grid->model()->index(1, grid->columnOf(u("数量"))), u("abc")));
    QCOMPARE(prompter.lastText(), DocumentLinesModel::notNumberText(u("abc")));
    QCOMPARE(grid->cellText(1, u("数量")), u("1"));

    // Enter past the last cell appends a line.
    grid->setCurrentCell(1, grid->columnOf(u("备注")));
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    // The new row also becomes the current one, so typing can go on without the mouse.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->currentRow(), 2);

    press(*w, u("保存 &S"));
    QCOMPARE(prompter.lastText(), DocumentKind::order().savedText);
    const QString number = w->currentNumber();
    QCOMPARE(number, u("DD2026050001"));
    QCOMPARE(lineCount(t.db(), number), 2); // the line appended past the end stayed empty: not stored
    QCOMPARE(t->scalar(u("SELECT 金额 FROM ddd WHERE 商品编号 = 'A1'")).toDouble(), 1.12);

    press(*w, u("审核 &U"));
    QCOMPARE(prompter.lastText(), u("客户订单已审核!"));
    QCOMPARE(stateOf(t.db(), number), u("已审核"));
    // A second approval is answered with a message of its own and does not toggle the state back.
    press(*w, u("审核 &U"));
    QCOMPARE(prompter.lastText(), u("此客户订单已审核,不能再审核!"));
    enter(*w, u("B2"));
    QCOMPARE(prompter.lastText(), u("订单已审核，不能再增加商品!"));
    // The count is still 2 in the database: the refused quick entry stored nothing.
    QCOMPARE(lineCount(t.db(), number), 2);

    // Undoing an approval takes the manager's right; with the operator's the state has to stay as
    // it was.
    press(*w, u("反审核 &R"));
    QCOMPARE(prompter.lastText(), u("要管理员才可以反审核！"));
    QCOMPARE(stateOf(t.db(), number), u("已审核"));

    // The right is given when a window is built, so a second window on the same database plays the
    // manager. It loads the order stored by the first.
    auto manager = orderWindow(t.db(), Right::Manage);
    manager->openDocument(number);
    press(*manager, u("反审核 &R"));
    QCOMPARE(stateOf(t.db(), number), QString());
    QCOMPARE(child<QLineEdit>(*manager, u("ztedit"))->text(), QString());

    // A copy takes the lines over, not approved.
    press(*manager, u("复制 &C"));
    QCOMPARE(prompter.lastText(), u("订单已复制"));
    // The copy gets the next free number of the month, and its lines are already in the database
    // without a press on 保存.
    QCOMPARE(manager->currentNumber(), u("DD2026050002"));
    QCOMPARE(lineCount(t.db(), manager->currentNumber()), 2);
    QVERIFY(child<QWidget>(*manager, u("tpan"))->isEnabled());
}

void TestOrderWindow::severalMatchesOpenThePickerNarrowed()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    auto w = orderWindow(t.db(), Right::Operate);
    press(*w, u("增加 &A"));
    child<QComboBox>(*w, u("khmc"))->setEditText(u("客户甲"));
    QStringList listed;
    // The picker is modal, so enter below does not return until it closes. The timer is set
    // beforehand and fires in the picker's own event loop, where the lambda can operate it.
    QTimer::singleShot(0, this, [&] {
        auto* picker = qobject_cast<ProductTickWindow*>(QApplication::activeModalWidget());
        QVERIFY(picker);
        QCOMPARE(child<QLineEdit>(*picker, u("cploc"))->text(), u("螺"));
        // The list loads its rows in portions and loadedRows counts just those, so everything is
        // fetched before the codes are collected.
        picker->list()->fetchAll();
        for (int r = 0; r < picker->list()->loadedRows(); ++r)
            listed << picker->list()->value(r, u("商品编号")).toString();
        // Row 1 is C3, the second of the two matches; picking it and not the first shows that the
        // tick decides.
        picker->list()->setTicked(1, true);
        QCOMPARE(picker->objectName(), u("TxzddForm"));
        QTest::mouseClick(child<QPushButton>(*picker, u("okButton")), Qt::LeftButton); // 确定&T
        // The button adds the ticked products and clears the ticks but leaves the picker open for
        // more, so reject is needed to close it. Closing that way does not take the added product
        // back.
        QVERIFY(!picker->list()->isTicked(1));
        picker->reject();
    });
    enter(*w, u("螺"));
    QCOMPARE(listed, (QStringList{u("A1"), u("C3")}));
    QCOMPARE(prompter.lastText(), u("产品已加入!"));
    auto* grid = child<DataGrid>(*w, u("ddd"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->cellText(0, u("商品编号")), u("C3"));
    QCOMPARE(grid->cellText(0, u("数量")), QString()); // the quantity is typed afterwards
    // The pick is stored with the order.
    QCOMPARE(lineCount(t.db(), w->currentNumber()), 1);
}

void TestOrderWindow::tickedLinesDeletedByRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("open order, operator") << QString(Right::Operate) << QString() << true;
    // The same approved order is tried with both rights, so only the right can explain the
    // different result.
    QTest::newRow("approved, operator: refused") << QString(Right::Operate) << u("已审核") << false;
    QTest::newRow("approved, manager") << QString(Right::Manage) << u("已审核") << true;
}

void TestOrderWindow::tickedLinesDeletedByRight()
{
    QFETCH(QString, right);
    QFETCH(QString, state);
    QFETCH(bool, deleted);
    TestDatabase t;
    addProducts(t.db());
    // Three different quantities, so that the one left over shows which lines were deleted.
    addOrder(t.db(), u("DD2026050007"), state, {{5, {}}, {6, {}}, {7, {}}});
    ScriptedPrompter prompter;
    auto w = orderWindow(t.db(), right);
    w->openDocument(u("DD2026050007"));
    press(*w, u("修改 &E"));
    auto* grid = child<DataGrid>(*w, u("ddd"));
    QCOMPARE(grid->model()->rowCount(), 3);
    if (state.isEmpty()) {
        // Both branches end with rows 0 and 2 ticked: here all are ticked and row 1 is taken out
        // again, below the two are ticked one by one. The line of 6 is therefore the one that
        // survives.
        press(*w, u("全选"));
        QCOMPARE(child<QPushButton>(*w, u("ddqx"))->text(), u("反选"));
        QVERIFY(grid->toggleTick(grid->model()->index(1, 0))); // one taken out again
    } else {
        // The approved order's lines are locked, but their ticks still work.
        QVERIFY(!grid->isCellEditable(0, grid->columnOf(u("数量"))));
        QVERIFY(grid->toggleTick(grid->model()->index(0, 0)));
        QVERIFY(grid->toggleTick(grid->model()->index(2, 0)));
    }
    // Set before the press, because the question is asked while the click is being handled.
    prompter.answerQuestion(true);
    press(*w, u("删除所选产品&Q"));
    if (!deleted) {
        QCOMPARE(prompter.lastText(), u("订单已审核，要管理员才可以删除！"));
        QCOMPARE(lineCount(t.db(), u("DD2026050007")), 3);
        return;
    }
    QCOMPARE(prompter.shown().last().text, u("您确定要删除所选订单产品吗?\n单据编号：DD2026050007"));
    QCOMPARE(t->scalar(u("SELECT 数量 FROM ddd WHERE 单据编号 = 'DD2026050007'")).toDouble(), 6.0);
    QCOMPARE(lineCount(t.db(), u("DD2026050007")), 1);
    QCOMPARE(grid->model()->rowCount(), 1);
    // Deleting lines leaves the state alone, so an approved order stays approved.
    QCOMPARE(stateOf(t.db(), u("DD2026050007")), state);
    QCOMPARE(child<QPushButton>(*w, u("ddqx"))->text(), u("全选")); // no ticks left to clear
}

void TestOrderWindow::completionRemainingFilterAndSorting()
{
    TestDatabase t;
    addProducts(t.db());
    addOrder(t.db(), u("DD2026050001"), {}, {{10, 10.0}});          // delivered: completed on showing
    addOrder(t.db(), u("DD2026050002"), u("已审核"), {{10, 10.0}}); // approved: left as it is
    addOrder(t.db(), u("DD2026050003"), {}, {{5, {}}});             // nothing delivered yet
    addOrder(t.db(), u("DD2026050004"), {}, {{5, 2.0}, {3, 3.0}});  // part delivered
    ScriptedPrompter prompter;
    auto w = orderWindow(t.db(), Right::Operate);
    // Nothing has been pressed yet, so the change of state comes from showing the window alone.
    QCOMPARE(stateOf(t.db(), u("DD2026050001")), u("已完成"));
    QCOMPARE(stateOf(t.db(), u("DD2026050002")), u("已审核"));
    QCOMPARE(stateOf(t.db(), u("DD2026050003")), QString());

    auto* list = child<DataGrid>(*w, u("ddmgrid"));
    // Reads the grid anew on each call, so it can be used after every filter or sort.
    const auto numbers = [list] {
        QStringList n;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            n << list->cellText(r, u("单据编号"));
        return n;
    };
    QCOMPARE(numbers().size(), 4);
    child<QCheckBox>(*w, u("kc"))->setChecked(true);
    // Order 0003 owes all 5 and order 0004 owes 3 of its first line, although its second is
    // complete. The completed and the approved order have nothing left and drop out.
    QCOMPARE(numbers(), (QStringList{u("DD2026050003"), u("DD2026050004")}));
    child<QCheckBox>(*w, u("kc"))->setChecked(false);

    // A title click sorts the list, alternating; the lines follow the current order.
    QHeaderView* header = list->view()->horizontalHeader();
    // The header's signal is emitted directly, which triggers the sort without having to hit a
    // pixel position. The first click sorts upwards, the second downwards.
    emit header->sectionClicked(list->columnOf(u("单据编号")));
    QCOMPARE(numbers().first(), u("DD2026050001"));
    emit header->sectionClicked(list->columnOf(u("单据编号")));
    QCOMPARE(numbers().first(), u("DD2026050004"));
    // The list is now in descending order, so row 0 is order 0004, and making it current loads its
    // two lines into the lower grid.
    list->setCurrentCell(0, 1);
    auto* lines = child<DataGrid>(*w, u("dddgrid"));
    QCOMPARE(lines->model()->rowCount(), 2);
    QCOMPARE(lines->cellText(0, u("剩余数量")), QString()); // as the delivery side left it: not stored here
    emit lines->view()->horizontalHeader()->sectionClicked(lines->columnOf(u("数量")));
    // The lines were stored as 5, then 3; the sort brings the 3 to the top, and that is the line
    // deleted next.
    QCOMPARE(lines->cellText(0, u("数量")), u("3"));

    // The lines' popup here acts on the entry page, on the same order and line.
    lines->setCurrentCell(0, 0);
    prompter.answerQuestion(true);
    // The entry is taken by its position in the menu, so inserting an action before it would make
    // this trigger another one.
    child<QMenu>(*w, u("browselinemenu"))->actions().at(2)->trigger(); // 删除 &D
    QCOMPARE(prompter.shown().last().text, DocumentKind::order().lineDeleteQuestionText + u("\n单据编号：DD2026050004"));
    QCOMPARE(w->currentNumber(), u("DD2026050004"));
    QCOMPARE(child<QTabWidget>(*w, u("pages"))->currentIndex(), 0);
    auto* entry = child<DataGrid>(*w, u("ddd"));
    QCOMPARE(entry->model()->rowCount(), 1);
    // The line was picked in a sorted grid but deleted on the entry page, so it has to be found by
    // identity: going by row 0 would have removed the 5.
    QCOMPARE(entry->cellText(0, u("数量")), u("5")); // the line of 3 went
    press(*w, u("保存 &S"));
    QCOMPARE(lineCount(t.db(), u("DD2026050004")), 1);
}

void TestOrderWindow::importNeedsAnOrderAndFillsItsLines()
{
    TestDatabase t;
    addProducts(t.db());
    QTemporaryDir dir;
    const QString file = dir.filePath(u("订单.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(u("订单日期,送货日期,合同货号,商品编号,名称,规格型号,单位,订单数量,单价,金额,备注\n"
              ",,HT-1,A1,螺丝,,盒,3,0.375,,\n,,HT-2,B2,垫片,,包,2,12,,\n")
                .toUtf8());
    // Closed before the import reads it, since buffered text might otherwise not be on disk yet.
    f.close();
    ScriptedPrompter prompter;
    auto w = orderWindow(t.db(), Right::Operate);
    // No order has been started either, and still the customer is what the message asks for.
    QTest::mouseClick(child<QPushButton>(*w, u("BitBtn11")), Qt::LeftButton); // no customer
    QCOMPARE(prompter.lastText(), OrderImport::noCustomerText());
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Critical);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM ddd")).toInt(), 0);

    press(*w, u("增加 &A"));
    child<QComboBox>(*w, u("khmc"))->setEditText(u("客户甲"));
    prompter.answerFile(file);
    QTest::mouseClick(child<QPushButton>(*w, u("BitBtn11")), Qt::LeftButton);
    QCOMPARE(prompter.lastText(), u("客户订单产品已导入！"));
    QCOMPARE(w->currentNumber(), u("DD2026050001")); // the header was written first
    auto* grid = child<DataGrid>(*w, u("ddd"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->cellText(0, u("合同货号")), u("HT-1"));
    // The file leaves the amount empty, so it is worked out from 3 × 0.375 with the same rounding
    // as a typed line.
    QCOMPARE(grid->cellText(0, u("金额")), u("1.12"));
    QVERIFY(!child<QWidget>(*w, u("ProgressBar1"))->isVisible());

    // Approved, the order is changed neither by a save nor by another import.
    press(*w, u("审核 &U"));
    // Emptied so that texts() holds just what the save says: one message and no notice of success
    // after it.
    prompter.clear();
    press(*w, u("保存 &S"));
    QCOMPARE(prompter.texts(), QStringList{DocumentKind::order().lockedText});
    QCOMPARE(DocumentKind::order().lockedText, u("订单已审核，不能再修改！"));
    // A file is on offer, so an import that got past the approval check would have lines to add
    // and the count below would rise above 2.
    prompter.answerFile(file);
    QTest::mouseClick(child<QPushButton>(*w, u("BitBtn11")), Qt::LeftButton);
    QCOMPARE(prompter.lastText(), DocumentKind::order().addRefusedText);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM ddd")).toInt(), 2);
}

// Needs the full QApplication, since the tests build and click real widgets.
QTEST_MAIN(TestOrderWindow)
#include "tst_orderwindow.moc"
