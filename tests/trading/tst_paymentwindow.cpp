/*
 * Drives a PaymentWindow through its controls and then checks three things separately: what the
 * window shows, which messages it raised, and which rows SQL finds in sk. The helpers insert rows
 * straight into the database, and Window fills it before opening the window on it. Answers to
 * questions are set on the ScriptedPrompter before the click that raises the question. The paging
 * test works on Payments directly, without a window. The expected counts and sums are worked out
 * from deliveriesAndReceipts, so a changed amount there has to be followed through the tests.
 */
#include "data/DataLocation.h"
#include "data/Database.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "support/ModelRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "trading/PaymentWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::modelRows;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// The literals hold Chinese table, column and message text, so this file must stay saved as UTF-8
// for the names to match.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The fixture adds 甲 and 甲乙商行 but not 丙, which leaves 丙 free to serve as the unknown name in the
// tests.
void addCustomer(Database& db, const QString& name)
{
    db.insert(u("cust"), {{u("客户名称"), name}, {u("FatherId"), 0}}, u("psid"));
}
// The status decides whether the amount is owed: 已打印 and 已签回 count in the expected sums, 未打印 and
// 已作废 do not.
void addNote(Database& db, const QString& number, const QString& customer, double amount, const QString& status)
{
    db.insert(u("shd"),
              {{u("送货单号"), number}, {u("客户名称"), customer}, {u("总金额"), amount}, {u("状态"), status}},
              u("rid"));
}
void addReceipt(Database& db, const QDate& date, const QString& customer, double amount)
{
    db.insert(u("sk"), {{u("日期"), date}, {u("客户名称"), customer}, {u("收款金额"), amount}}, u("rid"));
}
// A return is split over two tables joined by 单据编号: thm carries customer and status, thd the
// amount. Both rows are needed for the amount to reach a customer. The status is a QVariant so
// that a return still open can be stored with null.
void addReturn(Database& db, const QString& number, const QString& customer, double amount, const QVariant& status)
{
    db.insert(u("thm"), {{u("单据编号"), number}, {u("客户名称"), customer}, {u("状态"), status}}, u("rid"));
    db.insert(u("thd"), {{u("单据编号"), number}, {u("商品编号"), u("A1")}, {u("金额"), amount}}, u("ID"));
}
// A result that cannot be converted reads as 0, because QVariant::toInt() returns 0 then.
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// 甲: 500 printed, 200 waiting to be printed, 100 voided; 300 received.
void deliveriesAndReceipts(Database& db)
{
    addCustomer(db, u("甲"));
    // This name contains 甲 on purpose: filtering by 甲 must list the receipts of both customers,
    // while the amount owed stays that of 甲 alone.
    addCustomer(db, u("甲乙商行"));
    addNote(db, u("N1"), u("甲"), 500, u("已打印"));
    addNote(db, u("N2"), u("甲"), 200, u("未打印"));
    addNote(db, u("N3"), u("甲"), 100, u("已作废"));
    // A signed-back note is owed like a printed one: 80 less the 30 received leaves 50.
    addNote(db, u("N4"), u("甲乙商行"), 80, u("已签回"));
    // The three dates differ, so newest-first order is unambiguous: 180, then 30, then 120. The
    // amounts differ as well, which lets the tests identify a receipt by its amount in SQL.
    addReceipt(db, QDate(2024, 5, 1), u("甲"), 120);
    addReceipt(db, QDate(2024, 5, 3), u("甲"), 180);
    addReceipt(db, QDate(2024, 5, 2), u("甲乙商行"), 30);
}

// Searches the whole widget tree by object name and type, so a control found under the right name
// but with another type counts as missing. A missing control ends the whole test program through
// qFatal, which is why callers use the result without checking it.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Owns the database, the prompter and the window for one test. Members are destroyed in reverse
// order, so the window goes first, while the database it refers to still exists; keep w declared
// last.
struct Window {
    TestDatabase t;
    ScriptedPrompter prompter;
    std::unique_ptr<PaymentWindow> w;

    explicit Window(const std::function<void(Database&)>& fill = deliveriesAndReceipts)
    {
        // Filled before the window is built, so the rows are there when it first reads its list.
        fill(t.db());
        w = std::make_unique<PaymentWindow>(t.db(), t.folder());
        w->setExportOpener({}); // write only
        w->show();
    }
    // A disabled button ignores the click, as it would for a user, so a wrong button state shows
    // up as a missing effect in the checks that follow.
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(*w, button), Qt::LeftButton); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(*w, name); }
    // Typed, then Enter: the list and the unpaid amount follow at once.
    void filter(const QString& text)
    {
        box("skh")->setText(text);
        // The key event is sent to the box itself, so filtering works in tests that do not wait
        // for the window to become active.
        QTest::keyClick(box("skh"), Qt::Key_Return);
    }
    QString owed() { return box("wsk")->text(); }
    int listed() { return w->grid()->model()->rowCount(); }
    // Text typed into a box of the entry panel, then Enter.
    void typeAndEnter(const char* name, const QString& text)
    {
        // Enter is expected to have moved the focus here from the previous box, so the focus check
        // tests the walk through the panel as well. A failing QCOMPARE returns from this helper
        // only; the calling test carries on, though it is recorded as failed.
        QLineEdit* b = box(name);
        QCOMPARE(QApplication::focusWidget(), b);
        b->selectAll();
        // Inserting over the selection replaces the old text and passes through the box's
        // validation, as typing does; setText() would skip a validator.
        b->insert(text);
        QTest::keyClick(b, Qt::Key_Return);
    }
};
} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. Tests build their own database, so none depends on what another one
// wrote.
class TestPaymentWindow : public QObject {
    Q_OBJECT
private slots:
    void receiptsReadInPagesAreTheWholeList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("every receipt") << QString();
        QTest::newRow("one customer's") << u("甲");
    }
    void receiptsReadInPagesAreTheWholeList()
    {
        QFETCH(QString, typed);
        TestDatabase t;
        // Receipts of one day (ties) and without a date, in no order of their keys.
        const QVariant days[] = {QDate(2024, 5, 2), QVariant(),        QDate(2024, 5, 1), QDate(2024, 5, 2),
                                 QVariant(),        QDate(2024, 6, 1), QDate(2024, 5, 2)};
        int i = 0;
        for (const QVariant& day : days) {
            // Indexes 0, 3 and 6 go to 乙 and the other four to 甲. So 甲 has both undated receipts,
            // while the three of 2024-05-02 all belong to 乙. The amounts 10 to 16 tell tied rows
            // apart when the order is compared.
            t->insert(u("sk"), {{u("日期"), day}, {u("客户名称"), i % 3 ? u("甲") : u("乙")}, {u("收款金额"), 10 + i}},
                      u("rid"));
            ++i;
        }
        Payments whole(t.db());
        // Page size 0 supplies the reference list that the paged readings are compared with.
        whole.list()->setPageSize(0);
        whole.show(typed);
        const QStringList expected = modelRows(*whole.list());
        // Guards against comparing empty lists: 甲 has four receipts and the empty filter gives all
        // seven.
        QVERIFY(expected.size() >= 4);
        for (int pageSize : {1, 2, 5}) {
            Payments paged(t.db());
            paged.list()->setPageSize(pageSize);
            paged.show(typed);
            // Checked before modelRows() goes through the list, so it sees the first page only:
            // for 甲, page size 5 gives min(5, 4) = 4 rows.
            QCOMPARE(paged.list()->rowCount(), qMin(pageSize, int(expected.size())));
            // Rows skipped or repeated at a page boundary would show here. Ties and missing dates
            // are the risky places, since the date alone does not say where the next page starts.
            QCOMPARE(modelRows(*paged.list()), expected);
        }
    }

    void showsWhatTheTypedCustomerStillOwes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("postedReturn");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("owed");
        // Unprinted and voided notes are not owed; payments are taken off.
        QTest::newRow("printed less received") << u("甲") << 0.0 << 3 << u("200");
        // A posted return is taken off too; one still open is not.
        QTest::newRow("posted return") << u("甲") << 50.0 << 3 << u("150");
        QTest::newRow("another customer") << u("甲乙商行") << 0.0 << 1 << u("50");
        // Part of a name lists every receipt of the names containing it, but owes for that exact text only.
        QTest::newRow("part of a name") << u("乙") << 0.0 << 1 << u("0");
        QTest::newRow("no such customer") << u("丙") << 0.0 << 0 << u("0");
    }
    void showsWhatTheTypedCustomerStillOwes()
    {
        QFETCH(QString, typed);
        QFETCH(double, postedReturn);
        QFETCH(int, listed);
        QFETCH(QString, owed);
        Window f([&](Database& db) {
            deliveriesAndReceipts(db);
            if (postedReturn > 0)
                addReturn(db, u("TH1"), u("甲"), postedReturn, u("已更新"));
            // Present in all rows, so an open return taken off by mistake would turn the 200 of
            // the first row into 170.
            addReturn(db, u("TH2"), u("甲"), 30, QVariant()); // not posted
        });
        QCOMPARE(f.listed(), 3); // every receipt while the filter is empty
        f.filter(typed);
        QCOMPARE(f.listed(), listed);
        QCOMPARE(f.owed(), owed);
    }

    void enterWalksThePanelAndSaveWritesTheReceipt()
    {
        Window f;
        // QApplication::focusWidget() is null until the window is active, so the focus checks
        // below must wait for this.
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.filter(u("甲"));
        QCOMPARE(f.owed(), u("200"));
        // The entry panel is enabled only while a receipt is being entered; the save further down
        // must disable it again.
        QVERIFY(!child<QWidget>(*f.w, "skpan")->isEnabled());

        f.click("BitBtn1"); // 增加&A
        QVERIFY(child<QWidget>(*f.w, "skpan")->isEnabled());
        QCOMPARE(child<DateBox>(*f.w, "rq")->date(), QDate::currentDate());
        f.typeAndEnter("rq", u("2024-06-09"));
        f.typeAndEnter("khmc", u("甲"));
        f.typeAndEnter("skje", u("75.5"));
        // Enter in the amount box, the last one, moves to the save button but does not press it,
        // as the unchanged count on the next line shows.
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(*f.w, "BitBtn6"));
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 3); // nothing written before the save
        f.click("BitBtn6");
        QVERIFY(f.prompter.shown().isEmpty());
        QVERIFY(!child<QWidget>(*f.w, "skpan")->isEnabled());
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 75.5")), 1);
        QCOMPARE(f.listed(), 4);
        // 200 - 75.5 = 124.5, shown without padding zeros, while the footer total has two
        // decimals: 120 + 180 + 30 + 75.5 = 405.50.
        QCOMPARE(f.owed(), u("124.5"));
        QCOMPARE(f.w->grid()->footerText(u("收款金额")), u("405.50"));
        QCOMPARE(f.w->grid()->footerText(u("客户名称")), u("合计"));
        // Newest first.
        QCOMPARE(f.w->grid()->cellText(0, u("日期")), u("2024-06-09"));

        // 修改&E changes the current receipt in place.
        f.w->grid()->setCurrentCell(0, f.w->grid()->columnOf(u("收款金额")));
        f.click("BitBtn2");
        QCOMPARE(f.box("skje")->text(), u("75.5"));
        f.box("skje")->setText(u("100"));
        f.click("BitBtn6");
        // Still four rows: the receipt was updated, not added again. The owed amount falls to 200
        // - 100 = 100.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 4);
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 100")), 1);
        QCOMPARE(f.owed(), u("100"));
    }

    void refusesAReceiptThatIsNotOne_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");
        QTest::newRow("amount not a number") << u("2024-06-09") << u("甲") << u("12元") << u("收款金额“12元”不是数字，请重新输入！")
                                             << u("skje");
        // A single blank counts as no amount, not as text that is not a number.
        QTest::newRow("no amount") << u("2024-06-09") << u("甲") << u(" ") << u("请输入收款金额！") << u("skje");
        QTest::newRow("date not a date") << u("2024-13-45") << u("甲") << u("10")
                                         << u("“2024-13-45”不是有效的日期，请按 2024-05-01 的格式输入。") << u("rq");
        QTest::newRow("no date") << u("") << u("甲") << u("10") << u("请输入收款日期！") << u("rq");
        QTest::newRow("no such customer") << u("2024-06-09") << u("丙") << u("10") << u("客户名称不存在,请重新输入！")
                                          << u("khmc");
        QTest::newRow("zero") << u("2024-06-09") << u("甲") << u("0.00") << u("收款金额不能为零，请重新输入！")
                              << u("skje");
        // The limit is on integer digits: 1000000000000 has 13, while 999999999999.99 has 12 and
        // is accepted in aNegativeAmountIsAskedAbout.
        QTest::newRow("13 integer digits")
            << u("2024-06-09") << u("甲") << u("1000000000000")
            << u("收款金额“1000000000000”太大（最多12位整数），请重新输入！") << u("skje");
        // Exponent notation is read as a number, so this fails on size, and it does so with the
        // refusal instead of the question asked about negative amounts.
        QTest::newRow("absurd, as an exponent") << u("2024-06-09") << u("甲") << u("-9e15")
                                                << u("收款金额“-9e15”太大（最多12位整数），请重新输入！") << u("skje");
    }
    void refusesAReceiptThatIsNotOne()
    {
        QFETCH(QString, date);
        QFETCH(QString, customer);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        // Both passes share one window. The first adds a receipt of 10 dated 2024-06-09, which is
        // then the newest, so row 0 in the second pass is that same receipt being edited.
        for (const bool change : {false, true}) {
            // 3 in the first pass and 4 in the second, because the first one ends by saving a new
            // receipt.
            const int before = count(f.t.db(), u("SELECT COUNT(*) FROM sk"));
            // Drops the messages of the previous pass, so that lastText() cannot match an old
            // refusal.
            f.prompter.clear();
            f.w->grid()->setCurrentCell(0, 0);
            f.click(change ? "BitBtn2" : "BitBtn1");
            f.box("rq")->setText(date);
            f.box("khmc")->setText(customer);
            f.box("skje")->setText(amount);
            f.click("BitBtn6");
            QCOMPARE(f.prompter.lastText(), refusal);
            QCOMPARE(f.prompter.shown().constLast().icon, Prompter::Icon::Warning);
            // A refused save keeps the entry open and moves the focus to the box at fault, so the
            // user can correct it without typing the rest again.
            QVERIFY(f.w->isEntering());
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
            // Closing cannot write it either: the window stays open.
            f.w->close();
            QVERIFY(f.w->isVisible());
            QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), before);
            QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 180")), 1);
            // Put right, the close writes it.
            f.box("rq")->setText(u("2024-06-09"));
            f.box("khmc")->setText(u("甲"));
            f.box("skje")->setText(u("10"));
            if (change) {
                f.w->close();
                // Closing only hides the window here; Window still owns the object, so it can be
                // asked for its state and shown again below.
                QVERIFY(!f.w->isVisible());
                // The receipt already held 10 from the first pass. One match shows that the close
                // updated it and did not add a second one.
                QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 10")), 1);
            } else {
                f.click("BitBtn6");
                QVERIFY(!f.w->isEntering());
            }
            f.w->show();
            QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        }
        // Three from the fixture and one added in the first pass; the second pass changed that one
        // in place.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 4);
    }

    // An edit that cannot be written never locks the window: closing says why and
    // offers to give the edit up; the stored receipt stays as it was.
    void closingOffersToDropAnEditThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("a new receipt") << false;
        QTest::newRow("an edited receipt") << true;
    }
    void closingOffersToDropAnEditThatCannotBeWritten()
    {
        QFETCH(bool, change);
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.filter(u("甲"));
        f.w->grid()->setCurrentCell(0, 0); // 180 on 2024-05-03
        f.click(change ? "BitBtn2" : "BitBtn1");
        f.box("rq")->setText(u("2024-06-09"));
        f.box("khmc")->setText(u("甲"));
        f.box("skje")->setText(u("12元"));
        // Cleared after the boxes are filled, so that texts() below holds just the two messages
        // raised by closing, in their order.
        f.prompter.clear();
        // Declining to drop the edit keeps the window open with the entry still in progress;
        // accepting it further down closes without writing.
        f.prompter.answerQuestion(false);
        f.w->close();
        QVERIFY(f.w->isVisible());
        QVERIFY(f.w->isEntering());
        QCOMPARE(f.prompter.texts(),
                 (QStringList{u("收款金额“12元”不是数字，请重新输入！"), PaymentWindow::dropEditQuestion()}));
        f.prompter.answerQuestion(true);
        f.w->close();
        QVERIFY(!f.w->isVisible());
        QVERIFY(!f.w->isEntering());
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 3);
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 180")), 1);
    }

    void leavingAnUnknownCustomerNameKeepsTheFocusThere()
    {
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.click("BitBtn1");
        f.typeAndEnter("rq", u("2024-06-09"));
        f.typeAndEnter("khmc", u("丙"));
        QCOMPARE(f.prompter.lastText(), u("客户名称不存在,请重新输入！"));
        QCOMPARE(f.prompter.shown().constLast().title, u("信息"));
        // Retries for a while, since the focus may come back only after the event loop has run.
        // The next typeAndEnter needs it in this box.
        QTRY_COMPARE(QApplication::focusWidget(), f.box("khmc"));
        f.prompter.clear();
        f.typeAndEnter("khmc", u("甲乙商行"));
        QVERIFY(f.prompter.shown().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.box("skje"));
    }

    void deleteWritesTheRemovalOnceConfirmed()
    {
        Window f;
        f.filter(u("甲"));
        QCOMPARE(f.owed(), u("200"));
        f.w->grid()->setCurrentCell(0, 0); // the newest: 180 on 2024-05-03
        f.prompter.answerQuestion(false);
        f.click("BitBtn3");
        QCOMPARE(f.prompter.shown().constLast().title, u("提示信息"));
        QCOMPARE(f.prompter.shown().constLast().text, u("您是否确定要删除这笔收款记录吗?"));
        QCOMPARE(f.prompter.shown().constLast().icon, Prompter::Icon::Question);
        // The declined question has left all three receipts in place.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 3);
        f.prompter.answerQuestion(true);
        f.click("BitBtn3");
        // Written at once, without waiting for a save.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 180")), 0);
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 2);
        QCOMPARE(f.listed(), 2);
        // Without the 180, 甲 owes 500 - 120 = 380, and the footer holds 120 + 30 = 150.
        QCOMPARE(f.owed(), u("380"));
        QCOMPARE(f.w->grid()->footerText(u("收款金额")), u("150.00"));
    }

    void aNegativeAmountIsAskedAbout()
    {
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.click("BitBtn1");
        f.box("rq")->setText(u("2024-06-09"));
        f.box("khmc")->setText(u("甲"));
        f.box("skje")->setText(u("-50"));
        f.prompter.answerQuestion(false);
        f.click("BitBtn6");
        QCOMPARE(f.prompter.lastText(), u("收款金额“-50”是负数，将冲减客户的收款。\n您确定要保存这笔收款记录吗?"));
        QVERIFY(f.w->isEntering());
        // Declining leads back to the amount, the value that was questioned, and nothing has been
        // written.
        QCOMPARE(QApplication::focusWidget(), f.box("skje"));
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 3);
        // The largest amount of 12 integer digits is no slip; a negative one is written once confirmed.
        f.prompter.answerQuestion(true);
        f.box("skje")->setText(u("-999999999999.99"));
        f.click("BitBtn6");
        QVERIFY(!f.w->isEntering());
        // The .99 makes the stored value smaller than -999999999999, so the strict comparison
        // finds it.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 < -999999999999")), 1);
    }

    // Another workstation deleted the receipt being edited: the save says so, and what was
    // typed is kept as a new receipt only when the user wants it.
    void savingAReceiptDeletedElsewhereSaysSo_data()
    {
        QTest::addColumn<bool>("keepAsNew");
        QTest::newRow("kept as a new receipt") << true;
        QTest::newRow("dropped") << false;
    }
    void savingAReceiptDeletedElsewhereSaysSo()
    {
        QFETCH(bool, keepAsNew);
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.filter(u("甲"));
        f.w->grid()->setCurrentCell(0, 0); // 180 on 2024-05-03
        f.click("BitBtn2");
        // openSecond() plays the other workstation. The delete must come after BitBtn2, so that
        // the panel already holds a receipt whose row then disappears.
        f.t.openSecond()->execute(u("DELETE FROM sk WHERE 收款金额 = 180"));
        f.box("skje")->setText(u("200"));
        f.prompter.answerQuestion(keepAsNew);
        f.click("BitBtn6");
        QCOMPARE(f.prompter.lastText(), Payments::saveGoneAsNewQuestion());
        QVERIFY(!f.w->isEntering());
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 200")), keepAsNew ? 1 : 0);
        // Two receipts remain after the outside delete, 120 and 30; keeping the text as new makes
        // three.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), keepAsNew ? 3 : 2);
        QCOMPARE(f.listed(), keepAsNew ? 3 : 2); // 甲乙商行's 30 among them
        // Kept: 500 - 120 - 200 = 180. Dropped: 500 - 120 = 380.
        QCOMPARE(f.owed(), keepAsNew ? u("180") : u("380"));
    }

    // "删除&D" deletes the receipt the entry panel shows, not another row highlighted while
    // it is being edited, and asks first when the edit would be lost.
    void deleteTakesTheReceiptInThePanel_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("being edited, unchanged") << false;
        QTest::newRow("being edited, changed") << true;
    }
    void deleteTakesTheReceiptInThePanel()
    {
        QFETCH(bool, edited);
        Window f;
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.filter(u("甲"));
        f.w->grid()->setCurrentCell(0, 0); // 180 on 2024-05-03
        f.click("BitBtn2");
        if (edited)
            f.box("skje")->setText(u("190"));
        // Moving the highlight must not load another receipt into the panel, which the next check
        // confirms. Otherwise the delete would hit the 30.
        f.w->grid()->setCurrentCell(1, 0); // 甲乙商行's 30 highlighted meanwhile
        QCOMPARE(f.box("skje")->text(), edited ? u("190") : u("180"));
        const QString question = u("您是否确定要删除这笔收款记录吗?");
        // The warning about lost changes is put before the usual question only if something was
        // changed; opening the receipt for editing is not enough.
        const QString asked =
            edited ? u("这笔收款记录的修改还没有保存，删除后修改的内容也不再保留。\n") + question : question;

        f.prompter.answerQuestion(false);
        f.click("BitBtn3");
        QCOMPARE(f.prompter.lastText(), asked);
        QVERIFY(f.w->isEntering()); // the edit goes on
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk")), 3);

        f.prompter.answerQuestion(true);
        f.click("BitBtn3");
        QCOMPARE(f.prompter.lastText(), asked);
        QVERIFY(!f.w->isEntering());
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 180")), 0);
        // The highlighted receipt survives, and the 190 typed in the panel was never stored.
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 30")), 1);
        QCOMPARE(count(f.t.db(), u("SELECT COUNT(*) FROM sk WHERE 收款金额 = 190")), 0);
        QCOMPARE(f.owed(), u("380"));
        QCOMPARE(f.listed(), 2);

        // The receipt shown was deleted meanwhile on another workstation: said so, and the list reads again.
        f.t.openSecond()->execute(u("DELETE FROM sk WHERE 收款金额 = :a"),
                                  {{u("a"), f.box("skje")->text().toDouble()}});
        f.prompter.answerQuestion(true);
        f.click("BitBtn3");
        QCOMPARE(f.prompter.lastText(), Payments::goneText());
        // One of the two receipts is gone, and the list drops it although this window did not
        // delete it.
        QCOMPARE(f.listed(), 1);
    }

    void exportReadsBack_data()
    {
        QTest::addColumn<bool>("wps");
        QTest::newRow("excel") << false;
        QTest::newRow("wps") << true;
    }
    void exportReadsBack()
    {
        QFETCH(bool, wps);
        Window f;
        // Matches 甲乙商行 alone, so the sheet must have a heading row and one receipt. This also
        // shows that the export follows the filter.
        f.filter(u("甲乙"));
        f.click(wps ? "BitBtn7" : "BitBtn4");
        const QDir dir(DataLocation(f.t.folder()).exportsFolder());
        const QStringList files = dir.entryList({u("*.xlsx")}, QDir::Files);
        // Exactly one file also guards files.first() below, which must not be called on an empty
        // list.
        QCOMPARE(files.size(), 1);
        const QString file = dir.filePath(files.first());
        const QString sheet = SheetReader::sheetNames(file).first();
        // The message belongs to one of the two export buttons; the other must not show it.
        QCOMPARE(f.prompter.texts().contains(u("资料已导出到WPS！")), wps);
        QCOMPARE(sheet, u("收款管理")); // named after the window
        const QList<QStringList> rows = SheetReader::readRows(file, sheet);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (QStringList{u("日期"), u("客户名称"), u("收款金额")}));
        QCOMPARE(rows[1].value(1), u("甲乙商行"));
        QCOMPARE(rows[1].value(2), u("30"));
        // Compares the beginning only, so a time of day after the date in the cell does no harm.
        QVERIFY(rows[1].value(0).startsWith(u("2024-05-02")));
        QCOMPARE(child<QPushButton>(*f.w, "BitBtn7")->toolTip(), u("将WPS最小化到任务栏，可以加快导出速度！"));
    }
};

// Supplies main() with the application object. The .moc include must stay below, since a class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPaymentWindow)
#include "tst_paymentwindow.moc"
