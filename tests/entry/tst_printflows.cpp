/*
 * Runs the entry page's print, preview and save buttons and the printing of saved notes from end
 * to end, and checks what they leave in stock, on the order, in the notes, in the number counter
 * and in the print log. Page stands in for the user and the printer: a modal runner calls the
 * test's inWindow where the format window would show, and previewers collect the prepared pages.
 * In that window printNamed() produces pages, while pagesPrinted() reports that paper came out.
 * Direct printing goes through the note printer, whose empty answer means accepted and whose text
 * is the refusal.
 */
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "domain/NoteNumbering.h"
#include "domain/OrderFilters.h"
#include "entry/EntryPage.h"
#include "entry/NoteSaver.h"
#include "entry/WorkingLines.h"
#include "printing/BatchPrint.h"
#include "printing/FormatWindow.h"
#include "printing/LayoutFill.h"
#include "printing/PrintLog.h"
#include "records/NoteStatusChange.h"
#include "report/Prepared.h"
#include "report/Report.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

// The entry page of customer 甲 on the general format a new data file starts with,
// products P1 (库存 10) and P2 (库存 empty), and order DD1 for 10 of P1.
struct Page {
    // Declared ahead of page, which is built on t.db(), so it is created before the page and
    // destroyed after it.
    TestDatabase t;
    ScriptedPrompter prompter;
    Session session;
    EntryPage page;
    qint64 psid = 0;
    // Holds finished pages, prepared at the moment the previewer was called, so later changes to
    // the data do not alter what a test reads from them. It grows over the whole test unless
    // cleared.
    QList<report::PreparedReport> shown;
    std::function<void(FormatWindow&)> inWindow; // what the user does in the format window

    Page() : page(t.db())
    {
        psid = t->insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("甲")}},
                         QStringLiteral("psid"));
        t->insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), QStringLiteral("P1")}, {QStringLiteral("库存"), 10.0}},
                  QStringLiteral("编号"));
        t->insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), QStringLiteral("P2")}}, QStringLiteral("编号"));
        t->insert(QStringLiteral("ddd"),
                  {{QStringLiteral("单据编号"), QStringLiteral("DD1")},
                   {QStringLiteral("商品编号"), QStringLiteral("P1")},
                   {QStringLiteral("数量"), 10.0}},
                  QStringLiteral("ID"));
        session.enteredName = QStringLiteral("Admin");
        page.setSession(session);
        page.prepareNumbering(false);
        page.setDeliveryDate(QDate(2024, 5, 1));
        page.setCustomer(psid, QStringLiteral("甲"));
        page.setReportPreviewer([this](const report::Report& r) { shown << r.prepare(); });
        // The runner is static and so shared by the whole process. It captures this, so it must
        // not outlive the Page that set it.
        FormatWindow::setModalRunner([this](FormatWindow& w) {
            // The records page's print has no entry page to hand the previewer over.
            w.setPreviewer([this](const report::Report& r) { shown << r.prepare(); });
            // With no inWindow set, the window counts as opened and closed again with nothing done
            // in it.
            if (inWindow)
                inWindow(w);
        });
    }
    // Takes the runner out again; left in place, it would point at a destroyed Page when the next
    // format window runs.
    ~Page() { FormatWindow::setModalRunner({}); }

    // Writes a working line straight into cust_sp at a price of 1.0. Arguments left out are stored
    // as empty fields, so a line without `order` is one drawn from no order.
    void addLine(const QString& code, const QString& name, const QVariant& qty, const QVariant& loose = {},
                 const QVariant& unit = {}, const QVariant& order = {})
    {
        t->insert(QStringLiteral("cust_sp"),
                  {{QStringLiteral("psid"), psid},
                   {QStringLiteral("客户名称"), QStringLiteral("甲")},
                   {QStringLiteral("商品编号"), code},
                   {QStringLiteral("名称"), name},
                   {QStringLiteral("数量"), qty},
                   {QStringLiteral("散数"), loose},
                   {QStringLiteral("单位数量"), unit},
                   {QStringLiteral("单据编号"), order},
                   {QStringLiteral("售价"), 1.0}},
                  QStringLiteral("id"));
        // The page has to read the list again. A list that differs from the stored one gets the
        // save refused, as the tests that change cust_sp behind the page show.
        page.lines()->reload();
    }
    QVariant stock(const char* code)
    {
        return t->scalar(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = :c"),
                         {{QStringLiteral("c"), QString::fromUtf8(code)}});
    }
    // Expects DD1 to have one line. If no row is found the map is empty, and its fields read as
    // null.
    QVariantMap order()
    {
        return t->rows(QStringLiteral("SELECT 送货数量, 剩余数量 FROM ddd WHERE 单据编号 = 'DD1'")).value(0);
    }
    // With no status given, all notes are counted, whatever state they are in.
    int notes(const QString& status = {})
    {
        return status.isEmpty() ? t->scalar(QStringLiteral("SELECT COUNT(*) FROM shd")).toInt()
                                : t->scalar(QStringLiteral("SELECT COUNT(*) FROM shd WHERE 状态 = :s"),
                                            {{QStringLiteral("s"), status}})
                                      .toInt();
    }
    // The buttons go by these names: BitBtn10 prints directly, BitBtn18 prints through the format
    // window, BitBtn19 saves to print later, and BitBtn36 previews. A misspelt name would
    // dereference null.
    void click(const char* name) { page.findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // The print log, oldest first: "number|way|format|reprint or first".
    QStringList log()
    {
        QStringList rows;
        // A row with another user or workstation puts an extra entry into the result, so a test
        // that compares the list fails without having to check those columns itself.
        for (const QVariantMap& r : t->rows(QStringLiteral(
                 "SELECT 送货单号, 方式, 报表格式, 补打, 操作员, 工作站, 页数 FROM print_log ORDER BY id"))) {
            // Who and where are the signed-in user and this computer, on every row.
            if (r.value(QStringLiteral("操作员")).toString() != session.enteredName
                || r.value(QStringLiteral("工作站")).toString() != PrintLog::workstation())
                rows << QStringLiteral("wrong user or workstation");
            rows << QStringList{r.value(QStringLiteral("送货单号")).toString(),
                                r.value(QStringLiteral("方式")).toString(),
                                r.value(QStringLiteral("报表格式")).toString(),
                                r.value(QStringLiteral("补打")).toBool() ? QStringLiteral("补打")
                                                                         : QStringLiteral("首次")}
                        .join(QLatin1Char('|'));
        }
        return rows;
    }
};

} // namespace

// Each test has its own Page and therefore its own database, so stock, counter and claims start
// from the same point every time.
class TestPrintFlows : public QObject {
    Q_OBJECT
private slots:
    void previewPrintCountsOutAndSavesAfterTheWindow_data()
    {
        QTest::addColumn<QVariant>("loose");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<double>("left");
        // Loose pieces count as a fraction of a unit: 2 + 5/4 = 3.25 leaves the stock, and 10 −
        // 3.25 = 6.75.
        QTest::newRow("2 + 5/4") << QVariant(5.0) << QVariant(4.0) << 6.75;
        // 2 + 1/8 = 2.125 would leave 7.875; the stock is kept to two decimals, hence 7.88.
        QTest::newRow("2 + 1/8") << QVariant(1.0) << QVariant(8.0) << 7.88;
    }
    void previewPrintCountsOutAndSavesAfterTheWindow()
    {
        QFETCH(QVariant, loose);
        QFETCH(QVariant, unit);
        QFETCH(double, left);
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 2.0, loose, unit);
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 1.5);
        // A line with quantity 0 and no loose pieces is not delivered: the checks below find it
        // neither on paper nor among the two saved lines.
        p.addLine(QStringLiteral("P1"), QStringLiteral("不送"), 0.0);
        const QString shownNumber = p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->text();
        bool sawNothingChanged = false;
        p.inWindow = [&](FormatWindow& w) {
            // isHidden() is asked because the runner does not show the window: isVisible() would
            // be false for both buttons, while isHidden() tells which one was hidden on purpose.
            QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("prnbtn"))->isHidden());
            QVERIFY(w.findChild<QPushButton*>(QStringLiteral("addbtn"))->isHidden());
            // While the window is open nothing is written yet.
            sawNothingChanged = p.stock("P1").toDouble() == 10.0 && p.notes() == 0;
            // Two renderings in one window give two reports, but there must still be one saved
            // note and one withdrawal from stock.
            w.printNamed();
            w.printNamed();
        };
        p.click("BitBtn18");
        QVERIFY(sawNothingChanged);
        QCOMPARE(p.shown.size(), 2);
        const report::PreparedPage& page = p.shown[0].pages.value(0);
        QCOMPARE(page.textsOf(QStringLiteral("spmc")), (QStringList{QStringLiteral("螺丝"), QStringLiteral("垫片")}));
        QCOMPARE(page.textsOf(QStringLiteral("shdno")), QStringList{shownNumber});

        QCOMPARE(p.stock("P1").toDouble(), left);
        QCOMPARE(p.stock("P2").toDouble(), -1.5); // an empty 库存 counts as 0
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 送货单号 FROM shd")).toString(), shownNumber);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM shdsp")).toInt(), 2);
        // After the save the page offers a new number, so the next note cannot start out with the
        // one just used.
        QVERIFY(p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->text() != shownNumber);
        QVERIFY(p.page.lines()->value(0, QStringLiteral("数量")).isNull());
        // Lines not drawn from an order deliver on none.
        QVERIFY(p.order().value(QStringLiteral("送货数量")).isNull());
    }

    void previewPrintDeliversOnTheOrder()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 3.0, {}, {}, QStringLiteral("DD1"));
        p.click("BitBtn18"); // closed without printing: still saved
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(p.order().value(QStringLiteral("送货数量")).toDouble(), 3.0);
        QCOMPARE(p.order().value(QStringLiteral("剩余数量")).toDouble(), 7.0);

        // Empties the working list in the table; the addLine() that follows reloads the page, so
        // the second note consists of the new line alone.
        p.t->execute(QStringLiteral("DELETE FROM cust_sp"));
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 4.0, {}, {}, QStringLiteral("DD1"));
        p.click("BitBtn18");
        QVERIFY2(p.notes() == 2, qPrintable(p.prompter.texts().join(QLatin1Char('|'))));
        // Deliveries add up over notes: 3 + 4 = 7 delivered and 10 − 7 = 3 remaining. Stock
        // happens to end at 3 as well, since it also began at 10.
        QCOMPARE(p.order().value(QStringLiteral("送货数量")).toDouble(), 7.0);
        QCOMPARE(p.order().value(QStringLiteral("剩余数量")).toDouble(), 3.0);
        QCOMPARE(p.stock("P1").toDouble(), 3.0);
    }

    // Every road that counts a note out records what it delivered on the order it was drawn
    // from, once however often it prints; voiding the note takes the delivery back.
    void everyRoadDeliversOnTheOrderAndVoidingTakesItBack_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("direct print") << "direct";
        QTest::newRow("preview print") << "preview";
        QTest::newRow("print later, record print") << "record";
        QTest::newRow("print later, batch print") << "batch";
        QTest::newRow("print later, marked signed back") << "signed";
    }
    void everyRoadDeliversOnTheOrderAndVoidingTakesItBack()
    {
        QFETCH(QString, road);
        Page p;
        p.session.right = QStringLiteral("管理");
        p.page.setSession(p.session);
        // 6 of the order's 10 and 4 loose pieces of 8: the order counts units, stock the pieces too.
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 6.0, 4.0, 8.0, QStringLiteral("DD1"));
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 4.0, {}, {}, QStringLiteral("DD1"));
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 1.0); // drawn from no order
        // "送货数量/剩余数量", an empty field as "-".
        const auto delivered = [&p] {
            const QVariantMap o = p.order();
            const auto n = [](const QVariant& v) {
                return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble());
            };
            return n(o.value(QStringLiteral("送货数量"))) + u'/' + n(o.value(QStringLiteral("剩余数量")));
        };
        // Stands for a printer that takes each batch job: a default OutputResult counts as
        // success, which complete() below confirms.
        const auto accept = [](const report::PreparedReport&, const QString&) { return report::OutputResult{}; };
        if (road == QLatin1String("direct")) {
            p.page.setNotePrinter([](const report::PreparedReport&) { return QString(); });
            p.click("BitBtn10");
        } else if (road == QLatin1String("preview")) {
            // The window is both rendered and reported as printed here, and the note is saved
            // after it closes. The delivery must be booked once, not once for the print and again
            // for the save.
            p.inWindow = [](FormatWindow& w) {
                w.printNamed();
                w.pagesPrinted();
            };
            p.click("BitBtn18");
        } else {
            p.click("BitBtn19");
            QCOMPARE(p.notes(NoteStatus::Unprinted), 1);
            QCOMPARE(delivered(), QStringLiteral("-/-")); // saved to print later: nothing delivered yet
            const qint64 rid = p.t->scalar(QStringLiteral("SELECT rid FROM shd")).toLongLong();
            if (road == QLatin1String("record")) {
                p.inWindow = [](FormatWindow& w) {
                    w.printNamed();
                    w.pagesPrinted();
                    w.pagesPrinted(); // a second copy delivers nothing more
                };
                printSavedNote(&p.page, p.t.db(), p.session, rid);
            } else if (road == QLatin1String("batch")) {
                // The first run prints and counts the note out. The second finds it already
                // counted out, so it prints again but must leave order and stock as they are.
                QVERIFY(BatchPrint(p.t.db(), p.session, accept).run({rid}).complete());
                QVERIFY(BatchPrint(p.t.db(), p.session, accept).run({rid}).complete()); // a reprint
            } else {
                // No paper is involved on this road: marking an unprinted note as signed back has
                // to count it out all the same.
                QVERIFY(NoteStatusChange(p.t.db(), p.session).mark(rid, NoteStatus::SignedBack).done);
            }
        }
        // Uses the application's own condition for order lines with something left, so the test
        // follows what that filter would find rather than its own reading of the 剩余数量 field.
        const auto offered = [&p] {
            const SqlCondition left = OrderFilters::lineHasRemaining();
            return p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM ddd WHERE ") + left.text, left.params).toInt() > 0;
        };
        QCOMPARE(p.notes(), 1);
        // 6 + 4 fills the order's 10 exactly and leaves 0. The four loose pieces are not counted
        // here; otherwise the delivery would read 10.5.
        QCOMPARE(delivered(), QStringLiteral("10/0"));
        QVERIFY(!offered());
        // Stock does count the pieces: 6 + 4/8 + 4 = 10.5 leaves it at −0.5. A shortage does not
        // stop the note from being counted out.
        QCOMPARE(p.stock("P1").toDouble(), 10.0 - 10.5);

        const qint64 rid = p.t->scalar(QStringLiteral("SELECT rid FROM shd")).toLongLong();
        QVERIFY(NoteStatusChange(p.t.db(), p.session).mark(rid, NoteStatus::Void).done);
        // Taken back in full, the order line reads 0 and 10, not the empty fields it began with,
        // and the filter finds it again.
        QCOMPARE(delivered(), QStringLiteral("0/10"));
        QVERIFY(offered());
        QCOMPARE(p.stock("P1").toDouble(), 10.0);
    }

    void refusedSaveChangesNothing()
    {
        Page p;
        // The boolean is written through boolLiteral() because the tests can run on SQLite or on a
        // server database, and the two need not spell it alike.
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = ") + p.t->boolLiteral(true));
        p.page.prepareNumbering(true);
        // A saved note already carries X1, so the same number typed on the page below has to be
        // refused as taken.
        p.t->insert(
            QStringLiteral("shd"),
            {{QStringLiteral("送货单号"), QStringLiteral("X1")}, {QStringLiteral("状态"), QStringLiteral("未打印")}},
            QStringLiteral("rid"));
        p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->setText(QStringLiteral("X1"));
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 3.0, {}, {}, QStringLiteral("DD1"));
        bool opened = false;
        p.inWindow = [&](FormatWindow&) { opened = true; };
        p.click("BitBtn18");
        QVERIFY(p.prompter.lastText().contains(QStringLiteral("X1")));
        QVERIFY(!opened); // refused before anything could be printed under a taken number
        QCOMPARE(p.stock("P1").toDouble(), 10.0);
        QVERIFY(p.order().value(QStringLiteral("送货数量")).isNull());
        // The one note is the X1 inserted above; the page added none.
        QCOMPARE(p.notes(), 1);
        // The entered quantity is still there, so the user can type another number and go on.
        QCOMPARE(p.page.lines()->value(0, QStringLiteral("数量")).toDouble(), 3.0);
    }

    // A typed number another workstation is printing is refused before anything prints here;
    // once it lets the number go, this one prints it. A print the printer refused lets it go
    // too, and a saved note leaves nothing held.
    void aTypedNumberPrintingElsewhereIsRefusedFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("直接打印") << QStringLiteral("BitBtn10");
        QTest::newRow("预览打印") << QStringLiteral("BitBtn18");
    }
    void aTypedNumberPrintingElsewhereIsRefusedFirst()
    {
        QFETCH(QString, button);
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = ") + p.t->boolLiteral(true));
        p.page.prepareNumbering(true);
        auto box = p.page.findChild<QLineEdit*>(QStringLiteral("shdno"));
        // note_claims holds the numbers that are reserved while a note is being printed. Counting
        // its rows shows whether a claim was left behind.
        const auto claims = [&p] { return p.t->scalar(QStringLiteral("SELECT count(*) FROM note_claims")).toInt(); };
        auto other = p.t.openSecond();
        // The second connection plays the other workstation and reserves X7 without saving a note.
        const NoteNumbering::Claim elsewhere = NoteNumbering(*other).claim(QStringLiteral("X7"));
        QVERIFY(elsewhere.claimed());
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 3.0);
        int printed = 0;
        QString printerAnswer;
        p.page.setNotePrinter([&](const report::PreparedReport&) {
            ++printed;
            return printerAnswer;
        });
        // On the preview road the opening of the window counts as printing, so 0 below also proves
        // that the refusal came before the window.
        p.inWindow = [&](FormatWindow& w) {
            ++printed;
            w.printNamed();
        };
        const auto press = [&] {
            // Typed in lower case against the claimed X7: numbers that differ just in case must be
            // treated as one.
            box->setText(QStringLiteral("x7"));
            p.page.findChild<QPushButton*>(button)->click();
        };

        press();
        // The message repeats the number as typed and names the computer holding it. That is this
        // machine, because both connections run on it.
        QCOMPARE(p.prompter.lastText(),
                 NoteNumbering::heldNumberText(QStringLiteral("x7"), QSysInfo::machineHostName()));
        QCOMPARE(printed, 0);
        QCOMPARE(p.notes(), 0);
        QCOMPARE(p.stock("P1").toDouble(), 10.0);

        QVERIFY(NoteNumbering(*other).giveBack(elsewhere)); // its print failed
        // A printer that answers with a refusal can be played on the direct road, where the answer
        // comes back through the note printer. The claim must be gone afterwards, or the number
        // would stay blocked with no paper and no note behind it.
        if (button == QLatin1String("BitBtn10")) {
            printerAnswer = QStringLiteral("打印机没有响应。");
            press();
            QCOMPARE(p.prompter.lastText(), printerAnswer);
            QCOMPARE(p.notes(), 0);
            QCOMPARE(claims(), 0);
            printerAnswer.clear();
        }
        press();
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        // The note keeps the spelling the user typed, although the claim check ignores case.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 送货单号 FROM shd")).toString(), QStringLiteral("x7"));
        QCOMPARE(claims(), 0);
        // The refusal changes its kind: the number is no longer held by a print in progress but
        // taken by a saved note, even for the upper-case spelling.
        QCOMPARE(NoteNumbering(*other).claim(QStringLiteral("X7")).refusal,
                 NoteNumbering::takenNumberText(QStringLiteral("X7")));
    }

    // The printer took the note, then its save was refused (the list replaced under it) or the
    // data failed: the user is told the paper is out under its number, the typed number stays
    // held against other workstations and this one's next try saves it.
    void aSaveFailingAfterThePaperSaysSo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dataFails");
        QTest::newRow("直接打印, refused") << QStringLiteral("BitBtn10") << false;
        QTest::newRow("预览打印, refused") << QStringLiteral("BitBtn18") << false;
        QTest::newRow("直接打印, data fails") << QStringLiteral("BitBtn10") << true;
        QTest::newRow("预览打印, data fails") << QStringLiteral("BitBtn18") << true;
    }
    void aSaveFailingAfterThePaperSaysSo()
    {
        QFETCH(QString, button);
        QFETCH(bool, dataFails);
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = ") + p.t->boolLiteral(true));
        p.page.prepareNumbering(true);
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 3.0);
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 2.0);
        const bool sqlite = p.t->isSQLite();
        // While set, the print callback damages the data; it is cleared before the second attempt
        // so that the same callback then prints normally.
        bool spoil = true;
        const auto whilePrinting = [&] {
            if (!spoil)
                return;
            // Two ways for a save to fail after the print. A deleted line makes the stored list
            // differ from the printed one, so the save is refused. A trigger that aborts inserts
            // into shd makes the database itself report an error.
            if (!dataFails)
                p.t->execute(QStringLiteral("DELETE FROM cust_sp WHERE 商品编号 = 'P2'"));
            else if (sqlite)
                p.t->execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON shd "
                                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
            else {
                // PostgreSQL triggers call a function, so there the failing code needs one of its
                // own, which has to be dropped again later.
                p.t->execute(QStringLiteral("CREATE FUNCTION no_notes() RETURNS trigger AS "
                                            "$$BEGIN RAISE EXCEPTION 'disk I/O error'; END$$ LANGUAGE plpgsql"));
                p.t->execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON shd "
                                            "FOR EACH ROW EXECUTE FUNCTION no_notes()"));
            }
        };
        p.page.setNotePrinter([&](const report::PreparedReport&) {
            whilePrinting();
            return QString();
        });
        p.inWindow = [&](FormatWindow& w) {
            w.printNamed();
            // Reported as printed before the data is spoilt: the order matters, since the message
            // under test is meant for paper that is already out.
            w.pagesPrinted({}); // the printer took it
            whilePrinting();
        };
        p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->setText(QStringLiteral("T1"));
        p.click(button.toLatin1().constData());
        const QString told = p.prompter.lastText();
        // Only the beginning is compared for both failures, because the reason after it comes from
        // the database when the data fails. For a refused save the whole text is known and checked
        // next.
        QVERIFY2(told.startsWith(QStringLiteral("送货单“T1”已经打印，但没有保存：")), qPrintable(told));
        if (!dataFails)
            QCOMPARE(told, NotePrintFlow::printedNotSavedText(QStringLiteral("T1"), NoteSaver::linesChangedText()));
        QCOMPARE(p.notes(), 0);
        QCOMPARE(p.stock("P1").toDouble(), 10.0);
        // The paper's number is not given to another workstation meanwhile.
        auto other = p.t.openSecond();
        // The claim outlives the failed save: another connection is told that T1 is held, not that
        // it is free or already used by a note.
        QCOMPARE(NoteNumbering(*other).claim(QStringLiteral("T1")).refusal,
                 NoteNumbering::heldNumberText(QStringLiteral("T1"), QSysInfo::machineHostName()));

        spoil = false;
        if (dataFails) {
            // PostgreSQL wants the table named when a trigger is dropped, SQLite does not. The
            // function goes after the trigger that depends on it.
            p.t->execute(QStringLiteral("DROP TRIGGER no_notes") + (sqlite ? QString() : QStringLiteral(" ON shd")));
            if (!sqlite)
                p.t->execute(QStringLiteral("DROP FUNCTION no_notes()"));
        }
        // The same number typed again on the workstation that holds the claim is let through, and
        // this time the note is saved.
        p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->setText(QStringLiteral("T1"));
        p.click(button.toLatin1().constData());
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 送货单号 FROM shd")).toString(), QStringLiteral("T1"));
        // Saving uses up the claim. A row left here would go on blocking a number that now belongs
        // to a note.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT count(*) FROM note_claims")).toInt(), 0);
    }

    // A restore on the server replaced the working list after the page showed it: the first line
    // is gone, another stands there. Nothing prints and nothing is saved from the list shown.
    void aListReplacedUnderThePageIsRefusedBeforePrinting_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("直接打印") << QStringLiteral("BitBtn10");
        QTest::newRow("预览打印") << QStringLiteral("BitBtn18");
        QTest::newRow("保存") << QStringLiteral("BitBtn19");
    }
    void aListReplacedUnderThePageIsRefusedBeforePrinting()
    {
        QFETCH(QString, button);
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 3.0);
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 2.0);
        // The page shows P1 and P2, while the table will hold P2 and P3. The number of lines is
        // still two, so comparing counts would not notice the change; the lines themselves have to
        // be compared.
        p.t->execute(QStringLiteral("DELETE FROM cust_sp WHERE 商品编号 = 'P1'"));
        p.t->insert(QStringLiteral("cust_sp"),
                    {{QStringLiteral("psid"), p.psid},
                     {QStringLiteral("客户名称"), QStringLiteral("甲")},
                     {QStringLiteral("商品编号"), QStringLiteral("P3")},
                     {QStringLiteral("数量"), 1.0},
                     {QStringLiteral("售价"), 1.0}},
                    QStringLiteral("id"));
        // Counts both ways of printing, the note printer and the format window, so one check
        // covers whichever button the row presses.
        int printed = 0;
        p.page.setNotePrinter([&](const report::PreparedReport&) {
            ++printed;
            return QString();
        });
        p.inWindow = [&](FormatWindow& w) {
            ++printed;
            w.printNamed();
        };
        p.page.findChild<QPushButton*>(button)->click();
        QCOMPARE(p.prompter.lastText(), NoteSaver::linesChangedText());
        QCOMPARE(printed, 0);
        QCOMPARE(p.notes(), 0);
        // P2 starts with an empty 库存, so a withdrawal would have turned it into a number.
        QVERIFY(p.stock("P2").isNull()); // no stock moved
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT count(*) FROM print_log")).toInt(), 0);
    }

    void noQuantityOpensNoWindow()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 0.0);
        bool opened = false;
        // If the window did open it would even report a print, so a missing check on the quantity
        // would show up in the note count as well.
        p.inWindow = [&](FormatWindow& w) {
            opened = true;
            w.pagesPrinted();
        };
        p.click("BitBtn18");
        QVERIFY(!opened);
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货数量不能为零!"));
        QCOMPARE(p.notes(), 0);
    }

    void previewShowsAllLinesAndChangesNothing()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), QVariant());
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 0.0);
        // One snapshot of all that a print would change: the next number, the notes, the working
        // lines and the stock. It is taken before and after and compared as a whole.
        const auto state = [&p] {
            return p.t
                ->rows(QStringLiteral(
                    "SELECT (SELECT 送货单号 FROM djno) AS c, (SELECT COUNT(*) FROM shd) AS n, "
                    "(SELECT COUNT(*) FROM cust_sp) AS l, (SELECT 库存 FROM sp WHERE 商品编号 = 'P1') AS k"))
                .value(0);
        };
        const QVariantMap before = state();
        p.inWindow = [](FormatWindow& w) { w.printNamed(); };
        p.click("BitBtn36");
        QCOMPARE(p.shown.size(), 1);
        // The preview includes the line with no quantity and the one with 0, whereas printing a
        // note leaves such lines out.
        QCOMPARE(p.shown[0].pages.value(0).textsOf(QStringLiteral("spmc")),
                 (QStringList{QStringLiteral("螺丝"), QStringLiteral("垫片")}));
        QCOMPARE(state(), before);
        QCOMPARE(p.page.lines()->rowCount(), 2);
    }

    void printLaterThenRecordPrintCountsOutOnce()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 4.0);
        p.addLine(QStringLiteral("P2"), QStringLiteral("垫片"), 0.0, 3.0, 2.0); // loose only: 3 pieces of 2 = 1.5
        // Saving to print later stores the note but takes nothing from stock; that happens at the
        // first reported print.
        p.click("BitBtn19");
        QCOMPARE(p.notes(QStringLiteral("未打印")), 1);
        QCOMPARE(p.stock("P1").toDouble(), 10.0);
        const qint64 rid = p.t->scalar(QStringLiteral("SELECT rid FROM shd")).toLongLong();

        // Previewed and closed without printing: nothing changes.
        p.inWindow = [&](FormatWindow& w) {
            // Tells the window of a stored note from the one opened by the entry page, which
            // prints lines that are not saved yet.
            QVERIFY(w.printsSavedNote());
            w.printNamed();
        };
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.notes(QStringLiteral("未打印")), 1);
        QCOMPARE(p.stock("P1").toDouble(), 10.0);

        // Printed (twice, as users do for more copies): counted out once, 已打印.
        p.inWindow = [&](FormatWindow& w) {
            w.printNamed();
            w.pagesPrinted();
            w.pagesPrinted();
        };
        // Two reported prints, one withdrawal: 10 − 4 = 6. The change to 已打印 is what marks the
        // note as counted out.
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(p.stock("P1").toDouble(), 6.0);
        QCOMPARE(p.stock("P2").toDouble(), -1.5); // the loose pieces leave stock too, as voiding puts them back
        // shown was not cleared, so it holds the earlier preview at 0 and this print at 1.
        QCOMPARE(p.shown.size(), 2);
        QCOMPARE(p.shown[1].pages.value(0).textsOf(QStringLiteral("spmc")),
                 (QStringList{QStringLiteral("螺丝"), QStringLiteral("垫片")}));

        // inWindow is unchanged, so this run reports two more copies of a note that is already
        // 已打印; stock must stay at 6.
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QCOMPARE(p.stock("P1").toDouble(), 6.0);
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(p.shown.size(), 3);
    }

    void thePaperNumberIsTheSavedNumber()
    {
        // Another workstation saves a note while the format window is open: the
        // number printed was claimed first, so it is the number this note keeps.
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 1.0);
        const QString shownNumber = p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->text();
        // A second connection to the same database acts as the other workstation, which works
        // while this page's format window is open.
        auto other = p.t.openSecond();
        other->insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("乙")}},
                      QStringLiteral("psid"));
        other->execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('乙', 1)"));
        QString otherNumber;
        p.inWindow = [&](FormatWindow& w) {
            w.printNamed();
            NoteDraft d;
            d.customerName = QStringLiteral("乙");
            d.shownNumber = shownNumber; // it was shown the same number
            // The whole save of the other note runs inside this window. It was shown the same
            // number, but that is already claimed here, so the saver must give it a different one.
            otherNumber = NoteSaver(*other, p.session).save(d, QStringLiteral("已打印")).number;
        };
        p.click("BitBtn18");
        QCOMPARE(p.shown.value(0).pages.value(0).textsOf(QStringLiteral("shdno")), QStringList{shownNumber});
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE 客户名称 = '甲'")).toString(), shownNumber);
        QVERIFY(!otherNumber.isEmpty());
        QVERIFY(otherNumber != shownNumber);
    }

    void aNumberNothingCameOfIsGivenBack()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 1.0);
        // Read before the click, because the number is claimed as soon as the window opens and the
        // counter then stands one higher.
        const qint64 counter = NoteNumbering(p.t.db()).counter();
        // The lines are emptied on another workstation while the window is open: nothing is saved.
        p.inWindow = [&](FormatWindow&) {
            QCOMPARE(NoteNumbering(p.t.db()).counter(), counter + 1); // claimed while the window is open
            p.t.openSecond()->execute(QStringLiteral("UPDATE cust_sp SET 数量 = NULL"));
        };
        // After the window closes, the save finds no quantity on any line and reports it. No print
        // was reported in the window, so the number has not been used on paper and can go back.
        p.click("BitBtn18");
        QCOMPARE(p.prompter.lastText(), QStringLiteral("送货数量不能为零!"));
        QCOMPARE(p.notes(), 0);
        // Back at its old value, so the next note gets this number and no gap remains.
        QCOMPARE(NoteNumbering(p.t.db()).counter(), counter);
    }

    void directPrintSavesOnlyWhatThePrinterAccepted_data()
    {
        QTest::addColumn<QString>("printerAnswer"); // empty: accepted
        QTest::newRow("accepted") << QString();
        QTest::newRow("refused") << QStringLiteral("打印机没有响应。");
    }
    void directPrintSavesOnlyWhatThePrinterAccepted()
    {
        QFETCH(QString, printerAnswer);
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 2.0, 3.0, 4.0);
        const QString shownNumber = p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->text();
        const qint64 counter = NoteNumbering(p.t.db()).counter();
        // Filled in while the printer callback runs. An open transaction would show in the depth,
        // and a lock would keep the second connection from writing; its UPDATE sets a column to
        // itself, so it tests writing without changing data.
        bool writableMeanwhile = false;
        QStringList printedNumbers;
        p.page.setNotePrinter([&](const report::PreparedReport& pages) {
            printedNumbers = pages.pages.value(0).textsOf(QStringLiteral("shdno"));
            // Nothing holds the data while the printer works: another workstation can write.
            writableMeanwhile =
                p.t->transactionDepth() == 0
                && p.t.openSecond()->execute(QStringLiteral("UPDATE djno SET 进仓单号 = 进仓单号")) == 1;
            // An empty answer means the printer took the pages. Any other text is shown to the
            // user as it stands, and the note is not saved.
            return printerAnswer;
        });
        p.click("BitBtn10");
        QVERIFY(writableMeanwhile);
        QCOMPARE(printedNumbers, QStringList{shownNumber});
        if (printerAnswer.isEmpty()) {
            QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
            QCOMPARE(p.t->scalar(QStringLiteral("SELECT 送货单号 FROM shd")).toString(), shownNumber);
            // 2 units and 3 loose pieces of 4 make 2.75, which leaves 7.25 in stock.
            QCOMPARE(p.stock("P1").toDouble(), 10.0 - 2.75);
            QCOMPARE(NoteNumbering(p.t.db()).counter(), counter + 1);
            QCOMPARE(p.log(), QStringList{shownNumber + QStringLiteral("|直接打印|通用格式|首次")});
        } else {
            QCOMPARE(p.prompter.lastText(), printerAnswer);
            QCOMPARE(p.notes(), 0);
            QCOMPARE(p.stock("P1").toDouble(), 10.0);
            QCOMPARE(NoteNumbering(p.t.db()).counter(), counter); // given back
            // The entered line is untouched after a refusal, so the user can simply print again.
            QCOMPARE(p.page.lines()->value(0, QStringLiteral("数量")).toDouble(), 2.0);
            QVERIFY(p.log().isEmpty()); // a failed print leaves no row
        }
    }

    // Goods taken back (a negative quantity), loose pieces and a discount: every line is on
    // paper, in the saved lines and in stock, and the printed rows add up to the printed total.
    void everyLineCountsOnEveryLayout_data()
    {
        QTest::addColumn<QString>("format");
        // These cover the general layout, which lists its lines in a band, and fixed forms with
        // numbered row fields; the checks below read the two kinds differently.
        for (const char* f : {"通用格式", "Quenby格式", "Quenby格式(不打单价)", "Palvick格式", "Corvane格式(套打)",
                              "Mirtel格式(套打)", "Tolvane送货格式", "Tolvane收据格式"})
            QTest::newRow(f) << QString::fromUtf8(f);
    }
    void everyLineCountsOnEveryLayout()
    {
        QFETCH(QString, format);
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = :f"), {{QStringLiteral("f"), format}});
        // One working line together with the amount it must come to. The QVariant fields can stay
        // empty, which is not the same as 0.
        struct L {
            const char* code;
            QVariant qty, price, loose, loosePrice, discount;
            double amount;
        };
        const QList<L> lines = {
            {"P1", 10.0, 68.5, {}, {}, {}, 685.0},
            {"P2", -2.0, 598.0, {}, {}, {}, -1196.0},            // taken back
            {"P3", 5.0, 12.9, 3.0, 1.1, 90.0, 61.02},           // 58.05 + 2.97 loose, at 90 %
            {"P4", {}, 30.0, 6.0, 2.5, {}, 15.0},               // loose pieces only
        };
        // Inserted directly instead of through addLine(), which has a fixed price and knows no
        // discount, loose price or amount.
        for (const L& l : lines)
            p.t->insert(QStringLiteral("cust_sp"),
                        {{QStringLiteral("psid"), p.psid},
                         {QStringLiteral("客户名称"), QStringLiteral("甲")},
                         {QStringLiteral("商品编号"), QString::fromLatin1(l.code)},
                         {QStringLiteral("名称"), QStringLiteral("货品") + QString::fromLatin1(l.code)},
                         {QStringLiteral("数量"), l.qty},
                         {QStringLiteral("售价"), l.price},
                         {QStringLiteral("散数"), l.loose},
                         {QStringLiteral("散数单价"), l.loosePrice},
                         {QStringLiteral("折扣"), l.discount},
                         {QStringLiteral("金额"), l.amount}},
                        QStringLiteral("id"));
        p.page.lines()->reload();
        // 685 − 1196 + 61.02 + 15 = −434.98. More goes back than out, so the total is negative and
        // its sign has to survive down to paper.
        QCOMPARE(p.page.lines()->total(), -434.98);
        report::PreparedReport printed;
        p.page.setNotePrinter([&](const report::PreparedReport& pages) {
            printed = pages;
            return QString();
        });
        p.click("BitBtn10");
        QCOMPARE(p.notes(QStringLiteral("已打印")), 1);
        QCOMPARE(printed.pages.size(), 1);
        const report::PreparedPage& page = printed.pages.first();

        // What a customer adds up: the amount of every printed row, and the total printed.
        const auto money = [](QString text, bool digitString) {
            // Grouping commas and the currency sign are removed before reading the number. A digit
            // string has no decimal point and counts hundredths, so 68500 stands for 685.00. Text
            // that is no number reads as 0, which would then break the sum.
            text.remove(QLatin1Char(',')).remove(QStringLiteral("￥"));
            return digitString ? text.toDouble() / 100 : text.toDouble();
        };
        const bool fixedForm = formatFamily(format) != FormatFamily::General;
        QStringList rows;
        double rowSum = 0;
        double total = 0;
        if (fixedForm) {
            // Of the fixed forms listed, one prints its row amounts with a decimal point; the
            // others fill them in as plain digits.
            const bool digits = format != QStringLiteral("Mirtel格式(套打)");
            for (int i = 1; i <= 4; ++i) {
                const QString amount = page.textsOf(QStringLiteral("je%1").arg(i)).value(0);
                // The name is taken only when the row has an amount, so a line printed without one
                // is missed in the count of 4 below.
                if (!amount.isEmpty())
                    rows << page.textsOf(QStringLiteral("p%1").arg(i)).value(0);
                rowSum += money(amount, digits);
            }
            total = money(page.textsOf(QStringLiteral("mxx")).value(0), false);
        } else {
            rows = page.textsOf(QStringLiteral("spmc"));
            for (const QString& amount : page.textsOf(QStringLiteral("memo23")))
                rowSum += money(amount, false);
            total = money(page.textsOf(QStringLiteral("memo29")).value(0), false);
        }
        QCOMPARE(rows.size(), 4);
        // Checks the order too: the returned goods must stay in second place and not be moved or
        // left out.
        QVERIFY2(rows.first().startsWith(QStringLiteral("货品P1")) && rows.at(1).startsWith(QStringLiteral("货品P2")),
                 qPrintable(rows.join(u',')));
        // Compared in whole hundredths, since adding binary fractions can leave a tiny difference
        // that has nothing to do with the printed figures.
        QCOMPARE(qRound(rowSum * 100), -43498);
        QCOMPARE(qRound(total * 100), -43498);

        // Saved as printed, and what was taken back is in stock again.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM shdsp")).toInt(), 4);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 总金额 FROM shd")).toDouble(), -434.98);
        // P1 gives up all of its 10. P2 had an empty stock, which counts as 0, and minus a
        // quantity of −2 makes 2.
        QCOMPARE(p.stock("P1").toDouble(), 0.0);
        QCOMPARE(p.stock("P2").toDouble(), 2.0);
    }

    // A 15-line note on form A takes three sheets: every road says so before printing, and No
    // prints and saves nothing; Yes prints every line once over the three sheets.
    void longNoteOnAFixedFormAsksForSheets_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("yes");
        for (const char* road : {"直接打印", "预览打印", "记录打印"}) {
            QTest::addRow("%s no", road) << QString::fromUtf8(road) << false;
            QTest::addRow("%s yes", road) << QString::fromUtf8(road) << true;
        }
    }
    void longNoteOnAFixedFormAsksForSheets()
    {
        QFETCH(QString, road);
        QFETCH(bool, yes);
        const QString format = QStringLiteral("Corvane格式(套打)");
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = :f"), {{QStringLiteral("f"), format}});
        // Fifteen lines of 1 at 2.00 with numbered names, so that a missing, repeated or misplaced
        // line can be seen by its name, and the total must be 30.00.
        for (int i = 1; i <= 15; ++i)
            p.t->insert(QStringLiteral("cust_sp"),
                        {{QStringLiteral("psid"), p.psid},
                         {QStringLiteral("客户名称"), QStringLiteral("甲")},
                         {QStringLiteral("商品编号"), QStringLiteral("P1")},
                         {QStringLiteral("名称"), QStringLiteral("货品%1").arg(i)},
                         {QStringLiteral("数量"), 1.0},
                         {QStringLiteral("售价"), 2.0},
                         {QStringLiteral("金额"), 2.0}},
                        QStringLiteral("id"));
        p.page.lines()->reload();
        QList<report::PreparedReport> printed;
        p.page.setNotePrinter([&](const report::PreparedReport& pages) {
            printed << pages;
            return QString();
        });
        // Acts for the two roads through a format window: the form is selected first, then
        // printing is asked for, which is where the question about the sheets has to come.
        p.inWindow = [&](FormatWindow& w) {
            w.setFormatName(format);
            w.printNamed();
        };
        // Six rows to a sheet make 6 + 6 + 3 for 15 lines, hence three sheets. The text is taken
        // from the application, and the next check makes sure that the count appears in it.
        const QString question = LayoutFill::sheetsQuestion(format, 3);
        QVERIFY(question.contains(QStringLiteral("3张")));
        if (road == u"记录打印") {
            // Saved to print later first (no question: nothing prints), then printed from the records page.
            p.click("BitBtn19");
            QCOMPARE(p.notes(QStringLiteral("未打印")), 1);
            // Drops the messages of the first save, so the texts checked below belong to the print
            // alone; the answer is set after that and before the question can come.
            p.prompter.clear();
            p.prompter.answerQuestion(yes);
            printSavedNote(&p.page, p.t.db(), p.session, p.t->scalar(QStringLiteral("SELECT rid FROM shd")).toLongLong());
            // Pages from the format window arrive in shown, while the note printer serves the
            // direct road. Copying them over lets one set of checks handle all three roads.
            printed = p.shown;
        } else {
            p.prompter.answerQuestion(yes);
            p.click(road == u"直接打印" ? "BitBtn10" : "BitBtn18");
            if (road == u"预览打印")
                printed = p.shown;
        }
        QVERIFY2(p.prompter.texts().contains(question), qPrintable(p.prompter.texts().join(u'\n')));
        if (!yes) {
            QVERIFY(printed.isEmpty());
            // The count of notes is checked on the direct road alone: the records road saved its
            // note beforehand, and a format window closed without printing still leads to a save.
            if (road == u"直接打印")
                QCOMPARE(p.notes(), 0); // nothing printed, nothing saved, no message after the No
            QCOMPARE(p.prompter.texts().constLast(), question);
            return;
        }
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().pages.size(), 3);
        QStringList lines;
        for (const report::PreparedPage& page : printed.first().pages)
            for (int r = 1; r <= 6; ++r)
                if (const QString name = page.textsOf(QStringLiteral("p%1").arg(r)).value(0); !name.isEmpty())
                    lines << name;
        QStringList expected;
        for (int i = 1; i <= 15; ++i)
            expected << QStringLiteral("货品%1").arg(i);
        // Reads the sheets in order and their rows from top to bottom, so equality proves that
        // each line is printed once, in sequence and across the sheet breaks.
        QCOMPARE(lines, expected);
        // The last sheet carries the total of the whole note, 15 × 2.00, not just that of its own
        // three lines.
        QCOMPARE(printed.first().pages.at(2).textsOf(QStringLiteral("mxx")), QStringList{QStringLiteral("￥30.00")});
    }

    void previewPrintLogsEachPrintAndKeepsAPrintedNumber()
    {
        Page p;
        p.addLine(QStringLiteral("P1"), QStringLiteral("螺丝"), 2.0);
        const QString shownNumber = p.page.findChild<QLineEdit*>(QStringLiteral("shdno"))->text();
        const qint64 counter = NoteNumbering(p.t.db()).counter();
        // The result a printer job would return; its printer name must turn up in the log.
        report::OutputResult job;
        job.printer = QStringLiteral("仓库打印机");
        job.pages = 1;
        p.inWindow = [&](FormatWindow& w) {
            w.printNamed();
            w.pagesPrinted(job);
            w.printNamed(); // opened again: the pages now carry the reprint mark
            w.pagesPrinted(job);
            // Meanwhile the lines went (another workstation cleared them): the save is refused.
            p.t->execute(QStringLiteral("DELETE FROM cust_sp"));
        };
        // Although the save is refused, both prints have been logged by then: log rows follow the
        // paper, not the saved note.
        p.click("BitBtn18");
        QCOMPARE(p.notes(), 0);
        QCOMPARE(p.log(), (QStringList{shownNumber + QStringLiteral("|预览打印|通用格式|首次"),
                                       shownNumber + QStringLiteral("|预览打印|通用格式|补打")}));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 打印机 FROM print_log ORDER BY id")).toString(), job.printer);
        // The number is on paper: it is not given to the next note.
        QCOMPARE(NoteNumbering(p.t.db()).counter(), counter + 1);
    }

    void balanceRowOnTheGeneralLayout_data()
    {
        QTest::addColumn<QString>("status"); // of the note printed
        QTest::addColumn<bool>("printBalance");
        // All three statuses expect the same figures. The 25 of a printed note is already part of
        // what the customer owes, so it has to be left out of the earlier balance or it would be
        // counted twice.
        QTest::newRow("unprinted note") << "未打印" << true;
        QTest::newRow("printed note, in what is owed") << "已打印" << true;
        QTest::newRow("voided note") << "已作废" << true;
        QTest::newRow("switched off") << "已打印" << false;
    }
    void balanceRowOnTheGeneralLayout()
    {
        QFETCH(QString, status);
        QFETCH(bool, printBalance);
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 打印欠款 = ") + p.t->boolLiteral(printBalance));
        // 甲 owes 100 delivered − 30 paid − 10 returned = 60 besides the note printed (25).
        p.t->insert(QStringLiteral("shd"),
                    {{QStringLiteral("送货单号"), QStringLiteral("OLD")},
                     {QStringLiteral("客户名称"), QStringLiteral("甲")},
                     {QStringLiteral("状态"), QStringLiteral("已签回")},
                     {QStringLiteral("日期2"), QDate(2024, 5, 1)},
                     {QStringLiteral("总金额"), 100.0}},
                    QStringLiteral("rid"));
        p.t->insert(QStringLiteral("sk"),
                    {{QStringLiteral("客户名称"), QStringLiteral("甲")}, {QStringLiteral("收款金额"), 30.0}},
                    QStringLiteral("rid"));
        // A return consists of a header in thm, which carries customer and status, and lines in
        // thd, which carry the amount; both share the 单据编号.
        p.t->insert(QStringLiteral("thm"),
                    {{QStringLiteral("单据编号"), QStringLiteral("T1")},
                     {QStringLiteral("客户名称"), QStringLiteral("甲")},
                     {QStringLiteral("状态"), QStringLiteral("已更新")}},
                    QStringLiteral("rid"));
        p.t->insert(QStringLiteral("thd"),
                    {{QStringLiteral("单据编号"), QStringLiteral("T1")}, {QStringLiteral("金额"), 10.0}},
                    QStringLiteral("ID"));
        const qint64 rid = p.t->insert(QStringLiteral("shd"),
                                       {{QStringLiteral("送货单号"), QStringLiteral("N2")},
                                        {QStringLiteral("客户名称"), QStringLiteral("甲")},
                                        {QStringLiteral("状态"), status},
                                        {QStringLiteral("日期2"), QDate(2024, 5, 7)},
                                        {QStringLiteral("总金额"), 25.0}},
                                       QStringLiteral("rid"));
        p.inWindow = [](FormatWindow& w) { w.printNamed(); };
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QCOMPARE(p.shown.size(), 1);
        const report::PreparedPage& page = p.shown.first().pages.first();
        if (printBalance) {
            // sqqk shows the balance without this note, 100 − 30 − 10 = 60, and ljqk adds the
            // note's own 25 to make 85. The figures hold for the voided note too.
            QCOMPARE(page.textsOf(QStringLiteral("sqqk")), QStringList{QStringLiteral("60.00")});
            QCOMPARE(page.textsOf(QStringLiteral("ljqk")), QStringList{QStringLiteral("85.00")});
        } else {
            // Tested by the row's heading: with the setting off, the row is gone altogether
            // instead of being printed with empty figures.
            QVERIFY(page.textsOf(QStringLiteral("sqqkbt")).isEmpty()); // the row is left out
        }
        // The note-number barcode for scanning the signed copy back; the reprint mark when printed before.
        QCOMPARE(page.itemsNamed(QStringLiteral("shdbc")).value(0)->barcodeValue, QStringLiteral("N2"));
        // Anything other than 未打印 gets the mark, so a voided note is labelled as a reprint as
        // well.
        QCOMPARE(page.textsOf(QStringLiteral("bdbj")).value(0),
                 status == QStringLiteral("未打印") ? QString() : QStringLiteral("补打"));
    }

    // A note's balance is fixed when it is first counted out; every reprint shows those figures
    // whatever was delivered or paid since. A note counted out before the figures were kept
    // shows what the customer owed up to it, by its own date and number.
    void aReprintShowsTheBalanceOfItsFirstPrint()
    {
        Page p;
        p.t->execute(QStringLiteral("UPDATE 销货单位 SET 打印欠款 = ") + p.t->boolLiteral(true));
        // Dates are counted from today, so the older notes and payments lie before the note
        // printed below on whatever day the test runs.
        const QDate today = QDate::currentDate();
        const auto note = [&](const char* number, const QDate& day, const char* status, double total) {
            return p.t->insert(QStringLiteral("shd"),
                               {{QStringLiteral("送货单号"), QString::fromLatin1(number)},
                                {QStringLiteral("客户名称"), QStringLiteral("甲")},
                                {QStringLiteral("状态"), QString::fromUtf8(status)},
                                {QStringLiteral("日期2"), day},
                                {QStringLiteral("总金额"), total}},
                               QStringLiteral("rid"));
        };
        const auto pay = [&](const QDate& day, double amount) {
            p.t->insert(QStringLiteral("sk"),
                        {{QStringLiteral("客户名称"), QStringLiteral("甲")},
                         {QStringLiteral("日期"), day},
                         {QStringLiteral("收款金额"), amount}},
                        QStringLiteral("rid"));
        };
        // Owed before the note printed below: 100 delivered, 30 paid, then note A0002 of 20, then
        // 20 paid: 70.
        note("A0001", today.addDays(-10), "已签回", 100.0);
        pay(today.addDays(-8), 30.0);
        // Kept for the end of the test: a note that is already signed back but has no stored
        // balance, followed a day later by a payment that its reprint must not take into account.
        const qint64 old = note("A0002", today.addDays(-7), "已签回", 20.0);
        pay(today.addDays(-6), 20.0);
        p.t->insert(QStringLiteral("cust_sp"),
                    {{QStringLiteral("psid"), p.psid},
                     {QStringLiteral("客户名称"), QStringLiteral("甲")},
                     {QStringLiteral("商品编号"), QStringLiteral("P1")},
                     {QStringLiteral("数量"), 5.0},
                     {QStringLiteral("售价"), 5.0},
                     {QStringLiteral("金额"), 25.0}},
                    QStringLiteral("id"));
        p.page.lines()->reload();
        QStringList first;
        p.page.setNotePrinter([&](const report::PreparedReport& pages) {
            first = pages.pages.value(0).textsOf(QStringLiteral("sqqk")) + pages.pages.value(0).textsOf(QStringLiteral("ljqk"));
            return QString();
        });
        // The first print works out the balance: 100 + 20 delivered less 30 + 20 paid is 70, and
        // the new note of 25 brings it to 95.
        p.click("BitBtn10");
        QCOMPARE(first, (QStringList{QStringLiteral("70.00"), QStringLiteral("95.00")}));
        const qint64 printed = p.t->scalar(QStringLiteral("SELECT rid FROM shd WHERE 总金额 = 25")).toLongLong();
        // The earlier balance is stored with the note itself; the reprints below draw on it.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 上次欠款 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), printed}})
                     .toDouble(),
                 70.0);

        // Later deliveries and payments change what is owed now, not what the note showed.
        note("A0099", today, "已打印", 400.0);
        // Together with the 400 this raises the customer's debt well above 95, so a reprint that
        // calculated afresh would show other figures.
        pay(today, 50.0);
        // Saved to print later, then first printed from the records page: fixed at that print.
        const qint64 later = note("A0100", today, "未打印", 10.0);
        p.inWindow = [](FormatWindow& w) {
            w.printNamed();
            w.pagesPrinted();
        };
        // Clears shown first, so index 0 is the print just made. The result lists the reprint
        // mark, the earlier balance and the new balance. As inWindow reports the print, calling
        // this for an unprinted note also counts it out and fixes its figures.
        const auto reprint = [&](qint64 rid) {
            p.shown.clear();
            printSavedNote(&p.page, p.t.db(), p.session, rid);
            const report::PreparedPage& page = p.shown.value(0).pages.value(0);
            return page.textsOf(QStringLiteral("bdbj")) + page.textsOf(QStringLiteral("sqqk"))
                   + page.textsOf(QStringLiteral("ljqk"));
        };
        QCOMPARE(reprint(printed), (QStringList{QStringLiteral("补打"), QStringLiteral("70.00"), QStringLiteral("95.00")}));
        // 100 + 20 + 25 + 400 delivered, 100 paid.
        QCOMPARE(reprint(later), (QStringList{QString(), QStringLiteral("445.00"), QStringLiteral("455.00")}));
        // Without stored figures the next reprint would show 440 and 450; it must repeat 445 and
        // 455.
        pay(today, 5.0);
        QCOMPARE(reprint(later), (QStringList{QStringLiteral("补打"), QStringLiteral("445.00"), QStringLiteral("455.00")}));
        // Counted out before the figures were kept: 100 delivered and 30 paid before it.
        QCOMPARE(reprint(old), (QStringList{QStringLiteral("补打"), QStringLiteral("70.00"), QStringLiteral("90.00")}));
    }

    void recordPrintLogsFirstPrintThenReprints()
    {
        Page p;
        // A bare note without lines or customer is enough here, because the log records prints and
        // not contents.
        const qint64 rid = p.t->insert(
            QStringLiteral("shd"),
            {{QStringLiteral("送货单号"), QStringLiteral("N1")}, {QStringLiteral("状态"), QStringLiteral("未打印")}},
            QStringLiteral("rid"));
        // Previewed, not printed: no row.
        p.inWindow = [](FormatWindow& w) { w.printNamed(); };
        // printNamed() alone just prepares pages; the log waits for pagesPrinted().
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QVERIFY(p.log().isEmpty());

        p.inWindow = [](FormatWindow& w) {
            w.printNamed();
            w.pagesPrinted();
            w.pagesPrinted();
        };
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        // Both copies come from one window, yet the second is already a reprint: the first
        // reported print settles that, not the closing of the window.
        QCOMPARE(p.log(), (QStringList{QStringLiteral("N1|记录打印|通用格式|首次"),
                                       QStringLiteral("N1|记录打印|通用格式|补打")}));
        // of() returns the prints of one note with the oldest first, so the entry at 1 is the one
        // flagged as a reprint.
        QCOMPARE(PrintLog(p.t.db(), p.session).of(QStringLiteral("N1")).size(), 2);
        QVERIFY(PrintLog(p.t.db(), p.session).of(QStringLiteral("N1")).at(1).reprint);
    }

    void recordPrintOfAnotherStatusMovesNothing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("已打印") << "已打印";
        QTest::newRow("已签回") << "已签回";
        QTest::newRow("已作废") << "已作废";
    }
    // A note that has left the 未打印 state can be opened for printing without being counted out
    // again. The saved line of 4 is there so that a wrong withdrawal would show as 6 in stock.
    void recordPrintOfAnotherStatusMovesNothing()
    {
        QFETCH(QString, status);
        Page p;
        const qint64 rid =
            p.t->insert(QStringLiteral("shd"),
                        {{QStringLiteral("送货单号"), QStringLiteral("N1")}, {QStringLiteral("状态"), status}},
                        QStringLiteral("rid"));
        p.t->insert(QStringLiteral("shdsp"),
                    {{QStringLiteral("送货单号"), QStringLiteral("N1")},
                     {QStringLiteral("商品编号"), QStringLiteral("P1")},
                     {QStringLiteral("数量"), 4.0}},
                    QStringLiteral("spid"));
        bool opened = false;
        // Just notes that the window opened, so the test cannot pass merely because the print was
        // turned away.
        p.inWindow = [&](FormatWindow&) { opened = true; };
        printSavedNote(&p.page, p.t.db(), p.session, rid);
        QVERIFY(opened);
        QCOMPARE(p.stock("P1").toDouble(), 10.0);
        // The status must stay too: opening a signed-back or voided note must not set it back to
        // 已打印.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 状态 FROM shd")).toString(), status);
    }
};

QTEST_MAIN(TestPrintFlows)
#include "tst_printflows.moc"
