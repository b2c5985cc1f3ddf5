/*
 * Drives the product, price chooser and supplier windows as a user would, by clicking buttons,
 * typing into cells and searching, then compares the database, the exported sheet and the messages
 * shown. Widgets are looked up by object name, so renaming one in a window breaks the tests that
 * use it. Edits gather in a window's model and reach the database on save or close, which is why
 * several tests count rows both before and after that step. A ScriptedPrompter stands in for
 * message boxes and must get its answer before the click that asks.
 */
#include "data/DataLocation.h"
#include "data/Database.h"
#include "domain/InputCodes.h"
#include "masterdata/PriceChooserWindow.h"
#include "masterdata/ProductWindow.h"
#include "masterdata/SupplierWindow.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
QString s(const char* text)
{
    return QString::fromUtf8(text);
}
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}
// The two products differ on purpose. A1 has a name that looks like a formula, three pieces per
// unit and a purchase price; B2 has no purchase price. Only A1 is sold by 盒, so searching for that
// unit leaves a single row.
void addProducts(Database& db)
{
    db.execute(s("INSERT INTO sp (商品编号, 名称, 类别, 单位, 售价, 单位数量, 进价) VALUES "
                 "('A1', '=SUM(1)', '五金', '盒', 10, 3, 6), ('B2', '乙', '文具', '支', 0.125, 1, NULL)"));
}
// Gives null when no button of that name exists below w, and many callers click the result
// straight away.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}
// A cell's editor opened and typed into, and left open: the user clicks a button next.
void typeLeavingTheEditorOpen(DataGrid* grid, int row, const QString& field, const QString& text)
{
    // Editing starts at the current index, so the cell has to be made current first.
    grid->setCurrentCell(row, grid->columnOf(field));
    grid->view()->edit(grid->view()->currentIndex());
    // A failed check returns from this helper only; the calling test is marked as failed but
    // carries on.
    QVERIFY(grid->isEditing());
    // The view places its cell editors inside the viewport, and exactly one there means it is the
    // editor just opened.
    const QList<QLineEdit*> editors = grid->view()->viewport()->findChildren<QLineEdit*>();
    QCOMPARE(editors.size(), 1);
    // The text now lives in the editor alone. The model still has the old value until something
    // commits the cell, and that is what the callers put to the test.
    editors.first()->setText(text);
}
// Returns an empty string both when nothing was exported and when more than one file is there, so
// callers check for it before reading.
QString onlyExport(const QString& folder)
{
    const QDir dir(DataLocation(folder).exportsFolder());
    const QStringList files = dir.entryList({s("*.xlsx")}, QDir::Files);
    return files.size() == 1 ? dir.filePath(files.first()) : QString();
}
} // namespace

class TestProductWindow : public QObject {
    Q_OBJECT
private slots:
    void deliveryPickHandsTheLineOverOrStaysOpen()
    {
        TestDatabase t;
        addProducts(t.db());
        const qint64 psid = t->insert(s("cust"), {{s("客户名称"), s("甲")}, {s("FatherId"), 0}}, s("psid"));
        // A1 is already on this customer's lines, which makes the pick ask about the duplicate.
        t->execute(s("INSERT INTO cust_sp (psid, 客户名称, 商品编号) VALUES (:p, '甲', 'A1')"), {{s("p"), psid}});
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        QList<QVariantMap> received;
        // Collects what the window hands over, so the size of the list tells how many picks went
        // through.
        w.setLineReceiver([&](const QVariantMap& line) { received << line; });
        w.setPickMode(ProductPickMode::Delivery);
        w.setDeliveryCustomer(psid, s("甲"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.findChild<QLabel*>(s("cz"))->text(), s("xz"));
        QCOMPARE(w.list().model()->value(0, s("商品编号")).toString(), s("A1"));

        // Declining hands nothing over and keeps the window open for another choice; accepting,
        // further down, delivers the line and hides the window.
        prompter.answerQuestion(false);
        w.pickRow(0);
        QCOMPARE(prompter.lastText(), s("送货清单已存在此商品,是否确定输入重复商品?"));
        QVERIFY(received.isEmpty());
        QVERIFY(w.isVisible());

        prompter.answerQuestion(true);
        w.pickRow(0);
        QCOMPARE(received.size(), 1);
        // 10 for 3 pieces, rounded to two decimals.
        QCOMPARE(received[0].value(s("散数单价")).toDouble(), 3.33);
        QCOMPARE(received[0].value(s("psid")).toLongLong(), psid);
        QVERIFY(!w.isVisible());

        // The plain list: a double click picks nothing.
        w.setPickMode(ProductPickMode::Browse);
        w.show();
        w.pickRow(1);
        // Still the one line from before: picking B2 while browsing neither delivers nor closes.
        QCOMPARE(received.size(), 1);
        QVERIFY(w.isVisible());
    }

    void opensFilteredByWhatTheQuickEntryFound()
    {
        TestDatabase t;
        addProducts(t.db());
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        auto* search = w.findChild<QLineEdit*>(s("locedit"));
        // Has to come before show(), since the showing is what uses up the search text.
        w.setStartSearch(s("b2"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(search->text(), s("b2"));
        // Lower-case "b2" finds B2, so the search ignores case.
        QCOMPARE(w.list().model()->rowCount(), 1);
        QCOMPARE(w.list().model()->value(0, s("商品编号")).toString(), s("B2"));
        // Asked once: the next showing starts from the whole list again.
        w.hide();
        w.show();
        QVERIFY(search->text().isEmpty());
        QCOMPARE(w.list().model()->rowCount(), 2);
    }

    void buttonsAskSaveAndKeepThePrices()
    {
        TestDatabase t;
        addProducts(t.db());
        t->execute(s("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A1', '甲', 9)"));
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DataGrid* grid = w.grid();
        QVERIFY(grid->isReadOnly());
        QCOMPARE(grid->columnTitle(s("折扣")), s("折扣(%)"));
        QCOMPARE(w.findChild<DataGrid*>(s("DBGridEh1"))->model()->rowCount(), 1);

        button(w, "BitBtn1")->click(); // add
        QVERIFY(!grid->isReadOnly());
        // Adding appends the new row at the end of the list.
        const int row = w.list().model()->rowCount() - 1;
        // The refused row stays in the list, so it can be given its code and saved on the next
        // press.
        button(w, "BitBtn3")->click(); // a new product without a code is not written
        QVERIFY(prompter.lastText().contains(s("商品编号不能为空！")));
        w.list().model()->setValue(row, s("商品编号"), s("C3"));
        button(w, "BitBtn3")->click();
        QCOMPARE(prompter.lastText(), s("资料已保存!"));
        // A successful save locks the grid again, undoing what the add button opened.
        QVERIFY(grid->isReadOnly());
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 3);

        // The delete button works on the current row, so A1 is made current first.
        grid->setCurrentCell(0, grid->columnOf(s("商品编号")));
        prompter.answerQuestion(true);
        button(w, "BitBtn4")->click();
        QCOMPARE(prompter.lastText(), s("您是否真的要删除这笔商品记录吗?"));
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp WHERE 商品编号 = 'A1'")), 1); // waits for the save
        w.close();                                                                      // closing writes it
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp WHERE 商品编号 = 'A1'")), 0);
        // The customer's price for A1 outlives the product: deleting from sp does not touch khdj.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'A1'")), 1);

        // Closing does not end the window's use; it can be shown again and goes on working.
        w.show();
        prompter.answerQuestion(false);
        button(w, "BitBtn11")->click();
        QCOMPARE(prompter.lastText(), s("您是否真的要删除全部商品记录吗?"));
        // B2 and C3 are left, and the refused question must not remove either.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 2);
        prompter.answerQuestion(true);
        button(w, "BitBtn11")->click();
        // Unlike deleting one product, deleting all takes effect at once, with no save in between.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 0);
        QCOMPARE(w.list().model()->rowCount(), 0);
    }

    // The save button and closing take the cell still being typed into: a new product's
    // code (without it the row is refused) or a change to a stored product (else not written).
    void saveTakesTheCellBeingTyped_data()
    {
        // newRow chooses between the add and the edit button, byClosing between closing the window
        // and pressing save as the step that must commit the open cell.
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("new code, 保存") << true << false << s("商品编号") << s("C3");
        QTest::newRow("stored name, 保存") << false << false << s("名称") << s("新名");
        QTest::newRow("stored name, closing") << false << true << s("名称") << s("新名");
    }
    void saveTakesTheCellBeingTyped()
    {
        QFETCH(bool, newRow);
        QFETCH(bool, byClosing);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TestDatabase t;
        addProducts(t.db());
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, newRow ? "BitBtn1" : "BitBtn2")->click(); // 增加 / 修改
        // A new product is the last row; otherwise the first stored one is edited.
        const int row = newRow ? w.list().model()->rowCount() - 1 : 0;
        typeLeavingTheEditorOpen(w.grid(), row, field, typed);
        if (byClosing) {
            w.close();
            // Closing writes without any message, while the save button confirms.
            QVERIFY(prompter.shown().isEmpty());
        } else {
            button(w, "BitBtn3")->click();
            QCOMPARE(prompter.lastText(), s("资料已保存!"));
        }
        // A column name cannot be bound as a parameter, so the field is put into the statement
        // text and only the typed value is bound.
        QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE %1 = :v").arg(field), {{s("v"), typed}}).toInt(), 1);
    }

    // The barcode and export buttons take the product as on screen, the cell being typed included.
    void printAndExportTakeTheCellBeingTyped_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("打印条码") << s("BitBtn10");
        QTest::newRow("导出Excel") << s("BitBtn7");
    }
    void printAndExportTakeTheCellBeingTyped()
    {
        // The fetched name hides the helper button() in this test, hence the leading :: where the
        // helper is called.
        QFETCH(QString, button);
        TestDatabase t;
        addProducts(t.db());
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.setExportOpener({}); // write only
        QVariantMap printed;
        // Keeps the product the window passes on, in place of opening a barcode window.
        w.setBarcodeOpener([&printed](const QVariantMap& product) { printed = product; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Filtering leaves one product, so the export should hold a title row and one data row.
        w.findChild<QLineEdit*>(s("locedit"))->setText(s("盒")); // A1 only
        QCOMPARE(w.list().model()->rowCount(), 1);
        ::button(w, "BitBtn2")->click(); // 修改
        typeLeavingTheEditorOpen(w.grid(), 0, s("名称"), s("新名"));

        w.findChild<QPushButton*>(button)->click();

        if (button == u"BitBtn10") {
            QCOMPARE(printed.value(s("名称")).toString(), s("新名"));
            return;
        }
        const QString file = onlyExport(t.folder());
        QVERIFY(!file.isEmpty());
        const QList<QStringList> rows = SheetReader::readRows(file, SheetReader::sheetNames(file).first());
        // Checked before rows[1] is read. The column is then found by its title; if that were
        // missing, indexOf() gives -1 and value() an empty string, so the comparison fails without
        // a crash.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value(rows[0].indexOf(s("名称"))), s("新名"));
    }

    // The button fills the codes of products that lack them and says how many; a
    // second press finds nothing to do.
    void fillingCodesTellsWhatWasDone()
    {
        TestDatabase t;
        addProducts(t.db());
        // A code already stored must survive; only empty ones may be filled.
        t->execute(s("UPDATE sp SET 拼音码 = 'TYPED' WHERE 商品编号 = 'A1'"));
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPushButton* fill = button(w, "scsrm");
        QVERIFY(fill && fill->isVisible());
        // Whether wubi codes can be filled depends on the installation. With them both products
        // lack something, giving 2; without them only B2 lacks its pinyin code, giving 1.
        const bool wubi = InputCodes::installed().hasWubi();
        fill->click();
        // 乙 is read yi, so its code is Y.
        QCOMPARE(t->scalar(s("SELECT 拼音码 FROM sp WHERE 商品编号 = 'B2'")).toString(), s("Y"));
        QCOMPARE(t->scalar(s("SELECT 拼音码 FROM sp WHERE 商品编号 = 'A1'")).toString(), s("TYPED"));
        const int filled = wubi ? 2 : 1; // A1 lacks only its wubi code
        QVERIFY2(prompter.lastText().startsWith(s("已为 %1 个商品补上缺少的").arg(filled)),
                 qPrintable(prompter.lastText()));
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Information);
        // The list shows what was written.
        const int b2 = w.list().model()->value(0, s("商品编号")).toString() == s("B2") ? 0 : 1;
        // b2 is whichever row holds B2, so the check does not depend on the order after filling.
        QCOMPARE(w.list().model()->value(b2, s("拼音码")).toString(), s("Y"));
        fill->click();
        QVERIFY(prompter.lastText().startsWith(s("所有商品都已有")));
    }

    void exportReadsBackCellByCell_data()
    {
        QTest::addColumn<bool>("wps");
        QTest::newRow("excel") << false;
        QTest::newRow("wps") << true;
    }
    void exportReadsBackCellByCell()
    {
        QFETCH(bool, wps);
        TestDatabase t;
        addProducts(t.db());
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.setExportOpener({}); // write only
        w.setPurchasePricesHidden(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QLineEdit*>(s("locedit"))->setText(s("盒")); // by unit: A1 only
        QCOMPARE(w.list().model()->rowCount(), 1);
        // Both buttons write an .xlsx into the same exports folder, so the reading back below
        // serves either; the WPS one also shows a message.
        button(w, wps ? "BitBtn12" : "BitBtn7")->click();
        const QString file = onlyExport(t.folder());
        QVERIFY(!file.isEmpty());
        const QString sheet = SheetReader::sheetNames(file).first();
        QCOMPARE(sheet, s("产品资料")); // named after the window
        if (wps) {
            QCOMPARE(prompter.lastText(), s("资料已导出到WPS！"));
        }
        const QList<QStringList> rows = SheetReader::readRows(file, sheet);
        QCOMPARE(rows.size(), 2);
        const QStringList titles = rows[0];
        QCOMPARE(titles.mid(0, 4), (QStringList{s("类别一"), s("类别二"), s("商品编号"), s("名称")}));
        // The tick column belongs to the screen and stays out of the sheet.
        QVERIFY(!titles.contains(s("选择")));
        QVERIFY(!titles.contains(s("进价")));                             // hidden purchase prices are not exported
        QCOMPARE(rows[1].value(titles.indexOf(s("名称"))), s("=SUM(1)")); // text, not a formula
        // Cells are read back as text, so this also fixes the form: 10, with no decimals added.
        QCOMPARE(rows[1].value(titles.indexOf(s("售价"))), s("10"));
        QCOMPARE(rows[1].value(titles.indexOf(s("单位数量"))), s("3"));
        // What sp stores as 类别 appears in the sheet under the title 类别一.
        QCOMPARE(rows[1].value(titles.indexOf(s("类别一"))), s("五金"));
    }

    void chooserAddsPricesToTheCurrentProduct()
    {
        TestDatabase t;
        addProducts(t.db());
        // Ticking all is expected to give 2, so only the two customers added here may exist.
        t->execute(s("DELETE FROM cust"));
        t->insert(s("cust"), {{s("客户编号"), s("K1")}, {s("客户名称"), s("甲")}, {s("FatherId"), 0}}, s("psid"));
        t->insert(s("cust"), {{s("客户编号"), s("K2")}, {s("客户名称"), s("乙")}, {s("FatherId"), 0}}, s("psid"));
        ScriptedPrompter prompter;
        ProductWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.openCustomerChooser();
        auto* chooser = w.findChild<PriceChooserWindow*>(s("TxzkhForm"));
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), s("选择客户"));
        // The chooser takes the product that is current in the main window, here the first row.
        QCOMPARE(chooser->productCode(), s("A1"));
        // One button does both jobs: the first press ticks all and changes its caption to 反选, the
        // next unticks all and changes it back.
        QPushButton* all = button(*chooser, "BitBtn1");
        all->click();
        QCOMPARE(all->text(), s("反选"));
        QCOMPARE(chooser->list().tickedCount(), 2);
        all->click();
        QCOMPARE(all->text(), s("全选"));
        QCOMPARE(chooser->list().tickedCount(), 0);
        chooser->findChild<QLineEdit*>(s("lockh"))->setText(s("乙"));
        // The caption is back at 全选, so this press ticks again, but only the row the search has
        // left.
        all->click();
        button(*chooser, "BitBtn2")->click();
        QCOMPARE(prompter.lastText(), s("资料已加入!"));
        // The chooser adds the pair with an empty price, to be filled in later.
        QCOMPARE(count(t.db(),
                       s("SELECT count(*) FROM khdj WHERE 商品编号 = 'A1' AND 客户名称 = '乙' AND 客户价格 IS NULL")),
                 1);
        // The window's own price list must show the added row without being reopened.
        QCOMPARE(w.list().customerPrices()->rowCount(), 1);
    }

    void supplierWindowSavesDeletesAndWritesOnClose()
    {
        TestDatabase t;
        t->insert(s("gys"), {{s("编号"), s("G1")}, {s("名称"), s("甲")}}, s("rid"));
        ScriptedPrompter prompter;
        SupplierWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), s("供应商资料"));
        button(w, "BitBtn1")->click();
        // The new supplier gets a name but no code and is still saved, whereas a product without a
        // code is refused.
        w.list().model()->setValue(1, s("名称"), s("O'Neil"));
        button(w, "BitBtn3")->click();
        QCOMPARE(prompter.lastText(), s("资料已保存!"));
        w.grid()->setCurrentCell(0, 0);
        prompter.answerQuestion(true);
        button(w, "BitBtn4")->click();
        QCOMPARE(prompter.lastText(), s("您是否真的要删除这笔供应商记录吗?"));
        // The delete is only pending here; G1 goes when the window closes.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys")), 2);
        w.close();
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys")), 1);
        // Also shows that a name with an apostrophe is stored unchanged.
        QCOMPARE(t->scalar(s("SELECT 名称 FROM gys")).toString(), s("O'Neil"));
    }

    void supplierSearchWritesPendingEditsWithoutAMessage()
    {
        TestDatabase t;
        t->insert(s("gys"), {{s("编号"), s("G1")}, {s("名称"), s("甲")}}, s("rid"));
        ScriptedPrompter prompter;
        SupplierWindow w(t.db(), t.folder());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, "BitBtn1")->click();
        w.list().model()->setValue(1, s("名称"), s("新供应商"));
        // Each keystroke reloads the list; the first writes the new row, and no
        // message box comes up to swallow the next keys.
        for (const QChar c : s("新供")) // one keystroke at a time, as typed
            w.findChild<QLineEdit*>(s("gysloc"))->insert(QString(c));
        // The search had unsaved edits to write, and it must do so silently.
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys WHERE 名称 = '新供应商'")), 1);
        // The list is filtered by now: G1 does not match, so the new supplier is the only row, and
        // row 0 below means that one.
        QCOMPARE(w.list().model()->rowCount(), 1);
        // Both characters arrived, so reloading the list in between cost neither the text nor a
        // key.
        QCOMPARE(w.findChild<QLineEdit*>(s("gysloc"))->text(), s("新供"));

        // Closing writes quietly too; only the save button says "资料已保存!".
        w.list().model()->setValue(0, s("电话"), s("123"));
        w.close();
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gys WHERE 电话 = '123'")), 1);
    }
};

// The tests create QWidget windows, which need a QApplication; QTEST_MAIN sets one up when the
// test is built with Qt Widgets.
QTEST_MAIN(TestProductWindow)
#include "tst_productwindow.moc"
