/*
 * Drives the settings window beside a signed-in main window as a user would, by clicks, typing and
 * closing, and checks the results. The test functions build a Fixture of their own over a fresh
 * TestDatabase, change a control, and then compare what the database holds, what the two windows
 * show and which messages the ScriptedPrompter recorded. Answers to a question or a file dialog
 * are scripted before the click that brings it up, because the asking happens while that click or
 * close runs. Controls are found by object name, so renaming one in the window breaks the tests
 * that look it up.
 */
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/SignIn.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "maintenance/DataBackup.h"
#include "printing/LayoutStore.h"
#include "records/RecordsPage.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

// Lets Chinese text stand as plain literals in the tests. It decodes UTF-8, so this source file
// has to be stored and compiled as UTF-8.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

const QString CloseQuestion = QStringLiteral("您修改了这笔记录,要保存吗?");

// The main window signed in as Admin (管理), with the settings window shown beside it.
struct Fixture {
    // The order of these members matters. The main window is built last and destroyed first, so
    // the database and the prompter exist for the whole of its life, including whatever it does
    // while it is torn down.
    TestDatabase t;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> main;
    // Not owned here: the window comes from the main window's navigator, so the pointer must not
    // be deleted or used once main is gone.
    SettingsWindow* settings = nullptr;

    // Options are fields of the company record, keyed by field name. They go into the database
    // before the main window is constructed, so both windows start from them; a test that writes a
    // field later has to hide and show the settings window again to see it there.
    explicit Fixture(const QVariantMap& options = {})
    {
        if (!options.isEmpty())
            CompanySettings::writeFields(t.db(), options);
        main = std::make_unique<MainWindow>(t.db(), DataLocation(t.folder()));
        main->startSession(SignIn(t.db()).attempt(QStringLiteral("Admin"), QString()).session);
        main->show();
        settings = qobject_cast<SettingsWindow*>(main->navigator().instance(WindowId::SystemSettings));
        settings->show();
    }
    // Searches the whole tree below the settings window. The result is null when no child has that
    // name or when the child is of another class, so the template argument is a check on the
    // control's type as well.
    template <typename T = QWidget> T* in(const char* name) const
    {
        return settings->findChild<T*>(QString::fromLatin1(name));
    }
    // The same search from the main window, for controls of the entry page, the record page and
    // the toolbar.
    template <typename T = QWidget> T* onMain(const char* name) const
    {
        return main->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* numberBox() const { return onMain<QLineEdit>("shdno"); }
    // Goes through the database and not through the window, so an edit still waiting in a control
    // does not show up here. That is what lets a test tell a written change from a pending one.
    QVariantMap stored() { return CompanySettings::record(t.db()); }
    // Leaves out messages and file dialogs, which the prompter records in the same list. Tests
    // that expect complete silence look at prompter.shown() instead.
    QList<ScriptedPrompter::Shown> questions() const
    {
        QList<ScriptedPrompter::Shown> r;
        for (const auto& s : prompter.shown())
            if (s.kind == u"question")
                r << s;
        return r;
    }
};

// Replaces the box's text as typing does (Chinese comes through the input method).
void typeInto(QLineEdit* box, const QString& text)
{
    // The committed string replaces the selection; without selecting first it would be inserted at
    // the cursor and the old text would remain. The commit counts as an edit by the user, so the
    // box emits textEdited, which setText() does not.
    box->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(box, &typed);
}

// The text a control shows the user as its caption.
QString captionOf(const QObject* o)
{
    // The classes tried here are unrelated, and an object of none of them yields a marker and not
    // an empty string, so a failed comparison shows that the control has no caption of this kind.
    // A QLabel ends there too, since labels are checked through their buddy.
    if (const auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (const auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    return QStringLiteral("<no caption>");
}

// The controls of the window that edit the company record: every edit box, check box,
// choice and rule of it, found as the window holds them (the counter box writes the
// counter, not the record; the grids edit the choice lists).
QStringList recordControls(const QWidget* window)
{
    QStringList names;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A spin box and an editable combo box hold a line edit of their own, and a grid may hold
        // an open cell editor. Walking up the parents finds such inner widgets and drops them, so
        // a composite control is counted once, under its own name.
        bool inside = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<DataGrid*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))
                inside = true;
        if (inside || w->objectName() == u"eno")
            continue;
        // A control of a class not named here is left out of the round-trip test without any
        // failure. A new kind of editor needs a branch here, in shownValue() and in
        // everyControlRoundTrips().
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
            || qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            names << w->objectName();
    }
    return names;
}

// What the control shows, in the form the record keeps it.
QVariant shownValue(const QWidget* w)
{
    if (const auto* c = qobject_cast<const QCheckBox*>(w))
        return c->isChecked();
    // The record keeps the caption of the chosen rule, for example 每天从1开始, so a checked button
    // gives its text. An unchecked one says nothing about the field and gives an invalid value.
    if (const auto* r = qobject_cast<const QRadioButton*>(w))
        return r->isChecked() ? QVariant(r->text()) : QVariant();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* s = qobject_cast<const QSpinBox*>(w))
        return s->value();
    if (const auto* b = qobject_cast<const QComboBox*>(w))
        return b->currentText();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// Compares two field values across differing variant types. Binary fields are compared byte by
// byte, since decoding them as text could make different bytes look alike. The rest are compared
// as text, so an int 2 equals a 64-bit 2, and a null equals an empty string.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// The picture is twice as wide as it is high; logoButtons() relies on that ratio to see that
// scaling keeps the shape. The file lives in the caller's temporary directory and vanishes with
// it.
QString writePicture(const QTemporaryDir& dir, const QColor& colour)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    image.save(path, "PNG");
    return path;
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills a table
// for the function named before the suffix, which then runs once for each row, and QFETCH reads
// the columns by name and exact type. As nothing is kept in this class, the tests do not depend on
// their order.
class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheToolbarAsTheSystemSettings()
    {
        Fixture f;
        // The fixture has shown the window already; it is hidden so that the toolbar button has to
        // bring it up.
        f.settings->hide();
        QString shown;
        // The click below does not return while a modal window is open, so the inspection is
        // queued beforehand and runs inside that window's event loop. If no modal window comes up,
        // the string stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown = m->objectName() + QLatin1Char(' ') + m->windowTitle();
                // Ends the modal loop, which lets click() return. Without it the test would hang
                // here.
                m->close();
            }
        });
        f.onMain<QAbstractButton>("BitBtn21")->click();
        QCOMPARE(shown, u("Txhdwform 系统设置"));
    }

    // The numbering check box writes the row at once and switches the rule's controls and the
    // entry page's number box.
    void numberingCheckBoxSwitchesTheRuleAndTheNumberBox_data()
    {
        // Holds the value of 是否生成单号 before the click. True goes with numbers typed by hand: the
        // box is checked, the rule's controls are disabled and the number box can be edited. False
        // is the automatic case.
        QTest::addColumn<bool>("typedBefore");
        QTest::newRow("to typed numbers") << false;
        QTest::newRow("to automatic numbers") << true;
    }
    void numberingCheckBoxSwitchesTheRuleAndTheNumberBox()
    {
        QFETCH(bool, typedBefore);
        Fixture f({{u("是否生成单号"), typedBefore}, {u("月天格式"), u("分月累加")}});
        auto* check = f.in<QCheckBox>("sfscdh");
        QCOMPARE(check->text(), u("不自动生成送货单号 (下次登录生效)"));
        QCOMPARE(check->isChecked(), typedBefore);
        QCOMPARE(f.in("dhgz")->isEnabled(), !typedBefore);
        QCOMPARE(f.in("zdgs")->isEnabled(), !typedBefore);
        QCOMPARE(f.numberBox()->isReadOnly(), !typedBefore);
        // The click on the check box is expected to write all waiting edits, not just its own
        // field, so one is left pending in another control.
        typeInto(f.in<QLineEdit>("kdr"), u("张三")); // an edit waiting beside it is written too

        check->click();

        const bool typed = !typedBefore;
        QCOMPARE(f.stored().value(u("是否生成单号")).toBool(), typed);
        QCOMPARE(f.stored().value(u("开单人")).toString(), u("张三"));
        // Nothing may stay pending after the click, although 确定 was not pressed.
        QVERIFY(!f.settings->settings().hasPendingChanges());
        QCOMPARE(f.in("dhgz")->isEnabled(), !typed);
        QCOMPARE(f.in("zdgs")->isEnabled(), !typed);
        QCOMPARE(f.numberBox()->isReadOnly(), !typed);
        // Under 分月累加 the number is year and month followed by four digits, and in a new database
        // the first one is due: in May 2024 that would be 2024050001. With typed numbers the
        // content of the box is not prescribed.
        if (!typed)
            QCOMPARE(f.numberBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyyMM")) + u("0001"));
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // Both rows close the window; they differ in whether the record has the new name afterwards.
    // The edit itself survives in the window in either case.
    void closingWithUnwrittenChangesAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes writes") << true;
        QTest::newRow("no keeps the change waiting") << false;
    }
    void closingWithUnwrittenChangesAsks()
    {
        QFETCH(bool, yes);
        Fixture f;
        auto* name = f.in<QLineEdit>("zwmc");
        typeInto(name, u("东方贸易"));
        // Has to come before close(), which asks its question before it returns.
        f.prompter.answerQuestion(yes);
        f.settings->close();

        QCOMPARE(f.questions().size(), 1);
        QCOMPARE(f.questions()[0].title, u("信息"));
        QCOMPARE(f.questions()[0].text, CloseQuestion);
        QCOMPARE(f.questions()[0].icon, Prompter::Icon::Question);
        QVERIFY(f.settings->isHidden());
        // 本公司名称 is the name a new database starts with, so finding it shows that the answer "no"
        // left the row untouched.
        QCOMPARE(f.stored().value(u("中文名称")).toString(), yes ? u("东方贸易") : u("本公司名称"));

        // Shown again, the window still holds what was not written; the next write takes it.
        f.settings->show();
        // Showing the window normally reads the row again, as the next test checks, but a pending
        // edit must not be overwritten by that.
        QCOMPARE(name->text(), u("东方贸易"));
        f.in<QAbstractButton>("BitBtn1")->click();
        QCOMPARE(f.stored().value(u("中文名称")).toString(), u("东方贸易"));
        // Still the one question from closing: 确定 writes and hides the window without asking.
        QCOMPARE(f.questions().size(), 1);
    }

    void closingWithoutChangesAsksNothingAndShowsTheRowAsStored()
    {
        Fixture f;
        f.settings->close();
        QVERIFY(f.prompter.shown().isEmpty());
        // Written elsewhere meanwhile: the next showing reads it.
        CompanySettings::write(f.t.db(), u("月天格式"), u("每天从1开始"));
        // Changes the row behind the window's back. The window was closed without pending edits,
        // so it has nothing to protect and has to take over the stored values when shown.
        f.t->execute(u("UPDATE 销货单位 SET 联系人 = '李四'"));
        f.settings->show();
        QCOMPARE(f.in<QLineEdit>("lxr")->text(), u("李四"));
        // The caption of the button and the stored value of 月天格式 are the same string, which is how
        // the window finds the button to check.
        QVERIFY(f.in<QAbstractButton>("dhgz1")->isChecked());
        QCOMPARE(f.in<QAbstractButton>("dhgz1")->text(), u("每天从1开始"));
    }

    void confirmAppliesTheCustomerDetailsAtOnce_data()
    {
        // The value of 是否显示客户 before the click; the test expects its opposite afterwards in the
        // record, the panel and the grid columns.
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("hide") << true;
        QTest::newRow("show") << false;
    }
    void confirmAppliesTheCustomerDetailsAtOnce()
    {
        QFETCH(bool, shownBefore);
        Fixture f({{u("是否显示客户"), shownBefore}});
        // The records grid is on the main window and is followed through the whole test, to see
        // that the open window changes without a new sign-in.
        DataGrid* records = f.main->findChild<ostrel::RecordsPage*>()->recordGrid();
        QCOMPARE(f.onMain("kpan")->isHidden(), !shownBefore);
        auto* option = f.in<QCheckBox>("xskh");
        QCOMPARE(option->text(), u("主画面显示客户详细资料"));
        option->click();
        QCOMPARE(f.onMain("kpan")->isHidden(), !shownBefore); // not before 确定

        f.in<QAbstractButton>("BitBtn1")->click();

        QVERIFY(f.settings->isHidden());
        QCOMPARE(f.stored().value(u("是否显示客户")).toBool(), !shownBefore);
        // The panel with the customer's details and two columns of the records grid hang on the
        // same option and have to switch together.
        QCOMPARE(f.onMain("kpan")->isHidden(), shownBefore);
        QCOMPARE(records->isColumnVisible(u("送货地址")), !shownBefore);
        QCOMPARE(records->isColumnVisible(u("联系电话")), !shownBefore);
        QVERIFY(f.prompter.shown().isEmpty());
    }

    void counterCorrection_data()
    {
        // The counter holds the last number used, so the next note gets one more: typing 57 leads
        // to a number ending in 0058.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tail"); // empty: refused
        QTest::newRow("57") << u("57") << u("0058");
        // A digit followed by a Chinese numeral: text that merely starts with a number has to be
        // refused as a whole.
        QTest::newRow("letters") << u("5七") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void counterCorrection()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tail);
        Fixture f({{u("月天格式"), u("分月累加")}});
        // A known starting value that none of the rows types, so the refused rows can prove that
        // the counter was left at 12.
        f.t->execute(u("UPDATE djno SET 送货单号 = 12"));
        const QString before = f.numberBox()->text();
        f.in<QLineEdit>("eno")->setText(typed);
        auto* pages = f.onMain<QTabWidget>("pgc");
        // Starts from another page, since otherwise the jump to the entry page could not be
        // observed.
        pages->setCurrentIndex(MainWindow::FlowPage);
        f.in<QAbstractButton>("BitBtn3")->click();

        // The entry page comes forward first, whether or not the counter is changed.
        QCOMPARE(pages->currentIndex(), int(MainWindow::NotePage));

        QCOMPARE(f.prompter.shown().size(), 1);
        const ScriptedPrompter::Shown& said = f.prompter.shown()[0];
        QCOMPARE(said.title, u("信息"));
        if (tail.isEmpty()) {
            QCOMPARE(said.text, SystemSettings::counterRefusalText(typed));
            // The refusal asks for what the box's label asks for: the same last digits, and a
            // range of that many digits.
            QString label;
            for (const QLabel* l : f.settings->findChildren<QLabel*>())
                if (l->buddy() == f.in("eno"))
                    label = l->text();
            // Picks the digit count out of the Chinese text. The label 输入最大送货单号(后4位) gives "4", so
            // each mention in the refusal must say 4 too.
            const QRegularExpression digits(u("后(\\d)位"));
            const QString wanted = digits.match(label).captured(1);
            QVERIFY(!wanted.isEmpty());
            const auto asked = digits.globalMatch(said.text);
            // The loop below passes without checking anything if the refusal has no such phrase,
            // so at least one match is demanded first.
            QVERIFY(asked.hasNext());
            for (auto it = asked; it.hasNext();)
                QCOMPARE(it.next().captured(1), wanted);
            const QRegularExpressionMatch range = QRegularExpression(u("0 到 (\\d+)")).match(said.text);
            QVERIFY(range.hasMatch());
            // The upper end of the range needs as many digits as the label asks for: with "4", an
            // end of 9999 fits and 999 does not.
            QCOMPARE(range.captured(1).size(), wanted.toInt());
            QCOMPARE(said.icon, Prompter::Icon::Warning);
            // A refusal leaves both the stored counter and the number offered on the entry page as
            // they were.
            QCOMPARE(NoteNumbering(f.t.db()).counter(), qint64(12));
            QCOMPARE(f.numberBox()->text(), before);
            return;
        }
        QCOMPARE(said.text, u("送货单号已修改!"));
        QCOMPARE(f.numberBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyyMM")) + tail);
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void resetAsksFirst()
    {
        QFETCH(bool, yes);
        Fixture f;
        // One customer, one printed note and a counter past its start give the reset something to
        // remove in each place checked below.
        f.t->execute(u("INSERT INTO cust (客户名称, FatherId) VALUES ('华东五金', 0)"));
        f.t->execute(u("INSERT INTO shd (送货单号, 客户名称, 状态) VALUES ('0007', '华东五金', '已打印')"));
        f.t->execute(u("UPDATE djno SET 送货单号 = 8"));
        // The rows were inserted by SQL, which the open window does not notice. Without
        // rebuilding, the tree would lack the customer and the "no" row could not find its two top
        // rows.
        f.main->rebuildCustomerTree();
        f.prompter.answerQuestion(yes);
        auto* pages = f.onMain<QTabWidget>("pgc");
        pages->setCurrentIndex(MainWindow::FlowPage);

        f.in<QAbstractButton>("BitBtn2")->click();

        // The entry page is brought forward before the question, so it is there either way.
        QCOMPARE(pages->currentIndex(), int(MainWindow::NotePage));

        // Holds for both answers: one question, and a backup already made by the time it is asked.
        QCOMPARE(f.questions().size(), 1);
        // A checked backup is made first, in a folder of its own that the question names.
        const QStringList question = f.questions()[0].text.split(QLatin1Char('\n'));
        // The first line of the message is the question, the second names the backup folder.
        // value() gives an empty string for a missing line, so a shorter message fails the
        // comparison and does not crash.
        QCOMPARE(question.value(0), u("您是否确定要进行系统初始化操作，初始化后资料将被清除?"));
        QCOMPARE(f.questions()[0].title, u("信息"));
        // The folder's name starts with 初始化前- and goes on with a part the test does not know, so
        // it is looked up by pattern. Exactly one may exist, as the database is new.
        const QStringList made = QDir(DataLocation(f.t.folder()).backupRoot())
                                     .entryList({u("初始化前-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        const QString folder = QDir(DataLocation(f.t.folder()).backupRoot()).filePath(made.first());
        QCOMPARE(question.value(1), u("现在的数据已备份到“%1”。").arg(QDir::toNativeSeparators(folder)));
        const QString copy = QDir(folder).filePath(DataLocation::dataFileName());
        // An empty string means that the check found nothing to complain about; otherwise it is
        // the reason, which the failure then prints.
        QCOMPARE(DataBackup(f.t.db()).checkBackupFile(copy), QString());
        {
            // Opens the copy as a database of its own and looks for the note in it. In the "yes"
            // row the live data is already cleared at this point, so finding the note proves that
            // the copy was made before. MustExist keeps a missing file from being created empty,
            // and the block closes the copy before the test goes on.
            ConnectionSettings s;
            s.sqliteFile = copy;
            Database backup(s, Database::OpenMode::MustExist);
            QCOMPARE(backup.scalar(u("SELECT 客户名称 FROM shd WHERE 送货单号 = '0007'")).toString(), u("华东五金"));
        }
        auto* tree = f.onMain<QTreeView>("trv");
        // After "no" the prompter has shown the question and nothing else, and the tree and the
        // note are still there.
        if (!yes) {
            QCOMPARE(f.prompter.shown().size(), 1);
            QCOMPARE(tree->model()->rowCount(), 2);
            QCOMPARE(f.t->scalar(u("SELECT COUNT(*) FROM shd")).toInt(), 1);
            return;
        }
        QCOMPARE(f.prompter.lastText(), u("系统已初始化！"));
        // What remains is the top row 客户名称, without children and selected, so the tree does not
        // point at a customer that is gone.
        QCOMPARE(tree->model()->rowCount(), 1);
        const QModelIndex only = tree->model()->index(0, 0);
        QCOMPARE(only.data().toString(), u("客户名称"));
        QCOMPARE(tree->model()->rowCount(only), 0);
        QCOMPARE(tree->currentIndex(), only);
        // The counter stood at 8, so a number ending in 0001 shows that it was reset and that the
        // entry page has taken it up.
        QVERIFY(f.numberBox()->text().endsWith(u("0001")));
        QCOMPARE(f.main->findChild<ostrel::RecordsPage*>()->recordGrid()->model()->rowCount(), 0);
    }

    // No way back, no reset: a backup that cannot be made stops it before the question.
    void resetRefusedWhenTheBackupFails()
    {
        Fixture f;
        f.t->execute(u("INSERT INTO shd (送货单号, 客户名称, 状态) VALUES ('0007', '华东五金', '已打印')"));
        QDir(DataLocation(f.t.folder()).backupRoot()).removeRecursively(); // made when the main window was shown
        // With an ordinary file in the place of the backup folder, no folder can be created below
        // that path, and the backup fails on any platform without changing permissions.
        QFile blocked(DataLocation(f.t.folder()).backupRoot());
        QVERIFY(blocked.open(QIODevice::WriteOnly)); // 数据备份 is a file here
        blocked.close();
        // "Yes" is prepared although no question is expected. If one were asked after all, the
        // reset would go ahead and the checks below would notice.
        f.prompter.answerQuestion(true);

        f.in<QAbstractButton>("BitBtn2")->click();

        QCOMPARE(f.questions().size(), 0);
        // The reason for the failure follows this sentence and depends on the system, so the
        // beginning alone is compared.
        QVERIFY2(f.prompter.lastText().startsWith(u("系统初始化前的备份没有完成，没有初始化，资料没有改变：")),
                 qPrintable(f.prompter.lastText()));
        QCOMPARE(f.t->scalar(u("SELECT COUNT(*) FROM shd")).toInt(), 1);
    }

    // A write the database refuses is reported with its reason in Chinese (the engine says
    // "database or disk is full"), and the window stays open with the edit.
    void refusedWriteSaysWhyInChinese()
    {
        Fixture f;
        // A trigger makes the engine itself refuse the update, so the error takes the same way as
        // a real one. It is created after the fixture, whose own writes to the table must succeed.
        if (f.t->isSQLite()) {
            f.t->execute(u("CREATE TRIGGER full_disk BEFORE UPDATE ON 销货单位 "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        } else {
            // PostgreSQL needs a function for the trigger to call. Its body is a string literal,
            // hence the doubled quotes inside.
            f.t->execute(u("CREATE FUNCTION full_disk() RETURNS trigger LANGUAGE plpgsql AS "
                           "'BEGIN RAISE EXCEPTION ''database or disk is full''; END'"));
            f.t->execute(u("CREATE TRIGGER full_disk BEFORE UPDATE ON 销货单位 FOR EACH ROW EXECUTE FUNCTION full_disk()"));
        }
        auto* name = f.in<QLineEdit>("zwmc");
        name->setFocus();
        typeInto(name, u("新公司"));

        f.in<QAbstractButton>("BitBtn1")->click(); // 确定

        const QString text = f.prompter.lastText();
        QVERIFY2(text.startsWith(u("系统设置没有保存：")), qPrintable(text));
        // The two conditions belong together: the translated reason has to be there and the
        // engine's English words must not be shown beside it.
        QVERIFY2(text.contains(u("磁盘已满")) && !text.contains(u("disk is full")), qPrintable(text));
        QVERIFY(f.settings->isVisible());
        // The edit is still on screen, but the row has to be without it.
        QVERIFY(f.stored().value(u("中文名称")).toString() != u("新公司"));
    }

    void logoButtons_data()
    {
        QTest::addColumn<QString>("file"); // "good", "bad" or "" (the dialog cancelled)
        QTest::addColumn<bool>("changed");
        QTest::newRow("a picture") << u("good") << true;
        QTest::newRow("not a picture") << u("bad") << false;
        QTest::newRow("cancelled") << QString() << false;
    }
    void logoButtons()
    {
        QFETCH(QString, file);
        QFETCH(bool, changed);
        Fixture f;
        QTemporaryDir dir;
        // Stays empty in the cancelled row, and that empty path is what the scripted file dialog
        // returns.
        QString path;
        if (file == u"good") {
            path = writePicture(dir, Qt::darkGreen);
        } else if (file == u"bad") {
            path = dir.filePath(QStringLiteral("bad.png"));
            // The file object lives in this block alone, so its content is flushed and closed
            // before the button reads the file.
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a picture");
        }
        f.prompter.answerFile(path);
        auto* view = f.in<QLabel>("gstb");
        f.in<QAbstractButton>("jrbz")->click();

        // The file dialog comes first in all three rows; a complaint about the file can only
        // follow it.
        QCOMPARE(f.prompter.shown()[0].kind, u("openFile"));
        QCOMPARE(f.settings->settings().hasPendingChanges(), changed);
        QCOMPARE(!view->pixmap().isNull(), changed);
        if (changed) {
            // Fitted to its frame, the picture's shape kept.
            QVERIFY(view->pixmap().width() <= view->width() && view->pixmap().height() <= view->height());
            // The source measures 60 by 30, so the scaled picture must keep two to one, whatever
            // the size of the frame.
            QCOMPARE(view->pixmap().width(), 2 * view->pixmap().height());
            f.in<QAbstractButton>("scbz")->click();
            QVERIFY(view->pixmap().isNull());
            // Adding and then removing cancels out. The record had no logo to begin with, so the
            // window must not report a change or write one.
            QVERIFY(!f.settings->settings().hasPendingChanges()); // nothing stored, nothing to remove
        }
        if (file == u"bad")
            QCOMPARE(f.prompter.lastText(), SystemSettings::unreadableLogoText(path));
        else
            QCOMPARE(f.prompter.shown().size(), 1);
    }

    void savingTheListsTellsWhenRefused_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void savingTheListsTellsWhenRefused()
    {
        QFETCH(bool, refused);
        Fixture f;
        // Refuses inserts into the table of entries. The lists themselves are in another table,
        // which the trigger leaves alone.
        if (refused) {
            if (f.t->isSQLite()) {
                f.t->execute(
                    u("CREATE TRIGGER refuse_entry BEFORE INSERT ON zlmc BEGIN SELECT RAISE(ABORT, 'x'); END"));
            } else {
                f.t->execute(u("CREATE FUNCTION refuse_entry() RETURNS trigger LANGUAGE plpgsql AS "
                               "'BEGIN RAISE EXCEPTION ''x''; END'"));
                f.t->execute(u("CREATE TRIGGER refuse_entry BEFORE INSERT ON zlmc FOR EACH ROW "
                               "EXECUTE FUNCTION refuse_entry()"));
            }
        }
        BasicListEditor& lists = f.settings->lists();
        auto* grid = f.in<DataGrid>("DBGridEh1");
        QCOMPARE(grid->columnTitle(u("资料类别")), u("项目"));
        int plates = -1;
        // The list is found by its name, so the test does not depend on the order in which the
        // lists are shown.
        for (int r = 0; r < lists.lists()->rowCount(); ++r)
            if (lists.lists()->value(r, u("资料类别")).toString() == u"送货车牌")
                plates = r;
        // Moving to a row of the first grid chooses that list, and the second grid then shows its
        // entries.
        grid->setCurrentCell(plates, 0);
        QCOMPARE(lists.chosenList(), plates);
        // Adds an empty entry to the chosen list and makes it current. It is row 0 because a new
        // database has no entries for 送货车牌.
        f.in<QAbstractButton>("BitBtn4")->click();
        const int row = f.in<DataGrid>("DBGridEh2")->currentRow();
        QCOMPARE(row, 0);
        // Sets the text through the model, past the cell editor; typing into the editor is covered
        // by choiceEntriesStoreWhatWasTyped().
        lists.entries()->setData(lists.entries()->index(row, 0), u("沪A12345"));

        f.in<QAbstractButton>("BitBtn7")->click();

        // Read by SQL through the join, so it shows both that the entry was stored and that it
        // belongs to the right list.
        const QStringList plateBox = f.t->texts(u("SELECT zlmc.名称 FROM zlmc INNER JOIN zllb ON zllb.zid = zlmc.ZID "
                                                  "WHERE zllb.资料类别 = '送货车牌'"));
        if (refused) {
            QCOMPARE(f.prompter.texts(), QStringList{u("数据保存不成功！")});
            QCOMPARE(f.prompter.shown()[0].title, u("信息"));
            QVERIFY(plateBox.isEmpty());
            // The refused entry stays pending in the editor, so it is not lost and can be saved
            // again.
            QVERIFY(lists.hasPendingChanges());
        } else {
            QVERIFY(f.prompter.shown().isEmpty());
            QCOMPARE(plateBox, QStringList{u("沪A12345")});
            // The entry page's drop-down offers it at once.
            QComboBox* box = f.onMain<QComboBox>("shcp");
            QVERIFY(box);
            QVERIFY(box->findText(u("沪A12345")) >= 0);
        }
    }

    // The entries grid stores what was typed and nothing blank: Enter after an entry opens
    // a new empty row, and "保存&S" may come while the cell is still being typed into.
    void choiceEntriesStoreWhatWasTyped_data()
    {
        QTest::addColumn<bool>("enterAfterTyping"); // else saved with the editor still open
        QTest::newRow("Enter, then save") << true;
        QTest::newRow("saved while typing") << false;
    }
    void choiceEntriesStoreWhatWasTyped()
    {
        QFETCH(bool, enterAfterTyping);
        Fixture f;
        // focusWidget() gives a widget only while its window is the active one, and the cell
        // editor is found that way below.
        QApplication::setActiveWindow(f.settings);
        BasicListEditor& lists = f.settings->lists();
        auto* listGrid = f.in<DataGrid>("DBGridEh1");
        for (int r = 0; r < lists.lists()->rowCount(); ++r)
            if (lists.lists()->value(r, u("资料类别")).toString() == u"送货车牌")
                listGrid->setCurrentCell(r, 0);
        auto* entries = f.in<DataGrid>("DBGridEh2");
        f.in<QAbstractButton>("BitBtn4")->click();
        // The button adds the row and also opens its cell for typing, so the focus is in the new
        // editor.
        QVERIFY(entries->isEditing());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        typeInto(editor, u("沪B0001"));
        if (enterAfterTyping) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(lists.entries()->rowCount(), 2); // the new, empty row
            // The new row may or may not have an open editor with the focus; the key is sent if
            // there is one. Either way the count has to stay at two.
            if (auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                QTest::keyClick(next, Qt::Key_Return); // Enter on the empty row adds no second one
            QCOMPARE(lists.entries()->rowCount(), 2);
        }

        // In the second row of the table the cell editor is still open, so the typed text has not
        // been confirmed by Enter. Saving has to take it over first.
        f.in<QAbstractButton>("BitBtn7")->click();

        QCOMPARE(f.t->texts(u("SELECT zlmc.名称 FROM zlmc INNER JOIN zllb ON zllb.zid = zlmc.ZID "
                              "WHERE zllb.资料类别 = '送货车牌'")),
                 QStringList{u("沪B0001")});
        QVERIFY(f.prompter.shown().isEmpty());
        QVERIFY(!lists.hasPendingChanges());
        // The blank row left by Enter is removed from the grid as well as kept out of the
        // database.
        QCOMPARE(lists.entries()->rowCount(), 1);
    }

    // Every caption of the window on the control that carries it; a label by the control it names.
    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("label"); // the caption is the label of the named control
        // Captions are compared exactly, including the & marks, the full-width colons and the
        // trailing space of 送货单号生成规则. With label set to true, the text is looked for on the QLabel
        // whose buddy is the named control.
        const QList<std::tuple<const char*, const char*, bool>> rows = {
            {"GroupBox1", "公司资料设置", false},
            {"zwmc", "中文名称：", true},
            {"ywmc", "英文名称：", true},
            {"gsdz", "地址：", true},
            {"gsdh", "电话：", true},
            {"gscz", "传真：", true},
            {"gswz", "网址：", true},
            {"gsyx", "邮箱：", true},
            {"sj", "手机：", true},
            {"lxr", "联系人：", true},
            {"qq", "QQ：", true},
            {"gstb", "标志：", true},
            {"jrbz", "加入标志", false},
            {"scbz", "删除标志", false},
            {"dybz", "打印标志", false},
            {"dhgz", "送货单号生成规则 ", false},
            {"dhgz0", "每月从1开始", false},
            {"dhgz1", "每天从1开始", false},
            {"dhgz2", "自定前缀", false},
            {"dhgz3", "分月累加", false},
            {"sfscdh", "不自动生成送货单号 (下次登录生效)", false},
            {"GroupBox2", "功能设置", false},
            {"xsws", "送货单单价显示", true},
            {"kdr", "开单人", true},
            {"shr", "送货人", true},
            {"shdbz", "送货单备注", true},
            {"sfsc", "是否自动清除客户送货产品清单", false},
            {"dyyhm", "登录用户名为开单人", false},
            {"bxsdj", "开单员不显示产品进价", false},
            {"bzzt", "显示标准主题界面(下次登录生效)", false},
            {"zjjh", "自动追加进货新产品到产品资料", false},
            {"zjsh", "自动追加送货新产品到产品资料", false},
            {"xskh", "主画面显示客户详细资料", false},
            {"eno", "输入最大送货单号(后4位)", true},
            {"BitBtn3", "修改", false},
            {"BitBtn2", "系统初始化", false},
            {"GroupBox3", "选择资料设置", false},
            {"N1", "增加", false},
            {"N2", "修改", false},
            {"N3", "删除", false},
            {"BitBtn4", "增加选择项&A", false},
            {"BitBtn5", "修改&E", false},
            {"BitBtn6", "删除&D", false},
            {"BitBtn7", "保存&S", false},
            {"BitBtn1", "确定&T", false},
        };
        // The control's name is also the name of the table row, so a failure tells which control
        // it is about.
        for (const auto& [name, caption, label] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << u(caption) << label;
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, label);
        Fixture f;
        // Searches for QObject and not QWidget, because captionOf() also takes a QAction, which is
        // not a widget.
        QObject* control = f.settings->findChild<QObject*>(name);
        QVERIFY2(control, qPrintable(name));
        if (!label) {
            QCOMPARE(captionOf(control), caption);
            return;
        }
        // Gathers the texts of all labels naming this control. Comparing the whole list also
        // catches a second label with the same buddy, not just a missing one.
        QStringList labels;
        for (const QLabel* l : f.settings->findChildren<QLabel*>())
            if (l->buddy() == control)
                labels << l->text();
        QCOMPARE(labels, QStringList{caption});
    }

    // Each control shows its own field of the record and writes only that one.
    void eachControlEditsItsField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("check"); // a check box, else an edit box
        // Pairs a control with its field in the record. The names do not follow from each other,
        // so a new control needs its row here to have the pairing checked.
        const QList<std::tuple<const char*, const char*, bool>> rows = {
            {"zwmc", "中文名称", false},        {"ywmc", "英文名称", false},
            {"gsdz", "公司地址", false},        {"gsdh", "公司电话", false},
            {"gscz", "公司传真", false},        {"gswz", "公司网址", false},
            {"gsyx", "公司邮箱", false},        {"sj", "手机", false},
            {"lxr", "联系人", false},           {"qq", "qq", false},
            {"kdr", "开单人", false},           {"shr", "送货人", false},
            {"zdgs", "自定格式", false},        {"dybz", "是否打印标志", true},
            {"sfsc", "是否删除", true},         {"dyyhm", "打印用户名", true},
            {"bxsdj", "不显示单价", true},      {"bzzt", "标准主题", true},
            {"zjjh", "是否追加进货商品", true}, {"zjsh", "是否追加", true},
            {"xskh", "是否显示客户", true},
        };
        for (const auto& [name, field, check] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << u(field) << check;
    }
    void eachControlEditsItsField()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(bool, check);
        // The starting value has to differ from the one entered below: a ticked box is cleared by
        // the click, and 旧值 is replaced by 新值.
        const QVariant before = check ? QVariant(true) : QVariant(u("旧值"));
        // Automatic numbering keeps the rule's controls enabled; zdgs is among the rows and would
        // be disabled with typed numbers.
        Fixture f({{field, before}, {u("是否生成单号"), false}});
        const QVariantMap stored = f.stored();
        if (check) {
            auto* box = f.settings->findChild<QCheckBox*>(name);
            QVERIFY2(box, qPrintable(name));
            QVERIFY(box->isChecked());
            box->click();
        } else {
            auto* box = f.settings->findChild<QLineEdit*>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->text(), u("旧值"));
            typeInto(box, u("新值"));
        }
        // Caught before writing: one edit may mark one field, and it must be the control's own.
        QCOMPARE(f.settings->settings().pendingFields(), QStringList{field});

        f.in<QAbstractButton>("BitBtn1")->click();

        QVariantMap after = f.stored();
        if (check)
            QCOMPARE(after.value(field).toBool(), false);
        else
            QCOMPARE(after.value(field).toString(), u("新值"));
        // Takes the edited field out of both copies and compares the rest, so a write that spills
        // into another field is reported by that field's name.
        QVariantMap expected = stored;
        expected.remove(field);
        after.remove(field);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // Every control of the window round-trips: changed as a user changes it, written by
    // "确定&T", shown again on the next opening and found in its field of the record.
    void everyControlRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        // A window is opened here just to list its controls, so a control added later gets its row
        // without a change to this function. The names are copied into the table, which outlives
        // this fixture.
        Fixture f;
        const QStringList names = recordControls(f.settings);
        // A floor against a search that finds almost nothing: with few or no rows the test would
        // pass without testing much.
        QVERIFY(names.size() > 25);
        for (const QString& name : names) {
            QVERIFY2(!name.isEmpty(), "a record control without a name");
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyControlRoundTrips()
    {
        QFETCH(QString, name);
        // The radio button under test must start unchecked, since clicking a checked one changes
        // nothing. For dhgz0, which stands for 每月从1开始, the record starts with 分月累加; the other
        // buttons start from 每月从1开始.
        const QString otherRule = name == u"dhgz0" ? u("分月累加") : u("每月从1开始");
        // Typed numbers would disable the rule's controls, and two decimals leave room for the
        // spin box to change to 4.
        Fixture f({{u("是否生成单号"), false}, {u("月天格式"), otherRule}, {u("小数位数"), 2}});
        LayoutStore layouts(f.t.db());
        // Gives the combo box something to change to. add() returns an empty string on success.
        QVERIFY(layouts.add(u("甲格式"), QByteArray("a")).isEmpty());
        // The layouts are read when the window is shown, so it has to be shown again to offer the
        // one just added.
        f.settings->hide();
        f.settings->show();
        // Taken after the preparations, so that these do not count among the changes found below.
        const QVariantMap before = f.stored();
        QWidget* w = f.settings->findChild<QWidget*>(name);
        QVERIFY(w && w->isEnabled());
        QVariant wanted;
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            wanted = !c->isChecked();
            c->click();
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            QVERIFY(!r->isChecked());
            wanted = r->text();
            r->click();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The name makes the text differ from control to control, for example 新值zwmc for zwmc.
            wanted = u("新值") + name;
            e->setFocus();
            typeInto(e, wanted.toString());
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            wanted = 4;
            sb->setValue(4);
        } else if (auto* b = qobject_cast<QComboBox*>(w)) {
            // Assumes that a combo box found by recordControls() offers the layouts. One with
            // other choices would end up with no selection here and fail at the next comparison,
            // so it would need a branch of its own.
            wanted = u("甲格式");
            QVERIFY(b->currentText() != wanted.toString());
            b->setCurrentIndex(b->findText(wanted.toString()));
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            wanted = u("新的备注");
            t->setPlainText(wanted.toString());
        }
        QCOMPARE(shownValue(w), wanted);

        // sfscdh has already been written by its own click; the other controls are written by this
        // one.
        f.in<QAbstractButton>("BitBtn1")->click();
        QCOMPARE(f.prompter.texts(), QStringList());
        QVERIFY(!f.settings->isVisible());

        // One field changed, to the value typed or ticked.
        const QVariantMap after = f.stored();
        // Compares the whole record and asks for exactly one difference. Which field it is stays
        // open here; eachControlEditsItsField() checks that for the controls in its table.
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!sameStored(it.value(), before.value(it.key())))
                changed << it.key();
        QCOMPARE(changed.size(), 1);
        const QVariant storedValue = after.value(changed.first());
        // The database may return a truth value as a number, whose text "1" is not "true", so
        // these are compared as bool.
        if (wanted.typeId() == QMetaType::Bool)
            QCOMPARE(storedValue.toBool(), wanted.toBool());
        else
            QCOMPARE(storedValue.toString(), wanted.toString());

        f.settings->show();
        // Showing the window reads the record again, so this is the stored value coming back and
        // not the edit left standing.
        QCOMPARE(shownValue(w), wanted);
        QVERIFY(!f.settings->settings().hasPendingChanges());
    }

    // 默认格式 is chosen among the stored layouts; a default no longer stored is shown as it is.
    void defaultFormatIsChosenAmongTheLayouts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a stored layout") << u("甲格式");
        // 旧格式 is never added to the store, so the window has to show a default that is missing
        // from the layouts.
        QTest::newRow("a layout no longer stored") << u("旧格式");
    }
    void defaultFormatIsChosenAmongTheLayouts()
    {
        QFETCH(QString, stored);
        Fixture f;
        LayoutStore layouts(f.t.db());
        QVERIFY(layouts.add(u("甲格式"), QByteArray("a")).isEmpty());
        QVERIFY(layouts.add(u("乙格式"), QByteArray("b")).isEmpty());
        // Written to the database while the window is already open; it takes effect there with the
        // next showing.
        layouts.setDefaultFormat(stored);
        f.settings->hide();
        f.settings->show(); // shown again: the layouts added meanwhile are offered

        auto* box = f.in<QComboBox>("mrgs");
        QVERIFY(box);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        QVERIFY(offered.contains(u("甲格式")));
        QVERIFY(offered.contains(u("乙格式")));
        QVERIFY(offered.contains(LayoutStore::generalFormatName()));
        // removeDuplicates() returns how many it took out. A default that is itself a stored
        // layout must not be offered a second time.
        QCOMPARE(offered.removeDuplicates(), 0);
        QCOMPARE(box->currentText(), stored);
        // Filling the box and setting its text happen in code and must not count as an edit, not
        // even for a default that no longer exists as a layout.
        QVERIFY(!f.settings->settings().hasPendingChanges());
        QStringList labels;
        for (const QLabel* l : f.settings->findChildren<QLabel*>())
            if (l->buddy() == box)
                labels << l->text();
        QCOMPARE(labels, QStringList{u("默认打印格式")});

        // 乙格式 differs from the starting default in both rows, so there is a real change to write.
        box->setCurrentIndex(box->findText(u("乙格式")));
        f.in<QAbstractButton>("BitBtn1")->click();

        QCOMPARE(layouts.defaultFormat(), u("乙格式"));
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // Tab goes down the particulars as they stand, then down the logo column.
    void tabFollowsTheCompanyParticulars()
    {
        Fixture f;
        const QStringList expected = {u("zwmc"), u("ywmc"), u("gsdz"), u("gsdh"), u("gscz"), u("gswz"), u("gsyx"),
                                      u("sj"),   u("lxr"),  u("qq"),   u("dybz"), u("jrbz"), u("scbz")};
        QStringList order;
        QWidget* w = f.in("zwmc");
        // Follows the window's focus chain from the first box until as many stops are collected as
        // are expected. The chain is a ring, so the count is what ends the loop.
        while (w && order.size() < expected.size()) {
            // Labels and frames are part of the chain too but are not reached by Tab, so they are
            // passed over. A control wrongly placed between two others still shows, because it
            // shifts the list.
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(order, expected);
    }

    // A label is plain text: an accelerator mark written into it would show as a stray "&".
    void labelsShowNoAcceleratorMarks()
    {
        Fixture f;
        for (const QLabel* l : f.settings->findChildren<QLabel*>())
            QVERIFY2(!l->text().contains(QLatin1Char('&')), qPrintable(l->text()));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
