/*
 * Operates DocumentWindow through its named widgets, as a user would, and checks both what the
 * window shows and what reaches the database. Each test builds its own TestDatabase;
 * ScriptedPrompter records the messages shown and supplies answers to questions. Purchases are
 * stored in purm with lines in purd, returns in thm with lines in thd, and posting moves the stock
 * in sp. The day is set before the window is shown, because the document numbers and dates
 * expected here derive from it.
 */
#include "core/Rights.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "masterdata/ProductPicking.h"
#include "printing/LayoutStore.h"
#include "report/ui/ReportPreview.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "trading/DocumentWindow.h"
#include "widgets/DateBox.h"
#include "DocumentWindowTesting.h"
#include "trading/PurchaseProductPicker.h"
#include "trading/ReturnLinePicker.h"
#include "widgets/DataGrid.h"
#include "widgets/TickListModel.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;
using namespace ostrel::test;

namespace {
// Fixes the year and month inside document numbers: a first purchase on this day is JH2026050001
// and a first return TH2026050001.
const QDate Today(2026, 5, 14);

// Three products with different starting stocks: 5, NULL and 0. The NULL lets a test show that
// posting counts a missing stock as 0. 螺丝 and 螺母 share their first character, so that typing it is
// ambiguous.
void addProducts(Database& db)
{
    db.execute(u("INSERT INTO sp (商品编号, 名称, 单位, 进价, 售价, 库存) VALUES "
                 "('A1', '螺丝', '盒', 2, 10, 5), ('B2', '垫片', '包', 3, 12, NULL), ('C3', '螺母', '个', 1, 4, 0)"));
}

// A NULL stock reads back as 0.0, so this helper cannot tell an unset stock from an empty one.
double stock(Database& db, const QString& code)
{
    return db.scalar(u("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{u("c"), code}}).toDouble();
}

// Works for header and line tables alike, since both carry 单据编号. A table name cannot be a bound
// parameter, so it is placed in the text, while the number is bound.
int count(Database& db, const QString& table, const QString& number)
{
    return db.scalar(u("SELECT count(*) FROM %1 WHERE 单据编号 = :n").arg(table), {{u("n"), number}}).toInt();
}

// The ticks of a pick grid set as a user clicks them.
void tick(DataGrid* grid, const QList<int>& rows)
{
    // This toggles, so a row that is already ticked would lose its tick. A failing QVERIFY leaves
    // just this helper; the calling test is marked failed but runs on.
    for (int row : rows)
        QVERIFY(grid->toggleTick(grid->model()->index(row, grid->columnOf(QStringLiteral("选择")))));
}

// Gives the displayed texts in row order, so comparing the result checks the sorting as well as
// the contents.
QStringList column(DataGrid* grid, const QString& field)
{
    QStringList r;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        r << grid->cellText(row, field);
    return r;
}

// Delivery notes of 客户甲: SH001 with two lines, SH002 with one.
void addNotes(Database& db)
{
    // SH009 belongs to another customer and has no lines; it is there to prove that a picker for
    // 客户甲 leaves it out.
    db.execute(u("INSERT INTO shd (送货单号, 客户名称, 日期) VALUES ('SH001', '客户甲', '2026年05月01日'), "
                 "('SH002', '客户甲', '2026年05月02日'), ('SH009', '客户乙', '2026年05月03日')"));
    // The first amount is deliberately not what the line works out to: 3 × 10 at 90 % is 27, not
    // 30.51. That lets a test tell a copied amount from a recalculated one.
    db.execute(
        u("INSERT INTO shdsp (送货单号, id, 商品编号, 名称, 单位, 数量, 售价, 折扣, 金额) VALUES "
          "('SH001', 1, 'A1', '螺丝', '盒', 3, 10, 90, 30.51), ('SH001', 2, 'B2', '垫片', '包', 4, 12, NULL, 48), "
          "('SH002', 1, 'C3', '螺母', '个', 6, 4, NULL, 24)"));
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data supplies the rows for the test of
// the same name and does not run as a test itself.
class TestDocumentWindow : public QObject {
    Q_OBJECT
private slots:
    void purchaseSavedPostedOnceCopiedAndFound();
    void returnPostedRaisesStock();
    void closingKeepsTheTyping();
    void pickedProductFillsTheCurrentLine();
    void printsOnTheStoredLayout_data();
    void printsOnTheStoredLayout();
    void controlsOfEachKind_data();
    void controlsOfEachKind();
    void purchasePickerAddsTheTickedProducts_data();
    void purchasePickerAddsTheTickedProducts();
    void returnPickerTakesDeliveredLines();
    void postedDocumentTakesNoPickedLines();
    void editsAnotherWorkstationMadeStale_data();
    void editsAnotherWorkstationMadeStale();
    void closingOffersToDropARefusedWrite();
    void midnightPassesWhileTheWindowLives();
    void browseRowIsTheCurrentDocument();
    void currentDocumentPastTheFirstPageIsHighlighted();
    void deletingANewDocumentDropsTheTyping();
    void pickAfterAScanAddsALine();
    void newDocumentShowsNoOldWarehouse();
    void writesTakeTheCellBeingTyped_data();
    void writesTakeTheCellBeingTyped();
};

// Follows one purchase through its whole life: typed, saved, posted, posted again, copied, found
// in the browse list, and the copy deleted. The steps build on each other, so the later stock and
// row counts depend on the earlier ones.
void TestDocumentWindow::purchaseSavedPostedOnceCopiedAndFound()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    // Set before show, because the blank document the window opens with already displays a number
    // and a date taken from this day.
    w.setToday(Today);
    w.show();
    click(w, "BitBtn1");
    QCOMPARE(child<QLineEdit>(w, u("czedit"))->text(), u("张三"));
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), u("JH2026050001"));

    child<QLineEdit>(w, u("gysedit"))->insert(u("供甲"));
    child<QLineEdit>(w, u("ckedit"))->insert(u("一号仓"));
    enter(w, u("sp"), u("a1")); // one match: a line at the product's price
    enter(w, u("sp"), u("A1")); // the same product again: one more
    enter(w, u("sp"), u("X9")); // no match: a line with the typed code
    // The search text 螺 begins the names of both A1 and C3, so the window cannot choose and
    // signals instead. The second signal argument carries the typed text on to the product window.
    QSignalSpy pick(&w, &DocumentWindow::productPickRequested);
    enter(w, u("sp"), u("螺")); // several matches: the product window picks
    QCOMPARE(pick.size(), 1);
    QCOMPARE(pick.first().at(1).toString(), u("螺"));
    auto* grid = child<DataGrid>(w, u("jhgrid"));
    // Four entries leave two lines: the repeated A1 was merged, X9 got its own line, and the
    // ambiguous text added none.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->cellText(0, u("数量")), u("2"));
    QCOMPARE(grid->cellText(0, u("金额")), u("4.00"));
    // Line X9 comes to 4 × 1.5 at 50 % = 3, which with the 4.00 of line A1 gives the footer its 7.
    type(grid, 1, u("进价"), u("1.5"));
    type(grid, 1, u("数量"), u("4"));
    type(grid, 1, u("折扣"), u("50"));
    QCOMPARE(grid->footerValue(u("金额")).toDouble(), 7.0);
    // Neither the unknown code nor the ambiguous one may interrupt scanning with a message.
    QVERIFY(prompter.texts().isEmpty());

    click(w, "BitBtn5");
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().savedText);
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Information);
    const QString number = w.currentNumber();
    // Saving takes the number that was displayed before, as no other document claimed it in
    // between.
    QCOMPARE(number, u("JH2026050001"));
    QCOMPARE(t->scalar(u("SELECT 供应商 FROM purm WHERE 单据编号 = :n"), {{u("n"), number}}).toString(), u("供甲"));
    QCOMPARE(count(t.db(), u("purd"), number), 2);

    click(w, "BitBtn6");
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().doneText);
    // Stock was 5 and the line holds 2.
    QCOMPARE(stock(t.db(), u("A1")), 7.0);
    QCOMPARE(child<QLineEdit>(w, u("ztedit"))->text(), u("已更新"));
    // Posting locks the document in two places, the header panel and the grid cells; both are
    // checked because they are locked separately.
    QVERIFY(!child<QWidget>(w, u("tpan"))->isEnabled());
    QVERIFY(!grid->isCellEditable(0, grid->columnOf(u("数量"))));

    click(w, "BitBtn6"); // a second post moves nothing
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().doneAgainText);
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
    QCOMPARE(stock(t.db(), u("A1")), 7.0);
    // The code sp lacked became a product on saving (是否追加进货商品), and took its 4 in.
    QCOMPARE(stock(t.db(), u("X9")), 4.0);

    // A copy keeps the supplier and the lines but takes the next number and an empty state. It can
    // therefore be edited again, and the stock stays at 7 until the copy itself is posted.
    click(w, "BitBtn2");
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().copiedText);
    const QString copy = w.currentNumber();
    QCOMPARE(copy, u("JH2026050002"));
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), copy);
    QCOMPARE(child<QLineEdit>(w, u("ztedit"))->text(), QString());
    QCOMPARE(child<QLineEdit>(w, u("gysedit"))->text(), u("供甲"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(grid->isCellEditable(0, grid->columnOf(u("数量"))));
    QCOMPARE(stock(t.db(), u("A1")), 7.0);

    auto* browse = child<DataGrid>(w, u("jhmgrid"));
    // The last four digits, 0002, match just the copy. The same box also searches the supplier,
    // which is why 供甲 further down finds both documents.
    QTest::keyClicks(child<QLineEdit>(w, u("jhloc")), copy.right(4));
    QCOMPARE(browse->model()->rowCount(), 1);
    QCOMPARE(browse->cellText(0, u("单据编号")), copy);
    // The lines grid below the list follows the row the search left, without a click on it.
    QCOMPARE(child<DataGrid>(w, u("jhdgrid"))->model()->rowCount(), 2);
    child<QLineEdit>(w, u("jhloc"))->setText(u("供甲"));
    QCOMPARE(browse->model()->rowCount(), 2);

    // The open copy goes once confirmed; the posted source stays.
    prompter.answerQuestion(true);
    // The answer is scripted before the click, because the question is asked while the click is
    // being handled.
    click(w, "BitBtn4");
    QCOMPARE(prompter.shown().last().kind, u("question"));
    QCOMPARE(prompter.shown().last().text, DocumentKind::purchase().deleteQuestionText + u("\n单据编号：") + copy);
    QCOMPARE(count(t.db(), u("purm"), copy), 0);
    QCOMPARE(count(t.db(), u("purd"), copy), 0);
    QCOMPARE(count(t.db(), u("purm"), number), 1);
    // The search for 供甲 is still in force, so the one row left is the posted source; the list was
    // read again after the deletion.
    QCOMPARE(browse->model()->rowCount(), 1);
}

// Covers a return posted without saving it first, with a product whose stock is still NULL, and
// the refusal to delete it afterwards.
void TestDocumentWindow::returnPostedRaisesStock()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::returns(), DocumentWindowLook::returns());
    w.setToday(Today);
    w.show();
    // The window opens on a blank return that is ready for typing, so no button is pressed to
    // begin one.
    QCOMPARE(child<QLineEdit>(w, u("thdno"))->text(), u("TH2026050001"));
    child<QLineEdit>(w, u("khedit"))->insert(u("客户乙"));
    child<QAction>(w, u("additem"))->trigger();
    auto* grid = child<DataGrid>(w, u("thgrid"));
    type(grid, 0, u("商品编号"), u("B2"));
    type(grid, 0, u("售价"), u("12"));
    type(grid, 0, u("数量"), u("3"));
    // The field is 售价 but its column is headed 单价, so code must address the column by field name
    // and not by title.
    QCOMPARE(grid->columnTitle(u("售价")), u("单价"));
    QCOMPARE(grid->cellText(0, u("金额")), u("36.00"));

    press(w, u("更新库存&U")); // posting stores the document first
    // Exactly one message: the save that comes before posting stays silent.
    QCOMPARE(prompter.texts(), QStringList{DocumentKind::returns().doneText});
    // B2 had a NULL stock, which counts as 0 here: 0 + 3 = 3. Adding to NULL in SQL would give
    // NULL and lose the goods.
    QCOMPARE(stock(t.db(), u("B2")), 3.0);
    QCOMPARE(t->scalar(u("SELECT 金额 FROM thd WHERE 单据编号 = :n"), {{u("n"), w.currentNumber()}}).toDouble(), 36.0);
    QCOMPARE(t->scalar(u("SELECT 客户名称 FROM thm WHERE 单据编号 = :n"), {{u("n"), w.currentNumber()}}).toString(),
             u("客户乙"));

    // A posted return is deleted by 管理 only.
    press(w, u("删除 &D"));
    // The user holds Right::Operate. That was enough to delete an unposted purchase, but not a
    // posted return.
    QCOMPARE(prompter.lastText(), DocumentKind::returns().deleteRefusedText);
    QCOMPARE(count(t.db(), u("thm"), w.currentNumber()), 1);
}

// Closing saves by itself. The same window object is closed twice, first empty and then with a
// line, to show that the empty one leaves no trace.
void TestDocumentWindow::closingKeepsTheTyping()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    click(w, "BitBtn8"); // nothing typed: nothing stored, no number taken
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 0);
    w.show();
    enter(w, u("sp"), u("C3"));
    click(w, "BitBtn8");
    QVERIFY(!w.isVisible());
    // The line is stored under the first number of the month, so the empty close before it used
    // none up.
    QCOMPARE(count(t.db(), u("purd"), u("JH2026050001")), 1);
    QVERIFY(prompter.texts().isEmpty());
}

// A product taken from the product window goes into the current line if that line has no product
// yet. The same call must be refused once the document is posted.
void TestDocumentWindow::pickedProductFillsTheCurrentLine()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    // The whole sp row is passed on, and purchaseLine turns it into the fields of a purchase line.
    const QVariantMap product = t->rows(u("SELECT * FROM sp WHERE 商品编号 = 'B2'")).value(0);
    child<QAction>(w, u("additem"))->trigger();
    auto* grid = child<DataGrid>(w, u("jhgrid"));
    // The quantity is typed before the product is chosen; filling the line must keep it, giving 2
    // × 3 = 6.00.
    type(grid, 0, u("数量"), u("2"));
    w.takeProduct(ProductPicking::purchaseLine(product));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->cellText(0, u("名称")), u("垫片"));
    QCOMPARE(grid->cellText(0, u("金额")), u("6.00"));

    // The amount has to go with the price, since 6.00 for a quantity of 2 would give the price
    // back.
    w.setPricesHidden(true);
    QVERIFY(!grid->isColumnVisible(u("进价")));
    QVERIFY(!grid->isColumnVisible(u("金额")));
    QVERIFY(grid->isColumnVisible(u("数量")));

    // The document was not saved before this; posting stores it and locks it.
    click(w, "BitBtn6");
    w.takeProduct(ProductPicking::purchaseLine(product)); // a posted document takes nothing more
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().addRefusedText);
    QCOMPARE(grid->model()->rowCount(), 1);
    // Scanning reaches the document by another path than takeProduct, so its refusal is checked on
    // its own.
    enter(w, u("sp"), u("A1"));
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().addRefusedText);
    QCOMPARE(grid->model()->rowCount(), 1);
}

// One row for each document kind with its own layout, and one whose layout has been emptied. The
// kind travels as an int and is cast back in the test.
void TestDocumentWindow::printsOnTheStoredLayout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("emptyLayout");
    QTest::addColumn<QString>("printCaption");
    QTest::newRow("purchase on 入库单") << int(DocumentKind::Id::Purchase) << false << u("打印入库单&P");
    QTest::newRow("return on 退货单") << int(DocumentKind::Id::Return) << false << u("打印退货单&P");
    QTest::newRow("order on 客户订单") << int(DocumentKind::Id::Order) << false << u("打印 &P");
    QTest::newRow("empty layout: nothing") << int(DocumentKind::Id::Purchase) << true << u("打印入库单&P");
}

// Prints an unsaved document and reads the texts back from the preview's prepared pages, so no
// printer is involved.
void TestDocumentWindow::printsOnTheStoredLayout()
{
    QFETCH(int, kind);
    QFETCH(bool, emptyLayout);
    QFETCH(QString, printCaption);
    TestDatabase t;
    addProducts(t.db());
    // The empty layout is stored under the name the purchase prints on, before the window is
    // built.
    if (emptyLayout)
        LayoutStore(t.db()).save(u("入库单"), {});
    ScriptedPrompter prompter;
    const auto id = DocumentKind::Id(kind);
    DocumentWindow w(t.db(), user(Right::Operate),
                     id == DocumentKind::Id::Purchase ? DocumentKind::purchase()
                     : id == DocumentKind::Id::Return ? DocumentKind::returns()
                                                      : DocumentKind::order(),
                     id == DocumentKind::Id::Purchase ? DocumentWindowLook::purchase()
                     : id == DocumentKind::Id::Return ? DocumentWindowLook::returns()
                                                      : DocumentWindowLook::order());
    w.setToday(Today);
    w.show();
    press(w, u("增加 &A"));
    // The order window has a combo box for the customer where the other two have a plain line
    // edit, so typing goes to the combo's inner line edit.
    QLineEdit* party = id == DocumentKind::Id::Purchase ? child<QLineEdit>(w, u("gysedit"))
                       : id == DocumentKind::Id::Return ? child<QLineEdit>(w, u("khedit"))
                                                        : child<QComboBox>(w, u("khmc"))->lineEdit();
    party->insert(u("对方甲"));
    // The company name changes after the window is open, so finding it on the page shows that it
    // is read at printing time.
    t->execute(u("UPDATE 销货单位 SET 中文名称 = '东方五金商行'"));
    // The line goes in without a price. The price field differs between the kinds, so it is set
    // through priceField, and 2 × 5 gives the total of ten that is expected in capitals below.
    const int row = w.lines()->appendLine({{u("商品编号"), u("A1")}, {u("名称"), u("螺丝")}, {u("数量"), 2}});
    QVERIFY(row == 0);
    QVERIFY(w.lines()->setValue(row, w.kind().priceField, u("5")));
    press(w, printCaption); // printing stores the document first
    QVERIFY(!w.currentNumber().isEmpty());
    auto* preview = w.findChild<report::ReportPreview*>();
    // An empty layout yields no preview at all, and no message either.
    QCOMPARE(preview != nullptr, !emptyLayout);
    QVERIFY(prompter.texts().isEmpty());
    if (!preview)
        return;
    // The texts of all pages are joined with a bar, so that two neighbouring items cannot run
    // together and match by accident. The joined text is also what a failure prints.
    QStringList texts;
    for (const report::PreparedPage& page : preview->prepared().pages)
        for (const report::PlacedItem& item : page.items)
            texts << item.text;
    const QString all = texts.join(QLatin1Char('|'));
    QVERIFY2(all.contains(w.currentNumber()), qPrintable(all));
    QVERIFY2(all.contains(u("对方甲")), qPrintable(all));
    QVERIFY2(all.contains(u("螺丝")), qPrintable(all));
    QVERIFY2(all.contains(u("东方五金商行")), qPrintable(all)); // the company heads the page
    QVERIFY2(all.contains(u("壹拾圆整")), qPrintable(all));     // the total in capitals
    preview->close();
}

// Lists the object names that the tests and the window code find widgets by. The captions show
// that the print button has a different name in each window.
void TestDocumentWindow::controlsOfEachKind_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("printCaption");
    QTest::newRow("purchase") << true << u("TJhForm")
                              << QStringList{u("jcdno"), u("sck"),     u("ckedit"), u("czedit"), u("sdt"), u("dtedit"),
                                             u("sgys"),  u("gysedit"), u("jhgrid"), u("jhloc"),  u("sp"),  u("tpan")}
                              << u("打印入库单&P");
    QTest::newRow("return") << false << u("TthForm")
                            << QStringList{u("thdno"),  u("sck"), u("ckedit"), u("czedit"), u("sdt"),
                                           u("dtedit"), u("skh"), u("khedit"), u("thgrid"), u("tpan")}
                            << u("打印退货单&P");
}

// The window is built but not shown, so the widgets and titles checked here have to exist after
// construction.
void TestDocumentWindow::controlsOfEachKind()
{
    QFETCH(bool, purchase);
    QFETCH(QString, form);
    QFETCH(QStringList, names);
    QFETCH(QString, printCaption);
    TestDatabase t;
    DocumentWindow w(t.db(), user(Right::Operate), purchase ? DocumentKind::purchase() : DocumentKind::returns(),
                     purchase ? DocumentWindowLook::purchase() : DocumentWindowLook::returns());
    QCOMPARE(w.objectName(), form);
    for (const QString& name : names)
        QVERIFY2(w.findChild<QWidget*>(name), qPrintable(name));
    // The scan box belongs to the purchase window; finding one in the return window fails the
    // test.
    QCOMPARE(w.findChild<QLineEdit*>(u("sp")) != nullptr, purchase);
    // The same name can mean different buttons: BitBtn8 prints in the return window but closes the
    // purchase window.
    QCOMPARE(child<QPushButton>(w, purchase ? u("BitBtn7") : u("BitBtn8"))->text(), printCaption);
    auto* grid = w.findChild<DataGrid*>(purchase ? u("jhgrid") : u("thgrid"));
    QCOMPARE(grid->columnTitle(u("折扣")), u("折扣(%)"));
    // The word for the total stands in the footer of the 单位 column, which has no sum of its own to
    // show.
    QCOMPARE(grid->footerText(grid->columnOf(u("单位"))), u("合计："));
    QCOMPARE(grid->isColumnVisible(u("产地")), purchase);
}

// The three ways to open the supplier's picker; they must lead to the same dialog.
void TestDocumentWindow::purchasePickerAddsTheTickedProducts_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("popup") << u("popup");
    QTest::newRow("double click on the empty grid") << u("double click");
    QTest::newRow("the code's button") << u("ellipsis");
}

// Takes products from the supplier price picker into a new purchase, then changes supplier, hides
// prices and closes the window while the same picker object lives on.
void TestDocumentWindow::purchasePickerAddsTheTickedProducts()
{
    QFETCH(QString, opener);
    TestDatabase t;
    addProducts(t.db());
    // B2 has a price from 供甲, C3 one from 供乙, and A1 none from anyone. A picker for 供甲 therefore
    // offers A1 and B2: a product with no supplier price stays on offer, while one priced by
    // another supplier alone does not.
    t->execute(u("INSERT INTO gysdj (商品编号, 供应商名称, 供应商价格, 备注) VALUES "
                 "('B2', '供甲', 2.5, '合同价'), ('C3', '供乙', 0.9, NULL)"));
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    child<QLineEdit>(w, u("gysedit"))->insert(u("供甲"));
    auto* lines = child<DataGrid>(w, u("jhgrid"));
    QSignalSpy productWindow(&w, &DocumentWindow::productPickRequested);
    // The double click lands in the viewport while the grid has no lines, and the ellipsis signal
    // is emitted directly in place of the cell button.
    if (opener == u("popup"))
        child<QAction>(w, u("pickitem"))->trigger();
    else if (opener == u("double click"))
        QTest::mouseDClick(lines->view()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    else
        emit lines->ellipsisClicked({});
    // Opening the picker must not also ask for the general product window.
    QCOMPARE(productWindow.size(), 0);

    auto* picker = child<QDialog>(w, u("TxzjhcpForm"));
    QVERIFY(picker->isVisible());
    QVERIFY(!picker->isModal()); // the purchase window stays usable beside it
    QCOMPARE(picker->windowTitle(), u("选择产品"));
    auto* grid = child<DataGrid>(*picker, u("grid"));
    QCOMPARE(column(grid, u("商品编号")), (QStringList{u("A1"), u("B2")})); // C3 is 供乙's alone
    QCOMPARE(grid->columnTitle(u("进价")), u("单价"));
    // Ticked in reverse, yet the lines are expected as A1 then B2: they are added in grid order,
    // not in the order of ticking.
    tick(grid, {1, 0});
    click(*picker, "okButton");

    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().last().title, u("信息"));
    QCOMPARE(prompter.shown().last().text, PurchaseProductPicker::addedText());
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Information);
    QCOMPARE(column(lines, u("商品编号")), (QStringList{u("A1"), u("B2")}));
    // The supplier's 2.5 wins over the 3 stored with the product, and the remark comes from the
    // same supplier row.
    QCOMPARE(w.lines()->value(1, u("进价")).toDouble(), 2.5);
    QCOMPARE(w.lines()->value(1, u("备注")).toString(), u("合同价"));
    // The picker does not assume a quantity; the cell stays null for the user to type.
    QVERIFY(w.lines()->value(0, u("数量")).isNull());
    // Written at once: a new document is numbered by that write.
    QCOMPARE(w.currentNumber(), u("JH2026050001"));
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), w.currentNumber());
    QCOMPARE(t->texts(u("SELECT 商品编号 FROM purd WHERE 单据编号 = 'JH2026050001' ORDER BY ID")),
             (QStringList{u("A1"), u("B2")}));
    QCOMPARE(t->scalar(u("SELECT 供应商 FROM purm WHERE 单据编号 = 'JH2026050001'")).toString(), u("供甲"));
    QVERIFY(picker->isVisible());
    auto* list = qobject_cast<TickListModel*>(grid->model());
    QVERIFY(list && !list->isTicked(0) && !list->isTicked(1)); // the ticks are cleared

    // More picked into the same document.
    tick(grid, {0});
    click(*picker, "okButton");
    // A1 is already in the document, yet picking it adds a third line. Scanning the same code
    // would have raised the quantity instead.
    QCOMPARE(count(t.db(), u("purd"), u("JH2026050001")), 3);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 1);

    // Another supplier named in the header: the open picker offers that supplier's prices.
    auto* supplier = child<QLineEdit>(w, u("gysedit"));
    supplier->setText(u("供乙"));
    // QLineEdit::setText does not emit editingFinished, so the test emits it to stand for the user
    // leaving the field.
    emit supplier->editingFinished();
    QVERIFY(column(grid, u("商品编号")).contains(u("C3")));
    QCOMPARE(child<QLabel>(*picker, u("contextlabel"))->text(), u("供应商：供乙"));
    click(*picker, "closeButton");
    QVERIFY(!picker->isVisible());

    // 不显示单价 hides the price in the picker too; closing the window closes the picker.
    w.setPricesHidden(true);
    // The picker pointer found earlier is used again: closing the dialog hides it, and opening
    // shows the same object, so it must not delete itself on close.
    child<QAction>(w, u("pickitem"))->trigger();
    QVERIFY(picker->isVisible());
    QVERIFY(!grid->isColumnVisible(u("进价")));
    click(w, "BitBtn8");
    QVERIFY(!w.isVisible());
    QVERIFY(!picker->isVisible());
}

// Picks delivered goods into a return. Unlike the purchase picker, this one needs a customer
// first, is modal, and brings quantities and charged amounts along with the products.
void TestDocumentWindow::returnPickerTakesDeliveredLines()
{
    TestDatabase t;
    addProducts(t.db());
    addNotes(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::returns(), DocumentWindowLook::returns());
    w.setToday(Today);
    w.show();
    auto* button = child<QPushButton>(w, u("Button1"));
    QCOMPARE(button->text(), u("选择送货产品"));
    QVERIFY(child<QWidget>(w, u("tpan"))->isAncestorOf(button));
    click(w, "Button1");
    QCOMPARE(prompter.texts(), QStringList{ReturnLinePicker::noCustomerText()});
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
    // The refusal comes before the dialog is created, so there is none to be found, not even a
    // hidden one.
    QVERIFY(!w.findChild<QDialog*>(u("TxzthForm")));

    child<QLineEdit>(w, u("khedit"))->insert(u("客户甲"));
    click(w, "Button1");
    auto* picker = child<QDialog>(w, u("TxzthForm"));
    QVERIFY(picker->isVisible());
    // The dialog is modal, yet the click has already returned. It is thus opened without a
    // blocking exec, which would have held the test here.
    QVERIFY(picker->isModal());
    QCOMPARE(picker->windowTitle(), u("选择退货产品"));
    auto* notes = child<DataGrid>(*picker, u("shdgrid"));
    auto* delivered = child<DataGrid>(*picker, u("shdspgrid"));
    // The later note comes first: SH002 is dated a day after SH001. SH009 is missing because it
    // belongs to 客户乙.
    QCOMPARE(column(notes, u("送货单号")), (QStringList{u("SH002"), u("SH001")}));
    QCOMPARE(column(delivered, u("商品编号")), QStringList{u("C3")}); // the first note's lines
    QVERIFY(!notes->isCellEditable(0, notes->columnOf(u("送货单号"))));
    QVERIFY(!delivered->isCellEditable(0, delivered->columnOf(u("数量"))));
    // Moving the current row is enough to load that note's lines; the test ticks nothing until
    // they have changed.
    notes->setCurrentCell(1, notes->columnOf(u("送货单号")));
    QCOMPARE(column(delivered, u("商品编号")), (QStringList{u("A1"), u("B2")}));
    tick(delivered, {0, 1});
    click(*picker, "okButton");

    QCOMPARE(prompter.lastText(), ReturnLinePicker::addedText());
    QCOMPARE(prompter.shown().last().title, u("信息"));
    QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Information);
    QVERIFY(picker->isVisible()); // open for further notes
    QCOMPARE(w.lines()->rowCount(), 2);
    QCOMPARE(w.lines()->value(0, u("数量")).toDouble(), 3.0);
    // The amount is taken over from the delivery note. Working it out again from 3 × 10 at 90 %
    // would refund 27 instead of the 30.51 charged.
    QCOMPARE(w.lines()->value(0, u("金额")).toDouble(), 30.51); // as charged
    QCOMPARE(w.lines()->value(1, u("金额")).toDouble(), 48.0);
    const QString number = w.currentNumber();
    QCOMPARE(number, u("TH2026050001"));
    // Each return line records the delivery note it came from, which is why the number appears
    // once per line.
    QCOMPARE(t->texts(u("SELECT 送货单号 FROM thd WHERE 单据编号 = :n ORDER BY ID"), {{u("n"), number}}),
             (QStringList{u("SH001"), u("SH001")}));
    QCOMPARE(t->texts(u("SELECT 数量 FROM thd WHERE 单据编号 = :n ORDER BY ID"), {{u("n"), number}}),
             (QStringList{u("3"), u("4")}));

    // The search box narrows the notes; another note's line joins the same return.
    QTest::keyClicks(child<QLineEdit>(*picker, u("shdloc")), u("002"));
    // The search matches inside the number, not just at its start, and the remaining note becomes
    // current so that its lines load.
    QCOMPARE(column(notes, u("送货单号")), QStringList{u("SH002")});
    QCOMPARE(column(delivered, u("商品编号")), QStringList{u("C3")});
    tick(delivered, {0});
    click(*picker, "okButton");
    // Two lines from SH001 and one from SH002 sit in one return; a second round of picking must
    // not start another document.
    QCOMPARE(count(t.db(), u("thd"), number), 3);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM thm")).toInt(), 1);
    click(*picker, "closeButton");
    QVERIFY(!picker->isVisible());

    // The popup's first item opens the same picker; the code's button keeps the product window.
    QAction* item = child<QAction>(w, u("pickitem"));
    QCOMPARE(item->text(), u("选择送货产品&S"));
    item->trigger();
    QVERIFY(picker->isVisible());
    click(*picker, "closeButton");
    QSignalSpy productWindow(&w, &DocumentWindow::productPickRequested);
    emit child<DataGrid>(w, u("thgrid"))->ellipsisClicked({});
    QCOMPARE(productWindow.size(), 1);
    // The first signal argument tells the product window what it is picking for.
    QCOMPARE(productWindow.first().at(0).value<ProductPickMode>(), ProductPickMode::Return);
}

// Checks that a posted document refuses picked lines both when a picker is opened and when an open
// one tries to add. The second case matters because the purchase picker is not modal, so posting
// can happen beside it.
void TestDocumentWindow::postedDocumentTakesNoPickedLines()
{
    TestDatabase t;
    addProducts(t.db());
    addNotes(t.db());
    ScriptedPrompter prompter;
    DocumentWindow purchase(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    purchase.setToday(Today);
    purchase.show();
    enter(purchase, u("sp"), u("C3"));
    child<QAction>(purchase, u("pickitem"))->trigger();
    auto* picker = child<QDialog>(purchase, u("TxzjhcpForm"));
    // Ticked before posting, so the refusal further down is due to the document's state and not to
    // an empty selection.
    tick(child<DataGrid>(*picker, u("grid")), {0});
    click(purchase, "BitBtn6"); // posted while the picker is open
    // Drops the message from posting, so that the comparison below sees just the refusal.
    prompter.clear();
    click(*picker, "okButton");
    QCOMPARE(prompter.texts(), QStringList{DocumentKind::purchase().addRefusedText});
    // The line count is checked in the window and in the table, as a picked line is normally
    // written at once.
    QCOMPARE(purchase.lines()->rowCount(), 1);
    QCOMPARE(count(t.db(), u("purd"), purchase.currentNumber()), 1);
    click(*picker, "closeButton");
    // Opening is refused as well, and the existing dialog stays hidden.
    child<QAction>(purchase, u("pickitem"))->trigger();
    QCOMPARE(prompter.lastText(), DocumentKind::purchase().addRefusedText);
    QVERIFY(!picker->isVisible());

    DocumentWindow returns(t.db(), user(Right::Operate), DocumentKind::returns(), DocumentWindowLook::returns());
    returns.setToday(Today);
    returns.show();
    child<QLineEdit>(returns, u("khedit"))->insert(u("客户甲"));
    child<QAction>(returns, u("additem"))->trigger();
    type(child<DataGrid>(returns, u("thgrid")), 0, u("商品编号"), u("C3"));
    press(returns, u("更新库存&U"));
    prompter.clear();
    child<QAction>(returns, u("pickitem"))->trigger();
    QCOMPARE(prompter.texts(), QStringList{DocumentKind::returns().addRefusedText});
    QVERIFY(!returns.findChild<QDialog*>(u("TxzthForm")));
    // The button is disabled through the header panel that contains it. isEnabledTo takes such
    // parents into account up to the window.
    QVERIFY(!child<QPushButton>(returns, u("Button1"))->isEnabledTo(&returns)); // on the locked header
}

// A document can go stale in two ways. A posted one can still be read again, while a deleted one
// has nothing left to read.
void TestDocumentWindow::editsAnotherWorkstationMadeStale_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("posted there") << false;
    QTest::newRow("deleted there") << true;
}

// One document is changed here and meanwhile posted or deleted over a second connection. The
// window must notice this when it tries to write, keep the user's edits until they agree to drop
// them, and write none of them.
void TestDocumentWindow::editsAnotherWorkstationMadeStale()
{
    QFETCH(bool, deleted);
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    child<QLineEdit>(w, u("gysedit"))->insert(u("供甲"));
    enter(w, u("sp"), u("A1"));
    click(w, "BitBtn5");
    const QString number = w.currentNumber();
    QCOMPARE(number, u("JH2026050001"));
    child<QLineEdit>(w, u("gysedit"))->setText(u("供乙")); // unsaved here

    // The other workstation is a second database connection used by TradingDocuments directly, so
    // this window gets no notice of the change.
    auto other = t.openSecond();
    TradingDocuments there(*other, user(Right::Manage), DocumentKind::purchase());
    QVERIFY(deleted ? there.remove(number).done : there.post(number).done);

    // Closing says what happened there and offers to drop the edits; kept, the window stays.
    prompter.clear();
    // No answer is scripted here; the window staying open shows that the question was taken as
    // declined.
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().last().kind, u("question"));
    const QString said = prompter.shown().last().text;
    QVERIFY2(said.startsWith(deleted ? u("单据已被其他工作站删除") : u("单据已被其他工作站过账")), qPrintable(said));
    QVERIFY(said.contains(number));
    // A posted document still exists, so the window shows its new state and locks the header even
    // though the edits were kept.
    if (!deleted) {
        QCOMPARE(child<QLineEdit>(w, u("ztedit"))->text(), u("已更新")); // the state read again
        QVERIFY(!child<QWidget>(w, u("tpan"))->isEnabled());
    }
    // Another button meets the same, not a bare refusal.
    prompter.clear();
    // Starting a new document would abandon the edits too, so it must ask the same question and
    // stay on the old number.
    click(w, "BitBtn1");
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().last().text, said);
    QCOMPARE(w.currentNumber(), number);

    // Dropped: the window closes, and nothing of the edit was written.
    prompter.answerQuestion(true);
    w.close();
    QVERIFY(!w.isVisible());
    // 供乙 was typed but not saved, so it must not appear in any stored header. In the deleted case
    // the table is empty, which shows that closing did not store the document anew.
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm WHERE 供应商 = :s"), {{u("s"), u("供乙")}}).toInt(), 0);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), deleted ? 0 : 1);
}

// Closing normally saves. When the save is refused because of the date, the user needs a way out,
// so the question gives the reason and offers to drop the edits.
void TestDocumentWindow::closingOffersToDropARefusedWrite()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::returns(), DocumentWindowLook::returns());
    w.setToday(Today);
    w.show();
    child<QLineEdit>(w, u("khedit"))->insert(u("客户甲"));
    // A return with a customer but no lines can be saved; posting is stricter, as the purchase
    // test on the browse list shows.
    press(w, u("保存 &S"));
    const QString number = w.currentNumber();
    // 30 February has the right form but is no real day. The cleared field that follows gets a
    // different message, so the two cases stay distinguishable.
    child<QLineEdit>(w, u("dtedit"))->setText(u("2026-02-30"));
    press(w, u("保存 &S"));
    QCOMPARE(prompter.lastText(), DateBox::unreadableText(u("2026-02-30")));
    child<QLineEdit>(w, u("dtedit"))->clear();
    press(w, u("保存 &S"));
    QCOMPARE(prompter.lastText(), CurrentDocument::emptyDateText());
    // The first ten characters are the date without any time part. Neither refused save has
    // changed the stored day.
    QCOMPARE(t->scalar(u("SELECT 日期 FROM thm WHERE 单据编号 = :n"), {{u("n"), number}}).toString().left(10),
             u("2026-05-14"));

    prompter.clear();
    w.close(); // the refusal, with the offer to drop: kept, the window stays
    QVERIFY(w.isVisible());
    QCOMPARE(prompter.shown().last().kind, u("question"));
    // The question begins with the reason for the refusal and adds the offer after it.
    QVERIFY(prompter.shown().last().text.startsWith(CurrentDocument::emptyDateText()));
    prompter.answerQuestion(true);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(t->scalar(u("SELECT 日期 FROM thm WHERE 单据编号 = :n"), {{u("n"), number}}).toString().left(10),
             u("2026-05-14"));
}

// The window asks its clock for the day again when it is shown, saves, copies or starts a
// document. The days cross a month end because the number counter starts again with each month.
void TestDocumentWindow::midnightPassesWhileTheWindowLives()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    // The clock lambda holds a reference to this variable, so assigning to it moves the window's
    // day. It is declared before the window so that it outlives it.
    QDate today(2026, 5, 31);
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setClock([&today] { return today; });
    w.show();
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), u("JH2026050001"));
    QCOMPARE(child<QLineEdit>(w, u("dtedit"))->text(), u("2026-05-31"));
    w.hide();

    today = QDate(2026, 6, 1); // the window is shown again the next day
    w.show();
    // The blank document was not stored, so showing the window again renews both its number and
    // its date.
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), u("JH2026060001"));
    QCOMPARE(child<QLineEdit>(w, u("dtedit"))->text(), u("2026-06-01"));
    enter(w, u("sp"), u("A1"));
    today = QDate(2026, 6, 2); // and midnight passes while it is typed
    press(w, u("保存 &S"));
    // Still the first number of June: the day moved on but the month did not. The date, which the
    // user left alone, becomes the day of saving.
    QCOMPARE(w.currentNumber(), u("JH2026060001"));
    QCOMPARE(t->scalar(u("SELECT 日期 FROM purm WHERE 单据编号 = :n"), {{u("n"), w.currentNumber()}}).toString().left(10),
             u("2026-06-02"));

    today = QDate(2026, 7, 1);
    press(w, u("复制 &C"));
    QCOMPARE(w.currentNumber(), u("JH2026070001"));
    QCOMPARE(child<QLineEdit>(w, u("dtedit"))->text(), u("2026-07-01"));
    today = QDate(2026, 7, 2);
    press(w, u("增加 &A"));
    // The copy already took 0001 in July, so the next document that month is 0002.
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), u("JH2026070002"));
    QCOMPARE(child<QLineEdit>(w, u("dtedit"))->text(), u("2026-07-02"));
}

// On the browse page the highlighted row and the current document are one and the same. The test
// moves the highlight and checks that posting, deleting and copying follow it.
void TestDocumentWindow::browseRowIsTheCurrentDocument()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    // The blank document the window opens with is not posted.
    press(w, u("更新库存&U"));
    // Posting a document without lines is refused, and nothing is stored on the way to that
    // refusal.
    QCOMPARE(prompter.lastText(), TradingDocuments::noLinesText(DocumentKind::purchase()));
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 0);

    // Two purchases of one piece each with different products, so that the stock tells which of
    // them was posted.
    for (const char* code : {"A1", "B2"}) {
        press(w, u("增加 &A"));
        enter(w, u("sp"), u(code));
        press(w, u("保存 &S"));
    }
    const QString first = u("JH2026050001");
    const QString second = u("JH2026050002");
    QCOMPARE(w.currentNumber(), second);

    auto* pages = child<QTabWidget>(w, u("pages"));
    pages->setCurrentIndex(1);
    auto* browse = child<DataGrid>(w, u("jhmgrid"));
    QCOMPARE(browse->model()->rowCount(), 2);
    // Switching to the list highlights the document that was being worked on, not simply the first
    // row.
    QCOMPARE(browse->cellText(browse->currentRow(), u("单据编号")), second);
    browse->setCurrentCell(0, browse->columnOf(u("单据编号")));
    QCOMPARE(browse->cellText(0, u("单据编号")), first);
    QCOMPARE(w.currentNumber(), first); // the highlighted row is the document
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), first);
    QCOMPARE(child<DataGrid>(w, u("jhdgrid"))->cellText(0, u("商品编号")), u("A1"));

    // 更新库存 posts the highlighted document.
    press(w, u("更新库存&U"));
    // A1 goes from 5 to 6. B2 stays unset, which the helper reads as 0, so the other document was
    // not touched.
    QCOMPARE(stock(t.db(), u("A1")), 6.0);
    QCOMPARE(stock(t.db(), u("B2")), 0.0);
    // Posting from the list leaves the user on the list.
    QCOMPARE(pages->currentIndex(), 1);

    // 删除 asks about the highlighted document by its number, and deletes that one.
    browse->setCurrentCell(1, browse->columnOf(u("单据编号")));
    QCOMPARE(w.currentNumber(), second);
    prompter.answerQuestion(true);
    press(w, u("删除 &D"));
    QVERIFY(prompter.shown().last().text.contains(second));
    QCOMPARE(count(t.db(), u("purm"), second), 0);
    QCOMPARE(count(t.db(), u("purm"), first), 1);

    // With no row highlighted the buttons say so and act on nothing, and no lines show.
    browse->setCurrentCell(0, browse->columnOf(u("单据编号")));
    QCOMPARE(w.currentNumber(), first);
    QCOMPARE(child<DataGrid>(w, u("jhdgrid"))->model()->rowCount(), 1);
    // A search that matches nothing leaves no current row. The lines grid must empty with it, or
    // it would show lines of a document that is no longer listed.
    child<QLineEdit>(w, u("jhloc"))->setText(u("没有这张单"));
    QCOMPARE(browse->model()->rowCount(), 0);
    QCOMPARE(child<DataGrid>(w, u("jhdgrid"))->model()->rowCount(), 0);
    prompter.clear();
    press(w, u("复制 &C"));
    QCOMPARE(prompter.texts(), QStringList{u("请先在列表中选中一张单据。")});
    // The refused copy wrote nothing; the posted first document is still the only one.
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 1);
}

// The browse list is read a page at a time; the document being worked on is
// highlighted (its lines below it, the buttons acting on it) even when it sorts
// past the rows read so far.
void TestDocumentWindow::currentDocumentPastTheFirstPageIsHighlighted()
{
    TestDatabase t;
    addProducts(t.db());
    QStringList older;
    // Numbers run from JH2026040001 to JH2026040250, padded to four digits. They sort before the
    // May number, so the document saved below comes after 250 others.
    for (int i = 1; i <= 250; ++i)
        older << u("('JH202604%1', '2026-04-30', '供甲')").arg(i, 4, 10, QLatin1Char('0'));
    t->execute(u("INSERT INTO purm (单据编号, 日期, 供应商) VALUES ") + older.join(u(", ")));
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    press(w, u("增加 &A"));
    enter(w, u("sp"), u("A1"));
    press(w, u("保存 &S"));
    const QString saved = u("JH2026050001");
    QCOMPARE(w.currentNumber(), saved);

    child<QTabWidget>(w, u("pages"))->setCurrentIndex(1);
    auto* browse = child<DataGrid>(w, u("jhmgrid"));
    // A negative row would mean that the list gave up when the document was not among the rows
    // read so far.
    QVERIFY(browse->currentRow() >= 0);
    QCOMPARE(browse->cellText(browse->currentRow(), u("单据编号")), saved);
    QCOMPARE(column(child<DataGrid>(w, u("jhdgrid")), u("商品编号")), QStringList{u("A1")});
    prompter.clear();
    press(w, u("复制 &C"));
    QCOMPARE(prompter.texts(), QStringList{DocumentKind::purchase().copiedText});
    // The copy has the one line of the saved document, so the button acted on the highlighted row
    // and not on one of the older purchases, which have no lines.
    QCOMPARE(count(t.db(), u("purd"), u("JH2026050002")), 1);
}

// Deleting a document that was never saved asks first, then clears the window. There is no stored
// row to remove, and the displayed number stays free for the next document.
void TestDocumentWindow::deletingANewDocumentDropsTheTyping()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    child<QLineEdit>(w, u("gysedit"))->insert(u("供甲"));
    enter(w, u("sp"), u("A1"));
    prompter.answerQuestion(true);
    press(w, u("删除 &D"));
    QCOMPARE(prompter.shown().last().kind, u("question"));
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 0);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purd")).toInt(), 0);
    QCOMPARE(w.lines()->rowCount(), 0);
    QCOMPARE(child<QLineEdit>(w, u("gysedit"))->text(), QString());
    QCOMPARE(child<QLineEdit>(w, u("jcdno"))->text(), u("JH2026050001")); // no number claimed
}

// The counterpart to filling an empty line: here the current line already holds a product, so the
// picked one must go on a new line and leave the scanned one as it is.
void TestDocumentWindow::pickAfterAScanAddsALine()
{
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    enter(w, u("sp"), u("A1")); // the cursor is now on the scanned line
    w.takeProduct(ProductPicking::purchaseLine(t->rows(u("SELECT * FROM sp WHERE 商品编号 = 'B2'")).value(0)));
    auto* grid = child<DataGrid>(w, u("jhgrid"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->cellText(0, u("商品编号")), u("A1"));
    QCOMPARE(grid->cellText(1, u("商品编号")), u("B2"));
    // The cursor follows to the new line, so quantities typed next belong to the picked product.
    QCOMPARE(grid->currentRow(), 1);
}

// The warehouse is held by both a combo box and a line edit. The test checks that the two agree
// when a choice is made, when a new document starts and when a stored one is opened.
void TestDocumentWindow::newDocumentShowsNoOldWarehouse()
{
    TestDatabase t;
    addProducts(t.db());
    // The list entry goes in first because its id links the two warehouse names to it.
    const qint64 list = t->insert(u("zllb"), {{u("资料类别"), u("仓库")}}, u("zid"));
    for (const char* name : {"一号仓", "二号仓"})
        t->insert(u("zlmc"), {{u("ZID"), list}, {u("名称"), u(name)}}, u("rid"));
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    auto* combo = child<QComboBox>(w, u("sck"));
    // The combo starts without a selection; showing its first entry would suggest a warehouse that
    // the document does not have.
    QCOMPARE(combo->currentText(), QString());
    combo->setCurrentIndex(combo->findText(u("二号仓")));
    // setCurrentIndex does not emit textActivated, which Qt reserves for a choice by the user, so
    // the test emits it.
    emit combo->textActivated(u("二号仓"));
    QCOMPARE(child<QLineEdit>(w, u("ckedit"))->text(), u("二号仓"));
    enter(w, u("sp"), u("A1"));
    press(w, u("保存 &S"));
    const QString stored = w.currentNumber();

    press(w, u("增加 &A"));
    QCOMPARE(child<QLineEdit>(w, u("ckedit"))->text(), QString());
    QCOMPARE(combo->currentText(), QString()); // not the previous document's warehouse
    // Opening the stored purchase must bring its warehouse back, so the combo is filled from the
    // document and not merely cleared.
    w.openDocument(stored);
    QCOMPARE(combo->currentText(), u("二号仓"));
}

// 保存, 更新库存 and closing write the line cell still being typed into, as the user sees it.
void TestDocumentWindow::writesTakeTheCellBeingTyped_data()
{
    QTest::addColumn<QString>("button");
    // Just posting moves stock: 0 + 7 = 7. Saving and closing store the same line but leave the
    // stock at 0.
    QTest::addColumn<double>("stockAfter"); // C3 starts at 0
    QTest::newRow("保存") << u("保存 &S") << 0.0;
    QTest::newRow("更新库存") << u("更新库存&U") << 7.0;
    QTest::newRow("关闭") << u("关闭 &X") << 0.0;
}

// Leaves a cell editor open with an uncommitted value and presses a button. Without committing the
// editor first, the window would write the old quantity while the user sees the new one.
void TestDocumentWindow::writesTakeTheCellBeingTyped()
{
    QFETCH(QString, button);
    QFETCH(double, stockAfter);
    TestDatabase t;
    addProducts(t.db());
    ScriptedPrompter prompter;
    DocumentWindow w(t.db(), user(Right::Operate), DocumentKind::purchase(), DocumentWindowLook::purchase());
    w.setToday(Today);
    w.show();
    enter(w, u("sp"), u("C3")); // a line of 1
    auto* grid = child<DataGrid>(w, u("jhgrid"));
    grid->setCurrentCell(0, grid->columnOf(u("数量")));
    grid->view()->edit(grid->view()->currentIndex());
    QVERIFY(grid->isEditing());
    // The open editor is a line edit inside the viewport. Exactly one is expected, so the text
    // cannot land in some other field.
    const QList<QLineEdit*> editors = grid->view()->viewport()->findChildren<QLineEdit*>();
    QCOMPARE(editors.size(), 1);
    // This changes the editor's text but commits nothing to the model; that is left to the button.
    editors.first()->setText(u("7"));

    press(w, button);
    // The scanned line began with 1, so a stored 7 can have come from the open editor alone.
    QCOMPARE(t->scalar(u("SELECT 数量 FROM purd WHERE 单据编号 = 'JH2026050001'")).toDouble(), 7.0);
    QCOMPARE(stock(t.db(), u("C3")), stockAfter);
}

// These tests create widgets and therefore need the full application object, unlike the model's
// tests, which run without a GUI.
QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
