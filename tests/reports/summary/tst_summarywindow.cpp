/*
 * Drives the summary window as a user would, through its menu, boxes and buttons, and compares the
 * grid, chart, exported sheets and prints with the known figures of the filled notes. Fixture owns
 * the database and the window and finds controls by their object names. Queries arrive while the
 * event loop runs, so its helpers settle after each action; tests that look at the state in
 * between call the window directly. Exports and print previews are caught by callbacks, and modal
 * windows are handled by timers set before they open.
 */
#include "SummaryFixture.h"

#include "masterdata/spreadsheet/SheetReader.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"
#include "reports/summary/StatementColumnsWindow.h"
#include "reports/summary/CustomerStatementPrint.h"
#include "reports/summary/SummaryChart.h"
#include "reports/summary/SummaryTable.h"
#include "reports/summary/SummaryWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DateRange.h"
#include "widgets/FilterBox.h"

#include <QCalendarWidget>
#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;
using summaryfixture::u;

// Lets the kind be a column of test data. The filters need no such line here, because these tests
// type them into the boxes.
Q_DECLARE_METATYPE(ostrel::SummaryKind)

namespace {

// The order of the members matters: the database is created before the window that uses it and, as
// members are destroyed in reverse, outlives it.
struct Fixture {
    TestDatabase t;
    SummaryWindow window;
    QStringList exported; // files the exports wrote, in order

    // The comma expression fills the database before the window's constructor runs, so the window
    // never sees it empty.
    Fixture() : window((summaryfixture::fill(t.db()), t.db()), t.folder())
    {
        // Records the file and reports success instead of opening it. An empty entry means the
        // target was started without a file.
        window.setExportOpener([this](const QString& file, GridExport::Target) {
            exported << file;
            return true;
        });
    }
    // Warns with the name when nothing is found. Callers use the pointer straight away, so that
    // warning tells which control was missing.
    template <typename T> T* find(const char* name) const
    {
        T* w = window.findChild<T*>(u(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // The query is read beside the window: wait for its rows and sums as a user would.
    void settle() const
    {
        // Rows and sums can arrive at different times, so both have to be in. Running out of time
        // only gives a warning; the comparison that follows then fails on the unfinished state.
        if (!QTest::qWaitFor([this] { return !window.table()->isReading() && !window.table()->totalsPending(); }))
            qWarning("the query never arrived");
    }
    // Settles after every click, also for buttons that start no query, where the wait ends at
    // once.
    void click(const char* button) const
    {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        settle();
    }
    void run() { window.runSummaryQuery(), settle(); }
    // Goes through the menu entry and not setKind, so the test also covers that choosing an entry
    // runs the query.
    void choose(SummaryKind kind) const
    {
        const QString caption = SummaryKinds::menuCaption(kind);
        for (QAction* a : window.kindMenu()->actions()) {
            if (a->text() == caption) {
                a->trigger();
                return settle();
            }
        }
        qWarning("no menu entry %s", qPrintable(caption));
    }
    // Follows the order of the grid's fields, so comparing the result checks the order of the
    // columns as well as which are shown.
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (const QString& field : window.grid()->fieldNames())
            if (window.grid()->isColumnVisible(field))
                titles << window.grid()->columnTitle(field);
        return titles;
    }
    // Covers only the rows read so far, and an empty sum becomes 0, as the chart needs a number
    // for every bar.
    QList<double> gridAmounts() const
    {
        QList<double> r;
        for (int row = 0; row < window.table()->rowCount(); ++row)
            r << window.table()->value(row, u("金额")).toDouble();
        return r;
    }
};

// Tests below address exported cells by their place in this list, for example 品名 at index 8.
// Taking 单价 out moves 折扣 to 12 and 金额 to 13.
const QStringList StatementTitles{u("日期"),   u("送货单号"), u("客户名称"), u("月份"), u("送货车牌"),
                                  u("业务员"), u("采购单号"), u("产品编号"), u("品名"), u("规格型号"),
                                  u("单位"),   u("数量"),     u("单价"),     u("折扣"), u("金额"),
                                  u("状态"),   u("类别"),     u("备注")};

} // namespace

class TestSummaryWindow : public QObject {
    Q_OBJECT
private slots:
    void eachKindShowsItsColumnsAndSums_data();
    void eachKindShowsItsColumnsAndSums();
    void filterBoxesWaitForTheQuery();
    void queriesAreReadBesideTheWindow();
    void unreadableDateTurnsRedAndListsNothing();
    void chartBarsAreTheGridsAmounts_data();
    void chartBarsAreTheGridsAmounts();
    void chartPrintsThroughAPreview();
    void columnSettingGovernsGridAndExports();
    void summaryExportsUnderTheirTitle();
    void statementPrintsOnItsLayout();
    void exportsAndPrintTakeEveryRow();
    void refusedDatesPrintAndExportNothing_data();
    void refusedDatesPrintAndExportNothing();
};

// The sums are the same for every kind because grouping only spreads the same lines differently.
// The quantity is shown without decimals here and the amount with two.
void TestSummaryWindow::eachKindShowsItsColumnsAndSums_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    using K = SummaryKind;
    QTest::newRow("customer") << K::Customer << QStringList{u("客户名称"), u("数量"), u("金额")} << u("11")
                              << u("39.00");
    QTest::newRow("customer, month") << K::CustomerMonth << QStringList{u("客户名称"), u("月份"), u("数量"), u("金额")}
                                     << u("11") << u("39.00");
    QTest::newRow("plate") << K::Plate << QStringList{u("送货车牌"), u("数量"), u("金额")} << u("11") << u("39.00");
    QTest::newRow("plate, month") << K::PlateMonth << QStringList{u("送货车牌"), u("月份"), u("数量"), u("金额")}
                                  << u("11") << u("39.00");
    QTest::newRow("salesperson") << K::Salesperson << QStringList{u("业务员"), u("数量"), u("金额")} << u("11")
                                 << u("39.00");
    QTest::newRow("salesperson, month") << K::SalespersonMonth
                                        << QStringList{u("业务员"), u("月份"), u("数量"), u("金额")} << u("11")
                                        << u("39.00");
    QTest::newRow("month") << K::Month << QStringList{u("月份"), u("数量"), u("金额")} << u("11") << u("39.00");
    QTest::newRow("product") << K::Product << QStringList{u("产品名称"), u("数量"), u("金额")} << u("11") << u("39.00");
    QTest::newRow("statement") << K::Statement << StatementTitles << u("11") << u("39.00");
}

void TestSummaryWindow::eachKindShowsItsColumnsAndSums()
{
    QFETCH(SummaryKind, kind);
    QFETCH(QStringList, titles);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    Fixture f;
    // A product summary first, so every kind shows it puts its own title back.
    f.choose(SummaryKind::Product);
    f.choose(kind);
    QCOMPARE(f.find<QLabel>("Ptype")->text(), SummaryKinds::text(kind));
    QCOMPARE(f.visibleTitles(), titles);
    QCOMPARE(f.window.grid()->footerText(u("数量")), quantity);
    QCOMPARE(f.window.grid()->footerText(u("金额")), amount);
    // "合计：" under the first column shown.
    const QStringList fields = f.window.grid()->fieldNames();
    // The first visible column differs by kind, so it is looked up and not named.
    const auto first = std::find_if(fields.cbegin(), fields.cend(),
                                    [&f](const QString& field) { return f.window.grid()->isColumnVisible(field); });
    QCOMPARE(f.window.grid()->footerText(*first), u("合计："));
    // The print button and the control named span are of use only for the statement, so they have
    // to be switched off again for the other kinds.
    const bool statement = kind == SummaryKind::Statement;
    QCOMPARE(f.find<QPushButton>("pdzbtn")->isEnabled(), statement);
    QCOMPARE(f.find<QWidget>("span")->isEnabled(), statement);
}

void TestSummaryWindow::filterBoxesWaitForTheQuery()
{
    Fixture f;
    // Only sets the kind; no query runs until tbtn is clicked further down.
    f.window.setKind(SummaryKind::Customer);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // A fresh window applies no dates; its pickers open a month back and at today.
    auto* from = f.find<DateBox>("fedit");
    auto* to = f.find<DateBox>("tedit");
    QVERIFY(from->text().isEmpty() && to->text().isEmpty());
    // The boxes are empty, so these are only the days at which their calendars open; they filter
    // nothing.
    QCOMPARE(from->emptyCalendarDate(), QDate::currentDate().addDays(-30));
    QCOMPARE(to->emptyCalendarDate(), QDate::currentDate());

    // The customer list is read whenever the window is shown.
    QTRY_COMPARE(f.find<FilterBox>("khedit")->choices(), (QStringList{u("ABC"), u("张"), u("张三"), u("李四")}));
    // Showing the window again has to pick up a customer renamed while it was hidden.
    f.window.hide();
    f.t->execute(u("UPDATE shd SET 客户名称 = '王五' WHERE 送货单号 = 'SH0004'"));
    f.window.show();
    QTRY_VERIFY(f.find<FilterBox>("khedit")->choices().contains(u("王五")));
    // SH0005 has no plate, and that gap must not turn into an empty choice.
    QCOMPARE(f.find<FilterBox>("cpEdit")->choices(), (QStringList{u("粤A1"), u("粤B2")}));
    // Compared with the database's own sorted list, so the test does not fix an order of its own
    // for the names.
    QCOMPARE(f.find<FilterBox>("ywEdit")->choices(),
             f.t->texts(u("SELECT DISTINCT 业务员 FROM shd WHERE 业务员 > '' ORDER BY 业务员")));
    // The product list is opened before its choices are looked at, and closed again so that it
    // does not stay over the window for the clicks that follow.
    f.find<FilterBox>("hpedit")->showChoices();
    QCOMPARE(f.find<FilterBox>("hpedit")->choices(), (QStringList{u("梨"), u("苹果")}));
    f.find<FilterBox>("hpedit")->hideChoices();

    f.click("tbtn");
    // The customers are now ABC, 张, 张三 and 王五, the last in place of 李四.
    QCOMPARE(f.window.table()->rowCount(), 4);
    f.find<FilterBox>("khedit")->setText(u("张"));
    QCOMPARE(f.window.table()->rowCount(), 4); // typing does not run the query
    f.click("tbtn");
    // The box takes the name exactly, so 张三 is not listed with 张.
    QCOMPARE(f.window.table()->rowCount(), 1);

    // A picked day goes into its box.
    QTest::mouseClick(f.find<QToolButton>("fd"), Qt::LeftButton);
    QTRY_VERIFY(from->calendarVisible());
    auto* calendar = from->calendar();
    QCOMPARE(calendar->selectedDate(), QDate::currentDate().addDays(-30));
    // Sends the calendar's signal directly, as if the user had clicked that day, which avoids
    // working out where the day is drawn.
    emit calendar->clicked(QDate(2026, 1, 1));
    QCOMPARE(from->text(), u("2026-01-01"));
}

// A query is read beside the window, which marks it meanwhile; the next query replaces
// one still under way, whose rows never show.
void TestSummaryWindow::queriesAreReadBesideTheWindow()
{
    Fixture f;
    QList<SummaryKind> shown;
    // Notes the kind at each reset that leaves rows in the table. Resets to an empty table are
    // skipped, since starting a query clears the old rows as well.
    connect(f.window.table(), &QAbstractItemModel::modelReset, &f.window, [&f, &shown] {
        if (f.window.table()->rowCount() > 0)
            shown << f.window.table()->statement().kind;
    });
    auto* working = f.find<QLabel>("working");
    f.window.setKind(SummaryKind::Product);
    // Called without settling, so the checks below see the window while the query is still under
    // way.
    f.window.runSummaryQuery();
    QCOMPARE(f.window.table()->rowCount(), 0);
    // The window is never shown in this test, so isVisible would be false for any label.
    // isVisibleTo asks whether it would show together with the window.
    QVERIFY(working->isVisibleTo(&f.window));
    QCOMPARE(f.window.grid()->footerText(u("金额")), u("…"));
    // Starts while the product query is still being read. If the rows of the older query came
    // through, shown would hold Product too.
    f.window.setKind(SummaryKind::Month);
    f.window.runSummaryQuery();
    f.settle();
    QCOMPARE(shown, QList<SummaryKind>{SummaryKind::Month});
    QCOMPARE(f.window.table()->rowCount(), 4);
    QVERIFY(!working->isVisibleTo(&f.window));
    QCOMPARE(f.window.grid()->footerText(u("金额")), u("39.00"));

    // The statement's sums over every line come beside it too.
    f.window.setKind(SummaryKind::Statement);
    f.window.runSummaryQuery();
    // The footer shows the mark in place of a sum, so figures of the previous query are not taken
    // for those of this one.
    QCOMPARE(f.window.grid()->footerText(u("数量")), u("…"));
    f.settle();
    QCOMPARE(f.window.grid()->footerText(u("数量")), u("11"));
}

void TestSummaryWindow::unreadableDateTurnsRedAndListsNothing()
{
    Fixture f;
    ScriptedPrompter prompter;
    f.window.setKind(SummaryKind::Month);
    f.run();
    QCOMPARE(f.window.table()->rowCount(), 4);

    auto* from = f.find<DateBox>("fedit");
    from->setText(u("2026-13-01"));
    // A readable second date, so that only the first box can be at fault and only that one may be
    // marked.
    f.find<DateBox>("tedit")->setText(u("2026-01-31"));
    f.click("tbtn");
    QCOMPARE(f.window.table()->rowCount(), 0);
    QVERIFY(prompter.shown().isEmpty()); // no database error
    auto* problem = f.find<QLabel>("dateProblem");
    QVERIFY(!problem->isHidden());
    QVERIFY2(problem->text().contains(u("2026-13-01")), qPrintable(problem->text()));
    QCOMPARE(from->toolTip(), problem->text());
    // The limits accept any clearly red shade and do not tie the test to one exact colour.
    const QColor text = from->palette().color(QPalette::Active, QPalette::Text);
    QVERIFY2(text.red() > 150 && text.green() < 60 && text.blue() < 60, qPrintable(text.name())); // red
    QVERIFY(f.find<DateBox>("tedit")->toolTip().isEmpty());
    // No sum is shown at all, since "0.00" would look like a query that found nothing to add.
    QCOMPARE(f.window.grid()->footerText(u("金额")), QString());

    // Correcting the text hides the message at once, before the query is run again.
    from->setText(u("2026-01-01"));
    QVERIFY(problem->isHidden());
    f.click("tbtn");
    // January 2026 holds SH0002 and the void SH0003, which leaves one month with one counted note.
    QCOMPARE(f.window.table()->rowCount(), 1);
    QVERIFY(from->toolTip().isEmpty());
}

void TestSummaryWindow::chartBarsAreTheGridsAmounts_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("month") << SummaryKind::Month << QStringList{u("2025-01"), u("2025-12"), u("2026-01"), u("2026-02")};
    QTest::newRow("customer, month") << SummaryKind::CustomerMonth
                                     << QStringList{u("ABC 2025-12"), u("张 2025-01"), u("张三 2026-01"),
                                                    u("李四 2026-02")};
    // The group without a product name still gets a readable label, or its bar would stand there
    // unnamed.
    QTest::newRow("product") << SummaryKind::Product << QStringList{u("(空白)"), u("梨"), u("苹果")};
}

void TestSummaryWindow::chartBarsAreTheGridsAmounts()
{
    QFETCH(SummaryKind, kind);
    QFETCH(QStringList, labels);
    Fixture f;
    f.choose(kind);
    f.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QChart* chart = f.window.chart();
    // The chart has to agree with the grid row by row. For the months that is 14, 10, 15 and 0,
    // where the 0 is February with its empty sum.
    QCOMPARE(SummaryChart::values(chart), f.gridAmounts());
    QCOMPARE(SummaryChart::labels(chart), labels);
    QCOMPARE(f.find<QLabel>("tmc")->text(), SummaryKinds::text(kind));

    // The statement leaves the last summary's chart as it was.
    f.choose(SummaryKind::Statement);
    QCOMPARE(SummaryChart::labels(f.window.chart()), labels);
    QCOMPARE(f.find<QLabel>("tmc")->text(), SummaryKinds::text(kind));
}

void TestSummaryWindow::chartPrintsThroughAPreview()
{
    Fixture f;
    f.choose(SummaryKind::Month);
    bool previewed = false;
    // printChart blocks in the preview's own event loop, so the timer is set first and fires
    // inside that loop. It closes whatever modal window is open, so an unexpected one fails the
    // check without hanging the test.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        previewed = preview != nullptr;
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    f.window.printChart();
    QVERIFY(previewed);
}

void TestSummaryWindow::columnSettingGovernsGridAndExports()
{
    Fixture f;
    ScriptedPrompter prompter;
    f.choose(SummaryKind::Statement);
    QCOMPARE(f.visibleTitles(), StatementTitles);

    StatementColumnsWindow* settings = f.window.columnsWindow();
    // Runs inside the settings window that the click on BitBtn9 opens: untick 单价, save with
    // Button1, close with Button2. Set after that click, it would come too late.
    QTimer::singleShot(0, [settings] {
        settings->box(u("单价"))->click();
        QTest::mouseClick(settings->findChild<QPushButton*>(u("Button1")), Qt::LeftButton);
        settings->findChild<QPushButton*>(u("Button2"))->click();
    });
    f.click("BitBtn9");
    QCOMPARE(prompter.texts(), QStringList{u("设置已经保存！")});
    QCOMPARE(prompter.shown().first().title, u("信息"));
    QStringList without = StatementTitles;
    without.removeOne(u("单价"));
    // The grid follows the new setting as soon as the settings window is closed.
    QCOMPARE(f.visibleTitles(), without);
    QCOMPARE(f.t->scalar(u("SELECT 单价 FROM tjdylm")).toBool(), false);

    // Excel: the kind as title in row 1, column 3; the titles shown in row 2; the rows from row 3.
    f.find<FilterBox>("khedit")->setText(u("张"));
    // The customer was typed in after the last query and tbtn was not clicked, yet only the lines
    // of 张 are exported: the export runs the query again with the boxes as they are.
    f.click("BitBtn2");
    QCOMPARE(f.exported.size(), 1);
    const QList<QStringList> excel = SheetReader::readRows(f.exported.last(), SheetReader::sheetNames(f.exported.last()).value(0));
    QCOMPARE(excel.value(0), (QStringList{QString(), QString(), u("送货对账单")}));
    QCOMPARE(excel.value(1), without);
    // One title row, one row of column titles and the two lines of SH0001.
    QCOMPARE(excel.size(), 4);
    QCOMPARE(excel.value(2).mid(0, 3), (QStringList{u("2025-01-10"), u("SH0001"), u("张")}));
    // With 单价 gone these cells are 数量, 折扣 and 金额. The discount is empty in the data and stays an
    // empty cell, so the amount does not slide to the left.
    QCOMPARE(excel.value(2).mid(11, 3), (QStringList{u("2"), QString(), u("10")}));

    // WPS: the grid as shown, titles in row 1, rows from row 2.
    prompter.clear();
    f.click("BitBtn5");
    QCOMPARE(prompter.texts(), QStringList{u("资料已导出到WPS！")});
    const QList<QStringList> wps = SheetReader::readRows(f.exported.last(), SheetReader::sheetNames(f.exported.last()).value(0));
    QCOMPARE(wps.value(0), without);
    // One row fewer than for Excel, because this export has no title row above the column titles.
    QCOMPARE(wps.size(), 3);
    QCOMPARE(wps.value(2).value(8), u("梨"));

    // An unsaved change governs the next statement too; closing writes nothing.
    QTimer::singleShot(0, [settings] {
        // The box is changed and the window closed without Button1, so nothing is saved.
        settings->box(u("备注"))->click();
        settings->findChild<QPushButton*>(u("Button2"))->click();
    });
    f.click("BitBtn9");
    // The changed columns are checked after the statement has run again.
    f.click("tbtn");
    QVERIFY(!f.visibleTitles().contains(u("备注")));
    QCOMPARE(f.t->scalar(u("SELECT 备注 FROM tjdylm")).toBool(), true);
}

void TestSummaryWindow::summaryExportsUnderTheirTitle()
{
    Fixture f;
    ScriptedPrompter prompter;
    f.choose(SummaryKind::Month);
    f.click("BitBtn2");
    const QList<QStringList> excel = SheetReader::readRows(f.exported.last(), SheetReader::sheetNames(f.exported.last()).value(0));
    QCOMPARE(excel, (QList<QStringList>{{QString(), QString(), u("送货统计报表(月份)")},
                                        {u("月份"), u("数量"), u("金额")},
                                        {u("2025-01"), u("3"), u("14")},
                                        {u("2025-12"), u("5"), u("10")},
                                        {u("2026-01"), u("3"), u("15")},
                                        {u("2026-02")}})); // a row ends at its last filled cell
    QVERIFY(prompter.shown().isEmpty());

    // Nothing listed: WPS is started, no file written and nothing said.
    f.find<DateBox>("fedit")->setText(u("2030-01-01"));
    // No note lies in this month, so the query is valid and merely finds nothing. That differs
    // from a refused date, where the export is not started at all.
    f.find<DateBox>("tedit")->setText(u("2030-01-31"));
    f.click("tbtn");
    f.click("BitBtn5");
    // The second entry is the WPS export: the opener was called, but with an empty file name.
    QCOMPARE(f.exported.size(), 2);
    QVERIFY(f.exported.last().isEmpty());
    QVERIFY(prompter.shown().isEmpty());
}

void TestSummaryWindow::statementPrintsOnItsLayout()
{
    Fixture f;
    ScriptedPrompter prompter;
    QList<report::PreparedReport> previews;
    // Takes the place of the preview. The report is prepared inside the callback, since the
    // reference is only lent for the call, and the finished pages are kept for the checks.
    f.window.setStatementPreview([&](const report::Report& r) { previews << r.prepare(); });
    f.choose(SummaryKind::Statement);
    // Set without running the query; the one row expected below shows that the print reads the box
    // itself.
    f.find<FilterBox>("khedit")->setText(u("张三"));
    f.click("pdzbtn");
    QCOMPARE(previews.size(), 1);
    const report::PreparedPage& page = previews.first().pages.first();
    QCOMPARE(page.textsOf(u("kfmc")).value(0), u("张三"));
    QCOMPARE(page.textsOf(u("v9")), QStringList{u("SH0002")});
    QCOMPARE(f.window.table()->rowCount(), 1); // the statement was run again for the print

    // An empty layout prints nothing, without a word.
    LayoutStore(f.t.db()).save(CustomerStatementPrint::layoutName(), QByteArray());
    f.click("pdzbtn");
    // Still the one preview from before, so the second click opened none.
    QCOMPARE(previews.size(), 1);
    QVERIFY(prompter.shown().isEmpty());
}

// The statement is read a page at a time as the grid scrolls; its exports and its print
// take every row, not the pages read so far.
void TestSummaryWindow::exportsAndPrintTakeEveryRow()
{
    Fixture f;
    ScriptedPrompter prompter;
    QList<report::PreparedReport> previews;
    f.window.setStatementPreview([&](const report::Report& r) { previews << r.prepare(); });
    // Far more lines than a page, on SH0004 (which had none).
    f.t->execute(u("INSERT INTO shdsp (送货单号, id, 商品编号, 名称, 数量, 售价, 金额) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1203) "
                   "SELECT 'SH0004', i, 'X', '螺丝', 1, 1, 1 FROM n"));
    // Counted by the database itself, apart from the code under test. The left join keeps notes
    // without lines, as the statement does: 2 + 1 + 1203 + 1 = 1207.
    const int rows = f.t->scalar(u("SELECT COUNT(*) FROM shd LEFT JOIN shdsp ON shd.送货单号 = shdsp.送货单号 "
                                   "WHERE shd.状态 <> '已作废'"))
                         .toInt();
    QCOMPARE(rows, 1207);
    f.choose(SummaryKind::Statement);
    QCOMPARE(f.window.table()->rowCount(), 500); // the first page

    f.click("BitBtn2");
    const QList<QStringList> excel = SheetReader::readRows(f.exported.last(), SheetReader::sheetNames(f.exported.last()).value(0));
    // The two rows on top are the title and the column titles.
    QCOMPARE(excel.size(), 2 + rows);
    // SH0005 sorts after all the lines of SH0004, so finding it last shows that the export reached
    // the end.
    QCOMPARE(excel.last().value(1), u("SH0005"));
    // Runs the statement anew, so that this export also starts from the first page and gains
    // nothing from rows read for the one before. The print below does the same.
    f.choose(SummaryKind::Statement);
    f.click("BitBtn5");
    const QList<QStringList> wps = SheetReader::readRows(f.exported.last(), SheetReader::sheetNames(f.exported.last()).value(0));
    QCOMPARE(wps.size(), 1 + rows);
    QCOMPARE(prompter.texts(), QStringList{u("资料已导出到WPS！")});

    f.choose(SummaryKind::Statement);
    f.click("pdzbtn");
    QCOMPARE(previews.size(), 1);
    // v9 is printed once for each line, so counting its texts over every page gives the number of
    // printed rows.
    int printed = 0;
    for (const report::PreparedPage& page : previews.first().pages)
        printed += int(page.textsOf(u("v9")).size());
    QCOMPARE(printed, rows);
    // The 11 from before and 1203 added lines of quantity 1.
    QCOMPARE(f.window.grid()->footerText(u("数量")), u("1214"));
}

void TestSummaryWindow::refusedDatesPrintAndExportNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("redBoxes");
    // Without a range the statement would list every date.
    QTest::newRow("unreadable alone") << u("2026-13-01") << QString() << DateBox::unreadableText(u("2026-13-01"))
                                      << QStringList{u("fedit")};
    // Each date can be read, but together they are no range, so both boxes are at fault. The
    // reason comes from the function that words it, so the test does not repeat its text.
    QTest::newRow("from after to") << u("2026-02-01") << u("2026-01-01")
                                   << DateRange::reversedText(QDate(2026, 2, 1), QDate(2026, 1, 1))
                                   << QStringList{u("fedit"), u("tedit")};
}

void TestSummaryWindow::refusedDatesPrintAndExportNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reason);
    QFETCH(QStringList, redBoxes);
    Fixture f;
    ScriptedPrompter prompter;
    QList<report::PreparedReport> previews;
    f.window.setStatementPreview([&](const report::Report& r) { previews << r.prepare(); });
    f.choose(SummaryKind::Statement);
    // Makes sure that there was something listed, so the empty table further down is the work of
    // the refusal.
    QVERIFY(f.window.table()->rowCount() > 0);
    f.find<DateBox>("fedit")->setText(from);
    f.find<DateBox>("tedit")->setText(to);
    f.click("tbtn");
    QCOMPARE(f.window.table()->rowCount(), 0);
    auto* problem = f.find<QLabel>("dateProblem");
    QVERIFY(!problem->isHidden());
    QCOMPARE(problem->text(), reason);
    for (const char* box : {"fedit", "tedit"})
        QCOMPARE(f.find<DateBox>(box)->toolTip(), redBoxes.contains(u(box)) ? reason : QString());

    // All three ways out of the window are tried with the bad dates still in the boxes. None may
    // fall back to the rows listed earlier or to a statement without dates.
    f.click("BitBtn2");
    f.click("BitBtn5");
    f.click("pdzbtn");
    QVERIFY(f.exported.isEmpty());
    QVERIFY(previews.isEmpty());
    QVERIFY(prompter.shown().isEmpty()); // said in the window
    // The message must survive the three attempts, as it is the only thing that tells the user why
    // nothing happened.
    QVERIFY(!problem->isHidden());
}

QTEST_MAIN(TestSummaryWindow)
#include "tst_summarywindow.moc"
