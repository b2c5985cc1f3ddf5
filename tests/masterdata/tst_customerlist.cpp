/*
 * Drives the customer list, its window, the supplier window, the customer tree and the finder
 * against a database made anew in every test function, then reads the tables with SQL to see what
 * was really stored. Edits go into a list's row model and reach the table through a save, which
 * the tests start directly or through a button, a search or closing the window. Message boxes and
 * file choices go to a ScriptedPrompter, created before the action that needs it; its answers are
 * set first and its recorded texts compared afterwards. Functions ending in _data supply the rows
 * for the test of the same name.
 */
#include "data/DataLocation.h"
#include "data/Database.h"
#include "masterdata/CustomerList.h"
#include "masterdata/CustomerListWindow.h"
#include "masterdata/CustomerTreeModel.h"
#include "masterdata/CustomerTreePanel.h"
#include "masterdata/SupplierWindow.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Writes straight to the table, past CustomerList and its checks. FatherId is not given, so a row
// made here keeps the column's default.
void addCustomer(Database& db, const QString& code, const QString& name, const QString& address = {})
{
    db.insert(
        QStringLiteral("cust"),
        {{QStringLiteral("客户编号"), code}, {QStringLiteral("客户名称"), name}, {QStringLiteral("送货地址"), address}},
        QStringLiteral("psid"));
}
// A null result converts to 0 as well, so a test that expects 0 needs a count(*) query, which
// yields a number even when no row matches.
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}
// Names come in model order, so comparing the result checks the sorting along with the contents.
QStringList names(CustomerList& list)
{
    QStringList r;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        r << list.model()->value(i, QStringLiteral("客户名称")).toString();
    return r;
}
// A cell's editor opened and typed into, and left open: the user clicks a button next.
void typeLeavingTheEditorOpen(DataGrid* grid, int row, const QString& field, const QString& text)
{
    // The column is looked up by field name, so the helper does not depend on the order of the
    // grid's columns.
    grid->setCurrentCell(row, grid->columnOf(field));
    grid->view()->edit(grid->view()->currentIndex());
    QVERIFY(grid->isEditing());
    // Qt's item views make the cell editor a child of the viewport. Asking for exactly one makes
    // sure that the text goes into this cell and not into some other line edit.
    const QList<QLineEdit*> editors = grid->view()->viewport()->findChildren<QLineEdit*>();
    // A failed check in this helper returns from the helper alone; the calling test is marked as
    // failed but runs on.
    QCOMPARE(editors.size(), 1);
    // No Enter and no change of focus follows, so at this point the text is in the editor and has
    // not been committed by the user.
    editors.first()->setText(text);
}
} // namespace

class TestCustomerList : public QObject {
    Q_OBJECT
private slots:
    void listsSearchesAndSaves()
    {
        TestDatabase t;
        // A new data file already holds a customer; it is removed so that the lists below can be
        // compared name by name.
        t->execute(QStringLiteral("DELETE FROM cust"));
        // K02 goes in before K01, so that sorting by code gives a different order from sorting by
        // entry.
        addCustomer(t.db(), QStringLiteral("K02"), QStringLiteral("乙"), QStringLiteral("人民路"));
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        CustomerList list(t.db());
        list.loadAll();
        QCOMPARE(names(list), (QStringList{"甲", "乙"})); // by code
        // The text occurs in no name, only in the address 人民路 of 乙, so the search has to look at
        // addresses too.
        list.search(QStringLiteral("人民"));
        QCOMPARE(names(list), QStringList{"乙"});
        // Finds K01 and K02 although the typed k is lower case and neither code contains a percent
        // sign: case is ignored and % is not taken literally.
        list.search(QStringLiteral("k0%"));
        QCOMPARE(names(list).size(), 2);

        list.loadAll();
        const int row = list.model()->appendRow();
        // The blanks around the name are deliberate: the query below compares with '丙' exactly, so
        // the name has to be trimmed on its way to the table.
        list.model()->setValue(row, QStringLiteral("客户名称"), QStringLiteral(" 丙 "));
        list.model()->setValue(row, QStringLiteral("联系电话"), QStringLiteral("123"));
        // save() returns the text of the problem, and an empty string means that the rows were
        // written.
        QCOMPARE(list.save(), QString());
        // FatherId = 0 puts the customer at the top level, though the test never set it: the list
        // has to fill it in for a new row.
        QCOMPARE(
            count(t.db(), QStringLiteral(
                              "SELECT count(*) FROM cust WHERE 客户名称 = '丙' AND FatherId = 0 AND 联系电话 = '123'")),
            1);
        // Rows that stayed pending after a successful save would be taken for unsaved work later
        // on.
        QVERIFY(!list.model()->hasPendingChanges());
    }

    void emptyOrRepeatedNamesAreRefused_data()
    {
        // The text in first goes into one new row. The text in second goes into another new row,
        // which is added only when it is not empty.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("problem");
        // Two blanks count as no name, because the check looks at the trimmed text.
        QTest::newRow("empty") << "  "
                               << ""
                               << "客户名称不能为空！";
        QTest::newRow("taken in the table") << "甲"
                                            << ""
                                            << "客户名称“甲”已经存在，请使用其他名称。";
        // The table holds ABC, so names differing only in case are the same name. The message
        // quotes the spelling that was typed, not the stored one.
        QTest::newRow("other case") << "abc"
                                    << ""
                                    << "客户名称“abc”已经存在，请使用其他名称。";
        // 丁 is not in the table; the clash is between two unsaved rows, which has a message of its
        // own.
        QTest::newRow("twice in the list") << "丁"
                                           << "丁"
                                           << "客户名称“丁”重复，请修改后再保存。";
    }
    void emptyOrRepeatedNamesAreRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, problem);
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        addCustomer(t.db(), QStringLiteral("K02"), QStringLiteral("ABC"));
        // The starting number is read instead of assumed, since a new data file is not empty.
        const int before = count(t.db(), QStringLiteral("SELECT count(*) FROM cust"));
        CustomerList list(t.db());
        list.loadAll();
        list.model()->setValue(list.model()->appendRow(), QStringLiteral("客户名称"), first);
        if (!second.isEmpty())
            list.model()->setValue(list.model()->appendRow(), QStringLiteral("客户名称"), second);
        QCOMPARE(list.save(), problem);
        // A refusal writes nothing at all. With 丁 twice, not even the first of the two rows may
        // reach the table.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust")), before);
    }

    // Lines in cust_sp follow a new name, whether they are tied to the customer by psid or by name
    // alone. Rows in khdj carry the name only and go when the customer of that name is removed.
    void renameInTheListMovesTheWorkingLinesAndDeleteTakesThePrices()
    {
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        const qint64 psid = t->scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = '甲'")).toLongLong();
        t->execute(QStringLiteral("INSERT INTO cust_sp (psid, 客户名称) VALUES (:p, '甲')"),
                   {{QStringLiteral("p"), psid}});
        t->execute(QStringLiteral("INSERT INTO cust_sp (客户名称) VALUES ('甲')")); // from a pick list: no psid
        // This price already stands under the new name, so it is matched by the delete after the
        // rename and not by the rename itself.
        t->execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称) VALUES ('A', '甲改')"));
        CustomerList list(t.db());
        list.search(QStringLiteral("甲"));
        QCOMPARE(list.model()->rowCount(), 1);
        list.model()->setValue(0, QStringLiteral("客户名称"), QStringLiteral("甲改"));
        QCOMPARE(list.save(), QString());
        // Both lines are counted: the one with a psid and the one without, which could be found
        // only by the old name.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust_sp WHERE 客户名称 = '甲改'")), 2);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust_sp WHERE 客户名称 = '甲'")), 0);
        // Here remove() acts on the table at once; no save() stands between it and the queries
        // that follow.
        list.remove(0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '甲改'")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM khdj")), 0);
    }

    void windowAsksBeforeDeletingAndSavesPendingEditsOnClose()
    {
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        ScriptedPrompter prompter;
        CustomerListWindow w(t.db(), t.folder());
        QSignalSpy closed(&w, &CustomerListWindow::closed);
        w.show();
        // Focus and the opening of editors depend on a window that is really on the screen, so the
        // test waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DataGrid* grid = w.findChild<DataGrid*>(QStringLiteral("custgrid"));
        QVERIFY(!grid->isColumnVisible(QStringLiteral("MSN")));
        QCOMPARE(grid->columnTitle(QStringLiteral("送货地址")), QStringLiteral("地址"));
        const int rows = w.list().model()->rowCount();

        // The delete button works on the current row, so one has to be chosen before the click.
        grid->setCurrentCell(0, 0);
        // The answer has to be set before the click, because the question is asked while click()
        // is still running. False stands for no.
        prompter.answerQuestion(false);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("您是否真的要删除这笔客户记录吗?"));
        QCOMPARE(w.list().model()->rowCount(), rows);

        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click(); // 增加
        // A new row is appended at the end, so the last index is the row the button just made.
        const int row = w.list().model()->rowCount() - 1;
        w.list().model()->setValue(row, QStringLiteral("客户名称"), QStringLiteral("新开户"));
        // Searching first writes the new customer rather than dropping it, and
        // without a message box, which would take the keystrokes that follow.
        const int shown = int(prompter.shown().size());
        // Unlike setText(), insert() also emits textEdited, as real typing does.
        w.findChild<QLineEdit*>(QStringLiteral("khloc"))->insert(QStringLiteral("新")); // a keystroke
        QCOMPARE(prompter.shown().size(), shown);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '新开户'")), 1);
        // The new customer is on show because it was stored before the search read the table: 新 is
        // contained in 新开户.
        QCOMPARE(names(w.list()), QStringList{"新开户"});

        // The save button still says so.
        w.list().model()->setValue(0, QStringLiteral("联系人"), QStringLiteral("老王"));
        w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存!"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Information);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 联系人 = '老王'")), 1);

        // This edit is left unsaved, so that closing the window is the only thing that can write
        // it.
        w.list().model()->setValue(0, QStringLiteral("备注"), QStringLiteral("改过"));
        const int beforeClose = int(prompter.shown().size());
        w.close();
        QCOMPARE(closed.count(), 1);
        // Closing with a change that can be written asks nothing and reports nothing.
        QCOMPARE(prompter.shown().size(), beforeClose);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 备注 = '改过'")), 1);
    }

    // "保存&S", a search and closing write the cell still being typed into; the save button
    // never says "资料已保存!" over a change it did not write. The export shows it too.
    void everyWriteTakesTheCellBeingTyped_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QString>("road"); // save, search or close
        // Two windows times four roads give eight rows, named like "客户, save".
        for (const bool customers : {true, false})
            for (const char* road : {"save", "search", "close", "export"})
                QTest::addRow("%s, %s", customers ? "客户" : "供应商", road) << customers << QString::fromLatin1(road);
    }
    void everyWriteTakesTheCellBeingTyped()
    {
        QFETCH(bool, customers);
        QFETCH(QString, road);
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        // Both tables get a row whichever window is tested, so one setup serves the two kinds.
        t->insert(QStringLiteral("gys"),
                  {{QStringLiteral("编号"), QStringLiteral("G1")}, {QStringLiteral("名称"), QStringLiteral("供甲")}},
                  QStringLiteral("rid"));
        ScriptedPrompter prompter;
        std::unique_ptr<MasterListWindow> w;
        if (customers)
            w = std::make_unique<CustomerListWindow>(t.db(), t.folder());
        else
            w = std::make_unique<SupplierWindow>(t.db(), t.folder());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The two tables name their columns differently, so the field typed into has to fit the
        // window under test.
        const QString field = customers ? QStringLiteral("联系人") : QStringLiteral("电话");
        // Which customer or supplier stands in row 0 does not matter, since the query at the end
        // counts the typed text in any row.
        typeLeavingTheEditorOpen(w->grid(), 0, field, QStringLiteral("老李"));
        if (road == u"save") {
            w->findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
            QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存!"));
        } else if (road == u"export") {
            w->setExportOpener({}); // write only
            w->findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click(); // 导出Excel
            const QDir exports(DataLocation(t.folder()).exportsFolder());
            const QStringList files = exports.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
            // The data folder is new, so the one workbook found must come from this click.
            QCOMPARE(files.size(), 1);
            const QString file = exports.filePath(files.first());
            const QList<QStringList> rows = SheetReader::readRows(file, SheetReader::sheetNames(file).first());
            QVERIFY(rows.size() > 1);
            // The column is found by its title in the heading row, and rows[1] is the first data
            // row, matching grid row 0. If the title is missing, indexOf() gives -1 and value() an
            // empty string, so the comparison fails without reading out of range.
            QCOMPARE(rows[1].value(rows[0].indexOf(w->grid()->columnTitle(field))), QStringLiteral("老李"));
            // The export is judged by its file, so this road leaves before the query that looks
            // for the text in the table.
            return;
        } else if (road == u"search") {
            w->findChild<QLineEdit*>(customers ? QStringLiteral("khloc") : QStringLiteral("gysloc"))
                ->insert(QStringLiteral("甲"));
        } else {
            w->close();
            // A window that refused to close would still be visible, so this shows that the close
            // went through.
            QVERIFY(!w->isVisible());
        }
        const QString table = customers ? QStringLiteral("cust") : QStringLiteral("gys");
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // both come from the constants above.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '老李'").arg(table, field)), 1);
    }

    // The customer and supplier lists are one list window: each keeps its own bar of buttons,
    // counts its rows in the footer, and a write it refuses keeps the window open with the edit.
    void listWindowsShareOneFrame_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QStringList>("bar"); // object name:caption, left to right
        QTest::addColumn<QString>("count");
        // The same object name can mean different things in the two windows: BitBtn5 imports
        // customers here but closes the supplier window. The count of 3 is the customer of a new
        // data file, K01 and the row added by the click.
        QTest::newRow("客户资料") << true << QStringList{"BitBtn1:增加&A",   "BitBtn2:修改&E",     "BitBtn3:保存&S",
                                                         "BitBtn4:删除&D",   "BitBtn5:导入客户&I", "BitBtn6:导出Excel&O",
                                                         "BitBtn7:导出&WPS", "BitBtn8:关闭&X"}
                                  << QStringLiteral("3 个客户"); // a new data file starts with one
        // No supplier comes with a new data file, so G1 and the added row make 2. BitBtn5 is the
        // close button, yet it stands to the left of the two exports.
        QTest::newRow("供应商资料") << false << QStringList{"BitBtn1:增加&A",  "BitBtn2:修改&E", "BitBtn3:保存&S",
                                                            "BitBtn4:删除&D",  "BitBtn5:关闭&X", "BitBtn6:导出Excel&O",
                                                            "BitBtn7:导出&WPS"}
                                    << QStringLiteral("2 个供应商");
    }
    void listWindowsShareOneFrame()
    {
        QFETCH(bool, customers);
        QFETCH(QStringList, bar);
        // This local hides the helper count(), which is why the last check of this function calls
        // scalar() itself.
        QFETCH(QString, count);
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        t->insert(QStringLiteral("gys"),
                  {{QStringLiteral("编号"), QStringLiteral("G1")}, {QStringLiteral("名称"), QStringLiteral("供甲")}},
                  QStringLiteral("rid"));
        ScriptedPrompter prompter;
        std::unique_ptr<MasterListWindow> w;
        if (customers)
            w = std::make_unique<CustomerListWindow>(t.db(), t.folder());
        else
            w = std::make_unique<SupplierWindow>(t.db(), t.folder());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QList<QPushButton*> buttons = w->findChildren<QPushButton*>();
        // findChildren() follows the object tree and not the screen, so the buttons are sorted by
        // their x position before they are compared from left to right.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        QStringList shown;
        for (QPushButton* b : std::as_const(buttons))
            shown << b->objectName() + u':' + b->text();
        QCOMPARE(shown, bar);

        w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click(); // 增加: a row in the footer's count
        const QString nameField = customers ? QStringLiteral("客户名称") : QStringLiteral("名称");
        // The added row has not been saved yet, so the footer counts what the list shows and not
        // what the table holds.
        QCOMPARE(w->grid()->footerText(nameField), count);
        // Past this point the window is known to be a CustomerListWindow, and the static_cast
        // below relies on it.
        if (!customers)
            return; // a supplier row has nothing the list refuses
        // A customer without a name is refused: closing says why and keeps the window and the row.
        RecordBatch* rows = static_cast<CustomerListWindow*>(w.get())->list().model();
        // The last row is the one added by the click. A contact without a name makes it a change
        // that the save has to refuse.
        rows->setValue(rows->rowCount() - 1, QStringLiteral("联系人"), QStringLiteral("老王"));
        w->close();
        QVERIFY(w->isVisible());
        QVERIFY(!prompter.lastText().isEmpty());
        // Still 3 customers: the refused row was neither dropped nor hidden.
        QCOMPARE(w->grid()->footerText(nameField), count);
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 联系人 = '老王'")).toInt(), 0);
    }

    void importAddsEachNewNameOnceAtTheTopLevel()
    {
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("甲"));
        const QString file = t.folder() + QStringLiteral("/客户资料.csv");
        {
            // The inner block closes the file, and so flushes it, before the import opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Of the four rows, K10 is new, K11 has a name already in the table, K12 repeats the
            // name of K10, and K13 has an apostrophe that would end an SQL string if it were
            // pasted in unescaped.
            f.write("客户编号,客户名称,送货地址,联系人,联系电话,手机,传真,QQ,EMAIL,备注\n"
                    "K10,新客户,地址1,,,,,,,\n"
                    "K11,甲,地址2,,,,,,,\n"
                    "K12,新客户,地址3,,,,,,,\n"
                    "K13,O'Hara,地址4,,,,,,,\n");
        }
        ScriptedPrompter prompter;
        CustomerTreePanel panel(t.db());
        panel.reload();
        // The click opens a file choice, and this sets its answer beforehand.
        prompter.answerFile(file);
        panel.findChild<QPushButton*>(QStringLiteral("BitBtn33"))->click();
        QCOMPARE(prompter.shown().last().title, QStringLiteral("操作提示"));
        QCOMPARE(prompter.lastText(), QStringLiteral("导入客户操作成功！"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '新客户'")), 1);
        // K11 was passed over: a name that already exists is no error, and the import still
        // reports success.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '甲'")), 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = 'O''Hara' AND FatherId = 0")),
                 1);
        // The tree was read again: the new customers are there.
        QVERIFY(panel.model()->findFirstContaining(QStringLiteral("O'Hara")).isValid());
    }

    void importStopsAtACustomerWithoutAName()
    {
        TestDatabase t;
        const QString file = t.folder() + QStringLiteral("/客户资料.csv");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("客户编号,客户名称,送货地址,联系人,联系电话,手机,传真,QQ,EMAIL,备注\n"
                    "K10,新客户,地址1,,,,,,,\n"
                    "K11,,地址2,,,,,,,\n"
                    "K12,后来的,地址3,,,,,,,\n");
        }
        ScriptedPrompter prompter;
        // The window is not shown here; click() works on an enabled button all the same.
        CustomerListWindow w(t.db(), t.folder());
        prompter.answerFile(file);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
        QCOMPARE(prompter.shown().last().title, QStringLiteral("错误提示"));
        QCOMPARE(prompter.lastText(),
                 SpreadsheetImport::failureText()
                     + QStringLiteral("\n\n第3行：客户名称不能为空！\n此行之前已导入 1 行；此行和后面的行没有导入。"));
        // The row before the bad one stays in the table: the import stops but does not take back
        // what it has written.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户编号 = 'K10'")), 1);
        // K12 is a good row, but it comes after the bad one, so it is not read in.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM cust WHERE 客户编号 IN ('K11', 'K12')")), 0);
        // The list shows what is there now.
        QVERIFY(names(w.list()).contains(QStringLiteral("新客户")));
    }

    void finderChoosesByDoubleClickAndTheTreeSelectsTheLastMatch()
    {
        TestDatabase t;
        addCustomer(t.db(), QStringLiteral("K01"), QStringLiteral("华联"), QStringLiteral("北京路"));
        addCustomer(t.db(), QStringLiteral("K02"), QStringLiteral("广州华联"));
        addCustomer(t.db(), QStringLiteral("K03"), QStringLiteral("其他"));
        CustomerTreePanel panel(t.db());
        panel.reload();
        CustomerFinder finder(t.db());
        // The name chosen in the finder travels to the tree through this connection, as the last
        // check of the test relies on.
        connect(&finder, &CustomerFinder::customerChosen, &panel, &CustomerTreePanel::selectLastContaining);
        finder.resize(400, 250);
        finder.placeAt(QPoint(800, 300));
        // The finder opens 550 to the left of the given point and 15 below it: 800 - 550 = 250 and
        // 300 + 15 = 315.
        QCOMPARE(finder.pos(), QPoint(250, 315));
        // Clicked near an edge of the screen, the finder still opens wholly on it.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Here 521 - 550 would put the finder 29 pixels beyond the left edge, so it is moved back
        // to the edge.
        finder.placeAt(QPoint(screen.left() + 521, 300));
        QCOMPARE(finder.pos(), QPoint(screen.left(), 315));
        // From the bottom right corner the offset of 15 would push the finder below the screen, so
        // its height has to be taken into account too.
        finder.placeAt(screen.bottomRight());
        QVERIFY(screen.contains(finder.frameGeometry()));
        finder.placeAt(QPoint(800, 300));
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        auto* search = finder.findChild<QLineEdit*>(QStringLiteral("lckh"));
        search->setText(QStringLiteral("北京"));
        auto* grid = finder.findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        // 北京 occurs only in the address 北京路, so the finder, like the list, searches more than
        // names.
        QCOMPARE(grid->model()->rowCount(), 1);
        search->setText(QStringLiteral("华联"));
        QCOMPARE(grid->model()->rowCount(), 2);
        // Both names contain 华联 and their order is not assumed; the row whose name is exactly 华联
        // is picked.
        const int row = grid->model()->index(0, 1).data().toString() == QStringLiteral("华联") ? 0 : 1;
        QTableView* view = grid->view();
        // visualRect() needs an index from the view's own model, so the index is not taken from
        // grid->model().
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        // An item view accepts a double click only on the cell that was pressed before it, so a
        // plain click goes first. Both go to the viewport, which receives the mouse events of the
        // cells.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(finder.chosenName(), QStringLiteral("华联"));
        QVERIFY(!finder.isVisible());
        // Every node containing 华联 is visited in tree order; the last one stays selected.
        QCOMPARE(panel.currentName(), QStringLiteral("广州华联"));
    }
};

// The tests create windows and widgets, so the main function made here has to set up a widget
// application. The .moc file is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestCustomerList)
#include "tst_customerlist.moc"
