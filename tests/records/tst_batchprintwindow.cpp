/*
 * Drives the batch-printing window through its own buttons against a test database, with a printer
 * callback that records note numbers instead of printing. Each test builds Notes for the data,
 * then a ScriptedPrompter for the questions, then Window, which passes the printer of Notes on to
 * the window under test. Answers have to be queued before print() is called, because the click
 * runs the whole job before it returns. Results are read back from the recorded numbers, the
 * status and stock in the database, the ticks left in the list, and the prompt or status bar
 * texts.
 */
#include "data/Database.h"
#include "printing/BatchPrint.h"
#include "printing/LayoutStore.h"
#include "records/BatchList.h"
#include "records/BatchWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Has to be declared before Window and outlive it: the window works on this database, and the
// printer callback points back to this object.
struct Notes {
    TestDatabase t;
    QStringList printed;
    // Number of the note whose printing is to fail. It is read at each print call, so a test can
    // change it while the window already holds the printer.
    QString failOn;
    Notes()
    {
        // One product with 100 in stock. Each note below takes 2 of it, so the stock left tells
        // how many notes were deducted: 96 means two.
        t->insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), QStringLiteral("A")}, {QStringLiteral("库存"), 100.0}},
                  QStringLiteral("编号"));
        add(QStringLiteral("0001"), QStringLiteral("未打印"));
        // Already printed, so printing it again must neither deduct stock nor count as a change of
        // status.
        add(QStringLiteral("0002"), QStringLiteral("已打印"));
        add(QStringLiteral("0003"), QStringLiteral("未打印"));
    }
    // Writes a header and one line, tied together by 送货单号. Nothing is deducted here: the stock
    // stays at 100 whatever status is given.
    void add(const QString& number, const QString& status)
    {
        t->insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), number},
                   {QStringLiteral("客户名称"), QStringLiteral("甲")},
                   {QStringLiteral("状态"), status},
                   {QStringLiteral("日期"), QStringLiteral("2024年05月07日")}},
                  QStringLiteral("rid"));
        t->insert(QStringLiteral("shdsp"),
                  {{QStringLiteral("送货单号"), number},
                   {QStringLiteral("商品编号"), QStringLiteral("A")},
                   {QStringLiteral("名称"), QStringLiteral("螺丝")},
                   {QStringLiteral("数量"), 2.0}},
                  QStringLiteral("spid"));
    }
    BatchPrint::Printer printer()
    {
        return [this](const report::PreparedReport& r, const QString&) {
            report::OutputResult out;
            // The number comes from the first page of the finished report, so the recorded list
            // also shows that the layout was filled with the right note. value(0) gives an empty
            // string if the page has no shdno text.
            const QString number = r.pages.first().textsOf(QStringLiteral("shdno")).value(0);
            if (number == failOn) {
                out.ok = false;
                out.error = QStringLiteral("打印机脱机");
            } else {
                printed << number;
            }
            return out;
        };
    }
    QString status(const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT 状态 FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
            .toString();
    }
    // No WHERE is needed, as the table holds a single product.
    double stock() { return t->scalar(QStringLiteral("SELECT 库存 FROM sp")).toDouble(); }
};

struct Window {
    BatchWindow w;
    explicit Window(Notes& n) : w(n.t.db())
    {
        Session s;
        s.storedName = QStringLiteral("U");
        w.setSession(s);
        w.setPrinter(n.printer());
        w.show();
    }
    void print()
    {
        // Chooses the batch print mode first, then starts it. A run that was declined or failed is
        // started again in the same way, with whatever is still ticked.
        w.findChild<QRadioButton*>(QStringLiteral("zt8"))->setChecked(true);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
    QString statusText() { return w.findChild<QStatusBar*>()->currentMessage(); }
};
} // namespace

// Each slot starts from a fresh Notes, so the stock is back at 100 and no status carries over from
// one test to the next.
class TestBatchPrintWindow : public QObject {
    Q_OBJECT
private slots:
    void printsTheTickedNotes()
    {
        Notes n;
        ScriptedPrompter prompter;
        Window win(n);
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        auto* radio = win.w.findChild<QRadioButton*>(QStringLiteral("zt8"));
        QCOMPARE(radio->text(), QStringLiteral("批量打印"));
        QVERIFY(radio->isEnabled());

        // Nothing ticked: said so, nothing printed.
        win.print();
        QCOMPARE(prompter.lastText(), BatchPrint::noNotesText());
        QVERIFY(n.printed.isEmpty());

        // The spy starts after the empty run, so its count covers the declined run and the printed
        // one.
        QSignalSpy changed(&win.w, &BatchWindow::notesChanged);
        // While a note prints, the progress window names it and counts.
        QStringList progressTexts;
        // inner is created here and kept by value, so the recording printer still runs behind this
        // wrapper.
        win.w.setPrinter([&, inner = n.printer()](const report::PreparedReport& r, const QString& job) {
            // The dialog is looked up at print time. If it were missing, progressTexts would stay
            // empty and the comparison at the end would fail, instead of a crash here.
            if (auto* progress = win.w.findChild<QProgressDialog*>(QStringLiteral("printProgress"))) {
                progressTexts << progress->findChild<QLabel*>()->text();
                // Pictures are saved only when OSTREL_SHOT_DIR is set; size 2 picks the moment the
                // second note prints.
                if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR") && progressTexts.size() == 2)
                    progress->grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR")
                                          + QStringLiteral("/batchprint-progress.png"));
            }
            return inner(r, job);
        });
        win.w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click(); // 全选
        if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR"))
            win.w.grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR") + QStringLiteral("/batchprint.png"));
        prompter.clear();
        // Answering No must leave the ticks alone, or the next run would have nothing to print.
        prompter.answerQuestion(false);
        win.print();
        QVERIFY(n.printed.isEmpty());
        QCOMPARE(win.w.list()->tickedKeys().size(), 3);
        prompter.answerQuestion(true);
        win.print();
        // Both runs ask the same question, and these two texts are the complete list: a successful
        // run reports in the status bar, not in another prompt.
        QCOMPARE(prompter.texts(),
                 QStringList(2, QStringLiteral("确定要打印勾选的 3 张送货单吗？\n其中 2 张未打印，打印后改为已打印。")));
        QCOMPARE(n.printed, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
        QCOMPARE(n.status(QStringLiteral("0003")), QStringLiteral("已打印"));
        // 0001 and 0003 take 2 each: 100 - 2 × 2 = 96. 0002 was printed before and takes nothing.
        QCOMPARE(n.stock(), 96.0);
        QVERIFY(win.w.list()->tickedKeys().isEmpty());
        QCOMPARE(win.statusText(), QStringLiteral("已打印 3 张送货单，其中 2 张由未打印改为已打印。"));
        // One signal for the whole run, not one per note, and none for the run answered No.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(progressTexts.value(1), QStringLiteral("正在打印送货单 0002（第 2 张，共 3 张）"));
        if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR"))
            win.w.grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR") + QStringLiteral("/batchprint-done.png"));
    }

    // On a fixed-row form the run says first how many sheets the longer notes take; No prints
    // nothing, Yes prints every line of each note over its sheets.
    void longNotesOnAFixedFormAskForSheets()
    {
        Notes n;
        n.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = 'Mirtel格式(套打)'"));
        for (int i = 2; i <= 9; ++i) // 0002 has nine lines: three sheets of four rows
            n.t->insert(QStringLiteral("shdsp"),
                        {{QStringLiteral("送货单号"), QStringLiteral("0002")},
                         {QStringLiteral("商品编号"), QStringLiteral("A")},
                         {QStringLiteral("名称"), QStringLiteral("螺丝%1").arg(i)},
                         {QStringLiteral("数量"), 1.0}},
                        QStringLiteral("spid"));
        // Sheets per printer call. A long note reaches the printer as one report with several
        // pages, not as several reports.
        QList<int> pages;
        ScriptedPrompter prompter;
        Window win(n);
        win.w.setPrinter([&, inner = n.printer()](const report::PreparedReport& r, const QString& job) {
            pages << int(r.pages.size());
            return inner(r, job);
        });
        win.w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click(); // 全选
        // Five sheets: one for 0001, three for 0002 (4 + 4 + 1 lines) and one for 0003.
        const QString question = QStringLiteral("“Mirtel格式(套打)”每张只能印4行：勾选的送货单中有1张超过4行，"
                                                "要接着打印续页，共需5张纸。\n请放好纸，是否打印？");
        // Yes to the general question, No to the one about sheets, which comes second and is
        // therefore read at index 1.
        prompter.answerQuestion(true);
        prompter.answerQuestion(false);
        win.print();
        QCOMPARE(prompter.texts().value(1), question);
        QVERIFY(pages.isEmpty());
        // Drops the texts of the first run, so that index 1 means the sheet question of the new
        // run.
        prompter.clear();
        prompter.answerQuestion(true);
        prompter.answerQuestion(true);
        win.print();
        QCOMPARE(prompter.texts().value(1), question);
        QCOMPARE(pages, (QList<int>{1, 3, 1}));
    }

    void aFailedNoteKeepsItsTick()
    {
        Notes n;
        // Makes 0002 unprinted as well, so its status can show whether the failed print was
        // booked, and all three notes have stock to take.
        n.t->execute(QStringLiteral("UPDATE shd SET 状态 = '未打印'"));
        n.failOn = QStringLiteral("0002");
        ScriptedPrompter prompter;
        Window win(n);
        win.w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click();
        // Two answers for two runs: the first stops at 0002, the second starts once the printer
        // works again.
        prompter.answerQuestion(true);
        prompter.answerQuestion(true);
        win.print();
        QCOMPARE(prompter.lastText(), BatchPrint::failedText(QStringLiteral("0002"), QStringLiteral("打印机脱机")));
        // The run ends at the failure, so 0003 is not tried either.
        QCOMPARE(n.printed, QStringList{QStringLiteral("0001")});
        QCOMPARE(n.status(QStringLiteral("0002")), QStringLiteral("未打印"));
        QCOMPARE(n.stock(), 98.0);
        // 0001 got through and loses its tick; 0002 and 0003 wait for the printer.
        QCOMPARE(win.w.list()->tickedKeys().size(), 2);
        n.failOn.clear();
        win.print();
        QCOMPARE(n.printed, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
        // The second run takes only the notes still ticked: 98 - 2 × 2 = 94. 0001 is neither
        // printed nor deducted again.
        QCOMPARE(n.stock(), 94.0);
    }

    void cancelKeepsTheRestTicked()
    {
        Notes n;
        ScriptedPrompter prompter;
        Window win(n);
        win.w.setPrinter([&, inner = n.printer()](const report::PreparedReport& r, const QString& job) {
            // A cancel takes effect between notes: the one already at the printer is finished and
            // booked, and the next is not started. This needs the dialog to exist before the first
            // printer call.
            win.w.findChild<QProgressDialog*>(QStringLiteral("printProgress"))->cancel(); // 取消 while 0001 prints
            return inner(r, job);
        });
        win.w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click();
        prompter.answerQuestion(true);
        win.print();
        QCOMPARE(n.printed, QStringList{QStringLiteral("0001")});
        QCOMPARE(n.status(QStringLiteral("0001")), QStringLiteral("已打印"));
        QCOMPARE(n.status(QStringLiteral("0003")), QStringLiteral("未打印"));
        QCOMPARE(n.stock(), 98.0);
        QCOMPARE(win.w.list()->tickedKeys().size(), 2);
        QCOMPARE(prompter.shown().size(), 1); // only the question before printing
        QCOMPARE(win.statusText(), QStringLiteral("批量打印已取消。已打印 1 张送货单，其中 1 张由未打印改为已打印。"));
    }

    void noLayoutStopsBeforeAnything()
    {
        Notes n;
        // A format that exists by name but holds no report, made the default before the window
        // opens.
        LayoutStore(n.t.db()).save(QStringLiteral("空格式"), QByteArray());
        LayoutStore(n.t.db()).setDefaultFormat(QStringLiteral("空格式"));
        ScriptedPrompter prompter;
        Window win(n);
        // All three notes are ticked, so the message that follows cannot be the one for an empty
        // selection.
        win.w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click();
        win.print();
        QCOMPARE(prompter.lastText(), QStringLiteral("报表格式“空格式”没有保存的报表，请先在报表格式中设置。"));
        QVERIFY(n.printed.isEmpty());
        QCOMPARE(n.status(QStringLiteral("0001")), QStringLiteral("未打印"));
        QCOMPARE(n.stock(), 100.0);
        QCOMPARE(win.w.list()->tickedKeys().size(), 3); // the ticks wait for a usable format
    }
};

// Supplies main() with the application object that widgets need. The .moc include follows because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestBatchPrintWindow)
#include "tst_batchprintwindow.moc"
