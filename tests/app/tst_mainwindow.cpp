/*
 * Drives the main window as a user would, through its toolbar, flow chart, menu item, customer
 * tree and search box, and checks which windows open, who is refused and what closing or
 * restarting does to the data. Most tests build a Fixture, which signs a user in and shows the
 * window. A modal window blocks the click that opens it, so those tests arm a zero timer first
 * that notes the window and closes it. The accelerator helpers build on one another:
 * acceleratorOf() reads one caption, acceleratorsShown() gathers a window's keys, clashes() finds
 * shared ones and clashesInEveryState() repeats that on every tab page.
 */
#include "app/MainWindow.h"
#include "app/SignIn.h"
#include "core/Calendar.h"
#include "data/Database.h"
#include "masterdata/CustomerTreePanel.h"
#include "masterdata/ProductWindow.h"
#include "printing/PrinterSettings.h"
#include "records/RecordList.h"
#include "records/RecordsPage.h"
#include "support/ScriptedPrompter.h"
#include "maintenance/DataBackup.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabBar>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Adds user U with the right and signs in with a null password. The right can be an empty string,
// which stands for a user without one.
Session sessionWithRight(Database& db, const QString& right)
{
    db.insert(QStringLiteral("usertable"),
              {{QStringLiteral("用户"), QStringLiteral("U")}, {QStringLiteral("权限"), right}}, QStringLiteral("rid"));
    return SignIn(db).attempt(QStringLiteral("U"), QString()).session;
}

// window is built from t, so t is declared first and outlives it. The constructor also shows the
// window, since several tests send mouse clicks or ask whether something is visible.
struct Fixture {
    TestDatabase t;
    ScriptedPrompter prompter;
    MainWindow window;
    explicit Fixture(const QString& right = QStringLiteral("管理")) : window(t.db(), DataLocation(t.folder()))
    {
        window.startSession(sessionWithRight(t.db(), right));
        window.show();
    }
    // Object names are plain ASCII, so Latin-1 is enough. The result is null when no button has
    // the name, and callers that use it directly rely on its being there.
    QAbstractButton* button(const char* name) { return window.findChild<QAbstractButton*>(QString::fromLatin1(name)); }
};
} // namespace

// The letter an "&" caption gives (Alt + that letter), or nothing.
QString acceleratorOf(const QString& text)
{
    // The loop stops one short of the end, so a trailing "&" has no letter and gives nothing.
    // "&M商品" gives M and "客户订单&A" gives A.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // "&&" is a visible "&". Both characters are skipped, one here and one by the loop, so
        // "R&&D" gives nothing while "R&&&D" would give D.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Upper case makes "&a" and "&A" the same key, and matches the way QKeySequence writes its
        // letters below.
        return text.mid(i + 1, 1).toUpper();
    }
    return {};
}

// Every Alt+letter of what the window shows together: "letter: who" for each control
// that answers one (buttons, labels naming a control, group boxes, tabs, menus, shortcuts).
QMultiMap<QString, QString> acceleratorsShown(QWidget* window)
{
    // A multimap is needed because a clash is precisely a key that occurs twice. A plain map would
    // keep the last control and lose the clash.
    QMultiMap<QString, QString> keys;
    auto add = [&](const QString& key, const QObject* who, const QString& text) {
        if (!key.isEmpty())
            keys.insert(key, who->objectName() + QLatin1Char(' ') + text);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Controls of other windows and controls on hidden pages are left out: their letters are
        // not answered together with the ones on show.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(acceleratorOf(b->text()), b, b->text());
            // A caption with "&" already gives the button its shortcut. The shortcut is looked at
            // only when the caption has no letter, otherwise one button would be listed twice and
            // clash with itself.
            if (!b->shortcut().isEmpty() && acceleratorOf(b->text()).isEmpty()
                && b->shortcut()[0].keyboardModifiers() == Qt::AltModifier)
                add(QKeySequence(b->shortcut()[0].key()).toString(), b, b->shortcut().toString());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label answers a letter only through the control it names, its buddy. In rich text
            // "&" is ordinary text.
            if (l->buddy() && l->textFormat() != Qt::RichText)
                add(acceleratorOf(l->text()), l, l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(acceleratorOf(g->title()), g, g->title());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // One tab bar can answer several letters, one for each visible tab, so it may appear
            // under several keys.
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    add(acceleratorOf(t->tabText(i)), t, t->tabText(i));
        } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : m->actions())
                add(acceleratorOf(a->text()), m, a->text());
        }
    }
    for (QShortcut* sc : window->findChildren<QShortcut*>()) {
        auto* parent = qobject_cast<QWidget*>(sc->parent());
        // A shortcut counts if it is enabled and its parent widget is on show in this window. One
        // whose parent is not a widget is kept.
        if (!sc->isEnabled() || (parent && (parent->window() != window || !parent->isVisibleTo(window))))
            continue;
        const QKeyCombination k = sc->key()[0];
        // The modifiers must be Alt and nothing else, so Ctrl+Alt or Alt+Shift combinations do not
        // count as clashes with a plain Alt letter.
        if (k.keyboardModifiers() == Qt::AltModifier)
            add(QKeySequence(k.key()).toString(), sc, sc->key().toString());
    }
    return keys;
}

// The letters more than one control of the window answers, each with its controls.
QStringList clashes(QWidget* window, const QString& state)
{
    const QMultiMap<QString, QString> keys = acceleratorsShown(window);
    QStringList found;
    for (const QString& key : keys.uniqueKeys()) {
        const QStringList who = keys.values(key);
        // Each line gives the window, its state, the letter and all controls on it. The arguments
        // go in with one arg() call, so a "%1" within a caption is not replaced in turn.
        if (who.size() > 1)
            found << QStringLiteral("%1 (%2): Alt+%3 → %4").arg(window->objectName(), state, key, who.join(u" | "));
    }
    return found;
}

// The window in each of its states: every page of every page control in turn.
QStringList clashesInEveryState(QWidget* window)
{
    QStringList found = clashes(window, QStringLiteral("as opened"));
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        // findChildren() also reaches the tab controls of windows owned by this one. They are left
        // alone here and get their turn when their own window is passed in.
        if (pages->window() != window)
            continue;
        const int was = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            found += clashes(window, pages->objectName() + QLatin1Char('/') + pages->tabText(i));
        }
        // The page is put back before the next tab control is tried, so each one is stepped
        // through with the others in the state they opened in.
        pages->setCurrentIndex(was);
    }
    found.removeDuplicates();
    return found;
}

// A window opened modally (QDialog::exec) is closed as soon as the event loop runs.
void closeModalWindowSoon()
{
    // Has to be called before the click that opens the window. If nothing modal is open when the
    // timer fires, it does nothing, so it can also be armed where a refusal is expected.
    QTimer::singleShot(0, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
}

// Every test, and every row of a data-driven one, makes its own MainWindow and TestDatabase.
// Rights, options and rows set up in one are therefore set up again where another needs them.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void layout()
    {
        Fixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Ostrel送货单打印软件V3.2 专业版"));
        auto* pages = f.window.findChild<QTabWidget*>(QStringLiteral("pgc"));
        QStringList captions;
        // The order is part of the check, because other tests reach the pages by number: 0 flow
        // chart, 1 entry, 2 records, 3 statistics.
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        QCOMPARE(captions, (QStringList{"软件流程图", "打印送货单", "送货单记录", "统计报表"}));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(f.window.findChild<QLabel*>(QStringLiteral("wk"))->text(), weekdayName(QDate::currentDate()));
        // Fourteen toolbar buttons, each with its accelerator.
        const QList<std::pair<const char*, const char*>> buttons = {
            {"BitBtn30", "客户订单&A"}, {"BitBtn28", "进货管理&B"}, {"BitBtn35", "送货退货&C"},
            {"BitBtn17", "收款管理&D"}, {"BitBtn23", "产品资料&E"}, {"BitBtn24", "用户管理&F"},
            {"BitBtn22", "客户资料&G"}, {"BitBtn29", "供应商&H"},   {"BitBtn21", "系统设置&I"},
            {"BitBtn9", "界面设置&J"},  {"BitBtn27", "报表设置&K"}, {"BitBtn25", "备份恢复&L"},
            {"BitBtn26", "帮助&W"},     {"BitBtn3", "退出&X"}};
        for (const auto& [name, caption] : buttons) {
            QAbstractButton* b = f.button(name);
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QString::fromUtf8(caption));
            // The accelerator is the last character of each caption, so "客户订单&A" must come with
            // the shortcut Alt+A.
            const QChar key = QString::fromUtf8(caption).back();
            QCOMPARE(b->shortcut(), QKeySequence(QStringLiteral("Alt+") + key));
        }
        // The new data file's one customer is selected.
        auto* tree = f.window.findChild<QTreeView*>(QStringLiteral("trv"));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("客户名称"));
    }

    // Within one window (the main window with its pages is one) every Alt+letter opens
    // exactly one thing: two controls on one letter would only move the focus between them.
    void noTwoControlsShareAnAccelerator()
    {
        Fixture f;
        // Every window the program makes, and those made on first use from them.
        for (int id = int(WindowId::CustomerOrders); id <= int(WindowId::CustomerFinder); ++id)
            f.window.navigator().instance(WindowId(id));
        f.window.findChild<RecordsPage*>()->modifyWindow();
        f.button("BitBtn27")->click(); // the format window
        QStringList found;
        int windows = 0;
        // Goes over all widgets of the application and not just the children of the main window,
        // so windows without an owner are checked too. Menus, tooltips, the desktop and names
        // starting with "qt_" are passed over.
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isWindow() || w->windowType() == Qt::Desktop || w->windowType() == Qt::ToolTip
                || qobject_cast<QMenu*>(w) || w->objectName().startsWith(u"qt_"))
                continue;
            ++windows;
            found += clashesInEveryState(w);
        }
        // Guards the test itself: if the loops above stopped making windows, the list of clashes
        // would be empty and the test would pass without having looked at anything.
        QVERIFY(windows > 20);
        found.sort();
        // Each clash is printed on a line of its own. They are sorted first because the order of
        // allWidgets() is not fixed.
        for (const QString& clash : std::as_const(found))
            qWarning().noquote() << clash;
        QVERIFY2(found.isEmpty(), "two controls of one window answer the same Alt+letter (listed above)");
    }

    // A printer message sends the user to 打印机设置 the way it is reached: the toolbar
    // button and the button of the window it opens, by their captions.
    void printerMessagesSayWherePrinterSettingsAre()
    {
        Fixture f;
        // Takes the accelerator off the end, so "报表设置&K" becomes 报表设置. A null button gives an
        // empty text, and the comparison below fails instead of crashing.
        auto caption = [](const QAbstractButton* b) {
            return b ? QString(b->text()).remove(QRegularExpression(QStringLiteral("&.$"))) : QString();
        };
        f.button("BitBtn27")->click(); // the format window, shown without blocking
        QWidget* formats = f.window.findChild<QWidget*>(QStringLiteral("TSprnForm"));
        QVERIFY(formats && formats->isVisible());
        const QStringList texts = {WorkstationPrinter::noPrinterText(),
                                   WorkstationPrinter::missingPrinterText(QStringLiteral("P")),
                                   WorkstationPrinter::noFolderText(QStringLiteral("D"))};
        for (const QString& text : texts) {
            // The messages must hold the way in the form “A → B”, in full-width quotes. The first
            // capture is the toolbar caption, the second the caption of the button in the format
            // window, so renaming either button without the message fails here.
            const QRegularExpressionMatch way = QRegularExpression(QStringLiteral("“([^”]+) → ([^”]+)”")).match(text);
            QVERIFY2(way.hasMatch(), qPrintable(text));
            QCOMPARE(caption(f.button("BitBtn27")), way.captured(1));
            QCOMPARE(caption(formats->findChild<QAbstractButton*>(QStringLiteral("prnsetbtn"))), way.captured(2));
        }
    }

    void gates_data()
    {
        // Every button is tried with every right: 18 buttons in the three lists below and 4 rights
        // make 72 rows.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("refusal"); // empty: the gate lets the user through

        // These let 管理 through and no one else. The texts are compared character by character,
        // including whether the exclamation mark is the ASCII or the full-width one.
        const QList<std::pair<const char*, const char*>> manage = {
            {"BitBtn24", "管理权限用户才能打开用户管理!"},
            {"BitBtn22", "管理权限用户才能打开客户资料!"},
            {"BitBtn21", "管理权限用户才能打开系统设置!"},
            {"BitBtn9", "管理权限才能打开界面设置!"},
        };
        // These admit 财务 as well as 管理; the other two rights get the message given beside the
        // button.
        const QList<std::pair<const char*, const char*>> manageOrFinance = {
            {"BitBtn23", "管理权限才能打开产品资料！"},  {"SpeedButton1", "您没有权限使用此功能！"},
            {"SpeedButton7", "您没有权限使用此功能！"},  {"SpeedButton9", "您没有权限使用此功能！"},
            {"SpeedButton10", "您没有权限使用此功能！"},
        };
        // These must open for everybody, even for a user whose right is empty.
        const QStringList open = {"BitBtn30", "BitBtn28", "BitBtn35",     "BitBtn17",    "BitBtn29",
                                  "BitBtn27", "BitBtn25", "SpeedButton4", "SpeedButton5"};
        for (const QString right : {"管理", "财务", "操作", ""}) {
            // Used in the row name only, so that a row for the empty right can still be told from
            // the others in the output.
            const QString label = right.isEmpty() ? QStringLiteral("无") : right;
            for (const auto& [b, msg] : manage)
                QTest::addRow("%s %s", b, qPrintable(label))
                    << QString::fromLatin1(b) << right << (right == "管理" ? QString() : QString::fromUtf8(msg));
            for (const auto& [b, msg] : manageOrFinance)
                QTest::addRow("%s %s", b, qPrintable(label))
                    << QString::fromLatin1(b) << right
                    << (right == "管理" || right == "财务" ? QString() : QString::fromUtf8(msg));
            for (const QString& b : open)
                QTest::addRow("%s %s", qPrintable(b), qPrintable(label)) << b << right << QString();
        }
    }
    void gates()
    {
        QFETCH(QString, button);
        QFETCH(QString, right);
        QFETCH(QString, refusal);
        Fixture f(right);
        QAbstractButton* b = f.window.findChild<QAbstractButton*>(button);
        QVERIFY(b);
        // Some of the buttons open a modal window when the user is let through, and without the
        // timer click() would not return.
        closeModalWindowSoon();
        b->click();
        // A user who is let through may still see other messages, so only warnings count as a
        // refusal.
        QList<ScriptedPrompter::Shown> refusals;
        for (const auto& s : f.prompter.shown())
            if (s.icon == Prompter::Icon::Warning)
                refusals << s;
        if (refusal.isEmpty()) {
            QVERIFY2(refusals.isEmpty(), qPrintable(f.prompter.texts().join(QLatin1Char('|'))));
        } else {
            QCOMPARE(refusals.size(), 1);
            QCOMPARE(refusals[0].title, QStringLiteral("信息"));
            QCOMPARE(refusals[0].text, refusal);
            QCOMPARE(f.prompter.shown().size(), 1); // nothing else happens
        }
        // Some windows open without blocking and are still up after the click. They are closed
        // here so that they do not stay behind for the next row.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f.window)
                w->close();
    }

    void documentWindowsOpenFromTheToolbar_data()
    {
        // 客户订单, 送货退货 and 收款管理 appear twice, because the toolbar button and the spot on the flow
        // chart must lead to the same window.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("进货管理")
            << "BitBtn28"
            << "TJhForm"
            << "进货入库--过账后不能再修改，自动更新库存，有错误请开新单进行冲帐调整库存，数量可以为负数。";
        QTest::newRow("送货退货") << "BitBtn35"
                                  << "TthForm"
                                  << "送货退货";
        QTest::newRow("客户订单") << "BitBtn30"
                                  << "TddglForm"
                                  << "订单管理";
        QTest::newRow("客户订单 from the flow chart") << "SpeedButton4"
                                                      << "TddglForm"
                                                      << "订单管理";
        QTest::newRow("送货退货 from the flow chart") << "SpeedButton5"
                                                      << "TthForm"
                                                      << "送货退货";
        QTest::newRow("收款管理") << "BitBtn17"
                                  << "TSkForm"
                                  << "收款管理";
        QTest::newRow("收款管理 from the flow chart") << "SpeedButton9"
                                                      << "TSkForm"
                                                      << "收款管理";
    }

    void receivablesOpenBesideTheMainWindow()
    {
        Fixture f;
        // A maximised window would not keep the geometry set next.
        f.window.showNormal();
        // Placed away from the screen's origin so that the middle of the window and the corner of
        // the screen are far apart. Leaving frames aside, the middle is at 430,310; a window of
        // 300 by 200 in the corner would have its middle at 150,100, an offset of 280 + 210 = 490
        // against the limit of 40.
        f.window.setGeometry(220, 160, 420, 300);
        // Asking the navigator for the instance makes the window ahead of the click, so it can be
        // given a size smaller than the main window.
        f.window.navigator().instance(WindowId::Receivables)->resize(300, 200);
        f.window.findChild<QAbstractButton*>(QStringLiteral("SpeedButton10"))->click();
        auto* receivables = f.window.findChild<QWidget*>(QStringLiteral("TkhzkForm"));
        QVERIFY(receivables && receivables->isVisible());
        QCOMPARE(receivables->windowTitle(), QStringLiteral("客户账款统计"));
        QVERIFY(!receivables->isModal());
        QVERIFY(f.prompter.shown().isEmpty());
        // It opens over the middle of the main window, not in a corner of the screen.
        const QPoint offset = receivables->frameGeometry().center() - f.window.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() < 40, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        receivables->close();
    }
    void documentWindowsOpenFromTheToolbar()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        Fixture f;
        // Both stay empty if no modal window opens, and then the comparison with the form name
        // fails.
        QString shownName, shownCaption;
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shownName = m->objectName();
                shownCaption = m->windowTitle();
                m->close();
            }
        });
        f.window.findChild<QAbstractButton*>(button)->click();
        QCOMPARE(shownName, form);
        QCOMPARE(shownCaption, caption);
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // The statements open modally; with 不显示单价 set, a user who is not 管理 sees no
    // purchase prices on the purchase statement (returns keep their prices).
    void statementsOpenModally_data()
    {
        // All rows run with the option 不显示单价 set. It must hide the price in one combination alone:
        // the purchase statement for a user who is not 管理.
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("priceShown");
        QTest::newRow("purchase, 管理") << "管理" << true << true;
        QTest::newRow("purchase, 操作") << "操作" << true << false;
        QTest::newRow("returns, 操作") << "操作" << false << true;
    }
    void statementsOpenModally()
    {
        QFETCH(QString, right);
        QFETCH(bool, purchase);
        QFETCH(bool, priceShown);
        Fixture f(right);
        f.t->execute(QStringLiteral("UPDATE 销货单位 SET 不显示单价 = :y"), {{QStringLiteral("y"), true}});
        // The fixture has already started a session with the old option, so a second one is
        // started after the update. User U exists by now and is signed in directly, not inserted
        // again.
        f.window.startSession(SignIn(f.t.db()).attempt(QStringLiteral("U"), QString()).session);
        QString shownName, shownCaption;
        // Starts with the opposite of what is expected. If the timer finds no window or no grid of
        // that name, the value stays wrong and the test fails.
        bool priceVisible = !priceShown;
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shownName = m->objectName();
                shownCaption = m->windowTitle();
                // The two statements differ in the grid and in the price field: 进价 in jhdzgrid for
                // purchases, 售价 in thdzgrid for returns.
                if (auto* grid =
                        m->findChild<DataGrid*>(purchase ? QStringLiteral("jhdzgrid") : QStringLiteral("thdzgrid")))
                    priceVisible = grid->isColumnVisible(purchase ? QStringLiteral("进价") : QStringLiteral("售价"));
                m->close();
            }
        });
        // With Mode::Modal this call returns once the timer above has closed the window, so the
        // captured values are complete when they are compared.
        f.window.navigator().open(purchase ? WindowId::PurchaseStatement : WindowId::ReturnsStatement,
                                  Navigator::Mode::Modal);
        QCOMPARE(shownName, purchase ? QStringLiteral("TjhdzForm") : QStringLiteral("TthdzForm"));
        QCOMPARE(shownCaption, purchase ? QStringLiteral("进货对账单") : QStringLiteral("退货对账单"));
        QCOMPARE(priceVisible, priceShown);
        QVERIFY(f.prompter.shown().isEmpty());
    }

    void userManagementOpensOnceAndIsReused()
    {
        Fixture f;
        f.button("BitBtn24")->click();
        auto* first = f.window.findChild<QDialog*>(QStringLiteral("TepassForm"));
        QVERIFY(first && first->isVisible());
        first->close();
        f.button("BitBtn24")->click();
        // One dialog of this name after two openings means the first was shown again. The pointer
        // taken at the first opening is used further on, so closing the dialog must not delete it.
        QCOMPARE(f.window.findChildren<QDialog*>(QStringLiteral("TepassForm")).size(), 1);
        QVERIFY(first->isVisible());
        first->close();
    }

    void pageSpotsActOnlyOnTheFlowChart_data()
    {
        QTest::addColumn<QString>("spot");
        QTest::addColumn<int>("page");
        QTest::newRow("entry") << "SpeedButton2" << 1;
        QTest::newRow("records") << "SpeedButton6" << 2;
        QTest::newRow("statistics") << "SpeedButton8" << 3;
    }
    void pageSpotsActOnlyOnTheFlowChart()
    {
        QFETCH(QString, spot);
        QFETCH(int, page);
        Fixture f;
        auto* pages = f.window.findChild<QTabWidget*>(QStringLiteral("pgc"));
        auto* b = f.window.findChild<QAbstractButton*>(spot);
        // The first press is a real mouse click on the spot while the flow chart is the current
        // page, as it is when the window opens.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), page);
        // Any page except the target and the flow chart will do: page 1 uses 2, pages 2 and 3 use
        // 1. Had the spot acted, the index would have changed to its own page.
        const int other = page == 1 ? 2 : 1;
        pages->setCurrentIndex(other);
        b->click(); // not on screen now, but even a direct click must do nothing
        QCOMPARE(pages->currentIndex(), other);
    }

    void notesWindowOnTheFifthTickOnce()
    {
        Fixture f;
        // The ticks are called directly, so the test does not wait for the real timer. Four must
        // leave the window unmade, the fifth opens it.
        for (int i = 0; i < 4; ++i)
            f.window.tickNotesTimer();
        QVERIFY(!f.window.findChild<QDialog*>(QStringLiteral("TtsForm")));
        f.window.tickNotesTimer();
        auto* notes = f.window.findChild<QDialog*>(QStringLiteral("TtsForm"));
        QVERIFY(notes && notes->isVisible());
        QCOMPARE(notes->windowTitle(), QStringLiteral("说明"));
        notes->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        notes->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
        QVERIFY(!notes->isVisible());
        // Ticking the box and pressing the button must be stored for this user, in the column 提示
        // that notesWindowNotShownWhenTheUserSaidSo sets by hand.
        QVERIFY(f.t->scalar(QStringLiteral("SELECT 提示 FROM usertable WHERE 用户 = 'U'")).toBool());
        // Once the window has appeared the timer has no more work, so it must have stopped.
        QVERIFY(!f.window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    }

    // 是否显示客户 shows or hides the entry page's customer panel and the record grid's
    // address and telephone columns together.
    void customerOptionShowsThePanelAndTwoRecordColumns_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void customerOptionShowsThePanelAndTwoRecordColumns()
    {
        QFETCH(bool, shown);
        TestDatabase t;
        // The option is written before the window exists and the session starts, which the Fixture
        // would not allow. That is why this test makes its own window and signs in as Admin.
        t->execute(QStringLiteral("UPDATE 销货单位 SET 是否显示客户 = :v"), {{QStringLiteral("v"), shown}});
        MainWindow w(t.db(), DataLocation(t.folder()));
        w.startSession(SignIn(t.db()).attempt(QStringLiteral("Admin"), QString()).session);
        // isHidden() tells whether the panel itself was hidden. isVisible() would be false in both
        // rows, because this window is not shown.
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("kpan"))->isHidden(), !shown);
        DataGrid* grid = w.findChild<ostrel::RecordsPage*>()->recordGrid();
        QCOMPARE(grid->isColumnVisible(QStringLiteral("送货地址")), shown);
        QCOMPARE(grid->isColumnVisible(QStringLiteral("联系电话")), shown);
        // The other columns keep their place.
        QVERIFY(grid->isColumnVisible(QStringLiteral("送货车牌")));
        QVERIFY(grid->isColumnVisible(QStringLiteral("客户名称")));
    }

    void notesWindowNotShownWhenTheUserSaidSo()
    {
        TestDatabase t;
        // The update has no condition, so it marks every user, Admin among them.
        t->execute(QStringLiteral("UPDATE usertable SET 提示 = :t"), {{QStringLiteral("t"), true}});
        MainWindow w(t.db(), DataLocation(t.folder()));
        w.startSession(SignIn(t.db()).attempt(QStringLiteral("Admin"), QString()).session);
        // Eight ticks go well past the fifth, on which the window would otherwise open.
        for (int i = 0; i < 8; ++i)
            w.tickNotesTimer();
        QVERIFY(!w.findChild<QDialog*>(QStringLiteral("TtsForm")));
    }

    void closingMakesAReadableBackupOfTheDay()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only: a server's data is not copied at closing");
        Fixture f;
        // Written after the session has started, so finding this row in the copy proves that the
        // copy was made at closing and not earlier.
        f.t->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('备份检查')"));
        const QString day = DataLocation(f.t.folder()).dayBackupFolder(QDate::currentDate());
        QVERIFY(QDir(day).exists()); // made at start
        // The copy's progress is on screen from the first moment, before the first report
        // of a large file arrives.
        bool progressShown = false;
        // Armed before close(), which does the copying before it returns. The timer fires while
        // the copy is being made and looks for the progress window by type and title.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                    progressShown = p->windowTitle() == QStringLiteral("自动备份");
        });
        f.window.close();
        QVERIFY(progressShown);
        const QString copy = QDir(day).filePath(QStringLiteral("trfp.db"));
        QVERIFY(QFile::exists(copy));
        ConnectionSettings s;
        s.sqliteFile = copy;
        Database backup(s, Database::OpenMode::MustExist);
        // SQLite answers "ok" to this check when it finds no damage, so the copy is readable
        // throughout and not merely present.
        QCOMPARE(backup.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(backup.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = '备份检查'")).toInt(), 1);
        const auto record = f.t->rows(QStringLiteral("SELECT bk_time, bk_path FROM bktime"));
        // The record of the last backup is a single row. Its path is compared as QDir, so
        // differences in how the folder is written, such as a trailing slash, do not count.
        QCOMPARE(record.size(), 1);
        QCOMPARE(QDir(record[0].value(QStringLiteral("bk_path")).toString()), QDir(day));
        // The time has to be stored as text in this form; anything else parses to an invalid
        // QDateTime.
        QVERIFY(QDateTime::fromString(record[0].value(QStringLiteral("bk_time")).toString(),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
    }

    void backupButtonOpensTheBackupChooser()
    {
        // Run with 操作, a right that several other buttons refuse, because the backup chooser has
        // to be open to it.
        Fixture f(QStringLiteral("操作"));
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                // Name and title are joined with "|" so that one comparison covers both and shows
                // both when it fails.
                opened = m->objectName() + QLatin1Char('|') + m->windowTitle();
                m->close();
            }
        });
        f.button("BitBtn25")->click();
        QCOMPARE(opened, QStringLiteral("TsjbfForm|数据备份及恢复"));
    }

    void restartAfterRestoreLeavesTheDaysCopyAlone()
    {
        if (TestDatabase::onPostgres())
            QSKIP("SQLite files only");
        Fixture f;
        // Noted before the restart, to compare with the time afterwards.
        const QVariant recorded = f.t->scalar(QStringLiteral("SELECT bk_time FROM bktime"));
        int restarts = 0;
        // The restart goes through this function, so the test can count the calls without starting
        // a program. Returning true reports that the start succeeded.
        f.window.setRestarter([&] {
            ++restarts;
            return true;
        });
        f.window.restartAfterRestore();
        QCOMPARE(restarts, 1);
        QVERIFY(!f.window.isVisible());
        const QString day = DataLocation(f.t.folder()).dayBackupFolder(QDate::currentDate());
        // An ordinary close writes trfp.db into the day's folder and records the time, as
        // closingMakesAReadableBackupOfTheDay shows. After a restore neither may happen, so the
        // file must be absent and the recorded time unchanged.
        QVERIFY(!QFile::exists(QDir(day).filePath(QStringLiteral("trfp.db"))));
        QCOMPARE(f.t->scalar(QStringLiteral("SELECT bk_time FROM bktime")), recorded);
    }

    // A restart that cannot start the program says so: the data is restored, the program is not running.
    void restartThatFailsToStartSaysSo()
    {
        Fixture f;
        f.window.setRestarter([] { return false; });
        // Drops messages left from opening the session, so that the count of one below refers to
        // the restart alone.
        f.prompter.clear();
        f.window.restartAfterRestore();
        // The window closes even when the new start fails, which leaves the message as the user's
        // only hint about what to do.
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.prompter.shown().size(), 1);
        QVERIFY2(f.prompter.texts().constFirst().contains(QStringLiteral("请重新启动本程序")),
                 qPrintable(f.prompter.texts().join(QLatin1Char('|'))));
    }

    // Another workstation restores the server's data: this one says so and starts again.
    void anotherWorkstationsRestoreRestartsTheProgram()
    {
        if (!TestDatabase::onPostgres())
            QSKIP("a data file is not restored while another program has it open");
        Fixture f;
        int restarts = 0;
        f.window.setRestarter([&] {
            ++restarts;
            return true;
        });
        const QString folder = f.t.folder() + QStringLiteral("/old");
        // A second connection to the same data plays the other workstation; the window under test
        // keeps its own.
        const std::unique_ptr<Database> other = f.t.openSecond();
        // backupInto() and the problem field report an error as text. Comparing with an empty
        // string therefore means success and prints the error otherwise.
        QCOMPARE(DataBackup(*other).backupInto(folder), QString());
        QCOMPARE(DataBackup(*other).restoreFrom(folder + QStringLiteral("/trfp.db")).problem, QString());
        // The news of the restore reaches this window through the event loop, so the macro keeps
        // processing events until the count is 1 or the time runs out.
        QTRY_COMPARE(restarts, 1);
        QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("服务器上的数据已经由工作站")),
                 qPrintable(f.prompter.lastText()));
        QVERIFY(!f.window.isVisible());
    }

    void customerSearchSelectsTheFirstNodeContainingTheFoundName()
    {
        Fixture f;
        // The search finds 华联 first, but 广州华联 (below the first customer) comes earlier in the tree.
        f.t->execute(QStringLiteral("INSERT INTO cust (客户名称, FatherId) VALUES ('华联', 0)"));
        f.t->execute(QStringLiteral(
            "INSERT INTO cust (客户名称, FatherId) SELECT '广州华联', psid FROM cust WHERE 客户名称 = '客户名称'"));
        f.window.rebuildCustomerTree();
        // Puts the selection on 华联 itself, so that the search has to move it. If typing had no
        // effect, the tree would still show 华联 and the comparison would fail.
        f.window.customerPanel()->selectPsid(
            f.t->scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = '华联'")).toLongLong());
        // The spy is made after the rebuild and the selection above, so it does not pick up their
        // signals.
        QSignalSpy selected(&f.window, &MainWindow::customerSelected);
        // Setting the text is enough; the search follows the typing and needs no Enter key or
        // button.
        f.window.findChild<QLineEdit*>(QStringLiteral("Lnode"))->setText(QStringLiteral("华联"));
        auto* tree = f.window.findChild<QTreeView*>(QStringLiteral("trv"));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("广州华联"));
        QVERIFY(!selected.isEmpty());
        // The last signal counts, since the selection may pass through other nodes on its way. Its
        // second argument is the customer's name.
        QCOMPARE(selected.last().at(1).toString(), QStringLiteral("广州华联"));
        // The saved notes follow the name the search matched.
        auto* records = f.window.findChild<ostrel::RecordsPage*>();
        QVERIFY(records);
        f.t->execute(QStringLiteral("INSERT INTO shd (送货单号, 客户名称, 状态) VALUES ('0001', '华联', '未打印')"));
        f.t->execute(
            QStringLiteral("INSERT INTO shd (送货单号, 客户名称, 状态) VALUES ('0002', '广州华联', '未打印')"));
        // The trailing blank makes the text differ from the one already there, because a QLineEdit
        // set to the same text sends no change signal. The blank must not alter the match: note
        // 0001 of 华联 is listed, 0002 of 广州华联 is not.
        f.window.findChild<QLineEdit*>(QStringLiteral("Lnode"))->setText(QStringLiteral("华联 "));
        QTRY_COMPARE(records->records()->rowCount(), 1);
        QCOMPARE(records->records()->number(0), QStringLiteral("0001"));
    }

    void productMenuItemAndProductsButtonOpenTheProductWindow_data()
    {
        QTest::addColumn<bool>("fromMenu"); // the menu item "商品资料", or the entry page's "&M商品"
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        // Two ways in and four rights make eight rows. 管理 and 财务 get in; 操作 and an empty right are
        // refused in the same words by both ways.
        for (const bool menu : {true, false}) {
            const char* what = menu ? "menu item" : "products button";
            QTest::addRow("%s, 管理", what) << menu << QStringLiteral("管理") << true;
            QTest::addRow("%s, 财务", what) << menu << QStringLiteral("财务") << true;
            QTest::addRow("%s, 操作", what) << menu << QStringLiteral("操作") << false;
            QTest::addRow("%s, no right", what) << menu << QString() << false;
        }
    }
    void productMenuItemAndProductsButtonOpenTheProductWindow()
    {
        QFETCH(bool, fromMenu);
        QFETCH(QString, right);
        QFETCH(bool, opens);
        Fixture f(right);
        // One product is needed so that pickRow(0) further down has a row to act on.
        f.t->insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), QStringLiteral("P1")}}, QStringLiteral("编号"));
        // Wraps the two ways in, so that everything checked after open() is the same for both.
        auto open = [&] {
            if (fromMenu) {
                auto* item = f.window.findChild<QAction*>(QStringLiteral("productsMenuItem"));
                QVERIFY(item);
                QCOMPARE(item->text(), QStringLiteral("商品资料"));
                item->trigger();
            } else {
                // The button is on the note page and counts as visible to the window only while
                // that page is the current one.
                f.window.findChild<QTabWidget*>(QStringLiteral("pgc"))->setCurrentIndex(MainWindow::NotePage);
                QAbstractButton* b = f.button("spzlButton");
                QVERIFY(b);
                QCOMPARE(b->text(), QStringLiteral("&M商品"));
                QVERIFY(b->isVisibleTo(&f.window));
                b->click();
            }
        };
        open();
        // May be null after a refusal, as the window need not have been made. The check for a
        // refused user allows for both cases.
        auto* products = f.window.findChild<ProductWindow*>(QStringLiteral("TSpForm"));
        if (!opens) {
            QCOMPARE(f.prompter.shown().size(), 1);
            QCOMPARE(f.prompter.shown().at(0).title, QStringLiteral("信息"));
            QCOMPARE(f.prompter.shown().at(0).icon, Prompter::Icon::Warning);
            QCOMPARE(f.prompter.lastText(), QStringLiteral("管理权限才能打开产品资料！"));
            QVERIFY(!products || !products->isVisible());
            return;
        }
        QVERIFY(f.prompter.shown().isEmpty());
        QVERIFY(products && products->isVisible());
        // The window blocks the rest of the program, yet the call that opened it has returned: it
        // is shown without an event loop of its own, so no timer is needed to close it.
        QCOMPARE(products->windowModality(), Qt::ApplicationModal);
        // The menu item gives the plain list; the button browses and edits in mode "xg".
        QCOMPARE(products->pickMode(), fromMenu ? ProductPickMode::Browse : ProductPickMode::Edit);
        // The label cz shows the mode: empty for the plain list, "xg" for editing.
        QCOMPARE(products->findChild<QLabel*>(QStringLiteral("cz"))->text(),
                 fromMenu ? QString() : QStringLiteral("xg"));
        QVERIFY(!products->grid()->isColumnVisible(QStringLiteral("选择")));
        QVERIFY(products->grid()->isColumnVisible(QStringLiteral("单位")));
        QVERIFY(!products->findChild<QAbstractButton*>(QStringLiteral("szsp"))->isVisibleTo(products));
        // A double click in mode "xg" picks nothing: the window stays open.
        QCOMPARE(products->list().model()->rowCount(), 1);
        products->pickRow(0);
        QVERIFY(products->isVisible());
        products->close();
        // The toolbar's entry opens the same window as the plain list again.
        f.button("BitBtn23")->click();
        QCOMPARE(products->pickMode(), ProductPickMode::Browse);
        products->close();
    }

    // Without a user guide "帮助" says where the guide belongs; "计算器" starts the desktop's
    // calculator when the search path has one and says so when it has none.
    void helpAndCalculatorSayWhatIsMissing()
    {
        Fixture f;
        // An empty folder becomes the whole search path, so no calculator of the machine running
        // the test can be found. The old path is kept to be put back further down.
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        f.window.startCalculator();
        QCOMPARE(f.prompter.texts(), QStringList{MainWindow::noCalculatorText()});

        const QString started = bin.filePath(QStringLiteral("started"));
        // Under the name kcalc the folder now holds a small shell script that writes a file when
        // it runs. It names its shell by full path and uses the shell's own echo, so it works with
        // the reduced search path.
        QFile calculator(bin.filePath(QStringLiteral("kcalc")));
        QVERIFY(calculator.open(QIODevice::WriteOnly));
        calculator.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(started).toUtf8());
        calculator.close();
        // A new file is not executable, and the search would pass it over without this permission.
        calculator.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(MainWindow::calculatorProgram(), calculator.fileName());
        f.prompter.clear();
        f.window.startCalculator();
        // The path is put back as soon as the calculator has been started; the running script
        // keeps the environment it was given.
        qputenv("PATH", path);
        // The script runs as a separate process and writes its file in its own time, so the test
        // waits for the file.
        QTRY_VERIFY(QFile::exists(started));
        QVERIFY(f.prompter.shown().isEmpty());

        f.window.showHelpDocument();
        // The guide belongs in a folder beside the program, and the message must name that full
        // path in the platform's notation.
        const QString expected =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("guide/index.html"));
        QCOMPARE(MainWindow::helpDocumentPath(), expected);
        QCOMPARE(f.prompter.texts(), QStringList{MainWindow::noHelpText(QDir::toNativeSeparators(expected))});
        QVERIFY(f.prompter.lastText().contains(QCoreApplication::applicationDirPath()));
    }

    void clickingACustomerOnTheFlowChartOpensTheEntryPage()
    {
        Fixture f;
        auto* tree = f.window.findChild<QTreeView*>(QStringLiteral("trv"));
        auto* pages = f.window.findChild<QTabWidget*>(QStringLiteral("pgc"));
        // Before the window is on screen the tree may not be laid out, and the rectangle of the
        // row would be of no use for a click.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QRect r = tree->visualRect(tree->currentIndex());
        // visualRect() is given in the coordinates of the viewport, so the click goes there and
        // not to the tree widget around it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(pages->currentIndex(), 1);
        // From any page but the flow chart, a click selects a customer without turning the page:
        // starting from page 2, page 2 must remain.
        pages->setCurrentIndex(2);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(pages->currentIndex(), 2);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
