/*
 * Drives a NoteEditWindow against a TestDatabase and compares the widgets, the editor's line batch
 * and the stored rows of shd and shdsp. Each test stores a note, opens the window with the key the
 * insert returned, and acts through clicks, key strokes or writes to the grid's model. Where a
 * message is expected, a ScriptedPrompter is created before the window and its recorded texts are
 * checked afterwards. Editing must be switched on, by the ebtn button or startEditing(), before
 * fields and lines are changed; a successful save stores them and locks the window again.
 */
#include "data/Database.h"
#include "data/RecordBatch.h"
#include "entry/ProductPickList.h"
#include "entry/ProductPickWindow.h"
#include "records/NoteEditWindow.h"
#include "records/NoteEditor.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Decodes the literal as UTF-8, so the Chinese column names, captions and messages compare
// correctly only while the compiler keeps the source literals in UTF-8.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

qint64 addNote(Database& db, const QString& number, const QString& status)
{
    const qint64 key = db.insert(u("shd"),
                                 {{u("送货单号"), number},
                                  {u("状态"), status},
                                  {u("客户名称"), u("甲公司")},
                                  {u("总金额"), 10.0},
                                  {u("日期"), u("2024年05月01日")},
                                  {u("送货车牌"), u("粤A12345")},
                                  {u("已收金额"), 4.0}},
                                 u("rid"));
    // The line carries the note's 送货单号 and not its rid, so both inserts must use the same number.
    db.insert(u("shdsp"),
              {{u("送货单号"), number},
               {u("商品编号"), u("A")},
               {u("名称"), u("矿泉水")},
               {u("数量"), 2.0},
               {u("售价"), 5.0},
               {u("金额"), 10.0},
               {u("id"), 1}},
              u("spid"));
    return key;
}

// Object names are a contract between window and tests: findChild searches the whole tree below w
// and returns null when name or type does not match, and callers use the result straight away.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(u(name));
}
} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data only fills the rows
// for the test it is named after.
class TestNoteEditWindow : public QObject {
    Q_OBJECT
private slots:
    // Checks the window as it stands after open() and before any edit. No prompter is created,
    // because nothing here is expected to raise a message.
    void controlsAndLook()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        QCOMPARE(w.objectName(), u("TShdxgForm"));
        QCOMPARE(w.windowTitle(), u("送货单记录修改"));
        QVERIFY(w.isModal());
        // The name is passed as the failure message, so a miss says which control is gone. The
        // type matters as much as the name: a combo box under one of these names would not be
        // found as a QLineEdit.
        for (const char* name :
             {"shdno", "kpdate", "shrq", "shdz", "lxdh", "khno", "ddno", "lxr", "sjedit", "wlph", "bz", "ysje", "qkje"})
            QVERIFY2(w.findChild<QLineEdit*>(u(name)), name);
        for (const char* name : {"custname", "shcp", "kpfs", "ywy", "fhedit", "skfs"})
            QVERIFY2(w.findChild<QComboBox*>(u(name)), name);
        QCOMPARE(w.findChild<QDateEdit*>(u("kp"))->date(), QDate::currentDate());
        QCOMPARE(button(w, "ebtn")->text(), u("修改 &E"));
        QCOMPARE(button(w, "sbtn")->text(), u("保存 &S"));
        QCOMPARE(button(w, "BitBtn3")->text(), u("关闭 &X"));
        QCOMPARE(w.findChild<QLineEdit*>(u("shdno"))->text(), u("0001"));
        QCOMPARE(w.findChild<QLineEdit*>(u("kpdate"))->text(),
                 u("2024年05月01日")); // the picker's today is not written
        QCOMPARE(w.findChild<QComboBox*>(u("shcp"))->currentText(), u("粤A12345"));
        // The stored 4.0 is shown without decimals here, while the grid's footer below always has
        // to read 10.00 with two.
        QCOMPARE(w.findChild<QLineEdit*>(u("ysje"))->text(), u("4"));
        // Being locked consists of two separate states, titlepan disabled and the grid read-only,
        // which is why the tests check both.
        QVERIFY(!w.findChild<QWidget*>(u("titlepan"))->isEnabled());
        DataGrid* grid = w.lineGrid();
        QCOMPARE(grid->objectName(), u("hgrid"));
        QVERIFY(grid->isReadOnly());
        QCOMPARE(grid->columnTitle(u("商品编号")), u("商品编号/条码"));
        QCOMPARE(grid->columnTitle(u("名称")), u("品 名"));
        QCOMPARE(grid->columnKind(u("商品编号")), DataGrid::ColumnKind::Ellipsis);
        QVERIFY(!grid->isColumnVisible(u("类别")));
        QVERIFY(!grid->isColumnVisible(u("税额")));
        QCOMPARE(grid->hint(), u("双击打开商品资料，可以选择输入送货商品。"));
        QCOMPARE(grid->footerText(u("规格型号")), u("合计："));
        QCOMPARE(grid->footerText(u("金额")), u("10.00"));

        w.resize(1000, 620);
        w.show();
        QVERIFY(grid->view()->model()->rowCount() == 1);
        // The file name is fixed, so each run overwrites the picture of the last one. Only the
        // saving is checked, not what the picture shows.
        const QString png = QDir(QDir::tempPath()).filePath(u("TShdxgForm.png"));
        QVERIFY(w.grab().save(png));
    }

    // Follows one edit to the database: quantity 3 gives 3 × 5.0 = 15.0 on the line and in the
    // footer, 6 received leaves 15 − 6 = 9 owed, and the save stores these figures together with
    // the total in words.
    void editQuantityAndSave()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        w.show();
        QTest::mouseClick(button(w, "ebtn"), Qt::LeftButton);
        // The note is 未打印, so editing starts without a message; printedNoteIsRefused covers the
        // other outcome.
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(w.findChild<QWidget*>(u("titlepan"))->isEnabled());
        QVERIFY(!w.lineGrid()->isReadOnly());

        // 数量 typed into the grid: 金额 follows and the footer with it.
        QTableView* view = w.lineGrid()->view();
        const QModelIndex cell = view->model()->index(0, w.lineGrid()->columnOf(u("数量")));
        // Writes to the view's model, the way a committed cell editor does, and passes text as
        // typed input would be. 金额 has to follow from this single write.
        QVERIFY(view->model()->setData(cell, u("3")));
        QCOMPARE(w.editor()->lines()->value(0, u("金额")).toDouble(), 15.0);
        QCOMPARE(w.lineGrid()->footerText(u("金额")), u("15.00"));

        // 已收金额 sets 欠款金额 from the line total.
        QLineEdit* received = w.findChild<QLineEdit*>(u("ysje"));
        // The field still shows the stored 4, and typing would add to it. QLineEdit emits
        // textEdited for the key strokes that follow but not for clear() or setText(), so typing
        // is the way to reproduce a user's change.
        received->clear();
        QTest::keyClicks(received, u("6"));
        QCOMPARE(w.findChild<QLineEdit*>(u("qkje"))->text(), u("9"));
        w.findChild<QLineEdit*>(u("bz"))->setText(QString());
        QTest::keyClicks(w.findChild<QLineEdit*>(u("bz")), u("ok"));

        QTest::mouseClick(button(w, "sbtn"), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), u("资料已保存！"));
        QVERIFY(!w.findChild<QWidget*>(u("titlepan"))->isEnabled());
        QVERIFY(w.lineGrid()->isReadOnly());
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp")).toDouble(), 3.0);
        const QVariantMap note = tdb->rows(u("SELECT * FROM shd WHERE rid = :k"), {{u("k"), key}}).value(0);
        QCOMPARE(note.value(u("总金额")).toDouble(), 15.0);
        QCOMPARE(note.value(u("大写金额")).toString(), u("人民币壹拾伍圆整"));
        QCOMPARE(note.value(u("已收金额")).toDouble(), 6.0);
        QCOMPARE(note.value(u("欠款金额")).toDouble(), 9.0);
        QCOMPARE(note.value(u("备注")).toString(), u("ok"));
    }

    // "保存 &S" takes the line cell still being typed into, with the total it makes.
    void saveTakesTheCellBeingTyped()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        w.show();
        QTest::mouseClick(button(w, "ebtn"), Qt::LeftButton);
        DataGrid* grid = w.lineGrid();
        // Opens a cell editor and leaves it open. The 3 set below then exists only in that line
        // edit, not in the line batch, at the moment the save button is pressed.
        grid->setCurrentCell(0, grid->columnOf(u("数量")));
        grid->view()->edit(grid->view()->currentIndex());
        QVERIFY(grid->isEditing());
        // An open cell editor is a child of the view's viewport. Finding exactly one makes sure
        // the text goes into the cell being edited.
        const QList<QLineEdit*> editors = grid->view()->viewport()->findChildren<QLineEdit*>();
        QCOMPARE(editors.size(), 1);
        editors.first()->setText(u("3"));

        QTest::mouseClick(button(w, "sbtn"), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), u("资料已保存！"));
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp")).toDouble(), 3.0);
        // 3 × 5.0 = 15.0 on the note shows that the cell was committed before the total was worked
        // out, not merely before the lines were stored.
        QCOMPARE(tdb->scalar(u("SELECT 总金额 FROM shd WHERE rid = :k"), {{u("k"), key}}).toDouble(), 15.0);
    }

    // 欠款金额 follows the line total and 已收金额: on screen as the lines
    // change, in the stored note, and in the window opened again.
    void owedFollowsTheTotalThroughSaveAndReopen_data()
    {
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<QString>("owed");
        QTest::newRow("nothing received") << QVariant(QMetaType::fromType<double>()) << u("30");
        QTest::newRow("part received") << QVariant(4.5) << u("25.5");
    }
    void owedFollowsTheTotalThroughSaveAndReopen()
    {
        QFETCH(QVariant, received);
        QFETCH(QString, owed);
        TestDatabase tdb;
        // The stored 欠款金额 fits the old total, for example 8.85 − 4.5 = 4.35, so the figure
        // expected after the price change cannot come from the old value.
        const qint64 key = tdb->insert(u("shd"),
                                       {{u("送货单号"), u("0001")},
                                        {u("状态"), u("未打印")},
                                        {u("总金额"), 8.85},
                                        {u("已收金额"), received},
                                        {u("欠款金额"), 8.85 - received.toDouble()}},
                                       u("rid"));
        tdb->insert(u("shdsp"),
                    {{u("送货单号"), u("0001")}, {u("数量"), 1.0}, {u("售价"), 8.85}, {u("金额"), 8.85}, {u("id"), 1}},
                    u("spid"));
        ScriptedPrompter prompter;
        {
            // The inner block destroys this window before the second one is opened, so the
            // reopened window can only show what was stored.
            NoteEditWindow w(tdb.db());
            QVERIFY(w.open(key));
            w.startEditing();
            // 欠款金额 is a derived figure and stays read-only even while the rest is being edited.
            QVERIFY(w.findChild<QLineEdit*>(u("qkje"))->isReadOnly());
            QAbstractItemModel* lines = w.lineGrid()->view()->model();
            QVERIFY(lines->setData(lines->index(0, w.lineGrid()->columnOf(u("售价"))), u("30")));
            QCOMPARE(w.findChild<QLineEdit*>(u("qkje"))->text(), owed);
            w.save();
            QCOMPARE(prompter.lastText(), u("资料已保存！"));
            QCOMPARE(w.findChild<QLineEdit*>(u("qkje"))->text(), owed);
        }
        QCOMPARE(tdb->scalar(u("SELECT 总金额 FROM shd")).toDouble(), 30.0);
        QCOMPARE(tdb->scalar(u("SELECT 欠款金额 FROM shd")).toDouble(), owed.toDouble());
        NoteEditWindow again(tdb.db());
        QVERIFY(again.open(key));
        QCOMPARE(again.findChild<QLineEdit*>(u("qkje"))->text(), owed);
    }

    // On a workstation set up in English the dates still read as the rest of
    // the program writes them.
    void datesShowInTheProgramsForm()
    {
        // A default-constructed QLocale is a copy of the current default, kept here for restoring.
        // The default is process-wide, and it is switched before the window exists so that its
        // widgets are built under the English setting.
        const QLocale workstation;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        // Day 13 cannot be taken for a month, so a swapped order of day and month would show in
        // the text.
        tdb->execute(u("UPDATE shd SET 日期2 = :d"), {{u("d"), QDate(2026, 12, 13)}});
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        auto* picker = w.findChild<QDateEdit*>(u("kp"));
        auto* date2 = w.findChild<QLineEdit*>(u("shrq"));
        const QString shown = date2->text();
        const QString picked = picker->text();
        const QLocale::Language calendar = picker->calendarWidget()->locale().language();
        w.startEditing();
        // A day other than today: the picker opens on today, and picking it again changes nothing.
        const QDate other = QDate::currentDate().addDays(-40);
        // One pick fills two fields in different forms: shrq gets yyyy-MM-dd and kpdate gets
        // yyyy年MM月dd日.
        picker->setDate(other);
        const QString changed = date2->text();
        // The shown texts were collected into locals and are compared only after this restore,
        // because a failing QCOMPARE returns at once and would leave the English default to the
        // tests that follow.
        QLocale::setDefault(workstation);

        QCOMPARE(shown, u("2026-12-13"));
        QCOMPARE(picked, QDate::currentDate().toString(u("yyyy-MM-dd")));
        QCOMPARE(calendar, QLocale::Chinese);
        QCOMPARE(changed, other.toString(u("yyyy-MM-dd")));
        QCOMPARE(w.findChild<QLineEdit*>(u("kpdate"))->text(), other.toString(u("yyyy年MM月dd日")));
    }

    // A printed note is refused in three places, each with its own text: on starting to edit and
    // on the first two entries of the line menu. The final count shows that the line was not
    // deleted.
    void printedNoteIsRefused()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("已打印"));
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        QTest::mouseClick(button(w, "ebtn"), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), u("送货单记录不是未打印状态，不能修改资料!"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        QVERIFY(!w.findChild<QWidget*>(u("titlepan"))->isEnabled());
        QVERIFY(w.lineGrid()->isReadOnly());
        // The entries are taken by position, so reordering the menu changes what is triggered
        // here.
        w.lineMenu()->actions().at(0)->trigger();
        QCOMPARE(prompter.lastText(), u("送货单不是未打印状态，不能再修改!"));
        w.lineMenu()->actions().at(1)->trigger();
        QCOMPARE(prompter.lastText(), u("送货单记录不是未打印状态，不能删除资料!"));
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 1);
    }

    // The two refusals leave the window in different states: a number already taken keeps it
    // editable so that another can be typed, while a note printed in the meantime locks it.
    void saveRefusals()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        addNote(tdb.db(), u("0002"), u("已打印"));
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        w.startEditing();
        QLineEdit* number = w.findChild<QLineEdit*>(u("shdno"));
        number->clear();
        QTest::keyClicks(number, u("0002"));
        QTest::mouseClick(button(w, "sbtn"), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), NoteEditor::numberTakenText(u("0002")));
        QVERIFY(w.findChild<QWidget*>(u("titlepan"))->isEnabled()); // the number can be changed again

        number->clear();
        QTest::keyClicks(number, u("0003"));
        // The second connection plays another workstation that prints the note behind the open
        // window. The refusal must therefore come from the state read when saving, not from the
        // one loaded by open().
        auto other = tdb.openSecond();
        other->execute(u("UPDATE shd SET 状态 = :s WHERE rid = :k"), {{u("s"), u("已打印")}, {u("k"), key}});
        QTest::mouseClick(button(w, "sbtn"), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), u("送货单记录不是未打印状态，不能修改资料!"));
        QVERIFY(!w.findChild<QWidget*>(u("titlepan"))->isEnabled());
        QVERIFY(w.lineGrid()->isReadOnly());
        // Note and line both still carry 0001, so the refused save changed the number in neither
        // table.
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shd WHERE 送货单号 = '0001'")).toInt(), 1);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001'")).toInt(), 1);
    }

    void pickedProductsBecomeLines()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"));
        tdb->insert(u("sp"), {{u("商品编号"), u("P1")}, {u("名称"), u("橙汁")}, {u("售价"), 8.0}}, u("编号"));
        tdb->insert(u("sp"), {{u("商品编号"), u("P2")}, {u("名称"), u("可乐")}, {u("售价"), 3.0}}, u("编号"));
        ScriptedPrompter prompter;
        NoteEditWindow w(tdb.db());
        QVERIFY(w.open(key));
        w.startEditing();
        ProductPickWindow* pick = w.pickWindow();
        // The pick list opens modally; tick the second product there and press 确定, then 关闭.
        QTimer::singleShot(0, pick, [pick] {
            QCOMPARE(pick->mode(), u("xg"));
            // Row 1 is the second product, P2; ticking it rather than the first shows that the
            // tick decides what is added.
            pick->list()->setTicked(1, true);
            pick->findChild<QPushButton*>(u("okButton"))->click();
            pick->findChild<QPushButton*>(u("closeButton"))->click();
        });
        emit w.lineGrid()->ellipsisClicked(w.lineGrid()->model()->index(0, 0));
        QCOMPARE(prompter.lastText(), u("产品已加入!"));
        QCOMPARE(w.editor()->lines()->rowCount(), 2);
        QCOMPARE(w.editor()->lines()->value(1, u("商品编号")).toString(), u("P2"));
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 1); // not before 保存
        w.save();
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001'")).toInt(), 2);
    }
};

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestNoteEditWindow)
#include "tst_noteeditwindow.moc"
