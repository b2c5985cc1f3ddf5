/*
 * Checks that a renamed, hidden or shown interface label reaches the pages and windows that carry
 * it, and that the window for editing labels opens to the 管理 right and to no other right tried
 * here. Each test builds a Fixture, starts a session on it and makes the windows before or after
 * the change. Changes are short strings that go in by two ways: change() writes them to an
 * InterfaceLabels object, changeInWindow() works the controls of the settings window. Results come
 * back through read(), which follows a path such as "entryPage/lshcp", or through placesShowing(),
 * which searches a whole window for a word.
 */
#include "app/InterfaceLabelTargets.h"
#include "app/MainWindow.h"
#include "app/SignIn.h"
#include "data/Database.h"
#include "entry/EntryPage.h"
#include "maintenance/InterfaceLabelsWindow.h"
#include "masterdata/ProductWindow.h"
#include "records/NoteEditWindow.h"
#include "records/RecordsPage.h"
#include "reports/summary/StatementColumnsWindow.h"
#include "reports/summary/SummaryWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// u("…") calls this function, while u"…" without brackets, also used below, is a UTF-16 literal of
// the language. The bytes are taken as UTF-8, so the narrow literals must be compiled in that
// encoding or the Chinese keys match nothing.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The order of the members matters: window is built from t, so t has to be declared before it.
// Destruction runs the other way round, so the window goes while its database is still there.
struct Fixture {
    TestDatabase t;
    ScriptedPrompter prompter;
    MainWindow window;
    Fixture() : window(t.db(), DataLocation(t.folder())) {}

    // Adds user U with the given right and signs in with a null password. Call it once for each
    // fixture, since a second call would insert another U. Labels that should count as stored must
    // be saved before it.
    void start(const QString& right = u("管理"))
    {
        t->insert(u("usertable"), {{u("用户"), u("U")}, {u("权限"), right}}, u("rid"));
        window.startSession(SignIn(t.db()).attempt(u("U"), QString()).session);
    }
    // The windows made on first use.
    void makeWindows()
    {
        // columnsWindow() and modifyWindow() are called for their effect alone: they make the
        // window, and the result is dropped. The cast is unchecked, so it relies on
        // WindowId::Summary yielding a SummaryWindow.
        auto* summary = static_cast<SummaryWindow*>(window.navigator().instance(WindowId::Summary));
        summary->columnsWindow();
        window.navigator().instance(WindowId::Products);
        window.findChild<RecordsPage*>()->modifyWindow();
    }
    // Searches the main window's children at every depth, so a page and a separate window owned by
    // the main window are both found by object name. The result is null as long as no such widget
    // has been made.
    QWidget* place(const QString& name) { return window.findChild<QWidget*>(name); }

    // "place/label", "place/check box", "place/grid/field" (its title) or
    // "place/grid/field:shown" ("yes" or "no").
    QString read(const QString& target)
    {
        // A target needs at least two parts. "entryPage/hgrid/散数:shown" splits into entryPage,
        // hgrid and 散数:shown. A slash in an expected text, as in "产品编号/条码", does no harm, because
        // the caller cuts the text off before it calls read().
        const QStringList parts = target.split(QLatin1Char('/'));
        QWidget* p = place(parts[0]);
        // A missing place, control or grid comes back as text instead of stopping the test, so the
        // failed comparison in the caller prints what was not found.
        if (!p)
            return u("no place ") + parts[0];
        if (parts.size() == 2) {
            // Two parts name a single control. A label is tried before a check box, so a label
            // wins where both have the same object name.
            if (auto* l = p->findChild<QLabel*>(parts[1]))
                return l->text();
            if (auto* b = p->findChild<QCheckBox*>(parts[1]))
                return b->text();
            return u("no control ") + parts[1];
        }
        auto* grid = p->findChild<DataGrid*>(parts[1]);
        if (!grid)
            return u("no grid ") + parts[1];
        QString field = parts[2];
        if (field.endsWith(u(":shown"))) {
            // ":shown" is six characters long, so "散数:shown" leaves the field name 散数.
            field.chop(6);
            return grid->isColumnVisible(field) ? u("yes") : u("no");
        }
        return grid->columnTitle(field);
    }

    // Changes written as "name:客户字段=text", "title:栏目=text", "hide:栏目" or "show:栏目".
    static void change(InterfaceLabels& labels, const QString& c)
    {
        // "name:送货车牌=车队" gives kind "name", field 送货车牌 and text 车队. The open-ended section() calls
        // keep everything after the first separator, so a text may itself hold ":" or "=".
        // "name:收款方式=" gives an empty text, which clears the name.
        const QString kind = c.section(QLatin1Char(':'), 0, 0);
        const QString rest = c.section(QLatin1Char(':'), 1);
        const QString field = rest.section(QLatin1Char('='), 0, 0);
        const QString text = rest.section(QLatin1Char('='), 1);
        // Whatever is not "name" or "title" sets visibility, and "show" is the one word that shows
        // the column. "hide" and also a misspelt kind would hide it.
        if (kind == u("name"))
            labels.setName(field, text);
        else if (kind == u("title"))
            labels.setTitle(field, text);
        else
            labels.setShown(field, kind == u("show"));
    }
    // The same changes typed into the interface settings window, then "确定 &T".
    void changeInWindow(const QStringList& changes)
    {
        // The window is opened with show(), which returns at once, so the same function can go on
        // to work its controls. All changes of the list are made in one visit and taken over by
        // one click on Button1.
        auto* w = static_cast<InterfaceLabelsWindow*>(window.navigator().instance(WindowId::InterfaceLabels));
        w->show();
        for (const QString& c : changes) {
            const QString kind = c.section(QLatin1Char(':'), 0, 0);
            const QString rest = c.section(QLatin1Char(':'), 1);
            const QString field = rest.section(QLatin1Char('='), 0, 0);
            const QString text = rest.section(QLatin1Char('='), 1);
            if (kind == u("name") || kind == u("title")) {
                QLineEdit* e = kind == u("name") ? w->nameEdit(field) : w->titleEdit(field);
                // insert() adds at the cursor, beside what is already there, so the old text has
                // to go first. With an empty new text the field is simply left cleared.
                e->clear();
                e->insert(text); // as typed: Chinese input arrives as text
            } else if (w->shownBox(field)->isChecked() != (kind == u("show"))) {
                // A click toggles the box. It is clicked only when its state differs from the
                // wanted one, otherwise "show" on a ticked box would hide the column.
                w->shownBox(field)->click();
            }
        }
        QTest::mouseClick(w->findChild<QPushButton*>(u("Button1")), Qt::LeftButton);
        w->close();
    }
};

// Every place a word shows as a name of its own: a label, check box, button or menu item
// reading it (a colon aside), a visible grid title, or a caption holding it in brackets
// ("送货统计报表(车牌)"); "window/control: text".
// The interface settings window lists the fields by their built-in names; the modify and
// product windows carry only the 产地 and 类别 columns of the table (their other captions
// name the note's and the product's own fields).
QStringList placesShowing(QWidget* window, const QString& word)
{
    if (window->objectName() == u"Tsetlm_Form")
        return {};
    // Maps a window's object name to the one grid field searched in it. A window that is not in
    // the map is searched in full.
    const QHash<QString, QString> onlyColumn = {{u("TShdxgForm"), u("产地")}, {u("TSpForm"), u("类别")}};
    // The word must have a bracket, slash or "、" on both sides. So 车牌 is found in "送货统计报表(车牌)" but
    // not inside 送货车牌, where an ordinary character stands before it. escape() keeps characters of
    // the word from acting as pattern syntax.
    const QRegularExpression inside(u("[(（/、]") + QRegularExpression::escape(word) + u("[)）/、]"));
    // Takes the text by value because it strips it: accelerator marks, blanks and both the ASCII
    // and the full-width colon go. "电 话:" becomes 电话 and then equals the word.
    auto shows = [&](QString text) {
        text.remove(QLatin1Char('&'));
        const QString plain = text.simplified().remove(QLatin1Char(' ')).remove(QChar(0xFF1A)).remove(QLatin1Char(':'));
        return plain == word || plain.contains(inside);
    };
    QStringList found;
    // The form "window/object: text" is relied on by aRenamedLabelLeavesItsOldTextNowhere, which
    // removes permitted finds by exact equality. For a grid the text is the field name and then
    // its title, as in "TForm1/hgrid: 备注 备注". An object without a name leaves nothing between "/"
    // and ":".
    auto note = [&](const QObject* o, const QString& text) {
        found << window->objectName() + QLatin1Char('/') + o->objectName() + u(": ") + text;
    };
    const bool onlyItsColumn = onlyColumn.contains(window->objectName());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Menus are sorted out before the window test because a QMenu is a window of its own: its
        // window() is the menu itself, so the next branch would drop it.
        if (qobject_cast<QMenu*>(w)) {
            if (onlyItsColumn)
                continue;
        } else if (w->window() != window || !w->isVisibleTo(window)) {
            // findChildren() also returns the controls of other windows owned by this one, which
            // are searched on their own turn. isVisibleTo() asks whether a control would show if
            // the window did, so it works on windows that were not opened.
            continue;
        }
        if (auto* g = qobject_cast<DataGrid*>(w); g && onlyItsColumn) {
            const QString field = onlyColumn.value(window->objectName());
            // The field is looked up first, so a grid without it is passed over before its column
            // is asked for.
            if (g->fieldNames().contains(field) && g->isColumnVisible(field) && shows(g->columnTitle(field)))
                note(g, field + u(" ") + g->columnTitle(field));
            continue;
        }
        if (onlyItsColumn)
            continue;
        // The branches exclude each other. Check boxes need no branch of their own, since
        // QCheckBox is a QAbstractButton.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (shows(l->text()))
                note(l, l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (shows(b->text()))
                note(b, b->text());
        } else if (auto* g = qobject_cast<DataGrid*>(w)) {
            for (const QString& field : g->fieldNames())
                if (g->isColumnVisible(field) && shows(g->columnTitle(field)))
                    note(g, field + u(" ") + g->columnTitle(field));
        } else if (auto* m = qobject_cast<QMenu*>(w)) {
            for (const QAction* a : m->actions())
                if (shows(a->text()))
                    note(a, a->text());
        }
    }
    if (shows(window->windowTitle()))
        found << window->objectName() + u(" title: ") + window->windowTitle();
    return found;
}

// The summary grid's columns as the kind left them: shown or hidden, and the name column's title.
QStringList summaryColumns(Fixture& f)
{
    // The place is used without a null check, so makeWindows() has to run before this function.
    auto* grid = f.place(u("Ttj_Form"))->findChild<DataGrid*>(u("tjgrid"));
    QStringList shown;
    for (const QString& field : grid->fieldNames())
        if (grid->isColumnVisible(field))
            shown << field;
    // The title is appended as the last entry after the visible fields. Two results are equal only
    // if the same columns show in the same order and the title is unchanged.
    return shown << grid->columnTitle(u("客户名称"));
}
} // namespace

// Qt Test runs a function ending in _data first and then its partner once for every row. Each row
// builds a fresh Fixture, so a name changed in one row is not there in the next.
class TestInterfaceLabelTargets : public QObject {
    Q_OBJECT
private slots:
    void labelsReachEveryPlace_data()
    {
        // The names and types of these columns must agree with the QFETCH lines of the test, which
        // look them up by name at run time.
        QTest::addColumn<QStringList>("stored");  // in setlm before the session starts
        QTest::addColumn<QStringList>("changes"); // through the window afterwards
        QTest::addColumn<bool>("windowsFirst");   // the windows made on first use exist before the change
        QTest::addColumn<QStringList>("expected");

        // Shared by the next three rows: a name must end up in the same six places whether the
        // windows existed before the change, were made after it, or the name was already stored
        // when the session began.
        const QStringList plateEverywhere = {u("entryPage/lshcp=车队"),
                                             u("TabSheet7/cp=车队"),
                                             u("TabSheet7/shdgrid/送货车牌=车队"),
                                             u("Ttj_Form/tcp=车队"),
                                             u("Ttj_Form/tjgrid/送货车牌=车队"),
                                             u("TszdylmForm/送货车牌=车队")};
        QTest::newRow("送货车牌 renamed, windows made before")
            << QStringList{} << QStringList{u("name:送货车牌=车队")} << true << plateEverywhere;
        QTest::newRow("送货车牌 renamed, windows made after")
            << QStringList{} << QStringList{u("name:送货车牌=车队")} << false << plateEverywhere;
        QTest::newRow("送货车牌 stored before the start")
            << QStringList{u("name:送货车牌=车队")} << QStringList{} << false << plateEverywhere;
        // With nothing stored and nothing changed this row reads the texts the places start with.
        // One label may have several: 送货车牌 reads 送货车牌 on the entry page but 车牌 on TabSheet7 and in
        // the summary.
        QTest::newRow("built-in texts at the start") << QStringList{} << QStringList{} << true
                                                     << QStringList{u("entryPage/lshcp=送货车牌"),
                                                                    u("TabSheet7/cp=车牌"),
                                                                    u("Ttj_Form/tcp=车牌"),
                                                                    u("entryPage/lskfs=付款方式"),
                                                                    u("TabSheet7/sskfs=付款方式"),
                                                                    u("TabSheet7/shdgrid/收款方式=付款方式"),
                                                                    u("entryPage/llxdh=电话"),
                                                                    u("TabSheet7/shdgrid/联系电话=联系电话"),
                                                                    u("entryPage/lkdr=开票方式"),
                                                                    u("entryPage/lbz=备注"),
                                                                    u("entryPage/hgrid/商品编号=产品编号/条码"),
                                                                    u("TabSheet7/cpgrid/商品编号=产品编号/条码"),
                                                                    u("Ttj_Form/tjgrid/商品编号=产品编号"),
                                                                    u("TszdylmForm/商品编号=产品编号"),
                                                                    u("entryPage/hgrid/名称=品名"),
                                                                    u("entryPage/hgrid/售价=单价"),
                                                                    u("TszdylmForm/单价=单价"),
                                                                    u("TSpForm/spgrid/类别=类别一"),
                                                                    u("TShdxgForm/hgrid/产地=产地"),
                                                                    u("entryPage/hgrid/散数:shown=yes")};
        // A stored name is emptied through the window. The places must go back to 付款方式 and not
        // show an empty caption.
        QTest::newRow("收款方式 cleared")
            << QStringList{u("name:收款方式=结算方式")} << QStringList{u("name:收款方式=")} << true
            << QStringList{u("entryPage/lskfs=付款方式"), u("TabSheet7/sskfs=付款方式"),
                           u("TabSheet7/shdgrid/收款方式=付款方式")};
        QTest::newRow("收款方式 renamed") << QStringList{} << QStringList{u("name:收款方式=结算方式")} << true
                                          << QStringList{u("entryPage/lskfs=结算方式"), u("TabSheet7/sskfs=结算方式"),
                                                         u("TabSheet7/shdgrid/收款方式=结算方式")};
        // 散数单价 begins with the same characters as 散数, so the row also checks that hiding one field
        // does not take the other with it.
        QTest::newRow("散数 unticked") << QStringList{} << QStringList{u("hide:散数")} << true
                                       << QStringList{u("entryPage/hgrid/散数:shown=no"),
                                                      u("TabSheet7/cpgrid/散数:shown=no"),
                                                      u("entryPage/hgrid/散数单价:shown=yes"),
                                                      u("TabSheet7/cpgrid/散数单价:shown=yes")};
        QTest::newRow("散数 ticked again")
            << QStringList{u("hide:散数")} << QStringList{u("show:散数")} << true
            << QStringList{u("entryPage/hgrid/散数:shown=yes"), u("TabSheet7/cpgrid/散数:shown=yes")};
        // Only the first category is renamed. 类别2 keeps its built-in title 类别二, although its field
        // name starts with 类别.
        QTest::newRow("类别 renamed") << QStringList{} << QStringList{u("title:类别=大类")} << false
                                      << QStringList{u("TSpForm/spgrid/类别=大类"),  u("TSpForm/spgrid/类别2=类别二"),
                                                     u("entryPage/hgrid/类别=大类"), u("TabSheet7/cpgrid/类别=大类"),
                                                     u("Ttj_Form/tjgrid/类别=大类"), u("TszdylmForm/类别=大类")};
        // Two changes of one field in a single visit. A hidden column still takes the new title,
        // which is why the same grid is read for both.
        QTest::newRow("产地 renamed and hidden")
            << QStringList{} << QStringList{u("title:产地=颜色"), u("hide:产地")} << true
            << QStringList{u("TShdxgForm/hgrid/产地=颜色"), u("TShdxgForm/hgrid/产地:shown=no"),
                           u("entryPage/hgrid/产地=颜色"), u("TabSheet7/cpgrid/产地:shown=no")};
        // The field 售价 appears in TszdylmForm under the control name 单价, so the target names
        // differ while the text must be the same.
        QTest::newRow("售价 renamed") << QStringList{} << QStringList{u("title:售价=批发价")} << true
                                      << QStringList{u("entryPage/hgrid/售价=批发价"),
                                                     u("TabSheet7/cpgrid/售价=批发价"),
                                                     u("Ttj_Form/tjgrid/售价=批发价"), u("TszdylmForm/单价=批发价")};
        // 开单人员 is the label behind lkdr and the column 开票方式. The column 录入人员 has the title 开单人员 as
        // a word of its own and must keep it.
        QTest::newRow("联系电话 and 开单人员 renamed")
            << QStringList{} << QStringList{u("name:联系电话=座机"), u("name:开单人员=发票")} << true
            << QStringList{u("entryPage/llxdh=座机"), u("TabSheet7/shdgrid/联系电话=座机"), u("entryPage/lkdr=发票"),
                           u("TabSheet7/shdgrid/开票方式=发票"), u("TabSheet7/shdgrid/录入人员=开单人员")};
    }
    void labelsReachEveryPlace()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, changes);
        QFETCH(bool, windowsFirst);
        QFETCH(QStringList, expected);
        Fixture f;
        if (!stored.isEmpty()) {
            // The labels are saved before f.start(), so that the session finds them in the
            // database as if they came from an earlier run.
            InterfaceLabels labels = InterfaceLabels::load(f.t.db());
            for (const QString& c : stored)
                Fixture::change(labels, c);
            labels.save(f.t.db());
        }
        f.start();
        if (windowsFirst)
            f.makeWindows();
        // The state is noted before the change and compared at the end. Without windows made
        // beforehand there is no summary grid to read, so the list stays empty and the last check
        // is left out.
        const QStringList summaryBefore = windowsFirst ? summaryColumns(f) : QStringList();
        if (!changes.isEmpty())
            f.changeInWindow(changes);
        if (!windowsFirst)
            f.makeWindows();
        for (const QString& e : expected) {
            const QString target = e.section(QLatin1Char('='), 0, 0);
            // "entryPage/lshcp=车队" is cut at the first "=" into target and text. The target is
            // appended to both sides, which leaves the outcome as it is but names the place when
            // the comparison fails.
            QCOMPARE(f.read(target) + u(" at ") + target, e.section(QLatin1Char('='), 1) + u(" at ") + target);
        }
        // The summary kind alone decides which summary columns show.
        if (windowsFirst)
            QCOMPARE(summaryColumns(f), summaryBefore);
    }

    // A new name reaches every place the built-in one showed: after renaming a label none
    // of its built-in texts is left in any window (the summaries in every kind among them),
    // but where the same word names another label of the table.
    void aRenamedLabelLeavesItsOldTextNowhere_data()
    {
        QTest::addColumn<QString>("change");     // as in labelsReachEveryPlace
        QTest::addColumn<QStringList>("words");  // its built-in texts
        QTest::addColumn<QStringList>("others"); // the same word as another label's
        // Holds the labels whose built-in text differs from the field name or has several forms.
        // Any other field counts its own name as the built-in text, through the default of
        // value().
        const QHash<QString, QStringList> builtIn = {
            {u("送货车牌"), {u("送货车牌"), u("车牌")}}, {u("收款方式"), {u("付款方式")}},
            {u("联系电话"), {u("电话"), u("联系电话")}}, {u("开单人员"), {u("开票方式")}},
            {u("客户备注"), {u("备注")}},                {u("商品编号"), {u("产品编号/条码"), u("产品编号")}},
            {u("名称"), {u("品名")}},                    {u("售价"), {u("单价")}},
            {u("类别"), {u("类别"), u("类别一")}}};
        // The customer search's hint names the customer record's own fields.
        const QString hint = u("TForm1/: (客户编号、名称、地址、电话、手机)");
        // Each entry must match a line of placesShowing() to the letter. 客户备注 and 备注 share the
        // word 备注, so renaming either one leaves the places of the other, and these are listed
        // crosswise.
        const QHash<QString, QStringList> others = {
            {u("客户编号"), {hint}},
            {u("手机"), {hint}},
            {u("联系电话"), {hint}},
            {u("客户备注"),
             {u("TForm1/hgrid: 备注 备注"), u("TForm1/cpgrid: 备注 备注"), u("Ttj_Form/tjgrid: 备注 备注"),
              u("TszdylmForm/备注: 备注")}},
            {u("备注"), {u("TForm1/shdgrid: 备注 备注"), u("TForm1/lbz: 备注")}}};
        // The rows come from the label table itself, so a field added there is tested without a
        // new row here. Customer fields are changed with "name:", line fields below with "title:".
        for (const QString& field : InterfaceLabels::customerFields())
            QTest::newRow(qPrintable(field)) << u("name:") + field + u("=新名")
                                             << builtIn.value(field, {field}) << others.value(field);
        for (const QString& field : InterfaceLabels::lineFields())
            QTest::newRow(qPrintable(field)) << u("title:") + field + u("=新名")
                                             << builtIn.value(field, {field}) << others.value(field);
    }
    void aRenamedLabelLeavesItsOldTextNowhere()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, words);
        QFETCH(QStringList, others);
        Fixture f;
        f.start();
        f.makeWindows();
        f.changeInWindow({change});
        auto* summary = static_cast<SummaryWindow*>(f.window.navigator().instance(WindowId::Summary));
        QStringList found;
        for (const QString& word : words) {
            // The summary's columns and titles depend on the kind chosen, so one look would miss
            // texts that appear in another kind.
            for (SummaryKind k : SummaryKinds::all()) {
                summary->chooseKind(k);
                found += placesShowing(summary, word);
            }
            // The summary was searched above. Menus are skipped here because placesShowing()
            // reaches them as children of their window.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != summary && w->isWindow() && !qobject_cast<QMenu*>(w))
                    found += placesShowing(w, word);
        }
        // The same place can turn up under several summary kinds. Permitted places are then taken
        // out by exact text, so one whose caption has changed is still reported.
        found.removeDuplicates();
        for (const QString& o : others)
            found.removeAll(o);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u" | ")));
    }

    // A name is a caption: "&" marks its accelerator where the place can have one (a label
    // naming its box, a check box) and is left out of grid titles; markup is shown as typed.
    void namesAreCaptionsNotMarkup()
    {
        Fixture f;
        f.start();
        f.makeWindows();
        // "&&" stands for one "&" that is meant to be seen, while a single "&" marks the next
        // letter. The names cover both, as well as markup and a grid title.
        f.changeInWindow({u("name:送货车牌=车号&U"), u("name:客户编号=<b>编号</b>"), u("title:类别=大&类"),
                          u("name:业务员=R&&D")});
        // An Alt shortcut is answered only in the active window, and a box on a page that is not
        // current cannot take the focus. Hence the window is activated and page 1 chosen before
        // the key is sent.
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.window.findChild<QTabWidget*>(u("pgc"))->setCurrentIndex(1);

        auto* plate = f.place(u("entryPage"))->findChild<QLabel*>(u("lshcp"));
        QCOMPARE(plate->text(), u("车号&U"));
        // With PlainText the label still turns "&U" into Alt+U for its buddy, but does not read
        // tags as formatting.
        QCOMPARE(plate->textFormat(), Qt::PlainText);
        QWidget* plateBox = f.place(u("entryPage"))->findChild<QWidget*>(u("shcp"));
        QCOMPARE(plate->buddy(), plateBox);
        QTest::keyClick(&f.window, Qt::Key_U, Qt::AltModifier);
        // The focus may land on a child widget inside the box, such as an inner editor, so an
        // ancestor of the focus widget counts too.
        QVERIFY(QApplication::focusWidget() == plateBox || plateBox->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(f.read(u("TabSheet7/shdgrid/送货车牌")), u("车号U"));
        QCOMPARE(f.read(u("Ttj_Form/tjgrid/送货车牌")), u("车号U"));
        QCOMPARE(f.read(u("TszdylmForm/送货车牌")), u("车号&U"));
        QCOMPARE(f.place(u("statisticsPage"))->findChild<QAbstractButton*>(u("summaryPlate"))->text(),
                 u("送货汇总表(车号U)"));
        // A "&" the name shows stays one inside a button's caption, not a second accelerator.
        QAbstractButton* bySalesperson = f.place(u("statisticsPage"))->findChild<QAbstractButton*>(u("summarySalesperson"));
        // As a button caption "(R&D)" would underline D and answer Alt+D. "(R&&D)" displays R&D,
        // while the grid title below, which has no accelerators, holds the single "&" directly.
        QVERIFY(!bySalesperson->text().contains(u("(R&D)")));
        QVERIFY(bySalesperson->text().contains(u("(R&&D)")));
        QCOMPARE(f.read(u("Ttj_Form/tjgrid/业务员")), u("R&D"));

        auto* number = f.place(u("entryPage"))->findChild<QLabel*>(u("kfbh"));
        QCOMPARE(number->text(), u("<b>编号</b>"));
        // Left to detect the format itself, a QLabel would take this text for rich text and show
        // 编号 in bold without the tags.
        QCOMPARE(number->textFormat(), Qt::PlainText);
        QCOMPARE(f.read(u("TabSheet7/shdgrid/客户编号")), u("<b>编号</b>"));
        QCOMPARE(f.read(u("entryPage/hgrid/类别")), u("大类"));
        QCOMPARE(f.read(u("TSpForm/spgrid/类别")), u("大类"));
    }

    // Goes by the list of places in InterfaceLabelTargets. For each one the widget must exist and
    // apply() must return an empty list; a missing place is reported by its name.
    void everyTargetIsInItsPlace()
    {
        Fixture f;
        f.start();
        f.makeWindows();
        for (const QString& name : InterfaceLabelTargets::places()) {
            QWidget* p = f.place(name);
            QVERIFY2(p, qPrintable(name));
            QCOMPARE(InterfaceLabelTargets::apply(f.window.interfaceLabels(), p), QStringList());
        }
    }

    void onlyTheManageRightOpensTheWindow_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        QTest::newRow("管理") << u("管理") << true;
        QTest::newRow("财务") << u("财务") << false;
        QTest::newRow("操作") << u("操作") << false;
        QTest::newRow("none") << QString() << false;
    }
    void onlyTheManageRightOpensTheWindow()
    {
        QFETCH(QString, right);
        QFETCH(bool, opens);
        Fixture f;
        f.start(right);
        f.window.show();
        QString shownModal;
        // Armed before the click, because a modal window keeps click() from returning. The timer
        // then fires in that window's own event loop, notes its name and closes it, and the test
        // goes on.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shownModal = m->objectName();
                m->close();
            }
        });
        f.window.findChild<QAbstractButton*>(u("BitBtn9"))->click();
        if (opens) {
            QCOMPARE(shownModal, u("Tsetlm_Form"));
            QVERIFY(f.prompter.shown().isEmpty());
        } else {
            // A refusal must come before the window is made, not merely before it is shown, and
            // exactly one message may appear.
            QVERIFY(!f.window.findChild<InterfaceLabelsWindow*>());
            QCOMPARE(f.prompter.shown().size(), 1);
            QCOMPARE(f.prompter.shown()[0].title, u("信息"));
            QCOMPARE(f.prompter.shown()[0].text, u("管理权限才能打开界面设置!"));
            QCOMPARE(f.prompter.shown()[0].icon, Prompter::Icon::Warning);
        }
    }
};

QTEST_MAIN(TestInterfaceLabelTargets)
#include "tst_interfacelabeltargets.moc"
