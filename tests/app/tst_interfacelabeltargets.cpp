/*
 * Checks that names, titles and visibility set in the interface settings show up in the labels,
 * check boxes and grid columns that carry them. Each data row gives settings stored before the
 * session, changes typed into the settings window during it, and whether the other windows are
 * made before or after those changes. Fixture supplies the database, the session and the windows,
 * and reads a widget's text by a path such as "Ttj_Form/tjgrid/送货车牌". Two further tests check that
 * the targets can be found and that only one right opens the settings window.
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
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

struct Fixture {
    TestDatabase t;
    ScriptedPrompter prompter;
    MainWindow window;
    // Member order matters: the window is built from t's database and folder, so t is declared
    // before it, and the window is destroyed first, while t and the prompter still exist.
    Fixture() : window(t.db(), DataLocation(t.folder())) {}

    // Settings that the session should find at its start must be saved before this call. It adds
    // user U to the table, so it is meant to run once for each fixture.
    void start(const QString& right = u("管理"))
    {
        t->insert(u("usertable"), {{u("用户"), u("U")}, {u("权限"), right}}, u("rid"));
        window.startSession(SignIn(t.db()).attempt(u("U"), QString()).session);
    }
    // The windows made on first use.
    void makeWindows()
    {
        auto* summary = static_cast<SummaryWindow*>(window.navigator().instance(WindowId::Summary));
        // Called only for its effect: the columns window has to exist before its labels can be
        // read, and the pointer returned is not needed.
        summary->columnsWindow();
        window.navigator().instance(WindowId::Products);
        window.findChild<RecordsPage*>()->modifyWindow();
    }
    // Searches by object name through all descendants of the main window, so a window made on
    // first use gives null until makeWindows() has run.
    QWidget* place(const QString& name) { return window.findChild<QWidget*>(name); }

    // "place/label", "place/check box", "place/grid/field" (its title) or
    // "place/grid/field:shown" ("yes" or "no").
    QString read(const QString& target)
    {
        // A missing place, control or grid comes back as text instead of stopping the test. The
        // comparison then fails with words such as "no grid tjgrid" in its message. Two parts name
        // a label or check box, three name a grid's field.
        const QStringList parts = target.split(QLatin1Char('/'));
        QWidget* p = place(parts[0]);
        if (!p)
            return u("no place ") + parts[0];
        if (parts.size() == 2) {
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
            // ":shown" is six characters long, so "散数:shown" leaves the field name "散数".
            field.chop(6);
            return grid->isColumnVisible(field) ? u("yes") : u("no");
        }
        return grid->columnTitle(field);
    }

    // Changes written as "name:客户字段=text", "title:栏目=text", "hide:栏目" or "show:栏目".
    static void change(InterfaceLabels& labels, const QString& c)
    {
        // "title:类别=大类" splits into kind "title", field "类别" and text "大类". "hide:散数" has no
        // equals sign, so the field is the whole rest and the text is empty. "name:收款方式=" also
        // gives an empty text, which is how a data row clears a name.
        const QString kind = c.section(QLatin1Char(':'), 0, 0);
        const QString rest = c.section(QLatin1Char(':'), 1);
        const QString field = rest.section(QLatin1Char('='), 0, 0);
        const QString text = rest.section(QLatin1Char('='), 1);
        // Whatever is neither "name" nor "title" ends in the last branch, where anything but
        // "show" hides the column; a misspelt kind would therefore hide it too.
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
        auto* w = static_cast<InterfaceLabelsWindow*>(window.navigator().instance(WindowId::InterfaceLabels));
        // show() returns at once, unlike a modal exec(), so the test can go on to type and click
        // in the window itself.
        w->show();
        for (const QString& c : changes) {
            const QString kind = c.section(QLatin1Char(':'), 0, 0);
            const QString rest = c.section(QLatin1Char(':'), 1);
            const QString field = rest.section(QLatin1Char('='), 0, 0);
            const QString text = rest.section(QLatin1Char('='), 1);
            if (kind == u("name") || kind == u("title")) {
                QLineEdit* e = kind == u("name") ? w->nameEdit(field) : w->titleEdit(field);
                // insert() adds at the cursor, so without clearing first the new text would be
                // joined to the old one.
                e->clear();
                e->insert(text); // as typed: Chinese input arrives as text
            } else if (w->shownBox(field)->isChecked() != (kind == u("show"))) {
                // A click toggles the box, so it is made only when the present state differs from
                // the wanted one; hiding a column that is hidden already must not show it.
                w->shownBox(field)->click();
            }
        }
        QTest::mouseClick(w->findChild<QPushButton*>(u("Button1")), Qt::LeftButton);
        w->close();
    }
};

// The summary grid's columns as the kind left them: shown or hidden, and the name column's title.
QStringList summaryColumns(Fixture& f)
{
    // The summary window must have been made, since place() is not checked for null here. The
    // result lists the visible fields in grid order and ends with the title of 客户名称, so one
    // comparison covers both visibility and that title.
    auto* grid = f.place(u("Ttj_Form"))->findChild<DataGrid*>(u("tjgrid"));
    QStringList shown;
    for (const QString& field : grid->fieldNames())
        if (grid->isColumnVisible(field))
            shown << field;
    return shown << grid->columnTitle(u("客户名称"));
}
} // namespace

class TestInterfaceLabelTargets : public QObject {
    Q_OBJECT
private slots:
    void labelsReachEveryPlace_data()
    {
        QTest::addColumn<QStringList>("stored");  // in setlm before the session starts
        QTest::addColumn<QStringList>("changes"); // through the window afterwards
        QTest::addColumn<bool>("windowsFirst");   // the windows made on first use exist before the change
        QTest::addColumn<QStringList>("expected");

        // The same six texts are expected on all three ways a name can arrive: changed while the
        // windows exist, changed before they are made, and stored before the session starts.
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
        // Nothing is stored or changed here, so these are the texts each place starts with. They
        // differ by place for one and the same field: 送货车牌 reads "送货车牌" on the entry page but "车牌"
        // in TabSheet7 and Ttj_Form.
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
        // The stored name 结算方式 is emptied through the window. The places must go back to their
        // built-in 付款方式, neither staying on the old name nor turning blank.
        QTest::newRow("收款方式 cleared")
            << QStringList{u("name:收款方式=结算方式")} << QStringList{u("name:收款方式=")} << true
            << QStringList{u("entryPage/lskfs=付款方式"), u("TabSheet7/sskfs=付款方式"),
                           u("TabSheet7/shdgrid/收款方式=付款方式")};
        QTest::newRow("收款方式 renamed") << QStringList{} << QStringList{u("name:收款方式=结算方式")} << true
                                          << QStringList{u("entryPage/lskfs=结算方式"), u("TabSheet7/sskfs=结算方式"),
                                                         u("TabSheet7/shdgrid/收款方式=结算方式")};
        // 散数单价 begins with the same characters as 散数 and must stay visible, so fields have to be
        // matched by their whole name.
        QTest::newRow("散数 unticked") << QStringList{} << QStringList{u("hide:散数")} << true
                                       << QStringList{u("entryPage/hgrid/散数:shown=no"),
                                                      u("TabSheet7/cpgrid/散数:shown=no"),
                                                      u("entryPage/hgrid/散数单价:shown=yes"),
                                                      u("TabSheet7/cpgrid/散数单价:shown=yes")};
        QTest::newRow("散数 ticked again")
            << QStringList{u("hide:散数")} << QStringList{u("show:散数")} << true
            << QStringList{u("entryPage/hgrid/散数:shown=yes"), u("TabSheet7/cpgrid/散数:shown=yes")};
        // Renaming 类别 must leave its neighbour 类别2 at 类别二. The windows are made after the change,
        // so they must pick up the new title as they are created.
        QTest::newRow("类别 renamed") << QStringList{} << QStringList{u("title:类别=大类")} << false
                                      << QStringList{u("TSpForm/spgrid/类别=大类"),  u("TSpForm/spgrid/类别2=类别二"),
                                                     u("entryPage/hgrid/类别=大类"), u("TabSheet7/cpgrid/类别=大类"),
                                                     u("Ttj_Form/tjgrid/类别=大类"), u("TszdylmForm/类别=大类")};
        // Two changes to one field in a single visit to the window. A title can be read from a
        // hidden column too, so both the new title and the hidden state are checked on
        // TShdxgForm's grid.
        QTest::newRow("产地 renamed and hidden")
            << QStringList{} << QStringList{u("title:产地=颜色"), u("hide:产地")} << true
            << QStringList{u("TShdxgForm/hgrid/产地=颜色"), u("TShdxgForm/hgrid/产地:shown=no"),
                           u("entryPage/hgrid/产地=颜色"), u("TabSheet7/cpgrid/产地:shown=no")};
        // In TszdylmForm the title set for 售价 appears on the field called 单价, so the setting's
        // name and the target's name need not agree.
        QTest::newRow("售价 renamed") << QStringList{} << QStringList{u("title:售价=批发价")} << true
                                      << QStringList{u("entryPage/hgrid/售价=批发价"),
                                                     u("TabSheet7/cpgrid/售价=批发价"),
                                                     u("Ttj_Form/tjgrid/售价=批发价"), u("TszdylmForm/单价=批发价")};
        // The setting 开单人员 changes the texts of lkdr and of the column 开票方式. The column 录入人员,
        // whose own title reads 开单人员, must not follow it.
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
        // Saved straight to the database, with no window involved, and before start(), so that the
        // session itself has to load and apply the settings.
        if (!stored.isEmpty()) {
            InterfaceLabels labels = InterfaceLabels::load(f.t.db());
            for (const QString& c : stored)
                Fixture::change(labels, c);
            labels.save(f.t.db());
        }
        f.start();
        if (windowsFirst)
            f.makeWindows();
        // Taken after the start but before the changes, so that the comparison at the end shows
        // what the changes did to the summary grid. Without the early windows there is no earlier
        // state to compare with.
        const QStringList summaryBefore = windowsFirst ? summaryColumns(f) : QStringList();
        if (!changes.isEmpty())
            f.changeInWindow(changes);
        // Windows made only now were not there when the settings changed, so they must take the
        // current labels on creation.
        if (!windowsFirst)
            f.makeWindows();
        for (const QString& e : expected) {
            const QString target = e.section(QLatin1Char('='), 0, 0);
            // The target is added to both sides, so that a failure names the place: "车牌 at
            // Ttj_Form/tcp" against "车队 at Ttj_Form/tcp".
            QCOMPARE(f.read(target) + u(" at ") + target, e.section(QLatin1Char('='), 1) + u(" at ") + target);
        }
        // The summary kind alone decides which summary columns show.
        if (windowsFirst)
            QCOMPARE(summaryColumns(f), summaryBefore);
    }

    void everyTargetIsInItsPlace()
    {
        Fixture f;
        f.start();
        f.makeWindows();
        // Goes through places() itself, so a place added to that list is tested without a change
        // here. The windows made on first use have to exist by now, and apply() must return an
        // empty list for each place.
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
        // Queued before the click, because a modal window keeps click() from returning until it is
        // closed. The timer fires in that window's own event loop, notes its name and closes it.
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
            // A refused user must not even cause the settings window to be made; the one thing
            // that happens is a single warning.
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
