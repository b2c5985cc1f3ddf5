/*
 * Drives the print-format window end to end: formats are rows of the bbmc table, the window lists
 * them, and its buttons print, add, delete, edit or make one the default. A fixture gives each
 * test a fresh database, a scripted prompter that supplies the answers a user would give, and a
 * previewer that collects prepared reports instead of displaying them. Tests write rows straight
 * into the database, call refresh() so that the window reads them, act through widgets found by
 * object name, and then check the prepared pages, the prompts shown or the table itself. Scripted
 * answers have to be set before the click that raises the prompt.
 */
#include "data/Database.h"
#include "printing/FormatWindow.h"
#include "printing/LayoutStore.h"
#include "printing/NotePrinter.h"
#include "report/Layout.h"
#include "report/Prepared.h"
#include "report/Report.h"
#include "report/ui/ReportDesigner.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

// A layout that says which format it is ("mark"), the note number (shdno) and one
// line object per note line.
QByteArray markedLayout(const QString& mark)
{
    Layout l;
    Band title;
    title.name = QStringLiteral("Title");
    title.kind = BandKind::ReportTitle;
    title.heightMm = 20;
    LayoutObject m;
    m.name = QStringLiteral("mark");
    m.rect = QRectF(0, 0, 60, 5);
    m.text = mark;
    // This object is given no text of its own. The tests expect the note number in it after
    // printing, so the number has to be filled in at print time by object name.
    LayoutObject no;
    no.name = QStringLiteral("shdno");
    no.rect = QRectF(0, 6, 60, 5);
    title.objects << m << no;
    Band lines;
    lines.name = QStringLiteral("Lines");
    lines.kind = BandKind::MasterData;
    // The same dataset name has to appear in the bracketed field expression below, so that the
    // band repeats over the lines the expression reads: three note lines give three spmc texts.
    lines.source = QStringLiteral("sdbst");
    lines.heightMm = 5;
    LayoutObject name;
    name.name = QStringLiteral("spmc");
    name.rect = QRectF(0, 0, 40, 5);
    name.text = QStringLiteral("[sdbst.\"名称\"]");
    lines.objects << name;
    l.bands << title << lines;
    // One test compares a stored row with a second call of this function byte for byte, so equal
    // marks have to give equal bytes.
    return l.toJson();
}

// State shared by the steps of one test. Members are destroyed in reverse order, so the main
// widget goes before the session, the prompter and the database; keep the database declared first.
// The previewer captures this, so the fixture has to stay where it was built.
struct Fixture {
    TestDatabase t;
    ScriptedPrompter prompter;
    Session session;
    QWidget main;
    FormatWindow* window = nullptr;
    QList<PreparedReport> shown;
    qint64 psid = 0;

    Fixture()
    {
        session.enteredName = QStringLiteral("小王");
        // Start with no formats and no default, so that the tests can compare complete lists and
        // exact row counts.
        t->execute(QStringLiteral("DELETE FROM bbmc"));
        t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = NULL"));
        psid = t->insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("华东五金")}},
                         QStringLiteral("psid"));
        // The one goods line of the customer's current note. It is tied to the cust row by psid,
        // which is why that row is inserted first and its key kept.
        t->insert(QStringLiteral("cust_sp"),
                  {{QStringLiteral("psid"), psid},
                   {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                   {QStringLiteral("名称"), QStringLiteral("螺丝")},
                   {QStringLiteral("数量"), 2}},
                  QStringLiteral("id"));
        window = FormatWindow::instance(t.db(), &main);
        window->setSession(session);
        // Prepares the report inside the callback, while the reference is at hand, and keeps the
        // result. The length of shown is therefore the number of prints that got through, and an
        // empty list means printing was refused.
        window->setPreviewer([this](const Report& r) { shown << r.prepare(); });
    }
    // Writes the row directly, without going through the window's own add button, so the window
    // lists it only after the next refresh(). The sort key is text.
    void addFormat(const QString& name, const QString& sortKey, const QByteArray& bc)
    {
        t->insert(QStringLiteral("bbmc"),
                  {{QStringLiteral("报表名称"), name}, {QStringLiteral("排序"), sortKey}, {QStringLiteral("bc"), bc}},
                  QStringLiteral("编号"));
    }
    // Describes the unsaved note by customer key and name. A0001 appears in no table row here, so
    // a printed A0001 can only have come from this struct.
    CurrentNote note() const
    {
        CurrentNote n;
        n.psid = psid;
        n.customerName = QStringLiteral("华东五金");
        n.source.number = QStringLiteral("A0001");
        return n;
    }
    // Gives null when the window has no child of type T with that object name. The object names
    // are thus part of what these tests depend on, and renaming a widget means changing them here
    // too.
    template <class T> T* find(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    QListWidget* list() { return find<QListWidget>("rlist"); }
    void clickName(const QString& name)
    {
        // The match has to respect letter case, because one test lists both abc格式 and ABC格式 and
        // exactly one row may be found.
        const auto items = list()->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QCOMPARE(items.size(), 1);
        list()->setCurrentItem(items.first());
        // setCurrentItem() changes the current row but does not raise itemClicked, so the signal
        // is emitted by hand to complete what a real click does.
        emit list()->itemClicked(items.first());
    }
    // Gives the mark texts on the first page of the latest print, which tell which format was
    // used. The list is empty if nothing has been printed, and value(0) avoids an out-of-range
    // access for a report without pages.
    QStringList lastMarks() const
    {
        return shown.isEmpty() ? QStringList() : shown.constLast().pages.value(0).textsOf(QStringLiteral("mark"));
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it
// supplies the rows for the slot of the same name, which then runs once per row.
class TestFormatWindow : public QObject {
    Q_OBJECT
private slots:
    // Sort keys compare as text, so the order is "10", "20", "30", "9"; compared as numbers, 9
    // would come first. The two names that differ only in case must stay separate rows, each
    // printing its own layout.
    void listsBySortTextAndKeepsLetterCase()
    {
        Fixture f;
        f.addFormat(QStringLiteral("九号"), QStringLiteral("9"), markedLayout(QStringLiteral("九")));
        f.addFormat(QStringLiteral("abc格式"), QStringLiteral("20"), markedLayout(QStringLiteral("small")));
        f.addFormat(QStringLiteral("十号"), QStringLiteral("10"), markedLayout(QStringLiteral("十")));
        f.addFormat(QStringLiteral("ABC格式"), QStringLiteral("30"), markedLayout(QStringLiteral("big")));
        f.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = '十号'"));
        // A default is stored and its row exists, so refresh() has to replace this name with 十号.
        f.window->setFormatName(QStringLiteral("kept"));
        f.window->refresh();
        QCOMPARE(f.window->listedNames(), (QStringList{QStringLiteral("十号"), QStringLiteral("abc格式"),
                                                       QStringLiteral("ABC格式"), QStringLiteral("九号")}));
        QCOMPARE(f.find<QLineEdit>("REdit")->text(), QStringLiteral("十号"));

        f.window->setCurrentNote(f.note(), NotePrinter::Lines::All);
        f.clickName(QStringLiteral("ABC格式"));
        QCOMPARE(f.find<QLineEdit>("REdit")->text(), QStringLiteral("ABC格式"));
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.lastMarks(), QStringList{QStringLiteral("big")});
        f.clickName(QStringLiteral("abc格式"));
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.lastMarks(), QStringList{QStringLiteral("small")});
        // The line comes from the cust_sp row the fixture inserted, and the number below from the
        // note struct, so both sources of the current note are covered.
        QCOMPARE(f.shown.constLast().pages.value(0).textsOf(QStringLiteral("spmc")),
                 QStringList{QStringLiteral("螺丝")});
        QCOMPARE(f.shown.constLast().pages.value(0).textsOf(QStringLiteral("shdno")),
                 QStringList{QStringLiteral("A0001")});
    }

    // The counterpart of the test above: with the default set to NULL, refresh() has nothing to
    // put in the box and must keep the name already there.
    void noDefaultLeavesTheNameBox()
    {
        Fixture f;
        f.window->setFormatName(QStringLiteral("上次的格式"));
        f.window->refresh();
        QCOMPARE(f.window->formatName(), QStringLiteral("上次的格式"));
    }

    void madeDefaultIsWhatDirectPrintUses()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.addFormat(QStringLiteral("乙格式"), QStringLiteral("2"), markedLayout(QStringLiteral("乙")));
        f.window->refresh();
        f.clickName(QStringLiteral("乙格式"));
        f.find<QPushButton>("BitBtn1")->click();
        // A newly made store reads the value back from the database, which shows that the button
        // stored it and did not just change the window.
        QCOMPARE(LayoutStore(f.t.db()).defaultFormat(), QStringLiteral("乙格式"));

        Report r;
        // loadDefault() hands back a message, and an empty one means that the layout was loaded
        // into r. No window is involved on this path; it relies on the stored default alone.
        QVERIFY(NotePrinter(f.t.db(), f.session)
                    .loadDefault(r, f.note(), FillPurpose::DirectPrint, NotePrinter::Lines::WithQuantity)
                    .isEmpty());
        QCOMPARE(r.prepare().pages.value(0).textsOf(QStringLiteral("mark")), QStringList{QStringLiteral("乙")});
    }

    void makeDefaultRefusesANameNoRowCarries_data()
    {
        // Column names have to equal the names fetched in the test slot. The expected messages
        // come from the window's own text functions, so a change of wording needs no change here.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << FormatWindow::noFormatText();
        QTest::newRow("no such format") << "不存在的格式"
                                        << FormatWindow::missingFormatText(QStringLiteral("不存在的格式"));
    }
    void makeDefaultRefusesANameNoRowCarries()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        // Set before refresh(), so that the window picks up 甲格式 as the default. The name under
        // test is entered after refresh(), which would otherwise overwrite it with that default.
        LayoutStore(f.t.db()).setDefaultFormat(QStringLiteral("甲格式"));
        f.window->refresh();
        f.window->setFormatName(name);
        f.find<QPushButton>("BitBtn1")->click();
        // Exactly one prompt also shows that the steps before the click raised none.
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.lastText(), message);
        // The default direct print uses is the one it was, and the window still says so.
        QCOMPARE(LayoutStore(f.t.db()).defaultFormat(), QStringLiteral("甲格式"));
        QCOMPARE(f.find<QLabel>("defaultFormat")->text(), QStringLiteral("默认打印格式：甲格式"));
    }

    void printRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // This name is refused even though the test adds a bbmc row that carries it, so the
        // refusal depends on the name and not on a missing row.
        QTest::newRow("customer statement") << "客户对账单" << FormatWindow::customerStatementText();
        QTest::newRow("empty") << "" << FormatWindow::noFormatText();
        QTest::newRow("no such format") << "不存在的格式"
                                        << FormatWindow::missingFormatText(QStringLiteral("不存在的格式"));
        // Only abc格式 is stored. The lookup must not fold case, or this name would print the other
        // format.
        QTest::newRow("other letter case") << "ABC格式" << FormatWindow::missingFormatText(QStringLiteral("ABC格式"));
    }
    void printRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        f.addFormat(QStringLiteral("abc格式"), QStringLiteral("1"), markedLayout(QStringLiteral("small")));
        f.addFormat(QStringLiteral("客户对账单"), QStringLiteral("2"), markedLayout(QStringLiteral("statement")));
        f.window->refresh();
        f.window->setCurrentNote(f.note(), NotePrinter::Lines::All);
        // The selected row is not printed in place of a name no row carries.
        f.clickName(QStringLiteral("abc格式"));
        f.window->setFormatName(name);
        f.find<QPushButton>("prnbtn")->click();
        // Nothing reached the previewer, so the refusal came before any report was handed over.
        QVERIFY(f.shown.isEmpty());
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.lastText(), message);
        QCOMPARE(f.prompter.shown().constLast().title, QStringLiteral("信息"));
        QCOMPARE(f.prompter.shown().constLast().icon, Prompter::Icon::Warning);
    }

    void buttonsFollowTheCaller()
    {
        Fixture f;
        f.window->prepareForManaging();
        // isHidden() is used because the window is never shown here: isVisible() would be false
        // for every button, while isHidden() tells whether the button itself was hidden.
        for (const char* name : {"addbtn", "delbtn", "setbtn"})
            QVERIFY2(!f.find<QPushButton>(name)->isHidden(), name);
        QVERIFY(f.find<QPushButton>("prnbtn")->isHidden());
        f.window->prepareForPrinting();
        for (const char* name : {"addbtn", "delbtn", "setbtn"})
            QVERIFY2(f.find<QPushButton>(name)->isHidden(), name);
        QVERIFY(!f.find<QPushButton>("prnbtn")->isHidden());
        // One window per main window, keeping its state.
        QCOMPARE(FormatWindow::instance(f.t.db(), &f.main), f.window);
    }

    void deleteAsksFirst()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.addFormat(QStringLiteral("乙格式"), QStringLiteral("2"), markedLayout(QStringLiteral("乙")));
        f.window->prepareForManaging();
        f.window->refresh();
        f.clickName(QStringLiteral("乙格式"));
        // The refused question has to leave both the row and the selection alone. The second click
        // below works on 乙格式 without selecting it again.
        f.prompter.answerQuestion(false);
        f.find<QPushButton>("delbtn")->click();
        QCOMPARE(f.prompter.shown().constLast().kind, QStringLiteral("question"));
        QCOMPARE(f.prompter.shown().constLast().title, QStringLiteral("提示信息"));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("您确定要删除这个报表格式吗?"));
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt(), 2);
        f.prompter.answerQuestion(true);
        f.find<QPushButton>("delbtn")->click();
        // The list is checked without another refresh() from the test, so deleting has to update
        // the window as well as the table.
        QCOMPARE(f.window->listedNames(), QStringList{QStringLiteral("甲格式")});
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT 报表名称 FROM bbmc")).toString(), QStringLiteral("甲格式"));
    }

    void addTakesALayoutFileUnderANewName()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.window->prepareForManaging();
        f.window->refresh();
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("新格式.json"));
        const QString bad = dir.filePath(QStringLiteral("notes.json"));
        {
            // The inner block ends the life of both QFile objects, which closes them and flushes
            // their data before the window reads the files.
            QFile g(good);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(markedLayout(QStringLiteral("新")));
            QFile b(bad);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write("not a layout");
        }
        auto* add = f.find<QPushButton>("addbtn");

        // No name is scripted for this attempt: the file is rejected for its content.
        f.prompter.answerFile(bad);
        add->click();
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("不是可用的报表格式文件")));

        f.prompter.answerFile(good);
        // Two blanks count as an empty name, so the name is not accepted merely because it has
        // characters.
        f.prompter.answerText(QStringLiteral("  "));
        add->click();
        QCOMPARE(f.prompter.lastText(), LayoutStore::emptyNameText());

        f.prompter.answerFile(good);
        f.prompter.answerText(QStringLiteral("甲格式"));
        add->click();
        QCOMPARE(f.prompter.lastText(), LayoutStore::takenNameText(QStringLiteral("甲格式")));
        // Still one row: neither the unreadable file, the blank name nor the taken name left
        // anything behind.
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt(), 1);

        f.prompter.answerFile(good);
        // nullopt stands for a cancelled name prompt, as distinct from a name that was entered but
        // is blank. Cancelling must leave the table as it was.
        f.prompter.answerText(std::nullopt); // cancelled
        add->click();
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt(), 1);

        f.prompter.answerFile(good);
        f.prompter.answerText(QStringLiteral("新格式"));
        add->click();
        QCOMPARE(f.window->listedNames(), (QStringList{QStringLiteral("甲格式"), QStringLiteral("新格式")}));
        // Adding also makes the new format the chosen one.
        QCOMPARE(f.window->formatName(), QStringLiteral("新格式"));
        // The name differs from a stored one only in letter case: still a new format.
        f.prompter.answerFile(good);
        f.prompter.answerText(QStringLiteral("新格式X"));
        add->click();
        f.prompter.answerFile(good);
        f.prompter.answerText(QStringLiteral("新格式x"));
        add->click();
        // The four are 甲格式, 新格式, 新格式X and 新格式x.
        QCOMPARE(f.window->listedNames().size(), 4);

        f.window->prepareForPrinting();
        f.window->setCurrentNote(f.note(), NotePrinter::Lines::All);
        f.window->setFormatName(QStringLiteral("新格式"));
        f.find<QPushButton>("prnbtn")->click();
        // The mark written to the file comes back in print, so the file's layout was stored under
        // the new name and can be loaded again.
        QCOMPARE(f.lastMarks(), QStringList{QStringLiteral("新")});
    }

    void designerSavesIntoTheRow()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.addFormat(QStringLiteral("乙格式"), QStringLiteral("2"), markedLayout(QStringLiteral("乙")));
        f.window->prepareForManaging();
        f.window->refresh();
        // No default is set and no row has been clicked, so there is nothing to edit: the window
        // asks for a row and opens no designer.
        f.find<QPushButton>("setbtn")->click();
        QCOMPARE(f.prompter.lastText(), FormatWindow::chooseRowText());
        QVERIFY(!f.window->designer());

        f.clickName(QStringLiteral("乙格式"));
        f.find<QPushButton>("setbtn")->click();
        ReportDesigner* d = f.window->designer();
        QVERIFY(d);
        QVERIFY(d->selectObject(QStringLiteral("mark")));
        d->removeSelected();
        QVERIFY(d->save());
        // Reads the column with plain SQL, so the check rests on what was saved and not on the
        // layout the designer holds in memory.
        const Layout saved =
            Layout::fromJson(f.t->scalar(QStringLiteral("SELECT bc FROM bbmc WHERE 报表名称 = '乙格式'")).toByteArray(),
                             QStringLiteral("t"));
        // Counts over all bands, so the object would be noticed even if saving had moved it to
        // another band.
        int marks = 0;
        for (const Band& b : saved.bands)
            for (const LayoutObject& o : b.objects)
                marks += o.name == u"mark";
        QCOMPARE(marks, 0);
        // The other row is untouched.
        QCOMPARE(LayoutStore(f.t.db()).load(QStringLiteral("甲格式")).value(), markedLayout(QStringLiteral("甲")));
        d->close();
    }

    // With no note chosen the designer still lists a note's fields, the reprint mark and the
    // balance among them, and the line fields a row multiplies out with.
    void designerOffersTheNoteFieldsWithoutANote()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.window->prepareForManaging();
        f.window->refresh();
        f.clickName(QStringLiteral("甲格式"));
        f.find<QPushButton>("setbtn")->click();
        ReportDesigner* d = f.window->designer();
        QVERIFY(d);
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("fieldList"));
        QVERIFY(tree);
        QHash<QString, QStringList> fields;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            // Keys each group by the part of its heading before the full-width bracket, so a
            // heading that starts "xhbdbst（" is stored under "xhbdbst". A heading without a
            // bracket is used whole.
            for (int j = 0; j < top->childCount(); ++j)
                fields[top->text(0).section(QStringLiteral("（"), 0, 0)] << top->child(j)->text(0);
        }
        // value() gives an empty list for a dataset that is not in the tree, so a missing dataset
        // fails the check as well, and the failure message names the field.
        for (const char* field : {"补打标记", "上次欠款", "累计欠款", "客户名称"})
            QVERIFY2(fields.value(QStringLiteral("xhbdbst")).contains(QString::fromUtf8(field)), field);
        for (const char* field : {"折扣", "散数", "散数单价", "金额"})
            QVERIFY2(fields.value(QStringLiteral("sdbst")).contains(QString::fromUtf8(field)), field);
        d->close();
    }

    // The highlighted row, the name box, what 打印 prints and what 报表设置 opens are one
    // choice: on opening the default is both shown and highlighted.
    void highlightedRowIsWhatPrintsAndWhatTheDesignerOpens()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        f.addFormat(QStringLiteral("乙格式"), QStringLiteral("2"), markedLayout(QStringLiteral("乙")));
        f.addFormat(QStringLiteral("丙格式"), QStringLiteral("3"), markedLayout(QStringLiteral("丙")));
        f.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = '乙格式'"));
        f.window->refresh();
        f.clickName(QStringLiteral("甲格式")); // an earlier showing left another row highlighted
        f.window->prepareForManaging();
        // The second refresh() has to move both the highlight and the name back from 甲格式 to the
        // stored default, 乙格式.
        f.window->refresh();
        // Fetches the designer anew on each call, so it may be called only while a designer is
        // open.
        const auto marksInDesigner = [&] {
            QStringList marks;
            for (const Band& b : f.window->designer()->layout().bands)
                for (const LayoutObject& o : b.objects)
                    if (o.name == u"mark")
                        marks << o.text;
            return marks;
        };
        QCOMPARE(f.list()->currentItem() ? f.list()->currentItem()->text() : QString(), QStringLiteral("乙格式"));
        QVERIFY(f.list()->currentItem()->isSelected());
        f.find<QPushButton>("setbtn")->click();
        // No prompt may have appeared so far; if one did, its text goes into the failure message.
        QVERIFY2(f.prompter.shown().isEmpty(), qPrintable(f.prompter.texts().join(u'\n')));
        QVERIFY(f.window->designer());
        QCOMPARE(marksInDesigner(), QStringList{QStringLiteral("乙")});
        f.window->designer()->close();
        // Objects given to deleteLater() are destroyed from the event loop, which the test does
        // not run at this point. Sending these events by hand lets a closed designer awaiting
        // deletion go before the next steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Typing a name highlights its row; a name no row carries highlights none.
        f.find<QLineEdit>("REdit")->setText(QStringLiteral("丙格式"));
        QCOMPARE(f.list()->currentItem()->text(), QStringLiteral("丙格式"));
        // 丙 is only the beginning of 丙格式. A partial match must not count, or 报表设置 would open a
        // format that was not named.
        f.find<QLineEdit>("REdit")->setText(QStringLiteral("丙"));
        QVERIFY(!f.list()->currentItem());
        QVERIFY(f.list()->selectedItems().isEmpty());
        f.find<QPushButton>("setbtn")->click();
        QCOMPARE(f.prompter.lastText(), FormatWindow::chooseRowText());

        // Moving through the list with the keyboard carries the name along.
        f.list()->setFocus();
        f.list()->setCurrentRow(0);
        // Down moves from row 0, 甲格式, to row 1, 乙格式. The key event goes directly to the list and
        // no itemClicked is emitted by the test, so the name box has to follow the current row and
        // not just clicks.
        QTest::keyClick(f.list(), Qt::Key_Down);
        QCOMPARE(f.find<QLineEdit>("REdit")->text(), QStringLiteral("乙格式"));
        f.window->prepareForPrinting();
        f.window->setCurrentNote(f.note(), NotePrinter::Lines::All);
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.lastMarks(), QStringList{QStringLiteral("乙")});
    }

    // The row went while its layout was open in the designer: saving says so and brings nothing back.
    void designerSaveIntoADeletedLayoutSaysSo()
    {
        Fixture f;
        f.addFormat(QStringLiteral("乙格式"), QStringLiteral("1"), markedLayout(QStringLiteral("乙")));
        f.window->prepareForManaging();
        f.window->refresh();
        f.clickName(QStringLiteral("乙格式"));
        f.find<QPushButton>("setbtn")->click();
        ReportDesigner* d = f.window->designer();
        QVERIFY(d);
        // Deletes the row behind the back of both the window and the open designer, which still
        // holds the layout.
        f.t->execute(QStringLiteral("DELETE FROM bbmc WHERE 报表名称 = '乙格式'"));
        QVERIFY(d->selectObject(QStringLiteral("mark")));
        d->removeSelected();
        // Drops earlier prompts so that the count below covers only what save() shows.
        f.prompter.clear();
        QVERIFY(!d->save());
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.shown().first().title, QStringLiteral("信息"));
        QCOMPARE(f.prompter.shown().first().icon, Prompter::Icon::Warning);
        QCOMPARE(f.prompter.lastText(), LayoutStore::goneText(QStringLiteral("乙格式")));
        // The failed save must keep the layout marked as modified, so the edit is not taken for
        // stored. That is also why an answer is scripted before close().
        QVERIFY(d->isModified());
        // Saving may update an existing row but must not insert the deleted one again.
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT count(*) FROM bbmc WHERE 报表名称 = '乙格式'")).toInt(), 0);
        f.prompter.answerQuestion(false); // close without saving
        d->close();
    }

    // Covers a form with one named object per line position instead of a repeating band. The same
    // format is printed first for the current note and then for a saved one, which has to replace
    // the first as the source.
    void fixedRowFormFilledForBothSources()
    {
        Fixture f;
        // Form C's header and first two rows of the 名称 column.
        Layout l;
        Band title;
        title.name = QStringLiteral("Title");
        title.kind = BandKind::ReportTitle;
        title.heightMm = 30;
        double y = 0;
        for (const char* n : {"kfmc", "p1", "p2"}) {
            LayoutObject o;
            o.name = QString::fromLatin1(n);
            o.rect = QRectF(0, y, 60, 5);
            // Placeholder text that filling must overwrite. If it turned up in print, an object
            // would have been skipped.
            o.text = QStringLiteral("stored");
            title.objects << o;
            // Rows start at 0, 6 and 12 mm and are 5 mm high, so the last ends at 17 mm, inside
            // the 30 mm band.
            y += 6;
        }
        l.bands << title;
        f.addFormat(QStringLiteral("Tolvane送货格式"), QStringLiteral("1"), l.toJson());
        f.window->refresh();
        f.window->setFormatName(QStringLiteral("Tolvane送货格式"));

        f.window->setCurrentNote(f.note(), NotePrinter::Lines::All);
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.shown.size(), 1);
        QCOMPARE(f.shown[0].pages.value(0).textsOf(QStringLiteral("p1")), QStringList{QStringLiteral("螺丝")});
        // The current note has one line, so p2 has no line to show. It is still on the page but
        // blank: the expected list holds one empty string and is not itself empty.
        QCOMPARE(f.shown[0].pages.value(0).textsOf(QStringLiteral("p2")), QStringList{QString()});

        // A saved note is a shd row with its lines in shdsp, joined by 送货单号. The window is given
        // rid, from which it has to reach the number and then the lines.
        const qint64 rid = f.t->insert(QStringLiteral("shd"),
                                       {{QStringLiteral("送货单号"), QStringLiteral("B0042")},
                                        {QStringLiteral("客户名称"), QStringLiteral("华东五金")}},
                                       QStringLiteral("rid"));
        for (const char* name : {"第一", "第二"})
            f.t->insert(QStringLiteral("shdsp"),
                        {{QStringLiteral("送货单号"), QStringLiteral("B0042")},
                         {QStringLiteral("名称"), QString::fromUtf8(name)}},
                        QStringLiteral("spid"));
        f.window->setSavedNote(rid);
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.shown.size(), 2);
        // value(0) returns a copy, and binding it to a const reference keeps that copy alive to
        // the end of the test.
        const PreparedPage& page = f.shown[1].pages.value(0);
        QCOMPARE(page.textsOf(QStringLiteral("kfmc")), QStringList{QStringLiteral("华东五金")});
        QCOMPARE(page.textsOf(QStringLiteral("p1")), QStringList{QStringLiteral("第一")});
        // The position that was blank in the first print is now filled, so the second print worked
        // from the stored layout with the saved note's lines in insertion order.
        QCOMPARE(page.textsOf(QStringLiteral("p2")), QStringList{QStringLiteral("第二")});
    }

    void savedNotePrintsItsOwnLines()
    {
        Fixture f;
        f.addFormat(QStringLiteral("甲格式"), QStringLiteral("1"), markedLayout(QStringLiteral("甲")));
        const qint64 rid = f.t->insert(QStringLiteral("shd"),
                                       {{QStringLiteral("送货单号"), QStringLiteral("B0042")},
                                        {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                                        {QStringLiteral("状态"), QStringLiteral("已打印")}},
                                       QStringLiteral("rid"));
        for (const char* name : {"第一", "第二", "第三"})
            f.t->insert(QStringLiteral("shdsp"),
                        {{QStringLiteral("送货单号"), QStringLiteral("B0042")},
                         {QStringLiteral("名称"), QString::fromUtf8(name)}},
                        QStringLiteral("spid"));
        // A line of another note, B0043, for which no shd row is added. It must not show up below,
        // which proves that lines are picked by note number.
        f.t->insert(
            QStringLiteral("shdsp"),
            {{QStringLiteral("送货单号"), QStringLiteral("B0043")}, {QStringLiteral("名称"), QStringLiteral("别的单")}},
            QStringLiteral("spid"));
        f.window->refresh();
        f.window->setSavedNote(rid);
        // Choosing a saved note switches the window's source; setCurrentNote() is not called in
        // this test.
        QVERIFY(f.window->printsSavedNote());
        f.window->setFormatName(QStringLiteral("甲格式"));
        f.find<QPushButton>("prnbtn")->click();
        QCOMPARE(f.shown.size(), 1);
        const PreparedPage& page = f.shown[0].pages.value(0);
        QCOMPARE(page.textsOf(QStringLiteral("spmc")),
                 (QStringList{QStringLiteral("第一"), QStringLiteral("第二"), QStringLiteral("第三")}));
        QCOMPARE(page.textsOf(QStringLiteral("shdno")), QStringList{QStringLiteral("B0042")});
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file, and it has to follow the class
// definition.
QTEST_MAIN(TestFormatWindow)
#include "tst_formatwindow.moc"
