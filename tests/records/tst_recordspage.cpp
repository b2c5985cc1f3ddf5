/*
 * Runs a RecordsPage against a test database and checks its two grids, footers, prompts and the
 * stored rows after each action. Widgets and menu actions are found by object name, a note is made
 * current with setCurrentCell before an action works on it, and yes or no answers are scripted
 * before the trigger that asks. Some results arrive later through the event loop and are awaited
 * with QTRY_COMPARE, while plain QCOMPARE demands them at once. Modal windows are driven by a
 * runner or a zero timer set up beforehand, and the midnight tests replace the page's clock.
 */
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "printing/FormatWindow.h"
#include "printing/PrintLogWindow.h"
#include "records/NoteCopier.h"
#include "records/NoteEditWindow.h"
#include "records/NoteEditor.h"
#include "records/RecordList.h"
#include "records/RecordsPage.h"
#include "records/StatusLegend.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/Prompter.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <array>
#include <cmath>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Stores a note with one line of product A, quantity 2, whose 金额 equals the note's total. 售价 and
// 折扣 are left out, so a test that has the line recalculated must fill them first, and 已收金额 is left
// out too, which counts as nothing received.
void addNote(Database& db, const QString& number, const QString& status, const QString& customer, double total)
{
    db.insert(QStringLiteral("shd"),
              {{QStringLiteral("送货单号"), number},
               {QStringLiteral("状态"), status},
               {QStringLiteral("客户名称"), customer},
               {QStringLiteral("日期"), QStringLiteral("2024年05月01日")},
               {QStringLiteral("总金额"), total}},
              QStringLiteral("rid"));
    db.insert(QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), number},
               {QStringLiteral("商品编号"), QStringLiteral("A")},
               {QStringLiteral("数量"), 2.0},
               {QStringLiteral("金额"), total}},
              QStringLiteral("spid"));
}

// The search is recursive, so actions belonging to submenus below the menu are found as well. An
// unknown name gives null.
QAction* action(QMenu* menu, const char* name)
{
    return menu->findChild<QAction*>(QString::fromLatin1(name));
}

// Finds a note by its number, since rows move with sorting, filtering and reloading. With 0002
// listed above 0001, asking for 0001 gives 1; a number not among the loaded rows gives -1.
int rowOf(RecordList* list, const QString& number)
{
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->number(i) == number)
            return i;
    return -1;
}

// Which way the sort marker painted on a title points, read from the pixels
// right of the title text: +1 ▲ (wider at the bottom), -1 ▼, 0 none.
int paintedArrow(QHeaderView* header, int section)
{
    // sectionViewportPosition takes the scroll offset into account, so the caller has to scroll
    // the column into view before the grab shows it.
    const int x = header->sectionViewportPosition(section);
    const int w = header->sectionSize(section);
    const QImage img = header->viewport()->grab(QRect(x, 0, w, header->height())).toImage();
    const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
    // Takes the title as centred and starts 3 pixels after its end: in a section 100 wide with a
    // title 40 wide that is 50 + 20 + 3 = 73. Starting further left would count the title's own
    // strokes as part of the marker.
    const int from = w / 2 + header->fontMetrics().horizontalAdvance(title) / 2 + 3;
    int top = -1, bottom = -1, topWidth = 0, bottomWidth = 0;
    // The outermost two pixel rows are skipped because section borders are drawn there and would
    // pass for the top or bottom of the marker.
    for (int y = 2; y < img.height() - 2; ++y) {
        int dark = 0;
        // Adds 1 for each pixel darker than mid grey, which gives the width of the marker in this
        // pixel row.
        for (int px = from; px < w - 2; ++px)
            dark += qGray(img.pixel(px, y)) < 128;
        if (dark == 0)
            continue;
        // The first row with dark pixels fixes the top, and each later one replaces the bottom, so
        // after the loop the two widths belong to the marker's outer rows.
        if (top < 0) {
            top = y;
            topWidth = dark;
        }
        bottom = y;
        bottomWidth = dark;
    }
    // A direction needs at least two dark rows. A width of 1 at the top and 7 at the bottom gives
    // +1, the reverse gives -1, and equal widths, as of a plain bar, give 0.
    if (top < 0 || bottom == top)
        return 0;
    return bottomWidth > topWidth ? 1 : bottomWidth < topWidth ? -1 : 0;
}

// The CIE76 difference of two colours: about 2 is just noticeable, above 20
// two colours are not taken for one another at a glance.
double colourDifference(const QColor& a, const QColor& b)
{
    // Turns an sRGB colour into CIE L*a*b*: the gamma is undone, the linear values are mixed to
    // XYZ relative to the white point, and f is applied. For white y is 1, so L is 116 × 1 − 16 =
    // 100.
    auto lab = [](const QColor& c) {
        auto linear = [](double u) { return u > 0.04045 ? std::pow((u + 0.055) / 1.055, 2.4) : u / 12.92; };
        const double r = linear(c.redF()), g = linear(c.greenF()), bl = linear(c.blueF());
        const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
        const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
        // Near zero a straight line replaces the cube root, which would become infinitely steep
        // there. For t = 0 it gives 16/116, so black comes out at L = 0. The literal 16.0 keeps
        // the division from being done in integers.
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    // The straight distance in Lab space; black against white gives about 100, as practically only
    // L differs.
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}
} // namespace

// The tests share no members. Each declares its database before its page, so the page is destroyed
// first and never outlives the database it reads.
class TestRecordsPage : public QObject {
    Q_OBJECT
private slots:
    // Takes one page through both kinds of filter read, the immediate one and the one running
    // beside the page, and then through reload, footer sums, line grid and drop-down choices.
    void typingInAFilterListsAtOnce()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 10);
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 20);
        RecordsPage page(tdb.db());
        page.openFirstList();
        QCOMPARE(page.records()->rowCount(), 2);
        // A text an index answers lists at once.
        auto* customer = page.findChild<QLineEdit*>(QStringLiteral("khedit"));
        customer->insert(QStringLiteral("乙公司")); // as typed
        QCOMPARE(page.records()->rowCount(), 1);
        QCOMPARE(page.records()->number(0), QStringLiteral("0002"));
        // One too short for the index is read beside the page, which shows it is searching;
        // a text typed meanwhile replaces it, and the list never shows the rows before.
        QStringList shown;
        // Collects every number the list holds after each reset from here on. The later comparison
        // with 0002 alone shows that the abandoned search for 甲, which fits 0001, never reached
        // the list.
        connect(page.records(), &QAbstractItemModel::modelReset, &page, [&] {
            for (int i = 0; i < page.records()->rowCount(); ++i)
                shown << page.records()->number(i);
        });
        auto* searching = page.findChild<QLabel*>(QStringLiteral("searching"));
        customer->setText(QStringLiteral("甲"));
        // Checked straight after setText, without running the event loop in between, so the page
        // is caught while it is still searching. The earlier rows must already be gone.
        QCOMPARE(page.records()->rowCount(), 0);
        QVERIFY(searching->isVisibleTo(&page));
        customer->setText(QStringLiteral("乙"));
        // QTRY_COMPARE keeps processing events until the value fits or its timeout passes, which
        // is what lets the result of the background read be delivered.
        QTRY_COMPARE(page.records()->rowCount(), 1);
        QCOMPARE(page.records()->number(0), QStringLiteral("0002"));
        QVERIFY(!searching->isVisibleTo(&page));
        QCOMPARE(shown, QStringList{QStringLiteral("0002")});
        // Read again (after a change), such a list comes back on the note that was current.
        customer->setText(QStringLiteral("司"));
        // 司 occurs in both customer names, so both notes are listed, and one character again takes
        // the read beside the page.
        QTRY_COMPARE(page.records()->rowCount(), 2);
        QCOMPARE(page.records()->number(1), QStringLiteral("0001")); // by number, newest first
        // The second row is made current on purpose: a list that simply fell back to its first row
        // after the reload would be noticed.
        page.recordGrid()->setCurrentCell(1, 1);
        page.reload();
        QVERIFY(page.records()->isReading());
        QTRY_COMPARE(page.records()->rowCount(), 2);
        QCOMPARE(page.recordGrid()->currentRow(), 1);
        customer->setText(QStringLiteral("乙"));
        QTRY_COMPARE(page.records()->rowCount(), 1);
        // The sums follow once typing pauses.
        QTRY_COMPARE(page.recordGrid()->footerText(QStringLiteral("总金额")), QStringLiteral("20.00"));
        QCOMPARE(page.recordGrid()->cellText(0, QStringLiteral("总金额")), QStringLiteral("20.00")); // as the footer
        // The lines of the current note follow it.
        page.recordGrid()->setCurrentCell(0, 1);
        QCOMPARE(page.lineGrid()->model()->rowCount(), 1);
        QCOMPARE(page.recordGrid()->columnTitle(QStringLiteral("录入人员")), QStringLiteral("开单人员"));
        QVERIFY(!page.recordGrid()->isColumnVisible(QStringLiteral("欠款金额")));
        // The drop-downs fill when their read beside the page arrives.
        page.fillChoiceLists();
        // The expected choices come from the table itself, each value once and in sorted order.
        QTRY_COMPARE(page.findChild<FilterBox*>(QStringLiteral("khedit"))->choices(),
                     tdb->texts(QStringLiteral("SELECT DISTINCT 客户名称 FROM shd ORDER BY 客户名称")));
        // Compared without waiting, so the statuses must have arrived no later than the customers
        // awaited just above.
        QCOMPARE(page.findChild<FilterBox*>(QStringLiteral("ztedit"))->choices(),
                 tdb->texts(QStringLiteral("SELECT DISTINCT 状态 FROM shd ORDER BY 状态")));
    }

    // A note with several lines is listed once, and the footer counts it once,
    // whether the product search is filled or cleared again.
    void productSearchTypedThenClearedListsEachNoteOnce()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 8.85);
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 20);
        addNote(tdb.db(), QStringLiteral("0003"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 5);
        // With the line from addNote these five make six; they have no 金额, as only the number of
        // lines matters here.
        for (int i = 0; i < 5; ++i) // 0001 has six lines of A
            tdb->insert(QStringLiteral("shdsp"),
                        {{QStringLiteral("送货单号"), QStringLiteral("0001")}, {QStringLiteral("商品编号"), QStringLiteral("A")}},
                        QStringLiteral("spid"));
        RecordsPage page(tdb.db());
        page.openFirstList();
        auto* search = page.findChild<QLineEdit*>(QStringLiteral("sploc"));
        auto* customer = page.findChild<QLineEdit*>(QStringLiteral("khedit"));
        // This filter fits 0001 and 0003 but not 0002, which makes it visible below whether it is
        // in force.
        customer->setText(QStringLiteral("甲"));

        // A lower-case a has to find product A. All three notes contain it, and 0002 of 乙公司 is
        // listed too, so the product search sets the customer filter aside. The footer is 8.85 +
        // 20 + 5 = 33.85; counting 0001 once per line would give 78.10.
        QTest::keyClicks(search, QStringLiteral("a"));
        // Rows not loaded yet are missing from rowCount(), so they are fetched before counting.
        page.records()->fetchAll();
        QCOMPARE(page.records()->rowCount(), 3);
        QTRY_COMPARE(page.recordGrid()->footerText(QStringLiteral("总金额")), QStringLiteral("33.85"));

        // Cleared: the list of the query box again (its customer filter in force).
        QTest::keyClick(search, Qt::Key_Backspace);
        page.records()->fetchAll();
        QStringList listed;
        for (int i = 0; i < page.records()->rowCount(); ++i)
            listed << page.records()->number(i);
        QCOMPARE(listed, (QStringList{"0003", "0001"}));
        // Only the notes of 甲公司 are left: 8.85 + 5 = 13.85, with 0001 counted once in spite of its
        // six lines.
        QTRY_COMPARE(page.recordGrid()->footerText(QStringLiteral("总金额")), QStringLiteral("13.85"));
    }

    // Every shown title sorts; the first click sorts descending, the next
    // ascending, and the marker drawn on the title points the way the rows go.
    void everyTitleSortsAndItsMarkerTellsTheOrder()
    {
        TestDatabase tdb;
        const QStringList fields = RecordList::fields();
        // Ranks 2, 3, 1: listed by number (newest first) no other column is in order yet.
        for (int rank : {2, 3, 1}) {
            // Gives each filled column a value that rises with the rank: rank 3 yields 3-1, 30.5
            // or 2024年05月03日. No two notes share a value in a column, so the expected order is
            // strict and the test needs no rule for ties.
            QVariantMap note;
            for (const QString& f : fields) {
                // 选择 gets no value, so it would have nothing to sort by.
                if (f == QStringLiteral("选择"))
                    continue;
                if (f == QStringLiteral("总金额") || f == QStringLiteral("已收金额") || f == QStringLiteral("欠款金额"))
                    note.insert(f, 10.0 * rank + 0.5);
                else if (f == QStringLiteral("日期"))
                    note.insert(f, QStringLiteral("2024年05月0%1日").arg(rank));
                else
                    note.insert(f, QStringLiteral("%1-%2").arg(rank).arg(4 - rank));
            }
            // Inserting into a QVariantMap replaces an existing key, so this number wins over
            // whatever the loop put there.
            note.insert(QStringLiteral("送货单号"), QStringLiteral("000%1").arg(rank));
            tdb->insert(QStringLiteral("shd"), note, QStringLiteral("rid"));
        }
        RecordsPage page(tdb.db());
        page.resize(1400, 700);
        page.show();
        // The markers are judged by painted pixels, so the page has to be on screen with its final
        // geometry before the titles are examined.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.openFirstList();
        DataGrid* grid = page.recordGrid();
        QHeaderView* header = grid->view()->horizontalHeader();
        // Reads a column from top to bottom out of the list itself, so the order checked is that
        // of the rows and not of the view.
        auto order = [&](const QString& field) {
            QList<QVariant> values;
            for (int r = 0; r < page.records()->rowCount(); ++r)
                values << page.records()->value(r, field);
            return values;
        };
        int checked = 0;
        for (const QString& field : fields) {
            if (!grid->isColumnVisible(field))
                continue;
            const int column = grid->columnOf(field);
            const bool numeric = field == QStringLiteral("总金额");
            for (const Qt::SortOrder expected : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                // Emits the signal a click on the title would cause. The two passes count as first
                // and second click on the column, so descending must stay ahead of ascending in
                // the loop.
                emit header->sectionClicked(column);
                // paintedArrow reads the header's viewport, where a column scrolled out of sight
                // cannot be seen. Processing events lets the scrolling and layout settle before
                // the grab.
                grid->view()->scrollTo(grid->view()->model()->index(0, column));
                QCoreApplication::processEvents();
                const QList<QVariant> values = order(field);
                QCOMPARE(values.size(), 3);
                for (int r = 1; r < values.size(); ++r) {
                    // Only 总金额 is compared as a number. Elsewhere text order is enough, because
                    // the leading rank has a single digit: 1-3 < 2-2 < 3-1. The numeric branch has
                    // no result for equal amounts, which the ranks rule out.
                    const int cmp = numeric ? (values[r - 1].toDouble() < values[r].toDouble() ? -1 : 1)
                                            : QString::compare(values[r - 1].toString(), values[r].toString());
                    QVERIFY2(expected == Qt::AscendingOrder ? cmp < 0 : cmp > 0, qPrintable(field));
                }
                // Ascending rows require the marker that widens downwards, descending rows the
                // opposite one.
                QVERIFY2(paintedArrow(header, column) == (expected == Qt::AscendingOrder ? 1 : -1), qPrintable(field));
            }
            ++checked;
        }
        // Hidden columns are skipped above, so without this count the test would also pass if few
        // or none were shown. The number has to change when a column is shown or hidden by
        // default.
        QCOMPARE(checked, 19); // every shown column of the record grid
    }

    // Triggers one status change that is refused and one that is carried out, and reads the result
    // from the list each time.
    void statusMenuRefusesAndMarks()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        Session clerk;
        clerk.storedName = QStringLiteral("小王");
        // The session must be set before the menu is used: the refusal of N18 depends on the
        // user's rights, and the name stored as 签回人员 comes from storedName.
        page.setSession(clerk);
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);

        action(page.statusMenu(), "N18")->trigger();
        QCOMPARE(prompter.lastText(), QStringLiteral("管理权限用户才能将送货单改为已作废状态,!"));
        // A refusal has to leave the status as it was, not only show the message.
        QCOMPARE(page.records()->value(0, QStringLiteral("状态")).toString(), QStringLiteral("已打印"));

        action(page.statusMenu(), "MenuItem3")->trigger();
        QCOMPARE(page.records()->value(0, QStringLiteral("状态")).toString(), QStringLiteral("已签回"));
        QCOMPARE(page.records()->value(0, QStringLiteral("签回人员")).toString(), QStringLiteral("小王"));
        QCOMPARE(RecordsPage::statusColor(QStringLiteral("已签回")), QColor(210, 130, 210));
        // An unknown status yields an invalid QColor rather than some default colour, so callers
        // can tell that there is none.
        QVERIFY(!RecordsPage::statusColor(QStringLiteral("其它")).isValid());
    }

    // A coloured row is never taken for the selected one, the statuses stay
    // apart from each other, and the page shows which colour means what.
    void statusColoursStandApartAndHaveALegend()
    {
        // Selection highlights: this palette's and those of the common desktops, strong and light.
        const QList<QColor> selections{QApplication::palette().color(QPalette::Highlight),
                                       QColor(0, 120, 215),   QColor(204, 232, 255), QColor(229, 243, 255),
                                       QColor(179, 215, 255), QColor(48, 140, 198),  QColor(53, 132, 228)};
        const QStringList statuses = NoteStatus::all();
        for (int i = 0; i < statuses.size(); ++i) {
            // Each status colour is measured first against the selection colours and then against
            // the other statuses; a missing entry would already fail as invalid.
            const QColor c = RecordsPage::statusColor(statuses[i]);
            QVERIFY2(c.isValid(), qPrintable(statuses[i]));
            for (const QColor& selected : selections)
                QVERIFY2(colourDifference(c, selected) > 20, qPrintable(statuses[i] + QLatin1Char(' ') + selected.name()));
            // Comparing only with earlier statuses covers each pair once and keeps a colour from
            // being compared with itself: index 2 is checked against 0 and 1.
            for (int j = 0; j < i; ++j)
                QVERIFY2(colourDifference(c, RecordsPage::statusColor(statuses[j])) > 20,
                         qPrintable(statuses[i] + QLatin1Char(' ') + statuses[j]));
        }

        TestDatabase tdb;
        // One note per status, so the page, and the picture taken of it on request, contains each
        // row colour.
        for (int i = 0; i < statuses.size(); ++i)
            addNote(tdb.db(), QStringLiteral("000%1").arg(i + 1), statuses[i], QStringLiteral("甲公司"), 10.0 * (i + 1));
        RecordsPage page(tdb.db());
        page.resize(1200, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.openFirstList();
        page.fillChoiceLists();
        // Writes a picture only when the variable is set. QPixmap does not create the directory,
        // and the result of saving is not checked, so a missing directory does not fail the test.
        if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR"))
            page.grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR") + QStringLiteral("/records.png"));
        auto* legend = page.findChild<StatusLegend*>(QStringLiteral("statusLegend"));
        QVERIFY(legend && legend->isVisible());
        QStringList shown;
        for (QLabel* chip : legend->findChildren<QLabel*>(QStringLiteral("legendChip"))) {
            // The chip is identified by its status property, and its text must then say the same.
            const QString status = chip->property("status").toString();
            shown << status;
            QCOMPARE(chip->text(), status);
            // The chip is painted in the row colour (sampled inside its border, off the text).
            const QImage image = chip->grab().toImage();
            QCOMPARE(QColor(image.pixel(3, 3)), RecordsPage::statusColor(status));
        }
        // Order and number count as well: one chip for each status, in the sequence of
        // NoteStatus::all().
        QCOMPARE(shown, statuses);
    }

    // The buttons between the grids show their whole captions with room to
    // spare, at the page's narrowest and at the width the main window gives it.
    void stripButtonsFitTheirCaptions()
    {
        TestDatabase tdb;
        RecordsPage page(tdb.db());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Width 0 stands for the narrowest page, since qMax then picks the minimum size hint. 960
        // is raised in the same way should the hint be larger.
        for (const int width : {0, 960}) {
            page.resize(qMax(width, page.minimumSizeHint().width()), 600);
            QCoreApplication::processEvents();
            if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR"))
                page.grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR") + QStringLiteral("/records-%1.png").arg(width));
            for (const char* name : {"BitBtn13", "BitBtn12", "BitBtn7", "BitBtn6"}) {
                auto* b = page.findChild<QPushButton*>(QString::fromLatin1(name));
                // With TextShowMnemonic the text is measured as painted, so the & that marks the
                // shortcut letter adds no width.
                const int text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
                // Asks for at least 20 pixels beyond the text: a caption 80 wide needs a button of
                // 100.
                QVERIFY2(b->width() >= text + 20, name);
                // Maps the button's right edge to the page. A button can be wide enough for its
                // caption and still reach beyond the page, which the width check alone would miss.
                QVERIFY2(b->mapTo(&page, QPoint(b->width(), 0)).x() <= page.width(), name);
            }
        }
    }

    // Clicks print three times: the first window is closed without printing, the second click is
    // the first print, and the third is a reprint. The stock goes from 10 to 10 − 2 = 8 and must
    // stay there.
    void recordPrintCountsOutOnce()
    {
        // A note saved to print later is counted out by its first record print only.
        TestDatabase tdb;
        // The product needs a stock record under the same 商品编号 as the note's line, otherwise there
        // would be no figure to count down.
        tdb.db().insert(QStringLiteral("sp"),
                        {{QStringLiteral("商品编号"), QStringLiteral("A")}, {QStringLiteral("库存"), 10.0}},
                        QStringLiteral("编号"));
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        int shown = 0;
        // The runner takes the place of the modal window, and calling pagesPrinted() in it is what
        // reports a print. The counter is captured by reference, so it tells the calls apart and
        // can be checked afterwards.
        FormatWindow::setModalRunner([&shown](FormatWindow& w) {
            if (++shown > 1) // the first time the user closes the window without printing
                w.pagesPrinted();
        });
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);
        auto* print = page.findChild<QPushButton*>(QStringLiteral("BitBtn7"));
        QCOMPARE(print->text(), QStringLiteral("送货单记录打印&P"));
        print->click();
        QCOMPARE(page.records()->value(0, QStringLiteral("状态")).toString(), QStringLiteral("未打印"));
        print->click();
        print->click();
        // The runner is static and refers to the local counter, so it has to be reset before that
        // goes out of scope and before another test opens a format window.
        FormatWindow::setModalRunner({});
        QCOMPARE(shown, 3);
        QCOMPARE(page.records()->value(0, QStringLiteral("状态")).toString(), QStringLiteral("已打印"));
        QCOMPARE(tdb.db().scalar(QStringLiteral("SELECT 库存 FROM sp")).toDouble(), 8.0);

        // The menu's print log lists both prints, the second as a reprint.
        QTableWidget* table = nullptr;
        QString summary;
        // The checks run while the log window is being shown. A failing check inside the lambda
        // leaves only the lambda, so table also serves as the sign that it was called. The summary
        // is copied out as text, so nothing is read from the window after the call.
        page.setPrintLogShower([&](PrintLogWindow& w) {
            table = w.findChild<QTableWidget*>(QStringLiteral("printLogTable"));
            summary = w.findChild<QLabel*>(QStringLiteral("printLogSummary"))->text();
            QVERIFY(w.windowTitle().contains(QStringLiteral("0001")));
            QCOMPARE(table->rowCount(), 2);
            QCOMPARE(table->item(0, 1)->text(), QStringLiteral("首次"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("补打"));
            QCOMPARE(table->item(1, 2)->text(), QStringLiteral("记录打印"));
        });
        action(page.statusMenu(), "printLogAction")->trigger();
        QVERIFY(table);
        // Two entries for three clicks: the window closed without printing is not logged, and one
        // of the two prints is a reprint.
        QCOMPARE(summary, QStringLiteral("共打印 2 次，其中补打 1 次。"));
    }

    // Scans four codes: 0001 and 0002 are signed back, 0003 is refused because it is still 未打印,
    // and the second 0001 is reported as done before. The count therefore ends at 2, not 4.
    void scanningSignsBackAStackAndCountsIt()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 10);
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 20);
        addNote(tdb.db(), QStringLiteral("0003"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 30);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.show();
        auto* box = page.findChild<QLineEdit*>(QStringLiteral("scanSignBack"));
        auto* result = page.findChild<QLabel*>(QStringLiteral("scanSignBackResult"));
        auto* count = page.findChild<QLabel*>(QStringLiteral("scanSignBackCount"));
        QVERIFY(box && result && count);
        // A scanner types the code and Enter.
        for (const char* scanned : {"0001", "0003", "0002", "0001"}) {
            box->setFocus();
            QTest::keyClicks(box, QString::fromLatin1(scanned));
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(page.scanSignedCount(), 2);
        QCOMPARE(count->text(), QStringLiteral("本次已签回 2 张"));
        // The label speaks of the last scan, which was the repeated 0001.
        QVERIFY(result->text().contains(QStringLiteral("已经签回过")));
        // The box must be empty after Enter, or the next code would be appended to the one before.
        QVERIFY(box->text().isEmpty());
        QVERIFY(prompter.shown().isEmpty()); // no dialog to click away between copies
        const int first = rowOf(page.records(), QStringLiteral("0001"));
        // The list may show the new status only after events have run, so the first comparison
        // waits; the two that follow rely on the list being up to date by then.
        QTRY_COMPARE(
            page.records()->value(rowOf(page.records(), QStringLiteral("0002")), QStringLiteral("状态")).toString(),
            QStringLiteral("已签回"));
        QCOMPARE(page.records()->value(first, QStringLiteral("状态")).toString(), QStringLiteral("已签回"));
        QCOMPARE(
            page.records()->value(rowOf(page.records(), QStringLiteral("0003")), QStringLiteral("状态")).toString(),
            QStringLiteral("未打印"));
    }

    // Tries to delete three times: a printed note is refused, an unprinted one is kept on the
    // answer no and removed on yes.
    void deleteAsksAndKeepsPrintedNotes()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 10);
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 20);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        QAction* del = action(page.statusMenu(), "N19");

        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0001")), 1);
        del->trigger();
        QCOMPARE(prompter.lastText(), QStringLiteral("送货单不是未打印状态，不能删除送货单!"));

        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0002")), 1);
        // The question is asked and answered inside trigger(), so the answer has to be scripted
        // first.
        prompter.answerQuestion(false);
        del->trigger();
        QCOMPARE(page.records()->rowCount(), 2);
        prompter.answerQuestion(true);
        del->trigger();
        QCOMPARE(prompter.shown().constLast().title, QStringLiteral("提示信息"));
        QCOMPARE(page.records()->rowCount(), 1);
        // Two lines were stored, one for each note; the one left shows that deleting a note takes
        // its lines along and spares those of the other.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 1);
    }

    void lineMenuRefusesUnlessUnprinted_data()
    {
        // Each row pairs a menu action with its own refusal text; the two texts differ only in
        // their ending, so mixing them up would be easy to miss.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("修改") << QStringLiteral("N25") << QStringLiteral("送货单不是未打印状态，不能再修改!");
        QTest::newRow("删除") << QStringLiteral("N26") << QStringLiteral("送货单不是未打印状态，不能删除商品!");
    }
    void lineMenuRefusesUnlessUnprinted()
    {
        // This local name hides the helper function action(), so the lookup below calls findChild
        // itself.
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已打印"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);
        QCOMPARE(page.lineMenu()->objectName(), QStringLiteral("mxxgpop"));
        page.lineMenu()->findChild<QAction*>(action)->trigger();
        QCOMPARE(prompter.lastText(), refusal);
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        // The refusal must not leave the grid open for typing, nor touch the stored line.
        QVERIFY(page.lineGrid()->isReadOnly());
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 1);
    }

    // Edits lines on the page itself and shows three behaviours: a change of amount is written
    // back with the note's totals without asking, a remark waits for an answer, and deleting a
    // line leaves the totals alone.
    void lineEditWritesTheNoteTotalBack()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        // Has no WHERE, so it must run before line B is inserted; afterwards it would give B the
        // price and discount of A as well.
        tdb->execute(QStringLiteral("UPDATE shdsp SET 售价 = 5, 折扣 = 90"));
        tdb->insert(QStringLiteral("shdsp"),
                    {{QStringLiteral("送货单号"), QStringLiteral("0001")},
                     {QStringLiteral("商品编号"), QStringLiteral("B")},
                     {QStringLiteral("数量"), 1.0},
                     {QStringLiteral("售价"), 3.0},
                     {QStringLiteral("金额"), 3.0}},
                    QStringLiteral("spid"));
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);
        QVERIFY(page.lineGrid()->isReadOnly());
        page.lineMenu()->findChild<QAction*>(QStringLiteral("N25"))->trigger();
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(!page.lineGrid()->isReadOnly());

        // 数量 of the first line: 5 × 4 × 90% = 18, the note 18 + 3.
        QAbstractItemModel* lines = page.lineGrid()->model();
        QVERIFY(lines->setData(lines->index(0, page.lineGrid()->columnOf(QStringLiteral("数量"))), 4.0));
        QCOMPARE(lines->index(0, page.lineGrid()->columnOf(QStringLiteral("金额"))).data().toDouble(), 18.0);
        // The note's total may be written after setData has returned, so it is awaited. The
        // amounts in words and owed are then compared at once and must arrive together with it.
        QTRY_COMPARE(tdb->scalar(QStringLiteral("SELECT 总金额 FROM shd")).toDouble(), 21.0);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 大写金额 FROM shd")).toString(),
                 QStringLiteral("人民币贰拾壹圆整"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 欠款金额 FROM shd")).toDouble(), 21.0); // nothing received
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 数量 FROM shdsp WHERE 商品编号 = 'A'")).toDouble(), 4.0);
        QCOMPARE(page.records()->value(0, QStringLiteral("总金额")).toDouble(), 21.0);

        // A remark is left pending until the question on leaving the grid.
        QVERIFY(
            lines->setData(lines->index(0, page.lineGrid()->columnOf(QStringLiteral("备注"))), QStringLiteral("加急")));
        // Gives a delayed write the chance to run, so the null remark found below really means
        // that the edit was held back.
        QCoreApplication::processEvents();
        prompter.answerQuestion(false);
        page.lineGridLeft();
        QCOMPARE(prompter.lastText(), QStringLiteral("您修改了这笔记录,要保存吗?"));
        QVERIFY(tdb->scalar(QStringLiteral("SELECT 备注 FROM shdsp WHERE 商品编号 = 'A'")).isNull());
        // Answering no neither saved nor dropped the remark: leaving the grid again asks again,
        // and yes now stores it.
        prompter.answerQuestion(true);
        page.lineGridLeft();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 备注 FROM shdsp WHERE 商品编号 = 'A'")).toString(),
                 QStringLiteral("加急"));

        // Deleting a line leaves the note's total as it is.
        page.lineGrid()->setCurrentCell(1, 1);
        prompter.answerQuestion(true);
        page.lineMenu()->findChild<QAction*>(QStringLiteral("N26"))->trigger();
        QCOMPARE(prompter.lastText(), QStringLiteral("您真的要删除这个商品吗?"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 1);
        // Still 18 + 3 = 21, although the line worth 3 has just been deleted.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 总金额 FROM shd")).toDouble(), 21.0);

        // Going back to the list of notes ends line editing, so the next edit has to be started
        // from the menu again.
        page.recordGridFocused();
        QVERIFY(page.lineGrid()->isReadOnly());
    }

    // Renames a note through the modify window, opened by the button, and then opens the window a
    // second time by a double click.
    void modifyButtonOpensTheCurrentNote()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 20);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0001")), 1);
        QString opened;
        // Queued before the click below, because the window is modal and the click returns only
        // after it has closed. The lambda runs in the window's own event loop.
        QTimer::singleShot(0, &page, [&] {
            NoteEditWindow* w = page.modifyWindow();
            QVERIFY(w->isVisible());
            opened = w->editor()->loadedNumber();
            w->findChild<QPushButton*>(QStringLiteral("ebtn"))->click();
            // The keys go in behind the loaded text, so 0001 becomes 0001B.
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("shdno")), QStringLiteral("B"));
            w->findChild<QPushButton*>(QStringLiteral("sbtn"))->click();
            // Closing the window ends its event loop; without this the mouse click below would not
            // return.
            w->findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        });
        QPushButton* modify = page.findChild<QPushButton*>(QStringLiteral("BitBtn13"));
        QCOMPARE(modify->text(), QStringLiteral("修改送货单&M"));
        QTest::mouseClick(modify, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("0001"));
        QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存！"));
        // The list again, still on the note, which now has its new number and its lines.
        QCOMPARE(page.records()->number(page.recordGrid()->currentRow()), QStringLiteral("0001B"));
        // Lines are tied to their note by 送货单号, so finding one under the new number shows that the
        // save renamed the line along with the note.
        QCOMPARE(page.lineGrid()->model()->rowCount(), 1);

        // A double click on a note opens the window too.
        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0002")), 1);
        QTimer::singleShot(0, &page, [&] {
            opened = page.modifyWindow()->editor()->loadedNumber();
            // Ends the modal loop without saving, which lets the emit below return.
            page.modifyWindow()->reject();
        });
        emit page.recordGrid()->cellDoubleClicked(page.recordGrid()->currentIndex());
        QCOMPARE(opened, QStringLiteral("0002"));
    }

    // Leaves lines with pending edits in two ways, by moving the focus to the other grid and by
    // making another note current. Each has to ask before anything is lost.
    void leavingTheLinesAsksAboutPendingEdits()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        page.openFirstList();
        page.show();
        page.activateWindow();
        // Widgets receive keyboard focus only in an active window, so the focus checks below would
        // mean nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.recordGrid()->setCurrentCell(0, 1);
        page.lineMenu()->findChild<QAction*>(QStringLiteral("N25"))->trigger();
        QVERIFY(page.lineGrid()->view()->hasFocus());
        QAbstractItemModel* lines = page.lineGrid()->model();
        QVERIFY(
            lines->setData(lines->index(0, page.lineGrid()->columnOf(QStringLiteral("备注"))), QStringLiteral("x")));
        prompter.answerQuestion(true);
        page.recordGrid()->view()->setFocus();
        // The question follows from the focus change and may need events to run first, so it is
        // awaited; the stored remark and the lock are checked once it has been answered.
        QTRY_COMPARE(prompter.lastText(), QStringLiteral("您修改了这笔记录,要保存吗?"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 备注 FROM shdsp")).toString(), QStringLiteral("x"));
        QVERIFY(page.lineGrid()->isReadOnly());

        // Going to another note asks before the edits would be dropped.
        addNote(tdb.db(), QStringLiteral("0002"), QStringLiteral("未打印"), QStringLiteral("乙公司"), 20);
        page.reload();
        // The reload brought in a note inserted straight into the database, which shifts the rows,
        // so 0001 is looked up again by number.
        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0001")), 1);
        page.lineMenu()->findChild<QAction*>(QStringLiteral("N25"))->trigger();
        QVERIFY(
            lines->setData(lines->index(0, page.lineGrid()->columnOf(QStringLiteral("备注"))), QStringLiteral("y")));
        // Forgets the earlier question, so the texts compared below belong to this move alone.
        prompter.clear();
        prompter.answerQuestion(true);
        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("0002")), 1);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("您修改了这笔记录,要保存吗?")});
        // The edit must land on the note being left, not on 0002, which is current by now.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 备注 FROM shdsp WHERE 送货单号 = '0001'")).toString(),
                 QStringLiteral("y"));
        QCoreApplication::processEvents();
        // After the remaining events there is still one message: the change of note must not lead
        // to a second question for the same edit.
        QCOMPARE(prompter.shown().size(), 1);
    }

    // Copies a note that is already 已收款 and expects the copy to start over as 未打印.
    void copyButtonMakesAnUnprintedNote()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("已收款"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        // The number of the copy is not known beforehand; the spy delivers it as the signal's
        // first argument, and the copy is then looked up by it.
        QSignalSpy copied(&page, &RecordsPage::noteCopied);
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);
        prompter.answerQuestion(true);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("BitBtn12")), Qt::LeftButton);
        QCOMPARE(copied.count(), 1);
        QCOMPARE(prompter.lastText(), QStringLiteral("送货单记录已复制"));
        const QString number = copied.first().first().toString();
        QCOMPARE(
            tdb->scalar(QStringLiteral("SELECT 状态 FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
                .toString(),
            QStringLiteral("未打印"));
    }

    // The page lives for the whole run: each calendar opens on the day it is opened on.
    void midnightPassesWhileThePageLives_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDate>("before"); // the calendar opened on 31 May
        QTest::addColumn<QDate>("after");  // and again after midnight
        // Counting back 30 days, 31 May gives 1 May and 1 June gives 2 May, so passing midnight
        // moves the opening day by one.
        QTest::newRow("日期从 today − 30") << QStringLiteral("rqedit") << QDate(2026, 5, 1) << QDate(2026, 5, 2);
        QTest::newRow("日期到 today") << QStringLiteral("TqEdit") << QDate(2026, 5, 31) << QDate(2026, 6, 1);
    }
    void midnightPassesWhileThePageLives()
    {
        QFETCH(QString, box);
        QFETCH(QDate, before);
        QFETCH(QDate, after);
        TestDatabase tdb;
        RecordsPage page(tdb.db());
        QDate today(2026, 5, 31);
        // The clock captures today by reference, so assigning to the variable moves the page's day
        // without installing a new clock.
        page.setClock([&today] { return today; });
        page.show();
        auto* dates = page.findChild<DateBox*>(box);
        QVERIFY(dates);
        dates->showCalendar();
        QCOMPARE(dates->calendar()->selectedDate(), before);
        // The day is taken when the calendar opens, so it has to be hidden and shown again for the
        // new day to count.
        dates->hideCalendar();
        today = QDate(2026, 6, 1);
        dates->showCalendar();
        QCOMPARE(dates->calendar()->selectedDate(), after);
        dates->hideCalendar();
        QVERIFY(dates->text().isEmpty()); // no date condition until one is picked
    }

    // A copy made after midnight on the 1st is numbered in the new month; the modify
    // window's date picker opens on the new day.
    void aCopyAfterMidnightOnTheFirstTakesTheNewMonth()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("2026050007"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        // Sets the number counter to May. A copy that went on from it would get a number starting
        // with 202605.
        tdb->execute(QStringLiteral("UPDATE djno SET 送货单日期 = '202605', 送货单号 = 8"));
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        QDate today(2026, 5, 31);
        page.setClock([&today] { return today; });
        page.openFirstList();
        page.modifyWindow(); // made before midnight
        today = QDate(2026, 6, 1);
        QSignalSpy copied(&page, &RecordsPage::noteCopied);
        page.recordGrid()->setCurrentCell(0, 1);
        prompter.answerQuestion(true);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("BitBtn12")), Qt::LeftButton);
        QCOMPARE(copied.count(), 1);
        // Both parts change: the prefix becomes 202606 and the running part starts again at 0001.
        QCOMPARE(copied.first().first().toString(), QStringLiteral("2026060001"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 送货单日期 FROM djno")).toString(), QStringLiteral("202606"));

        // The copy has changed the rows, so the May note is looked up again before its key is
        // passed to open().
        page.recordGrid()->setCurrentCell(rowOf(page.records(), QStringLiteral("2026050007")), 1);
        // The window was made while it was still May, so a picker showing 1 June proves that the
        // day is taken on open() and not on construction.
        QVERIFY(page.modifyWindow()->open(page.records()->key(page.recordGrid()->currentRow())));
        QCOMPARE(page.modifyWindow()->findChild<QDateEdit*>(QStringLiteral("kp"))->date(), today);
    }

    // The note was deleted (on another workstation) after the list showed it.
    void copyOfANoteDeletedMeanwhileSaysSo()
    {
        TestDatabase tdb;
        addNote(tdb.db(), QStringLiteral("0001"), QStringLiteral("未打印"), QStringLiteral("甲公司"), 10);
        ScriptedPrompter prompter;
        RecordsPage page(tdb.db());
        QSignalSpy copied(&page, &RecordsPage::noteCopied);
        page.openFirstList();
        page.recordGrid()->setCurrentCell(0, 1);
        // Remembers the counter, to show afterwards that the failed copy did not use up a number.
        const QVariant counter = tdb->scalar(QStringLiteral("SELECT 送货单号 FROM djno"));
        // Empties only shd behind the page's back. The list still shows the note, and its line
        // stays in shdsp.
        tdb->execute(QStringLiteral("DELETE FROM shd"));
        prompter.answerQuestion(true);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("BitBtn12")), Qt::LeftButton);
        QCOMPARE(prompter.lastText(), NoteCopier::goneText());
        QCOMPARE(prompter.shown().last().title, QStringLiteral("信息"));
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
        // No signal may be sent, as listeners would otherwise be given the number of a copy that
        // does not exist.
        QCOMPARE(copied.count(), 0);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 1); // only the old line
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT 送货单号 FROM djno")), counter);
        // The list has been read again as part of the refusal, so the vanished note is no longer
        // offered.
        QCOMPARE(page.records()->rowCount(), 0);
    }
};

QTEST_MAIN(TestRecordsPage)
#include "tst_recordspage.moc"
