/*
 * Drives the entry page and its two pick windows through their buttons and signals, against a test
 * database and a prompter that answers questions and records messages. A test fills the tables,
 * opens a window, ticks rows by product code, confirms, and then compares the page's working
 * lines, the last message and the stored rows. The list opened beside the page can be driven
 * directly. A modal window blocks the click that opens it, so its checks are queued beforehand and
 * run while it is showing.
 */
#include "data/Database.h"
#include "entry/EntryPage.h"
#include "entry/OrderPickList.h"
#include "entry/OrderPickWindow.h"
#include "entry/ProductPickList.h"
#include "entry/ProductPickWindow.h"
#include "entry/NoteSaver.h"
#include "entry/WorkingLines.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Table names, column names and captions here are Chinese, so literals must be read as UTF-8;
// fromLatin1 is kept for ASCII object names.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Looks the widget up by object name and type together, so the right name on another widget class
// is a miss too. A miss gives null after a warning; a caller that uses the result at once relies
// on the name being there.
template <class T> T* child(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Matches the whole caption with its mnemonic sign, so "确定&T" of the product window and "&T确定" of
// the order window are two different captions. With duplicates the first one found wins.
QPushButton* button(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

int rowOf(DataGrid* grid, const QString& field, const QString& value)
{
    QAbstractItemModel* m = grid->model();
    // The loop below sees just the rows the model counts at that moment, so a product list is
    // first told to fetch all of them; without this a product further down could be reported as
    // missing.
    if (auto* lazy = qobject_cast<ProductPickList*>(m))
        lazy->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r) {
        // Compares the displayed text of the cell, and the first match wins, so a field that
        // identifies the row, such as the product code, gives a definite answer.
        if (m->index(r, grid->columnOf(field)).data().toString() == value)
            return r;
    }
    return -1;
}

// A failed check in here records the failure but returns from this helper alone; the calling test
// carries on with its next statement.
void tick(DataGrid* grid, const QString& field, const QString& value)
{
    const int row = rowOf(grid, field, value);
    QVERIFY2(row >= 0, qPrintable(value));
    QVERIFY(grid->toggleTick(grid->model()->index(row, grid->columnOf(u("选择")))));
}

// Runs `inside` once the modal window opened by `open` is showing, then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    bool ran = false;
    // Queued before open() is called, because open() does not return until the modal window
    // closes. The zero delay lets the shot fire in that window's own event loop, while the locals
    // captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        ran = true;
        // A failing check inside the callback returns from the callback alone, so the closing code
        // below still runs and open() can return.
        inside(modal);
        // The two windows place the mnemonic at different ends of the caption, so both spellings
        // are tried. The click is what lets open() come back.
        if (auto* b = button(modal, u("关闭&X")))
            b->click();
        else if (auto* c = button(modal, u("&X关闭")))
            c->click();
    });
    open();
    // If the click opened no modal window, the checks in `inside` would be skipped without a
    // trace; this turns that into a failure.
    QVERIFY(ran);
}

struct Page {
    // Stands first because page is built on t.db(): members are created in this order and
    // destroyed in reverse, so the database outlives the page and the prompter.
    TestDatabase t;
    ScriptedPrompter prompter;
    EntryPage page;
    qint64 psid = 0;
    explicit Page(const QString& right = u("管理")) : page(t.db())
    {
        psid = t->insert(u("cust"), {{u("客户名称"), u("甲")}}, u("psid"));
        for (auto [code, name, price] : {std::tuple{"A100", "十字螺丝", 10.0}, std::tuple{"B200", "一字螺丝", 5.0},
                                         std::tuple{"C300", "扳手", 30.0}})
            t->insert(u("sp"),
                      {{u("商品编号"), u(code)}, {u("名称"), u(name)}, {u("售价"), price}, {u("类别"), u("五金")}},
                      u("编号"));
        // The customer's own price for A100, 8 against the list price of 10. B200 and C300 have no
        // such row, so a test can tell which of the two prices was used.
        t->insert(u("khdj"), {{u("客户名称"), u("甲")}, {u("商品编号"), u("A100")}, {u("客户价格"), 8.0}}, u("rid"));
        Session s;
        s.enteredName = u("Admin");
        s.right = right;
        page.setSession(s);
        page.setCustomer(psid, u("甲"));
        page.resize(1200, 700);
        page.show();
    }
    QStringList lineCodes()
    {
        QStringList r;
        for (int i = 0; i < page.lines()->rowCount(); ++i)
            r << page.lines()->value(i, u("商品编号")).toString();
        return r;
    }
    // Puts in order DD1 with two lines of 3 at 2.0, worth 6 each. The differing 合同货号 values show
    // later which line was drawn.
    void addOrder(const QString& status)
    {
        t->insert(u("ddm"), {{u("单据编号"), u("DD1")}, {u("客户名称"), u("甲")}, {u("状态"), status}}, u("rid"));
        for (auto [code, contract] : {std::pair{"A100", "HT-1"}, std::pair{"B200", "HT-2"}})
            t->insert(u("ddd"),
                      {{u("单据编号"), u("DD1")},
                       {u("商品编号"), u(code)},
                       {u("合同货号"), u(contract)},
                       {u("数量"), 3.0},
                       {u("售价"), 2.0}},
                      u("ID"));
    }
};
} // namespace

// Each test builds its own database, directly or through Page, so no rows, ticks or scripted
// answers carry over from one test to the next.
class TestPickWindows : public QObject {
    Q_OBJECT
private slots:
    void productButtonPicksWithTheCustomersPrices()
    {
        Page p;
        whileModal([&] { child<QPushButton>(&p.page, "xzcpButton")->click(); },
                   [&](QWidget* modal) {
                       auto* w = qobject_cast<ProductPickWindow*>(modal);
                       QVERIFY(w);
                       QCOMPARE(w->windowTitle(), u("选择送货产品"));
                       QVERIFY(child<QLabel>(w, "xglb")->text().isEmpty());
                       DataGrid* grid = w->grid();
                       QCOMPARE(grid->columnTitle(u("售价")), u("单价"));
                       const int a = rowOf(grid, u("商品编号"), u("A100"));
                       QCOMPARE(grid->model()->index(a, grid->columnOf(u("售价"))).data().toDouble(), 8.0);
                       QCOMPARE(grid->model()->index(a, grid->columnOf(u("客户名称"))).data().toString(), u("甲"));
                       QCOMPARE(child<QComboBox>(w, "lb1")->count(), 1);

                       // 全选 with a search text ticks the matches only, and then reads 反选.
                       child<QLineEdit>(w, "cploc")->setText(u("螺丝"));
                       // 螺丝 is part of two of the three names, 十字螺丝 and 一字螺丝; 扳手 drops out, so
                       // ticking all must give 2 and not 3.
                       QCOMPARE(grid->model()->rowCount(), 2);
                       button(w, u("全选"))->click();
                       QCOMPARE(child<QPushButton>(w, "qx")->text(), u("反选"));
                       QCOMPARE(w->list()->tickedCount(), 2);
                       button(w, u("确定&T"))->click();
                       QCOMPARE(p.prompter.lastText(), u("产品已加入!"));
                       QCOMPARE(p.prompter.shown().constLast().title, u("信息"));
                       QVERIFY(w->isVisible()); // open for more picks
                       // Confirming clears the ticks. As the window stays open, ticks left behind
                       // would add the same products again at the next confirm.
                       QCOMPARE(w->list()->tickedCount(), 0);
                   });
        // The entry shows the new lines at once.
        QCOMPARE(p.lineCodes(), (QStringList{u("A100"), u("B200")}));
        // A100 comes in at the customer's 8, B200 at its list price of 5 because no khdj row
        // exists for it.
        QCOMPARE(p.page.lines()->value(0, u("售价")).toDouble(), 8.0);
        QCOMPARE(p.page.lines()->value(1, u("售价")).toDouble(), 5.0);
    }

    void gridDoubleClickOpensThePickListBesideThePage()
    {
        Page p;
        // The signal is emitted with an invalid index: opening the list does not depend on which
        // cell was hit. The window is not modal, so the call returns and the test drives it
        // without whileModal.
        emit p.page.grid()->cellDoubleClicked(QModelIndex());
        ProductPickWindow* w = p.page.productPickWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        tick(w->grid(), u("商品编号"), u("C300"));
        button(w, u("确定&T"))->click();
        QCOMPARE(p.lineCodes(), QStringList{u("C300")});
        // Picking it again adds a second line: no duplicate check.
        tick(w->grid(), u("商品编号"), u("C300"));
        button(w, u("确定&T"))->click();
        QCOMPARE(p.lineCodes(), (QStringList{u("C300"), u("C300")}));
        w->close();
    }

    void pickListBesideThePageFollowsTheCustomer()
    {
        Page p;
        // This customer gets no khdj row, so after the switch A100 must fall back from 8 to the
        // list price of 10.
        const qint64 other = p.t->insert(u("cust"), {{u("客户名称"), u("乙")}}, u("psid"));
        emit p.page.grid()->cellDoubleClicked(QModelIndex());
        ProductPickWindow* w = p.page.productPickWindow();
        QVERIFY(w && w->isVisible());
        child<QLineEdit>(w, "cploc")->setText(u("螺丝"));
        tick(w->grid(), u("商品编号"), u("A100"));

        // Another customer picked in the tree while the list stays open.
        p.page.setCustomer(other, u("乙"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->list()->customerName(), u("乙"));
        QCOMPARE(w->list()->tickedCount(), 0);       // 甲's ticks are not carried over
        QCOMPARE(w->grid()->model()->rowCount(), 2); // the search still applies
        // 乙 has no price of its own for A100: the list price, no customer named.
        const int a = rowOf(w->grid(), u("商品编号"), u("A100"));
        QCOMPARE(w->grid()->model()->index(a, w->grid()->columnOf(u("售价"))).data().toDouble(), 10.0);
        QVERIFY(w->grid()->model()->index(a, w->grid()->columnOf(u("客户名称"))).data().toString().isEmpty());

        tick(w->grid(), u("商品编号"), u("B200"));
        button(w, u("确定&T"))->click();
        QCOMPARE(p.prompter.lastText(), u("产品已加入!"));
        // The lines went to the customer the page shows, and the page shows them.
        QCOMPARE(p.lineCodes(), QStringList{u("B200")});
        // cust_sp holds the working lines of all customers together, so the counts are taken by
        // name: one line for 乙, and none for 甲, whose tick on A100 was dropped at the switch.
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM cust_sp WHERE 客户名称 = '乙'")).toInt(), 1);
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM cust_sp WHERE 客户名称 = '甲'")).toInt(), 0);
        // The window says whom it adds to.
        auto* whom = child<QLabel>(w, "customerLabel");
        QVERIFY(whom);
        QCOMPARE(whom->text(), u("客户：乙"));

        // No customer selected any more: nothing to add to, the list closes.
        p.page.setCustomer(0, QString());
        QVERIFY(!w->isVisible());
    }

    void editorModeHandsTheTickedProductsOver()
    {
        TestDatabase t;
        // The prompter is not handed to the window; while it is alive the messages arrive here,
        // which the last check of this test relies on.
        ScriptedPrompter prompter;
        for (const char* code : {"B2", "A1"})
            t->insert(u("sp"),
                      {{u("商品编号"), u(code)}, {u("名称"), u("品")}, {u("售价"), 10.0}, {u("单位数量"), 4.0}},
                      u("编号"));
        t->insert(u("khdj"), {{u("客户名称"), u("甲")}, {u("商品编号"), u("B2")}, {u("客户价格"), 8.0}}, u("rid"));
        ProductPickWindow w(t.db());
        QList<QVariantMap> received;
        w.setEditorReceiver([&](const QList<QVariantMap>& products) { received = products; });
        // The label tells the two modes apart: it is empty when the page opens the window, and
        // reads xg once a receiver is set.
        QCOMPARE(child<QLabel>(&w, "xglb")->text(), u("xg"));
        w.start(u("甲"));
        w.show();
        button(&w, u("全选"))->click();
        button(&w, u("确定&T"))->click();
        QCOMPARE(received.size(), 2);
        // B2 was inserted first, yet A1 is handed over first: the receiver gets the products in
        // the list's order, not in the order they were stored.
        QCOMPARE(received.at(0).value(u("商品编号")).toString(), u("A1"));
        QCOMPARE(received.at(1).value(u("售价")).toDouble(), 8.0);
        QCOMPARE(received.at(1).value(u("单位数量")).toDouble(), 4.0);
        // With a receiver set, confirming hands over the rows and writes no working line.
        QCOMPARE(t->scalar(u("SELECT count(*) FROM cust_sp")).toInt(), 0);
        QCOMPARE(w.list()->tickedCount(), 0);
        QCOMPARE(prompter.lastText(), u("产品已加入!"));
    }

    void orderButtonDrawsTickedLines()
    {
        Page p;
        p.addOrder({});
        whileModal([&] { child<QPushButton>(&p.page, "xzddButton")->click(); },
                   [&](QWidget* modal) {
                       auto* w = qobject_cast<OrderPickWindow*>(modal);
                       QVERIFY(w);
                       QCOMPARE(w->windowTitle(), u("选择客户订单产品"));
                       QCOMPARE(w->orderGrid()->columnTitle(u("单据编号")), u("订单编号"));
                       QCOMPARE(w->lineGrid()->columnTitle(u("数量")), u("订单数量"));
                       QVERIFY(w->lineGrid()->isColumnReadOnly(u("商品编号")));
                       QVERIFY(!w->lineGrid()->isColumnReadOnly(u("合同货号")));
                       // Both lines of DD1 are listed without the test choosing an order first.
                       QCOMPARE(w->lineGrid()->model()->rowCount(), 2);
                       tick(w->lineGrid(), u("商品编号"), u("B200"));
                       button(w, u("&T确定"))->click();
                       QCOMPARE(p.prompter.lastText(), u("商品已加入"));
                   });
        QCOMPARE(p.lineCodes(), QStringList{u("B200")});
        // The 合同货号 of the order line arrives as 采购单号 of the working line. HT-2 belongs to B200, so
        // this also proves that the ticked line was the one drawn.
        QCOMPARE(p.page.lines()->value(0, u("采购单号")).toString(), u("HT-2"));
        QCOMPARE(p.page.lines()->value(0, u("数量")).toDouble(), 3.0);
        // 3 ordered at 2.0 gives 6.0: quantity and price both come from the order line, not from
        // the product's list price of 5.
        QCOMPARE(p.page.lines()->total(), 6.0);
    }

    void aNoteEnteredEveryWaySavesWithAllItsLines()
    {
        // Scan, add, pick into a line, pick from the product list and from an order, delete a
        // line, then save: the page shows what is stored, so the note is saved whole.
        Page p;
        p.page.prepareNumbering(false);
        p.addOrder({});
        auto* quick = child<QLineEdit>(&p.page, "sp");
        quick->setText(u("A100"));
        p.page.quickEnter();
        quick->setText(u("A100"));
        p.page.quickEnter(); // the same line again: 2
        p.page.addLine();
        p.page.receivePickedLine({{u("商品编号"), u("C300")}, {u("名称"), u("扳手")}, {u("售价"), 30.0}});
        // edit() answers with an error text, so an empty string means that the value was accepted.
        QVERIFY(p.page.lines()->edit(p.page.grid()->currentRow(), u("数量"), u("1")).isEmpty());
        whileModal([&] { child<QPushButton>(&p.page, "xzcpButton")->click(); },
                   [&](QWidget* modal) {
                       auto* w = qobject_cast<ProductPickWindow*>(modal);
                       QVERIFY(w);
                       tick(w->grid(), u("商品编号"), u("B200"));
                       button(w, u("确定&T"))->click();
                   });
        whileModal([&] { child<QPushButton>(&p.page, "xzddButton")->click(); },
                   [&](QWidget* modal) {
                       auto* w = qobject_cast<OrderPickWindow*>(modal);
                       QVERIFY(w);
                       tick(w->lineGrid(), u("商品编号"), u("B200"));
                       button(w, u("&T确定"))->click();
                   });
        // The two scans of A100 share one line, while B200 stands twice: once from the product
        // list and once from the order, kept apart as separate lines.
        QCOMPARE(p.lineCodes(), (QStringList{u("A100"), u("C300"), u("B200"), u("B200")}));
        // The product list's B200 came without a quantity: given one, then the line is dropped.
        QVERIFY(p.page.lines()->edit(2, u("数量"), u("4")).isEmpty());
        p.page.grid()->setCurrentCell(2, 0);
        // The answer has to be in place before deleteLine(), which asks its question during the
        // call.
        p.prompter.answerQuestion(true);
        p.page.deleteLine();
        quick->setText(u("A100"));
        p.page.quickEnter(); // a scan after the delete: 3
        child<QPushButton>(&p.page, "BitBtn19")->click();
        QCOMPARE(p.prompter.lastText(), u("送货单已经保存!"));
        // Three lines remain: A100 scanned three times, C300 with 1 and the order's B200 with 3,
        // so the quantities add up to 3 + 1 + 3 = 7. The dropped line's 4 must not appear in the
        // sum.
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 3);
        QCOMPARE(p.t->scalar(u("SELECT SUM(数量) FROM shdsp")).toDouble(), 7.0);
        QCOMPARE(p.page.lines()->rowCount(), 0);
    }

    // A product picked from the product window (a name matching several products) adds a line:
    // only a current line without a product is filled, never the line a scan has just counted.
    void aPickNeverOverwritesALineWithAProduct()
    {
        Page p;
        auto* quick = child<QLineEdit>(&p.page, "sp");
        quick->setText(u("A100"));
        p.page.quickEnter(); // the scanned line is current
        const QVariantMap wrench{{u("商品编号"), u("C300")}, {u("名称"), u("扳手")}, {u("售价"), 30.0}};
        p.page.receivePickedLine(wrench);
        QCOMPARE(p.lineCodes(), (QStringList{u("A100"), u("C300")}));
        // Still the 1 from the scan: the pick went to a new line and left the scanned one alone.
        QCOMPARE(p.page.lines()->value(0, u("数量")).toDouble(), 1.0);
        p.page.grid()->setCurrentCell(-1, -1); // no current line: not the last one either
        p.page.receivePickedLine(wrench);
        QCOMPARE(p.lineCodes(), (QStringList{u("A100"), u("C300"), u("C300")}));
        p.page.addLine(); // an empty line is filled
        p.page.receivePickedLine({{u("商品编号"), u("B200")}, {u("名称"), u("一字螺丝")}});
        QCOMPARE(p.lineCodes(), (QStringList{u("A100"), u("C300"), u("C300"), u("B200")}));
    }

    void aRefusedSaveShowsTheLinesAsStored()
    {
        // Lines replaced under the page: the save is refused, the page then shows what is
        // stored, so the user can check them and save.
        Page p;
        p.page.prepareNumbering(false);
        auto* quick = child<QLineEdit>(&p.page, "sp");
        for (const char* code : {"A100", "B200"}) {
            quick->setText(u(code));
            p.page.quickEnter();
        }
        // Deleted straight from the table, so the page still shows A100 and its list no longer
        // agrees with what is stored.
        p.t->execute(u("DELETE FROM cust_sp WHERE 商品编号 = 'A100'"));
        auto* save = child<QPushButton>(&p.page, "BitBtn19");
        save->click();
        QCOMPARE(p.prompter.lastText(), NoteSaver::linesChangedText());
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM shd")).toInt(), 0);
        QCOMPARE(p.lineCodes(), QStringList{u("B200")});
        // The refusal made the page load the stored list, so the same button now succeeds with
        // B200 alone.
        save->click();
        QCOMPARE(p.prompter.lastText(), u("送货单已经保存!"));
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 1);
    }

    void deletingTickedLinesOfAnApprovedOrder_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("linesLeft");
        // The clerk's scripted answer is yes, yet both lines stay: the refusal depends on the
        // right, and the text expected last is the refusal rather than the question.
        QTest::newRow("clerk is refused") << u("操作员") << true << u("订单已审核，要管理员才可以删除！") << 2;
        QTest::newRow("manager says no") << u("管理") << false << u("您确定要删除所选订单产品吗?") << 2;
        QTest::newRow("manager says yes") << u("管理") << true << u("您确定要删除所选订单产品吗?") << 1;
    }
    void deletingTickedLinesOfAnApprovedOrder()
    {
        QFETCH(QString, right);
        QFETCH(bool, answer);
        QFETCH(QString, shown);
        QFETCH(int, linesLeft);
        Page p(right);
        p.addOrder(u("已审核"));
        p.prompter.answerQuestion(answer);
        whileModal([&] { child<QPushButton>(&p.page, "xzddButton")->click(); },
                   [&](QWidget* modal) {
                       auto* w = qobject_cast<OrderPickWindow*>(modal);
                       tick(w->lineGrid(), u("商品编号"), u("A100"));
                       button(w, u("&D删除所选产品"))->click();
                       QCOMPARE(p.prompter.lastText(), shown);
                       QCOMPARE(p.prompter.shown().constLast().title, u("信息"));
                       // The window's grid is checked here and the ddd table after closing, so a
                       // row that vanished from the view alone, or from the table alone, would be
                       // caught.
                       QCOMPARE(w->lineGrid()->model()->rowCount(), linesLeft);
                   });
        QCOMPARE(p.t->scalar(u("SELECT count(*) FROM ddd")).toInt(), linesLeft);
    }
};

// QTEST_MAIN supplies the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPickWindows)
#include "tst_pickwindows.moc"
