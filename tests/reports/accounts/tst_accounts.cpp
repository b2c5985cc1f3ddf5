/*
 * Drives the payment, receivables, profit, stock alarm and stock card windows through their own
 * boxes and buttons, and compares the cells, footers and exported sheets with figures worked out
 * by hand. Each test fills its own TestDatabase through the small insert helpers, then builds a
 * window on it, clicks, and reads the result back from the grid or the spreadsheet. Sums and
 * receivables are read beside the window, so a test has to wait for that reading to end before it
 * compares them. Rows must be in the database before the click or showing that reads them.
 */
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "domain/Receivables.h"
#include "domain/StockMoves.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "reports/accounts/ProfitWindow.h"
#include "reports/accounts/ReceivablesWindow.h"
#include "reports/accounts/StockAlarmWindow.h"
#include "reports/accounts/StockCardWindow.h"
#include "support/ModelRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "trading/CustomerAccounts.h"
#include "trading/PaymentWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DateRange.h"

#include <QCalendarWidget>
#include <QToolButton>

#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::modelRows;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Table, column and status names here are Chinese, and the source literals are UTF-8. Reading them
// as Latin-1 would give names that match no column.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

void addCustomer(Database& db, const QString& name)
{
    db.insert(u("cust"), {{u("客户名称"), name}, {u("FatherId"), 0}}, u("psid"));
}
// Adds nothing to cust, so a test that lists customers has to call addCustomer as well, while
// profitOfALine does without. The default date, the truck number and the salesman are fixed
// because exportsReadBack expects exactly these values in its sheet.
void addNote(Database& db, const QString& number, const QString& customer, double amount, const QString& status,
             const QDate& date = QDate(2024, 5, 10))
{
    db.insert(u("shd"),
              {{u("送货单号"), number},
               {u("客户名称"), customer},
               {u("总金额"), amount},
               {u("状态"), status},
               {u("日期2"), date},
               {u("送货车牌"), u("粤A-1234")},
               {u("业务员"), u("李四")}},
              u("rid"));
}
// Quantity, price and discount are variants so that a test can store NULL by passing QVariant(),
// which profitOfALine uses for a line without a discount. The name is made from the code: A1
// becomes A1名, the text expected in the exported profit row.
void addLine(Database& db, const QString& note, const QString& product, const QVariant& quantity,
             const QVariant& price, const QVariant& discount)
{
    db.insert(u("shdsp"),
              {{u("送货单号"), note},
               {u("商品编号"), product},
               {u("名称"), product + u("名")},
               {u("数量"), quantity},
               {u("售价"), price},
               {u("折扣"), discount}},
              u("spid"));
}
// The row key is 编号, not the product code, so the same code can be inserted twice.
// profitCountsALineOnceWhenItsCodeStandsTwice depends on that.
void addProduct(Database& db, const QString& code, const QVariant& cost)
{
    db.insert(u("sp"), {{u("商品编号"), code}, {u("名称"), code + u("名")}, {u("进价"), cost}}, u("编号"));
}
// A return is one header in thm and one or more lines in thd, joined by the document number. The
// note number stands on the line, so one document can hold returns from several notes.
void addReturn(Database& db, const QString& number, const QString& customer, const QString& note,
               const QString& product, double quantity, double amount, const QVariant& status)
{
    // The header is written at the first call for a number. A later call with the same number adds
    // just a line, and its customer and status arguments have no effect: the second TH2 call for
    // B2 joins the header made for A1.
    if (db.scalar(u("SELECT COUNT(*) FROM thm WHERE 单据编号 = :n"), {{u("n"), number}}).toInt() == 0)
        db.insert(u("thm"), {{u("单据编号"), number}, {u("客户名称"), customer}, {u("状态"), status}}, u("rid"));
    db.insert(u("thd"),
              {{u("单据编号"), number},
               {u("送货单号"), note},
               {u("商品编号"), product},
               {u("数量"), quantity},
               {u("金额"), amount}},
              u("ID"));
}
void addReceipt(Database& db, const QString& customer, double amount)
{
    db.insert(u("sk"), {{u("日期"), QDate(2024, 5, 20)}, {u("客户名称"), customer}, {u("收款金额"), amount}},
              u("rid"));
}

// Ends the whole test program when the control is missing or of another type, so callers can use
// the result without a null check. A renamed control therefore shows up as a fatal message with
// its name and not as a crash further on.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
// Sends a real mouse click to the button instead of calling a slot, so the connection between
// button and window is tested too.
void click(QWidget& w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

// The one spreadsheet an export wrote into the data folder's exports.
QList<QStringList> exported(const QString& dataFolder, QString* sheet = nullptr)
{
    const QDir dir(DataLocation(dataFolder).exportsFolder());
    const QStringList files = dir.entryList({u("*.xlsx")}, QDir::Files);
    // None or several files both give an empty result, and the sheet argument then keeps its old
    // value. aRefusedDateTurnsItsBoxRedAndListsNothing uses the empty result as proof that nothing
    // was exported.
    if (files.size() != 1)
        return {};
    const QString file = dir.filePath(files.first());
    const QString name = SheetReader::sheetNames(file).value(0);
    if (sheet)
        *sheet = name;
    QList<QStringList> rows = SheetReader::readRows(file, name);
    // Deleted after reading, so that a second export in the same test is again the one file in the
    // folder.
    QFile::remove(file);
    return rows;
}

// Row of a grid whose column `field` shows `text`; -1 when none.
int rowShowing(DataGrid* grid, const QString& field, const QString& text)
{
    // Compares the text as displayed, formatting included, and returns the first match. The whole
    // cell must be equal: 甲 does not find the row of 甲乙.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->cellText(r, field) == text)
            return r;
    return -1;
}
} // namespace

// Each private slot is one test. A slot whose name ends in _data is no test itself: it supplies
// the rows, and the slot of the same name without the suffix runs once for each row and fetches
// the values by column name with QFETCH.
class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    // The figures follow from the notes below: 500 printed less 300 received leaves 200, and a
    // posted return of 50 brings it to 150. The unprinted 200 and the voided 90 stay out.
    void paymentsAndReceivablesShowOneFigure_data()
    {
        QTest::addColumn<double>("postedReturn");
        QTest::addColumn<QString>("owed");
        QTest::newRow("printed less received") << 0.0 << u("200");
        QTest::newRow("posted return taken off") << 50.0 << u("150");
    }
    void paymentsAndReceivablesShowOneFigure()
    {
        QFETCH(double, postedReturn);
        QFETCH(QString, owed);
        TestDatabase t;
        // 甲 is also the beginning of 甲乙, the second customer. An account that matched names by
        // containing instead of equality would mix in the 1000, the 7 and the 60 of that customer
        // and miss the expected figure.
        addCustomer(t.db(), u("甲"));
        addNote(t.db(), u("N1"), u("甲"), 500, u("已打印"));
        addNote(t.db(), u("N2"), u("甲"), 200, u("未打印"));
        addNote(t.db(), u("N3"), u("甲"), 90, u("已作废"));
        addReceipt(t.db(), u("甲"), 300);
        // Another customer's notes, receipts and returns count only for them.
        addCustomer(t.db(), u("甲乙"));
        addNote(t.db(), u("N4"), u("甲乙"), 1000, u("已打印"));
        addReceipt(t.db(), u("甲乙"), 7);
        addReturn(t.db(), u("TH3"), u("甲乙"), u("N4"), u("A1"), 1, 60, u("已更新"));
        addReturn(t.db(), u("TH2"), u("甲"), u("N1"), u("A1"), 1, 40, QVariant()); // still open
        // A row with 0 inserts no return at all, so the returned column is empty there and not a
        // zero amount.
        if (postedReturn > 0)
            addReturn(t.db(), u("TH1"), u("甲"), u("N1"), u("A1"), 1, postedReturn, u("已更新"));
        ScriptedPrompter prompter;

        PaymentWindow payments(t.db(), t.folder());
        payments.show();
        child<QLineEdit>(payments, "skh")->setText(u("甲"));
        // The customer is taken up on the Return key. Setting the text by code does not press it,
        // so the key has to be sent to the box.
        QTest::keyClick(child<QLineEdit>(payments, "skh"), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(payments, "wsk")->text(), owed);

        ReceivablesWindow receivables(t.db(), t.folder());
        receivables.show();
        // The list is filled by a background read. QTRY_VERIFY keeps the event loop running until
        // it ends; looking for the row straight after show() would find none.
        QTRY_VERIFY(!receivables.model().isReading());
        DataGrid* grid = receivables.grid();
        const int row = rowShowing(grid, u("客户名称"), u("甲"));
        QVERIFY(row >= 0);
        // Both windows must come to the same amount, but they write it differently: the payment
        // window shows 200 and the grid 200.00, hence the added decimals.
        QCOMPARE(grid->cellText(row, u("qk")), owed + u(".00"));
        QCOMPARE(grid->cellText(row, u("zje")), u("500.00"));
        QCOMPARE(grid->cellText(row, u("zsk1")), u("300.00"));
        // Without a posted return the cell is blank, although the open return of 40 exists for
        // this customer.
        QCOMPARE(grid->cellText(row, u("thk")), postedReturn > 0 ? u("50.00") : QString());
    }

    void receivablesListEveryCustomer()
    {
        TestDatabase t;
        // Emptied first, so that the count of three rows and the footer sums depend on nothing but
        // the customers added here.
        t->execute(u("DELETE FROM cust"));
        addCustomer(t.db(), u("Abc"));
        addCustomer(t.db(), u("乙"));
        addCustomer(t.db(), u("丙")); // nothing delivered, received or returned
        addNote(t.db(), u("N1"), u("Abc"), 100, u("已签回"));
        addNote(t.db(), u("N2"), u("乙"), 70.5, u("已收款"));
        addReceipt(t.db(), u("乙"), 100);
        ScriptedPrompter prompter;
        ReceivablesWindow w(t.db(), t.folder());
        w.show();
        QCOMPARE(w.windowTitle(), u("客户账款统计"));
        // The accounts are read beside the window, which marks it meanwhile.
        auto* working = w.findChild<QLabel*>(u("working"));
        // This and the empty grid below are checked before anything runs the event loop for long.
        // After a wait the reading could be over and the label hidden again.
        QVERIFY(working->isVisibleTo(&w));
        DataGrid* grid = w.grid();
        QCOMPARE(grid->model()->rowCount(), 0);
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        QVERIFY(!working->isVisibleTo(&w));
        const int nothing = rowShowing(grid, u("客户名称"), u("丙"));
        QVERIFY(nothing >= 0);
        // Without a note, receipt or return the three amounts are blank, while the balance is
        // still worked out and shown as 0.00.
        for (const char* f : {"zje", "zsk1", "thk"})
            QVERIFY(grid->cellText(nothing, u(f)).isEmpty());
        QCOMPARE(grid->cellText(nothing, u("qk")), u("0.00"));
        // 70.50 delivered less 100 received gives -29.50. An overpaid account stays in the list
        // with a negative balance and lowers the total.
        QCOMPARE(grid->cellText(rowShowing(grid, u("客户名称"), u("乙")), u("qk")), u("-29.50"));
        QCOMPARE(grid->footerText(u("客户名称")), u("合计"));
        QCOMPARE(grid->footerText(u("zje")), u("170.50"));
        // The sum of the three balances: 100 − 29.50 + 0 = 70.50. It also equals the delivered
        // 170.50 less the received 100.
        QCOMPARE(grid->footerText(u("qk")), u("70.50"));
        QStringList titles;
        for (const char* f : {"zje", "zsk1", "thk", "qk"})
            titles << grid->columnTitle(u(f));
        QCOMPARE(titles, (QStringList{u("总金额"), u("已收款"), u("退货款"), u("未收款")}));

        // The customer box matches as typed (letter case aside); a showing fills its list and runs again.
        auto* box = child<QLineEdit>(w, "khedit");
        box->setText(u("abc"));
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.model().isReading());
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->cellText(0, u("qk")), u("100.00"));
        // Added while the window is open and showing 100.00. The hide and show that follow must
        // read the accounts again without a click: 100 + 20 = 120.
        addNote(t.db(), u("N3"), u("Abc"), 20, u("已打印"));
        w.hide();
        w.show();
        QTRY_VERIFY(!w.model().isReading());
        QCOMPARE(grid->cellText(0, u("qk")), u("120.00"));
    }

    void profitOfALine_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<double>("returned");
        QTest::addColumn<QString>("profit"); // of 10 delivered; empty: none
        QTest::addColumn<QString>("sum");
        // The discount is the percentage paid, not the percentage taken off: 10 × 80 % = 8 a
        // piece, less 6 of cost, times 10 pieces = 20.
        QTest::newRow("80 % of 10 bought at 6") << QVariant(10.0) << QVariant(80.0) << QVariant(6.0) << 0.0
                                                << u("20.00") << u("20.00");
        // The returned pieces earn nothing: (10 − 3) × (8 − 6) = 14.
        QTest::newRow("kept after a return") << QVariant(10.0) << QVariant(80.0) << QVariant(6.0) << 3.0 << u("14.00")
                                             << u("14.00");
        // A NULL discount means the full price, not a price of zero: 10 × (10 − 6) = 40.
        QTest::newRow("no discount: in full") << QVariant(10.0) << QVariant() << QVariant(6.0) << 0.0 << u("40.00")
                                              << u("40.00");
        // Without a product row there is no cost, so the profit is unknown and the cell stays
        // blank instead of counting the whole price as profit. The footer skips such a line and
        // comes to 0.00.
        QTest::newRow("no purchase price") << QVariant(10.0) << QVariant(80.0) << QVariant() << 2.0 << QString()
                                           << u("0.00");
    }
    void profitOfALine()
    {
        QFETCH(QVariant, price);
        QFETCH(QVariant, discount);
        QFETCH(QVariant, cost);
        QFETCH(double, returned);
        QFETCH(QString, profit);
        QFETCH(QString, sum);
        TestDatabase t;
        addNote(t.db(), u("N1"), u("甲"), 80, u("已打印"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, price, discount);
        // Notes that do not count, with lines of the same product.
        addNote(t.db(), u("N2"), u("甲"), 80, u("未打印"));
        // Same product and price as the counted line. If the unprinted or the voided note were let
        // in, the quantity footer would show 17 or 15 instead of 10.
        addLine(t.db(), u("N2"), u("A1"), 7.0, price, discount);
        addNote(t.db(), u("N3"), u("甲"), 80, u("已作废"));
        addLine(t.db(), u("N3"), u("A1"), 5.0, 1.0, QVariant());
        // A NULL cost adds no product at all, so this case covers a line whose code is found
        // nowhere in sp.
        if (!cost.isNull())
            addProduct(t.db(), u("A1"), cost);
        // The amount is 0 on purpose: profit follows the returned quantity, not the money given
        // back.
        if (returned > 0)
            addReturn(t.db(), u("TH1"), u("甲"), u("N1"), u("A1"), returned, 0, u("已更新"));
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        QCOMPARE(w.grid()->model()->rowCount(), 0); // opening lists nothing
        // The click lists the rows and starts the sums. The footer has to show its waiting mark
        // directly after it, so that a half-finished sum is never taken for a result.
        click(w, "BitBtn1");
        // The sums are read beside the window, which marks them meanwhile.
        QCOMPARE(w.grid()->footerText(u("利润")), u("…"));
        QVERIFY(w.findChild<QLabel*>(u("working"))->isVisibleTo(&w));
        QTRY_VERIFY(!w.isWorking());
        QVERIFY(!w.findChild<QLabel*>(u("working"))->isVisibleTo(&w));
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QCOMPARE(w.grid()->cellText(0, u("利润")), profit);
        QCOMPARE(w.grid()->footerText(u("利润")), sum);
        // The quantity footer counts what was delivered. It stays at 10 in the rows with returns
        // too, since these have a column of their own.
        QCOMPARE(w.grid()->footerText(u("数量")), u("10"));
    }

    // A line counted out keeps the cost it left stock at: editing the product's purchase price
    // later leaves its profit as it was. A line counted out before costs were kept is costed at
    // today's purchase price and marked an estimate. The sums agree, with and without a filter
    // (they are added up in different ways).
    // A product code on two product rows: the line is listed and counted once, at the
    // higher purchase price, and the footer equals the rows (with and without a filter).
    void profitCountsALineOnceWhenItsCodeStandsTwice_data()
    {
        // The window adds up differently with and without a customer, so every check runs both
        // ways. All notes here belong to 甲, which makes the expected figures the same for both
        // rows.
        QTest::addColumn<QString>("customer");
        QTest::newRow("every note") << QString();
        QTest::newRow("one customer") << u("甲");
    }
    void profitCountsALineOnceWhenItsCodeStandsTwice()
    {
        QFETCH(QString, customer);
        TestDatabase t;
        addNote(t.db(), u("N1"), u("甲"), 80, u("已打印"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, 10.0, QVariant());
        addProduct(t.db(), u("A1"), 6.0);
        // A plain join on the product code would now give two rows for the one line, a quantity of
        // 20 and the return counted twice.
        addProduct(t.db(), u("A1"), 7.0);
        addReturn(t.db(), u("TH1"), u("甲"), u("N1"), u("A1"), 2.0, 0, u("已更新"));
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        child<QLineEdit>(w, "khedit")->setText(customer);
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QCOMPARE(w.grid()->cellText(0, u("利润")), u("24.00")); // (10 − 2) × (10 − 7)
        QCOMPARE(w.grid()->footerText(u("数量")), u("10"));
        QCOMPARE(w.grid()->footerText(u("利润")), u("24.00"));
    }

    void profitOfAnOldNoteStaysWhenThePriceIsEdited_data()
    {
        // An empty customer sets no condition and 甲 matches both notes, so the two rows expect the
        // same list and only the way of summing differs.
        QTest::addColumn<QString>("customer");
        QTest::newRow("every note") << QString();
        QTest::newRow("one customer") << u("甲");
    }
    void profitOfAnOldNoteStaysWhenThePriceIsEdited()
    {
        QFETCH(QString, customer);
        TestDatabase t;
        // The product must be there with its cost of 6 before the stock move below, because the
        // move is what records the cost for the line.
        addProduct(t.db(), u("A1"), 6.0);
        addNote(t.db(), u("N1"), u("甲"), 100, u("未打印"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, 10.0, QVariant());
        // Takes the line out of stock as printing the note would, at the cost of 6. The move gets
        // the old and new status as arguments and the status column is written separately in the
        // next statement; both are needed, since the profit window lists by the stored status.
        StockMoves(t.db()).forStatusChange(u("N1"), u("未打印"), u("已打印"));
        t.db().execute(u("UPDATE shd SET 状态 = '已打印' WHERE 送货单号 = 'N1'"));
        addNote(t.db(), u("N2"), u("甲"), 50, u("已打印")); // counted out before costs were kept
        addLine(t.db(), u("N2"), u("A1"), 5.0, 10.0, QVariant());
        // Edited after N1 left stock. N2 never went through StockMoves, so it has no cost of its
        // own and follows this edit.
        t.db().execute(u("UPDATE sp SET 进价 = 9 WHERE 商品编号 = 'A1'"));

        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        w.findChild<QLineEdit*>(u("khedit"))->setText(customer);
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        DataGrid* grid = w.grid();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->cellText(0, u("送货单号")), u("N1"));
        QCOMPARE(grid->cellText(0, u("进价")), u("6.00"));
        // N1 keeps its cost: 10 × (10 − 6) = 40, with the estimate column empty. N2 is costed at
        // the new price: 5 × (10 − 9) = 5, marked 估算. Together 45. Costing both at 9 would give
        // 15.
        QCOMPARE(grid->cellText(0, u("利润")), u("40.00"));
        QCOMPARE(grid->cellText(0, u("估算")), QString());
        QCOMPARE(grid->cellText(1, u("进价")), u("9.00"));
        QCOMPARE(grid->cellText(1, u("利润")), u("5.00"));
        QCOMPARE(grid->cellText(1, u("估算")), u("估算"));
        QCOMPARE(grid->footerText(u("利润")), u("45.00"));
    }

    // Guards against a join with the return lines: A1 has two of them, which would list the line
    // twice and double its quantity in the footer.
    void aDeliveryLineIsListedOnceWhateverItsReturnLines()
    {
        TestDatabase t;
        addProduct(t.db(), u("A1"), 6.0);
        addProduct(t.db(), u("B2"), 1.0);
        addNote(t.db(), u("N1"), u("甲"), 0, u("已签回"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, 10.0, 80.0);
        addLine(t.db(), u("N1"), u("B2"), 5.0, 2.0, QVariant());
        // Two return lines of A1 on the note, in two documents; one of B2 from another note.
        addReturn(t.db(), u("TH1"), u("甲"), u("N1"), u("A1"), 2, 0, u("已更新"));
        addReturn(t.db(), u("TH2"), u("甲"), u("N1"), u("A1"), 1, 0, u("已更新"));
        // Joins the TH2 document but names note N9, so the B2 line of N1 must stay untouched. A
        // match by product alone would take 4 of its 5 pieces off.
        addReturn(t.db(), u("TH2"), u("甲"), u("N9"), u("B2"), 4, 0, u("已更新"));
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        DataGrid* grid = w.grid();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->cellText(0, u("商品编号")), u("A1"));
        QCOMPARE(grid->cellText(0, u("退货数量")), u("3"));
        // A1 keeps 10 − 3 = 7 pieces at 8 − 6 = 2 each, which is 14. B2 keeps all 5 at 2 − 1 = 1
        // each, which is 5. The footer adds them to 19.
        QCOMPARE(grid->cellText(0, u("利润")), u("14.00"));
        QCOMPARE(grid->cellText(1, u("退货数量")), QString());
        QCOMPARE(grid->cellText(1, u("利润")), u("5.00"));
        QCOMPARE(grid->footerText(u("数量")), u("15"));
        QCOMPARE(grid->footerText(u("退货数量")), u("3"));
        QCOMPARE(grid->footerText(u("利润")), u("19.00"));
        QCOMPARE(grid->footerText(u("名称")), u("合计:"));
        // The column keeps its field name and shows another title, so cells are looked up by field
        // while exports carry the title.
        QCOMPARE(grid->columnTitle(u("折扣")), u("折扣%"));
        QCOMPARE(grid->columnTitle(u("日期2")), u("日期"));
    }

    // A return names the note and the product, not the line: what came back is shared once
    // across the note's lines of that product, in line order, each taking up to its own
    // quantity and the last one the rest. Open returns are not taken off; the sums are the rows'.
    void profitSharesAReturnAcrossTheLinesOfItsProduct_data()
    {
        QTest::addColumn<double>("posted");
        QTest::addColumn<QStringList>("returned"); // per row: P 5, P 3, Q 4
        QTest::addColumn<QString>("returnedSum");
        // A 0 and a blank cell differ here: the second P line has a posted return on its product
        // but no share left, so it shows 0, while Q has no posted return and stays blank.
        QTest::newRow("2 of P: the first line") << 2.0 << QStringList{u("2"), u("0"), QString()} << u("2");
        QTest::newRow("6 of P: both lines") << 6.0 << QStringList{u("5"), u("1"), QString()} << u("6");
        // 10 returned of 8 delivered: the first line takes its 5 and the last one the remaining 5,
        // though it holds only 3. Nothing is dropped, so the footer still shows the 10 that were
        // posted.
        QTest::newRow("more than delivered: the rest on the last")
            << 10.0 << QStringList{u("5"), u("5"), QString()} << u("10");
        QTest::newRow("none posted") << 0.0 << QStringList{QString(), QString(), QString()} << u("0");
    }
    void profitSharesAReturnAcrossTheLinesOfItsProduct()
    {
        QFETCH(double, posted);
        QFETCH(QStringList, returned);
        QFETCH(QString, returnedSum);
        TestDatabase t;
        addProduct(t.db(), u("P"), 6.0);
        addProduct(t.db(), u("Q"), 1.0);
        addNote(t.db(), u("N1"), u("甲"), 0, u("已打印"));
        addLine(t.db(), u("N1"), u("P"), 5.0, 10.0, QVariant());
        // Sold at 50 %, so each piece brings 5 against a cost of 6. The two P lines earn
        // differently, and the profit thus depends on which of them a returned piece is put to.
        addLine(t.db(), u("N1"), u("P"), 3.0, 10.0, 50.0);
        addLine(t.db(), u("N1"), u("Q"), 4.0, 2.0, QVariant());
        // The split into posted − 1 and 1 makes the window add up several return lines before
        // sharing: 6 arrives as 5 and 1.
        if (posted > 0) {
            // Posted in two return lines of two documents.
            addReturn(t.db(), u("TH1"), u("甲"), u("N1"), u("P"), posted - 1, 0, u("已更新"));
            addReturn(t.db(), u("TH2"), u("甲"), u("N1"), u("P"), 1, 0, u("已更新"));
        }
        // Still open: counted nowhere, as the customer's account does not count it.
        addReturn(t.db(), u("TH3"), u("甲"), u("N1"), u("P"), 3, 0, QVariant());
        addReturn(t.db(), u("TH3"), u("甲"), u("N1"), u("Q"), 4, 0, QVariant());
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        DataGrid* grid = w.grid();
        QCOMPARE(grid->model()->rowCount(), 3);
        QStringList shown;
        double quantity = 0, back = 0, profit = 0;
        for (int r = 0; r < 3; ++r) {
            shown << grid->cellText(r, u("退货数量"));
            // Columns 8, 9 and 13 are the delivered quantity, the returned quantity and the
            // profit, as the title list in exportsReadBack shows. They are read by number in the
            // edit role to get values instead of formatted text, so a column inserted before them
            // means changing these numbers. A blank cell adds 0.
            quantity += grid->model()->index(r, 8).data(Qt::EditRole).toDouble();
            back += grid->model()->index(r, 9).data(Qt::EditRole).toDouble();
            profit += grid->model()->index(r, 13).data(Qt::EditRole).toDouble();
        }
        QCOMPARE(shown, returned);
        QCOMPARE(grid->footerText(u("退货数量")), returnedSum);
        QCOMPARE(back, returnedSum.toDouble());
        QCOMPARE(grid->footerText(u("数量")), QString::number(quantity));
        // No profit is written down for the cases. The footer is compared with the sum of the
        // rows, which holds the separately computed total to what the list shows.
        QCOMPARE(grid->footerText(u("利润")), QString::number(profit, 'f', 2));
    }

    // A note without a status counts as the summaries count it (it is neither void nor
    // waiting to be printed): in what the customer owes, in the balance printed on a note
    // and in the profit.
    void aNoteWithoutAStatusCountsEverywhere()
    {
        TestDatabase t;
        addCustomer(t.db(), u("甲"));
        addProduct(t.db(), u("A1"), 6.0);
        addNote(t.db(), u("N1"), u("甲"), 100, u("已打印"));
        addNote(t.db(), u("N2"), u("甲"), 40, QString());
        // Set by SQL so that the column surely holds NULL, whatever the insert above makes of a
        // null string. In SQL a comparison such as status <> '已作废' is not true for NULL, so a
        // simple condition would silently drop this note.
        t->execute(u("UPDATE shd SET 状态 = NULL WHERE 送货单号 = 'N2'"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, 10.0, QVariant());
        addLine(t.db(), u("N2"), u("A1"), 4.0, 10.0, QVariant());
        // 100 + 40 = 140, asked of one customer's account, of the list of matching customers and
        // of the domain function. The three must agree on the note without a status.
        QCOMPARE(CustomerAccounts::of(t.db(), u("甲")).owed, 140.0);
        QCOMPARE(CustomerAccounts::matching(t.db(), u("甲")).value(0).owed, 140.0);
        QCOMPARE(Receivables::owedBy(t.db(), u("甲")), 140.0);
        // The balance printed on N2: it is in what is owed already, so 上次欠款 leaves it out.
        const Receivables::NoteBalance b =
            Receivables::aroundNote(Receivables::owedBy(t.db(), u("甲")), 40, Schema::isOwedStatus(QString()));
        // As the 40 of the note is in the 140 already, the balance before is 140 − 40 = 100 and
        // the one after stays 140. Taken as not yet counted, it would be added a second time.
        QCOMPARE(b.before, 100.0);
        QCOMPARE(b.after, 140.0);

        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        QCOMPARE(w.grid()->model()->rowCount(), 2);
        QCOMPARE(w.grid()->footerText(u("数量")), u("14"));
        // (10 + 4) pieces × (10 − 6) = 56, so the note without a status gives its 16 here as well.
        QCOMPARE(w.grid()->footerText(u("利润")), u("56.00"));
    }

    void profitReadInPagesIsTheWholeList_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::newRow("every note") << QString();
        QTest::newRow("one customer's") << u("甲");
    }
    void profitReadInPagesIsTheWholeList()
    {
        QFETCH(QString, customer);
        TestDatabase t;
        addProduct(t.db(), u("A1"), 6.0);
        // Notes out of number order, one without lines, two without a number (ties in
        // every column but the note's key), lines without a product.
        addNote(t.db(), u("N2"), u("甲"), 0, u("已打印"));
        addNote(t.db(), u("N1"), u("乙"), 0, u("已签回"));
        addNote(t.db(), u("N3"), u("甲"), 0, u("已收款"));
        // Two notes alike in every value given here. Without their row key in the sort order, the
        // database could return them in either order, and pages could repeat one and skip the
        // other.
        for (int i = 0; i < 2; ++i)
            t->insert(u("shd"), {{u("送货单号"), QVariant()}, {u("客户名称"), u("甲")}, {u("状态"), u("已打印")}},
                      u("rid"));
        addLine(t.db(), u("N2"), u("A1"), 3.0, 10.0, QVariant());
        addLine(t.db(), u("N1"), u("A1"), 1.0, 10.0, 90.0);
        addLine(t.db(), u("N2"), QString(), 2.0, 5.0, QVariant());
        addLine(t.db(), u("N1"), u("A1"), 4.0, 10.0, QVariant());
        // Repeats the first line of N2 value for value, so lines too can be told apart only by
        // their key.
        addLine(t.db(), u("N2"), u("A1"), 3.0, 10.0, QVariant());
        ProfitFilters f;
        f.customer = customer;
        const ProfitStatement s = ProfitQuery::build(t.db(), f);
        PagedRows whole(t.db(), ProfitQuery::fields());
        // A page size of 0 reads the whole list at once. That single read is the reference for all
        // paged ones, which open the same statement with the same order and parameters.
        whole.setPageSize(0);
        whole.open(s.select, s.order, s.params);
        const QStringList expected = modelRows(whole);
        // Makes sure the list is long enough for the largest page below. For 甲 the three lines of
        // N2 alone would not reach five, so the notes without lines have to be listed as well.
        QVERIFY(expected.size() >= 5);
        for (int pageSize : {1, 2, 5}) {
            PagedRows paged(t.db(), ProfitQuery::fields());
            paged.setPageSize(pageSize);
            paged.open(s.select, s.order, s.params);
            // Directly after opening, just the first page may be there. Without this check a model
            // that ignored the page size would pass the comparison below.
            QCOMPARE(paged.rowCount(), pageSize);
            QCOMPARE(modelRows(paged), expected);
        }
    }

    void profitFilters_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("notes");
        // Voided notes and notes not yet printed never count.
        QTest::newRow("no condition") << u("") << u("") << u("") << u("") << QStringList{u("N1"), u("N2"), u("N5")};
        // The status is matched as a part of the stored text: 签回 finds 已签回.
        QTest::newRow("the status narrows") << u("") << u("") << u("签回") << u("") << QStringList{u("N2")};
        // N4 is 已作废 and would match the typed text, but the fixed exclusion of voided notes
        // applies on top of the filter, so the list is empty.
        QTest::newRow("but never widens") << u("") << u("") << u("作废") << u("") << QStringList{};
        QTest::newRow("both dates, the last day whole")
            << u("2024-05-01") << u("2024-05-31") << u("") << u("") << QStringList{u("N1"), u("N2")};
        // N1 and N2 lie before the typed date and are listed all the same. A range needs both
        // ends; a single date is ignored as long as it can be read.
        QTest::newRow("one date alone sets no condition") << u("2024-06-01") << u("") << u("") << u("")
                                                          << QStringList{u("N1"), u("N2"), u("N5")};
        QTest::newRow("customer contains") << u("") << u("") << u("") << u("乙") << QStringList{u("N5")};
    }
    void profitFilters()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, status);
        QFETCH(QString, customer);
        QFETCH(QStringList, notes);
        TestDatabase t;
        addNote(t.db(), u("N1"), u("甲"), 0, u("已打印"), QDate(2024, 5, 1));
        addNote(t.db(), u("N2"), u("甲"), 0, u("已签回"), QDate(2024, 5, 31));
        addNote(t.db(), u("N3"), u("甲"), 0, u("未打印"), QDate(2024, 5, 15));
        addNote(t.db(), u("N4"), u("甲"), 0, u("已作废"), QDate(2024, 5, 15));
        addNote(t.db(), u("N5"), u("甲乙"), 0, u("已过账"), QDate(2024, 6, 1));
        // A time of day on the last day of the range.
        t->execute(u("UPDATE shd SET 日期2 = :d WHERE 送货单号 = 'N2'"), {{u("d"), QDateTime(QDate(2024, 5, 31), QTime(18, 30))}});
        // Each line has quantity 1, so the quantity footer must equal the number of notes listed.
        for (const char* n : {"N1", "N2", "N3", "N4", "N5"})
            addLine(t.db(), u(n), u("A1"), 1.0, 1.0, QVariant());
        // Its quantity of 100 would stand out at once in the footer if the sums were taken from
        // the lines without their notes.
        addLine(t.db(), u("N0"), u("A1"), 100.0, 1.0, QVariant()); // of no note: never listed, never summed
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        child<QLineEdit>(w, "Fqedit")->setText(from);
        child<QLineEdit>(w, "TqEdit")->setText(to);
        child<QLineEdit>(w, "ztedit")->setText(status);
        child<QLineEdit>(w, "khedit")->setText(customer);
        QCOMPARE(w.grid()->model()->rowCount(), 0); // applied only on 确定
        click(w, "BitBtn1");
        QTRY_VERIFY(!w.isWorking());
        QStringList listed;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            listed << w.grid()->cellText(r, u("送货单号"));
        QCOMPARE(listed, notes);
        // The sums are queried apart from the list, so this shows that both apply the same filter.
        // With no note listed, the footer reads 0.
        QCOMPARE(w.grid()->footerText(u("数量")), QString::number(notes.size()));
    }

    void aRefusedDateTurnsItsBoxRedAndListsNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("redBoxes");
        QTest::addColumn<QString>("reason");
        // The expected reason comes from the functions of DateBox and DateRange themselves, so the
        // test holds the window to their wording without repeating it.
        QTest::newRow("from") << u("2024-13-01") << u("2024-05-31") << QStringList{u("Fqedit")}
                              << DateBox::unreadableText(u("2024-13-01"));
        QTest::newRow("to") << u("2024-05-01") << u("5月底") << QStringList{u("TqEdit")}
                            << DateBox::unreadableText(u("5月底"));
        // The other box is empty, so a readable date here would set no condition. An unreadable
        // one is still refused instead of being passed over.
        QTest::newRow("from alone") << u("昨天") << u("") << QStringList{u("Fqedit")}
                                    << DateBox::unreadableText(u("昨天"));
        // Each date is fine by itself. The fault lies in the pair, so both boxes turn red with the
        // same reason.
        QTest::newRow("from after to") << u("2024-05-31") << u("2024-05-01") << QStringList{u("Fqedit"), u("TqEdit")}
                                       << DateRange::reversedText(QDate(2024, 5, 31), QDate(2024, 5, 1));
    }
    void aRefusedDateTurnsItsBoxRedAndListsNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, redBoxes);
        QFETCH(QString, reason);
        TestDatabase t;
        addNote(t.db(), u("N1"), u("甲"), 0, u("已打印"));
        addLine(t.db(), u("N1"), u("A1"), 2.0, 3.0, QVariant());
        ScriptedPrompter prompter;
        ProfitWindow w(t.db(), t.folder());
        QStringList opened;
        // Takes the place of the opener, so no outside program starts and every attempt to open an
        // export is noted.
        w.setExportOpener([&opened](const QString& file, GridExport::Target) {
            opened << file;
            return true;
        });
        w.show();
        // A first run with empty boxes lists the one line. The empty grid further down is then the
        // effect of the refused date and not of missing data.
        click(w, "BitBtn1");
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        auto* problem = child<QLabel>(w, "dateProblem");
        QVERIFY(problem->isHidden());
        auto* fromBox = child<DateBox>(w, "Fqedit");
        auto* toBox = child<DateBox>(w, "TqEdit");
        fromBox->setText(from);
        toBox->setText(to);
        click(w, "BitBtn1");
        // The earlier row must go. Left standing, it would look like the result for the dates
        // typed in.
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        QCOMPARE(w.grid()->footerText(u("数量")), u("0"));
        QVERIFY(prompter.shown().isEmpty()); // said in the window, not in a message
        // Where it is seen, not only in a tooltip.
        QVERIFY(problem->isVisibleTo(&w));
        QCOMPARE(problem->text(), reason);
        // Checks the box that is in order as well: it must carry neither the tooltip nor the
        // colour, so that the user sees which one to correct.
        for (DateBox* box : {fromBox, toBox}) {
            const bool red = redBoxes.contains(box->objectName());
            QCOMPARE(box->toolTip(), red ? reason : QString());
            QCOMPARE(box->styleSheet().contains(u("color")), red);
        }
        // Nothing exported from the refused run.
        click(w, "BitBtn6");
        click(w, "BitBtn2");
        QVERIFY(opened.isEmpty());
        QVERIFY(exported(t.folder()).isEmpty());
        QVERIFY(problem->isVisibleTo(&w));
        // Put right, the list comes back and the window is plain again.
        fromBox->clear();
        toBox->clear();
        // With both boxes empty the run is valid again. It must clear the label, the tooltips and
        // the whole style sheet, not just the colour.
        click(w, "BitBtn1");
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QVERIFY(problem->isHidden());
        for (DateBox* box : {fromBox, toBox}) {
            QVERIFY(box->toolTip().isEmpty());
            QVERIFY(box->styleSheet().isEmpty());
        }
    }

    // The pickers open a month back and on today, however long ago the window was made.
    void profitPickersOpenAMonthBack()
    {
        TestDatabase t;
        ProfitWindow w(t.db(), t.folder());
        w.show();
        // Days counted from today: the first box opens 30 days back, the second on the current
        // date.
        const QList<std::pair<const char*, int>> pickers{{"Fqedit", -30}, {"TqEdit", 0}};
        for (const auto& [name, days] : pickers) {
            auto* box = child<DateBox>(w, name);
            QTest::mouseClick(box->calendarButton(), Qt::LeftButton);
            QTRY_VERIFY(box->calendarVisible());
            QCOMPARE(box->calendar()->selectedDate(), QDate::currentDate().addDays(days));
            box->hideCalendar();
            // Opening and closing the calendar must not write a date into the box, as that would
            // set a filter the user did not choose.
            QVERIFY(box->text().isEmpty());
        }
    }

    void stockAlarm_data()
    {
        QTest::addColumn<bool>("below");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("title");
        // The titles come with the rows because the window renames itself by the button pressed.
        // The codes are given in code order here; the test puts them in display order.
        QTest::newRow("低于下限") << true << QStringList{u("P1"), u("P5")} << u("低于库存下限产品");
        QTest::newRow("高于上限") << false << QStringList{u("P3")} << u("高于库存上限产品");
    }
    void stockAlarm()
    {
        QFETCH(bool, below);
        QFETCH(QStringList, listed);
        QFETCH(QString, title);
        TestDatabase t;
        // code, stock, minimum, maximum, category
        const QList<std::tuple<const char*, QVariant, QVariant, QVariant, const char*>> products = {
            {"P1", 3.0, 5.0, 10.0, "B"},         {"P2", 3.0, QVariant(), 10.0, "A"},
            {"P3", 12.0, 5.0, 10.0, "A"},        {"P4", QVariant(), 5.0, QVariant(), "A"},
            {"P5", -1.0, 0.0, QVariant(), "A"}, {"P6", 20.0, 5.0, QVariant(), "A"},
        };
        for (const auto& [code, stock, low, high, category] : products)
            t->insert(u("sp"),
                      {{u("商品编号"), u(code)},
                       {u("库存"), stock},
                       {u("库存下限"), low},
                       {u("库存上限"), high},
                       {u("类别"), u(category)}},
                      u("编号"));
        ScriptedPrompter prompter;
        StockAlarmWindow w(t.db(), t.folder());
        w.show();
        // Opening the window lists nothing; the two buttons each run their own list.
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        click(w, below ? "BitBtn1" : "BitBtn2");
        QStringList shown;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            shown << w.grid()->cellText(r, u("商品编号"));
        // By category: A before B.
        if (below)
            listed = QStringList{u("P5"), u("P1")};
        QCOMPARE(shown, listed);
        QCOMPARE(w.title(), title);
        QCOMPARE(child<QLabel>(w, "title")->text(), title);
        // Only the limit that was asked about is shown: the minimum for the low list, the maximum
        // for the high one. The stock itself stays visible in both.
        QCOMPARE(w.grid()->isColumnVisible(u("库存下限")), below);
        QCOMPARE(w.grid()->isColumnVisible(u("库存上限")), !below);
        QVERIFY(w.grid()->isColumnVisible(u("库存")));
        QCOMPARE(w.grid()->columnTitle(u("折扣")), u("折扣(%)"));
    }

    void exportsReadBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("wps");
        // Three windows by two export targets give six rows. addRow builds each row name from a
        // printf format.
        for (const char* w : {"receivables", "profit", "stock alarm"}) {
            QTest::addRow("%s excel", w) << u(w) << false;
            QTest::addRow("%s wps", w) << u(w) << true;
        }
    }
    void exportsReadBack()
    {
        QFETCH(QString, window);
        QFETCH(bool, wps);
        TestDatabase t;
        t->execute(u("DELETE FROM cust"));
        addCustomer(t.db(), u("甲"));
        addProduct(t.db(), u("A1"), 6.0);
        // Stock 1 under a minimum of 2 puts A1 on the low list. The other two windows do not need
        // these values.
        t->execute(u("UPDATE sp SET 库存 = 1, 库存下限 = 2, 类别 = '五金'"));
        addNote(t.db(), u("N1"), u("甲"), 80, u("已打印"));
        addLine(t.db(), u("N1"), u("A1"), 10.0, 10.0, 80.0);
        ScriptedPrompter prompter;

        // Declared after the database, so it is destroyed first and the window never outlives the
        // data it works on.
        std::unique_ptr<QWidget> w;
        QString title;
        QStringList titles;
        QStringList firstRow;
        const char* excelButton = "BitBtn6";
        const char* wpsButton = "BitBtn2";
        if (window == u("receivables")) {
            auto* r = new ReceivablesWindow(t.db(), t.folder());
            r->setExportOpener({});
            w.reset(r);
            w->show();
            title = u("客户账款统计表");
            titles = QStringList{u("客户名称"), u("总金额"), u("已收款"), u("退货款"), u("未收款")};
            // The sheet holds plain numbers: 80, not the 80.00 of the grid. Nothing was received
            // or returned, so these two cells are blank.
            firstRow = QStringList{u("甲"), u("80"), QString(), QString(), u("80")};
        } else if (window == u("profit")) {
            auto* p = new ProfitWindow(t.db(), t.folder());
            p->setExportOpener({});
            w.reset(p);
            w->show();
            click(*w, "BitBtn1");
            title = u("利润统计");
            titles = QStringList{u("日期"), u("送货单号"), u("客户名称"), u("送货车牌"), u("业务员"), u("状态"),
                                 u("商品编号"), u("名称"), u("数量"), u("退货数量"), u("进价"), u("售价"),
                                 u("折扣%"), u("利润"), u("估算")};
            // Has no date, which is the first of the titles and is checked separately below. The
            // profit is 10 × (10 × 80 % − 6) = 20, and it is an estimate because the line was
            // inserted as printed without a stock move that keeps its cost.
            firstRow = QStringList{u("N1"), u("甲"), u("粤A-1234"), u("李四"), u("已打印"), u("A1"),
                                   u("A1名"), u("10"), QString(), u("6"), u("10"), u("80"), u("20"), u("估算")};
        } else {
            auto* s = new StockAlarmWindow(t.db(), t.folder());
            s->setExportOpener({});
            w.reset(s);
            w->show();
            click(*w, "BitBtn1");
            // This window has its export buttons under other names than the two above, where
            // BitBtn2 is the WPS export; here BitBtn2 lists the products over their maximum.
            excelButton = "BitBtn4";
            wpsButton = "BitBtn5";
            title = u("低于库存下限产品");
            titles = QStringList{u("商品编号"), u("名称"), u("规格型号"), u("单位"), u("库存"), u("库存下限"),
                                 u("售价"), u("进价"), u("折扣(%)"), u("类别"), u("产地")};
            firstRow = QStringList{u("A1"), u("A1名"), QString(), QString(), u("1"), u("2"),
                                   QString(), u("6"), QString(), u("五金"), QString()};
        }
        QCOMPARE(child<QPushButton>(*w, wpsButton)->toolTip(), u("将WPS最小化到任务栏，可以加快导出速度！"));
        // Nothing waits before this click. The receivables and the profit sums may still be being
        // read beside the window, and the file must hold the complete row all the same.
        click(*w, wps ? wpsButton : excelButton);
        QString sheet;
        const QList<QStringList> rows = exported(t.folder(), &sheet);
        // The Excel layout puts a title row above the column headers and the WPS layout starts
        // with the headers. The header is therefore row 1 or row 0, and one data row follows it.
        const int header = wps ? 0 : 1;
        QCOMPARE(rows.size(), header + 2);
        QCOMPARE(sheet, w->windowTitle()); // the sheet is named after the window
        if (wps) {
            QCOMPARE(prompter.lastText(), u("资料已导出到WPS！"));
        } else {
            QCOMPARE(rows[0].value(2), title); // row 1, column 3
        }
        QCOMPARE(rows[header], titles);
        QStringList data = rows[header + 1];
        if (window == u("profit")) {
            // The cell is compared by its beginning and taken out, so a time of day after the date
            // does not matter and the rest lines up with firstRow.
            QVERIFY(data.takeFirst().startsWith(u("2024-05-10")));
        }
        // Blank cells at the end may be absent from a row that is read back. Filling up to the
        // expected length makes both forms compare equal.
        while (data.size() < firstRow.size())
            data << QString();
        QCOMPARE(data, firstRow);
    }

    // The stock card of a product: the opening stock, each move with its document and the
    // running balance, the closing stock; a bad date refused in the red line; the export has
    // every row; a double-click asks for the move's document.
    void stockCardListsOpeningMovesAndClosing()
    {
        TestDatabase t;
        t->insert(u("sp"), {{u("商品编号"), u("A")}, {u("名称"), u("螺丝")}, {u("库存"), 110.0}, {u("进价"), 5.0}},
                  u("编号"));
        const QDateTime day(QDate(2026, 3, 10), QTime(9, 0));
        const struct {
            int minutes;
            double quantity, balance, cost;
            const char* kind;
            // The void carries the number of the delivery note it cancels, so the number alone
            // does not identify a move.
            const char* number;
        } moves[] = {{-60 * 24 * 30, 100, 100, 5, "期初", ""},
                     {0, -3, 97, 5, "送货单", "202603100001"},
                     {10, 10, 107, 6, "进货单", "JH2026030001"},
                     {20, 3, 110, 5, "作废", "202603100001"}};
        // Each balance is the previous one plus the quantity: 100, 97, 107, 110. The last equals
        // the stock stored on the product. The offsets in minutes are turned into seconds and the
        // time is written in the form the database stores.
        for (const auto& m : moves)
            t->insert(u("stock_moves"),
                      {{u("时间"), t.db().toStorage(day.addSecs(m.minutes * 60))}, {u("商品编号"), u("A")},
                       {u("数量"), m.quantity}, {u("结存"), m.balance}, {u("单位成本"), m.cost},
                       {u("单据类型"), u(m.kind)}, {u("单据编号"), u(m.number)}, {u("操作员"), u("张三")}},
                      u("id"));
        ScriptedPrompter prompter;
        StockCardWindow w(t.db(), t.folder());
        w.setExportOpener([](const QString&, GridExport::Target) { return true; });
        w.show();
        auto* from = w.findChild<DateBox*>(u("Fqedit"));
        auto* to = w.findChild<DateBox*>(u("TqEdit"));
        w.findChild<QLineEdit*>(u("spedit"))->setText(u("螺丝")); // picked by name
        from->setText(u("2026-03-01"));
        to->setText(u("2026-03-31"));
        click(w, "BitBtn1");
        QStringList shown;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            shown << QStringList{w.grid()->cellText(r, u("摘要")), w.grid()->cellText(r, u("单据编号")),
                                 w.grid()->cellText(r, u("结存数量")), w.grid()->cellText(r, u("结存金额"))}
                         .join(u(" "));
        // The amounts run on with each move's own cost: 100 × 5 = 500, less 3 × 5 = 485, plus 10 ×
        // 6 = 545, plus 3 × 5 = 560. The opening and closing rows have no document number, hence
        // their two spaces.
        QCOMPARE(shown, (QStringList{u("期初结存  100 500.00"), u("送货单 202603100001 97 485.00"),
                                     u("进货单 JH2026030001 107 545.00"), u("作废 202603100001 110 560.00"),
                                     u("期末结存  110 560.00")}));
        // Everything that came in, the purchase of 10 and the 3 brought back by the void, makes
        // 13. The void counts as incoming and does not reduce the 3 that went out.
        QCOMPARE(w.grid()->cellText(4, u("入库数量")), u("13"));
        QCOMPARE(w.grid()->cellText(4, u("出库数量")), u("3"));

        // Every row exported, under the card's title.
        click(w, "BitBtn6");
        const QList<QStringList> rows = exported(t.folder());
        QVERIFY(!rows.isEmpty());
        QVERIFY(rows.first().join(QString()).contains(u("螺丝")));
        int moveRows = 0;
        // Counts rows, not hits: each row adds 1 at most. The delivery and the void share a number
        // and give two, the purchase one, and the opening and closing one each, five in all.
        for (const QStringList& r : rows)
            moveRows += r.contains(u("202603100001")) || r.contains(u("JH2026030001")) || r.contains(u("期初结存"))
                        || r.contains(u("期末结存"));
        QCOMPARE(moveRows, 5);

        // A purchase move asks for its document.
        QSignalSpy asked(&w, &StockCardWindow::documentRequested);
        // Row 0 is the opening stock and row 1 the delivery, so row 2 is the purchase.
        const QModelIndex purchase = w.grid()->view()->model()->index(2, 0);
        // The click goes to a point in the viewport, so the row must be scrolled into view before
        // its rectangle is taken.
        w.grid()->view()->scrollTo(purchase);
        const QPoint cell = w.grid()->view()->visualRect(purchase).center();
        QTest::mouseClick(w.grid()->view()->viewport(), Qt::LeftButton, {}, cell);
        // Sent after a single click on the same cell, as a real double-click arrives. The two
        // together must ask for the document exactly once, with the kind and number of the move.
        QTest::mouseDClick(w.grid()->view()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), (QVariantList{u("进货单"), u("JH2026030001")}));

        // A date that cannot be read is said in the red line and lists nothing.
        to->setText(u("2026-13-45"));
        click(w, "BitBtn1");
        auto* problem = w.findChild<QLabel*>(u("dateProblem"));
        QVERIFY(problem->isVisible());
        QVERIFY(!problem->text().isEmpty());
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        // An unknown product is said too.
        to->setText(u("2026-03-31"));
        // The date is put right first, so the product is the only thing left to refuse. The
        // message uses the same red line and must name what was typed.
        w.findChild<QLineEdit*>(u("spedit"))->setText(u("无此产品"));
        click(w, "BitBtn1");
        QVERIFY(problem->isVisible());
        QVERIFY(problem->text().contains(u("无此产品")));
    }
};

// Provides main with the application object that widgets need and runs the slots of the class. The
// moc output has to be included after it because a class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
