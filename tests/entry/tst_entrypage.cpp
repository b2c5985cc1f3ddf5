/*
 * Drives the note entry page through its own widgets, then reads the result back from the boxes,
 * the lines model, the captured messages and the test database. Each test builds a fresh Page with
 * one customer and one product. Input goes in through the quick-entry box, the grid or the lines
 * model; a button then saves, previews or prints, and SQL shows what was stored. A test that needs
 * the number reads it before a successful save, because saving moves the box on to the next note.
 */
#include "data/Database.h"
#include "entry/EntryPage.h"
#include "entry/WorkingLines.h"
#include "printing/FormatWindow.h"
#include "printing/NotePrinter.h"
#include "report/Prepared.h"
#include "report/Report.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Member order matters: page is built from t.db(), so t has to come first, and on destruction the
// page goes before the prompter and the database. The prompter is not handed to the page; tests
// read the page's messages from it afterwards.
struct Page {
    TestDatabase t;
    ScriptedPrompter prompter;
    EntryPage page;
    qint64 psid = 0;
    Page() : page(t.db())
    {
        psid = t->insert(QStringLiteral("cust"),
                         {{QStringLiteral("客户名称"), QStringLiteral("甲")},
                          {QStringLiteral("送货地址"), QStringLiteral("旧地址")}},
                         QStringLiteral("psid"));
        // One product at 5.00 is the base of the expected sums: 1 piece gives 5, 3 give 15 and 20
        // give 100. The code identifies it alone, while its name can also match a product added by
        // a test.
        t->insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), QStringLiteral("6901234567892")},
                   {QStringLiteral("名称"), QStringLiteral("螺丝")},
                   {QStringLiteral("售价"), 5.0}},
                  QStringLiteral("编号"));
        Session s;
        s.enteredName = QStringLiteral("Admin");
        page.setSession(s);
        page.fillChoiceLists();
        // False asks for generated numbers in a read-only box; true would leave the box empty and
        // editable.
        page.prepareNumbering(false);
        page.setDeliveryDate(QDate(2024, 5, 1));
        page.setCustomer(psid, QStringLiteral("甲"));
        page.resize(1200, 700);
        page.show();
    }
    // Looks a widget up by object name and type together; a child of the right name but another
    // type gives null. The object names used by the tests are therefore part of what the page has
    // to keep.
    template <class T> T* find(const char* name) { return page.findChild<T*>(QString::fromLatin1(name)); }
};
} // namespace

class TestEntryPage : public QObject {
    Q_OBJECT
private slots:
    // Twenty scans arrive as plain key presses with no pause between them. Each Return has to add
    // the product and empty the box before the next digits come, otherwise two codes would run
    // together in it.
    void scannerTypingFastNeverLosesAScan()
    {
        Page p;
        // Keyboard focus only takes effect in an active window, so the test waits for that before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        auto* quick = p.find<QLineEdit>("sp");
        quick->setFocus();
        for (int i = 0; i < 20; ++i) {
            QTest::keyClicks(quick, QStringLiteral("6901234567892"));
            QTest::keyClick(quick, Qt::Key_Return);
        }
        // A repeated product raises the quantity of its line instead of adding another: 20 scans
        // leave one row with 20 pieces, and 20 × 5.00 = 100.00.
        QCOMPARE(p.page.lines()->rowCount(), 1);
        QCOMPARE(p.page.lines()->value(0, QStringLiteral("数量")).toDouble(), 20.0);
        QCOMPARE(p.page.lines()->value(0, QStringLiteral("金额")).toDouble(), 100.0);
        QVERIFY(quick->text().isEmpty());
        QCOMPARE(p.find<QLineEdit>("jedx")->text(), QStringLiteral("人民币壹佰圆整"));
        QCOMPARE(p.page.grid()->footerValue(QStringLiteral("数量")).toDouble(), 20.0);
    }

    void aNegativeTotalReadsInCapitals()
    {
        // Goods taken back: the total is negative and still reads in words, on
        // screen and on the saved note.
        Page p;
        auto* quick = p.find<QLineEdit>("sp");
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        // One screw delivered (5.00), eleven taken back (-55.00).
        const int back = p.page.lines()->addLine();
        // edit() returns text, and empty text means the value was accepted. The line has no
        // product; quantity and price alone give -11 × 5 = -55, and with the first line's 5 the
        // total is -50.
        QVERIFY(p.page.lines()->edit(back, QStringLiteral("数量"), QStringLiteral("-11")).isEmpty());
        QVERIFY(p.page.lines()->edit(back, QStringLiteral("售价"), QStringLiteral("5")).isEmpty());
        QCOMPARE(p.find<QLineEdit>("jedx")->text(), QStringLiteral("人民币负伍拾圆整"));
        p.find<QPushButton>("BitBtn19")->click();
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 大写金额 FROM shd")).toString(),
                 QStringLiteral("人民币负伍拾圆整"));
    }

    void severalMatchesOpenTheProductWindowWithTheText()
    {
        Page p;
        // The seeded product is called 螺丝 and this one 螺丝帽, so the typed text fits both. Although
        // it equals the first name exactly, the choice is left to the picker.
        p.t->insert(
            QStringLiteral("sp"),
            {{QStringLiteral("商品编号"), QStringLiteral("LS-2")}, {QStringLiteral("名称"), QStringLiteral("螺丝帽")}},
            QStringLiteral("编号"));
        QStringList asked;
        p.page.setProductPicker([&](const QString& typed) { asked << typed; });
        auto* quick = p.find<QLineEdit>("sp");
        quick->setText(QStringLiteral("螺丝"));
        p.page.quickEnter();
        QCOMPARE(asked, QStringList{QStringLiteral("螺丝")});
        QCOMPARE(quick->text(), QStringLiteral("螺丝")); // the text stays for another try
        QCOMPARE(p.page.lines()->rowCount(), 0);
    }

    void lettersInANumberCellKeepTheValueAndSayWhy()
    {
        Page p;
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        auto* quick = p.find<QLineEdit>("sp");
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        DataGrid* grid = p.page.grid();
        QSignalSpy refusals(grid, &DataGrid::cellEditRefused);
        grid->setCurrentCell(0, grid->columnOf(QStringLiteral("数量")));
        // Keys have to reach the inner table view, which opens the cell editor. The focus widget
        // is asked for again at each key because the editor takes the focus after the first.
        auto* view = grid->findChild<QTableView*>(QStringLiteral("gridView"));
        view->setFocus();
        for (const QChar c : QStringLiteral("abc")) // the first key opens the editor, the rest land in it
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Quick entry set the quantity to 1, and the refused edit must leave that in the model.
        // The signal's second argument carries the message, which quotes the rejected text.
        QCOMPARE(p.page.lines()->value(0, QStringLiteral("数量")).toDouble(), 1.0);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.first().at(1).toString().contains(QStringLiteral("abc")));
    }

    void leavingABoxWritesTheCustomerRow()
    {
        Page p;
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        auto* address = p.find<QLineEdit>("shdz");
        QCOMPARE(address->text(), QStringLiteral("旧地址"));
        address->setFocus();
        address->setText(QStringLiteral("新地址"));
        QTest::keyClick(address, Qt::Key_Return); // Enter goes on along the header boxes
        QVERIFY(p.find<QLineEdit>("lxdh")->hasFocus());
        QCOMPARE(
            p.t->scalar(QStringLiteral("SELECT 送货地址 FROM cust WHERE psid = :p"), {{QStringLiteral("p"), p.psid}})
                .toString(),
            QStringLiteral("新地址"));
    }

    // Runs a refused save and then an accepted one on the same page. The stored note carries the
    // number shown at the start, so the refused attempt used up no number.
    void saveForLaterStoresTheNoteAndShowsTheNextNumber()
    {
        Page p;
        auto* number = p.find<QLineEdit>("shdno");
        QVERIFY(number->isReadOnly());
        const QString first = number->text();
        QVERIFY(first.endsWith(QStringLiteral("0001")));
        auto* save = p.find<QPushButton>("BitBtn19");

        save->click(); // no quantities yet
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货数量不能为零!"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);

        auto* quick = p.find<QLineEdit>("sp");
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        save->click();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货单已经保存!"));
        // A success, not a refusal: titled "信息" with the information icon.
        QCOMPARE(p.prompter.shown().constLast().title, QStringLiteral("信息"));
        QCOMPARE(p.prompter.shown().constLast().icon, Prompter::Icon::Information);
        const auto note = p.t->rows(QStringLiteral("SELECT 送货单号, 状态, 总金额, 大写金额, 日期 FROM shd")).value(0);
        QCOMPARE(note.value(QStringLiteral("送货单号")).toString(), first);
        QCOMPARE(note.value(QStringLiteral("状态")).toString(), QStringLiteral("未打印"));
        QCOMPARE(note.value(QStringLiteral("总金额")).toDouble(), 5.0);
        QCOMPARE(note.value(QStringLiteral("大写金额")).toString(), QStringLiteral("人民币伍圆整"));
        QCOMPARE(note.value(QStringLiteral("日期")).toString(), QStringLiteral("2024年05月01日"));
        // A successful save prepares the page for the next note: the number goes from 0001 to 0002
        // and the total is back to zero.
        QVERIFY(number->text().endsWith(QStringLiteral("0002")));
        QCOMPARE(p.find<QLineEdit>("jedx")->text(), QStringLiteral("人民币零圆整"));
    }

    void theCurrentLineShowsTheCustomersLastPrices()
    {
        Page p;
        auto* table = p.find<QTableWidget>("priceHistoryTable");
        auto* title = p.find<QLabel>("priceHistoryTitle");
        QVERIFY(table && title);
        auto* quick = p.find<QLineEdit>("sp");
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        p.page.grid()->setCurrentCell(0, 3);
        QCOMPARE(title->text(), QStringLiteral("螺丝 最近价格"));
        QCOMPARE(table->rowCount(), 0);

        const QString number = p.find<QLineEdit>("shdno")->text();
        p.find<QPushButton>("BitBtn19")->click();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货单已经保存!"));
        // The product on the next note: the note just saved is its latest price.
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        p.page.grid()->setCurrentCell(0, 3);
        QCOMPARE(table->rowCount(), 1);
        // Columns checked: 1 holds the note number, 2 the price with two decimals and 4 the
        // quantity.
        QCOMPARE(table->item(0, 1)->text(), number);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("5.00"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("1"));

        // Another customer has no history of it.
        const qint64 other = p.t->insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("乙")}},
                                         QStringLiteral("psid"));
        // The saved note is still in the database, so an empty table here comes from the change of
        // customer alone.
        p.page.setCustomer(other, QStringLiteral("乙"));
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        p.page.grid()->setCurrentCell(0, 3);
        QCOMPARE(table->rowCount(), 0);
    }

    void previewShowsTheNoteAndChangesNothing()
    {
        Page p;
        QList<report::PreparedReport> shown;
        // prepare() is called inside the callback, while the reference to the report is valid;
        // only the prepared pages are kept.
        p.page.setReportPreviewer([&](const report::Report& r) { shown << r.prepare(); });
        // The format window proposes the default format; the user prints it.
        FormatWindow::setModalRunner([](FormatWindow& w) { w.printNamed(); });
        p.find<QLineEdit>("sp")->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        // One row gathers the number counter, the row counts of shd and cust_sp, and the stock, so
        // a single comparison catches a change in any of them.
        const QVariantMap before = p.t->rows(QStringLiteral("SELECT (SELECT 送货单号 FROM djno) AS c, "
                                                            "(SELECT COUNT(*) FROM shd) AS n, "
                                                            "(SELECT COUNT(*) FROM cust_sp) AS l, "
                                                            "(SELECT 库存 FROM sp) AS k"))
                                       .value(0);

        p.find<QPushButton>("BitBtn36")->click();
        QCOMPARE(shown.size(), 1);
        // value(0) returns a copy whose life the const reference extends; with no pages it would
        // be an empty page and the text checks would fail.
        const report::PreparedPage& page = shown[0].pages.value(0);
        QCOMPARE(page.textsOf(QStringLiteral("spmc")), QStringList{QStringLiteral("螺丝")});
        QCOMPARE(page.textsOf(QStringLiteral("khmc")), QStringList{QStringLiteral("甲")});
        QCOMPARE(page.textsOf(QStringLiteral("shdno")), QStringList{p.find<QLineEdit>("shdno")->text()});
        QCOMPARE(page.textsOf(QStringLiteral("shrq")), QStringList{QStringLiteral("2024年05月01日")});
        QCOMPARE(page.textsOf(QStringLiteral("dxje")), QStringList{QStringLiteral("人民币伍圆整")});
        const QVariantMap after = p.t->rows(QStringLiteral("SELECT (SELECT 送货单号 FROM djno) AS c, "
                                                           "(SELECT COUNT(*) FROM shd) AS n, "
                                                           "(SELECT COUNT(*) FROM cust_sp) AS l, "
                                                           "(SELECT 库存 FROM sp) AS k"))
                                      .value(0);
        QCOMPARE(after, before);

        // A default format without a stored layout says so and shows nothing.
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = '未存格式'"));
        p.find<QPushButton>("BitBtn36")->click();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(p.prompter.lastText(), FormatWindow::missingFormatText(QStringLiteral("未存格式")));
        // The runner is static and would outlive this page, so it is emptied for the tests that
        // follow.
        FormatWindow::setModalRunner({});
    }

    // The printer's answer decides about the rest: only when it accepts are the note, the stock
    // and the next number changed. The test clicks the same button twice, first with a refusing
    // printer and then with an accepting one, and the second click prints the lines kept from the
    // first.
    void directPrintPrintsSavesAndCountsOutTogether()
    {
        Page p;
        p.t->execute(QStringLiteral("UPDATE sp SET 库存 = 50"));
        auto* quick = p.find<QLineEdit>("sp");
        for (int i = 0; i < 3; ++i) {
            quick->setText(QStringLiteral("6901234567892"));
            p.page.quickEnter();
        }
        const QString shown = p.find<QLineEdit>("shdno")->text();

        // The printer refuses: nothing is saved, counted out or numbered.
        p.page.setNotePrinter([](const report::PreparedReport&) { return QStringLiteral("打印机没有准备好"); });
        p.find<QPushButton>("BitBtn10")->click();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("打印机没有准备好"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 库存 FROM sp")).toDouble(), 50.0);
        QCOMPARE(p.page.lines()->value(0, QStringLiteral("数量")).toDouble(), 3.0);
        QCOMPARE(p.find<QLineEdit>("shdno")->text(), shown);

        QStringList printed;
        p.page.setNotePrinter([&](const report::PreparedReport& pages) {
            for (const auto& page : pages.pages)
                printed += page.textsOf(QStringLiteral("shdno"));
            return QString();
        });
        p.find<QPushButton>("BitBtn10")->click();
        QCOMPARE(printed, QStringList{shown});
        const auto note = p.t->rows(QStringLiteral("SELECT 送货单号, 状态, 总金额 FROM shd")).value(0);
        QCOMPARE(note.value(QStringLiteral("送货单号")).toString(), shown);
        QCOMPARE(note.value(QStringLiteral("状态")).toString(), QStringLiteral("已打印"));
        QCOMPARE(note.value(QStringLiteral("总金额")).toDouble(), 15.0);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 库存 FROM sp")).toDouble(), 47.0);
        QVERIFY(p.find<QLineEdit>("shdno")->text() != shown);
        QVERIFY(p.page.lines()->value(0, QStringLiteral("数量")).isNull());
    }

    // The page lives for the whole run: a note saved after midnight takes the new
    // day's number and delivery date, not those shown when the page was prepared.
    void aNoteAfterMidnightTakesTheNewDay_data()
    {
        // Traced from counter 1: the monthly rule restarts, 202605 + 0001 then 202606 + 0001; the
        // daily rule does the same with the full day in front; 分月累加 changes the month but counts
        // on, 202606 + 0002; the custom prefix carries no date, SH0001 then SH0002.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("first");  // saved on 31 May
        QTest::addColumn<QString>("second"); // saved after midnight on 1 June
        QTest::newRow("每月从1开始") << QStringLiteral("每月从1开始") << QStringLiteral("2026050001")
                                     << QStringLiteral("2026060001");
        QTest::newRow("每天从1开始") << QStringLiteral("每天从1开始") << QStringLiteral("202605310001")
                                     << QStringLiteral("202606010001");
        QTest::newRow("分月累加") << QStringLiteral("分月累加") << QStringLiteral("2026050001")
                                  << QStringLiteral("2026060002");
        QTest::newRow("自定前缀") << QStringLiteral("自定前缀") << QStringLiteral("SH0001") << QStringLiteral("SH0002");
    }
    void aNoteAfterMidnightTakesTheNewDay()
    {
        QFETCH(QString, rule);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Page p;
        // The rule has to be in the table before prepareNumbering() is called again below, since
        // the fixture already prepared a number under the earlier settings.
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 月天格式 = :r, 自定格式 = 'SH'"),
                     {{QStringLiteral("r"), rule}});
        p.t->execute(QStringLiteral("UPDATE djno SET 送货单日期 = '', 送货单号 = 1"));
        QDate today(2026, 5, 31);
        // The lambda captures today by reference, so assigning the variable later moves the page's
        // clock.
        p.page.setClock([&today] { return today; });
        p.page.prepareNumbering(false); // as at sign-in
        // Given as the clock's own day, the delivery date follows midnight; the fixture's date in
        // 2024 would not.
        p.page.setDeliveryDate(today);
        auto* number = p.find<QLineEdit>("shdno");
        auto* quick = p.find<QLineEdit>("sp");
        auto* save = p.find<QPushButton>("BitBtn19");
        QCOMPARE(number->text(), first);
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        save->click();

        // Neither the numbering nor the date is set again from here on; the page has to notice the
        // new day by itself.
        today = QDate(2026, 6, 1); // the page stays open past midnight
        quick->setText(QStringLiteral("6901234567892"));
        p.page.quickEnter();
        save->click();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货单已经保存!"));
        const auto notes = p.t->rows(QStringLiteral("SELECT 送货单号, 日期 FROM shd ORDER BY rid"));
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0].value(QStringLiteral("送货单号")).toString(), first);
        QCOMPARE(notes[0].value(QStringLiteral("日期")).toString(), QStringLiteral("2026年05月31日"));
        QCOMPARE(notes[1].value(QStringLiteral("送货单号")).toString(), second);
        QCOMPARE(notes[1].value(QStringLiteral("日期")).toString(), QStringLiteral("2026年06月01日"));
    }

    void typedNumbersLeaveTheBoxEditable()
    {
        Page p;
        p.page.prepareNumbering(true);
        auto* number = p.find<QLineEdit>("shdno");
        QVERIFY(!number->isReadOnly());
        QVERIFY(number->text().isEmpty());
        // The page has no lines either, yet the message is about the number, so that check comes
        // before the one for quantities.
        p.find<QPushButton>("BitBtn19")->click();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货单号不能为空!"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
    }

    void deletingALineAsksFirst()
    {
        Page p;
        p.page.addLine();
        QCOMPARE(p.page.lines()->rowCount(), 1);
        // The answer has to be set before deleteLine(), which asks and acts within one call.
        p.prompter.answerQuestion(false);
        p.page.deleteLine();
        QCOMPARE(p.prompter.lastText(), QStringLiteral("您是否确定要删除这笔记录吗?"));
        QCOMPARE(p.prompter.shown().last().title, QStringLiteral("提示信息"));
        QCOMPARE(p.page.lines()->rowCount(), 1);
        p.prompter.answerQuestion(true);
        p.page.deleteLine();
        QCOMPARE(p.page.lines()->rowCount(), 0);
    }
};

QTEST_MAIN(TestEntryPage)
#include "tst_entrypage.moc"
