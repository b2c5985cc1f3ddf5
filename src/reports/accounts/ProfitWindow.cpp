/*
 * Builds the profit window: six filter boxes, a read-only grid and a footer of sums. A run turns
 * the boxes into one set of filters, from which the list is opened in m_rows and the sums are
 * worked out separately by m_totals, so rows and sums arrive independently. The dates of the last
 * run are kept in m_lastDates, and both exports consult them before reading the remaining rows and
 * handing the grid to the exporter. When the dates cannot be used, the run closes the list, zeroes
 * the sums and leaves the reason beside the grid.
 */
#include "reports/accounts/ProfitWindow.h"

#include "core/NumberText.h"
#include "data/BackgroundQuery.h"
#include "data/DataLocation.h"
#include "widgets/BusyMark.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"
#include "widgets/ReadEveryRow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// m_rows is given its field names here, before the grid takes it as a model, but no statement is
// opened: the list stays unread until run() is called.
ProfitWindow::ProfitWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_db(db), m_dataFolder(dataFolder), m_rows(db, ProfitQuery::fields())
{
    setObjectName(u("Tlrform"));
    setWindowTitle(u("利润统计"));
    m_rows.setDateFields({u("日期2")});

    m_from = new DateBox(this);
    m_from->setObjectName(u("Fqedit"));
    m_from->calendarButton()->setObjectName(u("sfd"));
    // The pickers open a month back and on today, today being the day they open on.
    m_from->setEmptyCalendarDaysFromToday(-30);
    m_to = new DateBox(this);
    m_to->setObjectName(u("TqEdit"));
    m_to->calendarButton()->setObjectName(u("std"));
    // Gives the box and its drop button separate object names. The choices are not filled here but
    // in showEvent().
    auto filter = [this](const char* name, const char* list) {
        auto* box = new FilterBox(this);
        box->setObjectName(u(name));
        box->dropButton()->setObjectName(u(list));
        return box;
    };
    m_customer = filter("khedit", "skh");
    m_plate = filter("cpedit", "scp");
    m_status = filter("ztedit", "szt");
    m_salesperson = filter("ywedit", "syw");

    auto* boxes = new QGridLayout;
    const std::pair<const char*, QWidget*> cells[] = {
        {"日期从：", m_from}, {"到：", m_to},         {"客户：", m_customer},
        {"车牌：", m_plate},  {"状态：", m_status}, {"业务员：", m_salesperson},
    };
    // Three label and box pairs go on each row, so a pair takes two grid columns. For i = 4 (状态)
    // the row is 4 / 3 = 1 and col is (4 % 3) * 2 = 2: the label sits in column 2 and its box in
    // column 3. Only the box columns stretch. A seventh filter needs the loop bound raised too.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(u(cells[i].first), this);
        label->setBuddy(cells[i].second);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int row = i / 3, col = (i % 3) * 2;
        boxes->addWidget(label, row, col);
        boxes->addWidget(cells[i].second, row, col + 1);
        boxes->setColumnStretch(col + 1, 1);
    }
    m_customer->setMinimumWidth(200);

    auto* run = namedButton(this, "BitBtn1", u("确定 &T"));
    auto* excel = namedButton(this, "BitBtn6", u("导出&Excel"));
    auto* wps = namedButton(this, "BitBtn2", u("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, "BitBtn7", u("关闭 &X"));
    auto* buttons = new QVBoxLayout;
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(run);
    firstRow->addWidget(excel);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(wps);
    secondRow->addWidget(close);
    buttons->addLayout(firstRow);
    buttons->addLayout(secondRow);

    auto* note = new QLabel(u("不选择条件则查询所有出货利润，查询条件可以按要求增减，不要的查询条件清空即可。"), this);
    note->setObjectName(u("Label7"));
    note->setStyleSheet(u("color: #1f4e99;"));

    auto* top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addSpacing(16);
    top->addLayout(buttons);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("lrgrid"));
    m_grid->setModel(&m_rows);
    m_grid->setReadOnly(true);
    // Rows are read a page at a time in the order of the statement's key columns, so the grid
    // leaves that order alone.
    m_grid->setSortMode(DataGrid::SortMode::None);
    using F = GridColumn::FooterKind;
    using N = GridColumn::Number;
    // Each field here must be one of the names in ProfitQuery::fields(), with which m_rows was
    // built. The columns with F::Value are the three whose sums run() requests.
    m_grid->setColumns({
        {.field = u("日期2"), .title = u("日期"), .width = 90, .alignment = Qt::AlignCenter},
        {.field = u("送货单号"), .width = 96, .alignment = Qt::AlignCenter},
        {.field = u("客户名称"), .width = 160},
        {.field = u("送货车牌"), .width = 80},
        {.field = u("业务员"), .width = 70},
        {.field = u("状态"), .width = 60, .alignment = Qt::AlignCenter},
        {.field = u("商品编号"), .width = 110},
        {.field = u("名称"), .width = 160, .footer = F::Text, .footerText = u("合计:")},
        {.field = u("数量"), .width = 60, .number = N::AsTyped, .footer = F::Value},
        {.field = u("退货数量"), .width = 64, .number = N::AsTyped, .footer = F::Value},
        {.field = u("进价"), .width = 64, .number = N::Price},
        {.field = u("售价"), .width = 64, .number = N::Price},
        {.field = u("折扣"), .title = u("折扣%"), .width = 60, .number = N::AsTyped},
        {.field = u("利润"), .width = 100, .number = N::Amount, .footer = F::Value},
        // Lines counted out before costs were kept: costed at today's purchase price.
        {.field = u("估算"), .width = 44, .alignment = Qt::AlignCenter},
    });
    // The sums are over every listed line, read with the list, not only the lines on screen.
    for (const char* field : {"数量", "退货数量"})
        m_grid->setFooterFormatter(u(field), [](double x) { return plainNumber(x); });
    for (const char* field : {"数量", "退货数量", "利润"})
        m_grid->setFooterValue(u(field), 0.0);

    // The sums read every listed line: beside the window, with a quiet mark meanwhile.
    m_working = busyMark(this, "working", u("正在统计…"));
    m_totals = new BackgroundQuery(m_db, this);
    // Takes the single row that run() asks for: quantity, returned, profit, in that order. A row
    // of 10, 2, 35.5 puts 10 under 数量, 2 under 退货数量 and 35.5 under 利润. With no row at all, value()
    // yields empty variants and the footers become 0.
    connect(m_totals, &BackgroundQuery::finished, this, [this](const QList<QVariantList>& rows) {
        const QVariantList t = rows.value(0);
        m_grid->setFooterValue(u("数量"), t.value(0).toDouble());
        m_grid->setFooterValue(u("退货数量"), t.value(1).toDouble());
        m_grid->setFooterValue(u("利润"), t.value(2).toDouble());
    });
    connect(m_totals, &BackgroundQuery::busyChanged, m_working, &QWidget::setVisible);
    // Why the last run listed nothing, where it is seen.
    m_dateProblem = new QLabel(this);
    m_dateProblem->setObjectName(u("dateProblem"));
    m_dateProblem->setStyleSheet(u("color: #c00000;"));
    m_dateProblem->hide();
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(note, 1);
    noteRow->addWidget(m_dateProblem);
    noteRow->addWidget(m_working);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(noteRow);
    layout->addWidget(m_grid, 1);
    resize(1280, 700);

    connect(run, &QPushButton::clicked, this, &ProfitWindow::run);
    connect(excel, &QPushButton::clicked, this, &ProfitWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &ProfitWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void ProfitWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// The choices are read from the database again at every show event, so names added since the
// window was last shown appear without reopening it.
void ProfitWindow::showEvent(QShowEvent* event)
{
    m_customer->setChoices(ProfitQuery::customers(m_db));
    m_plate->setChoices(ProfitQuery::plates(m_db));
    m_status->setChoices(ProfitQuery::statuses(m_db));
    m_salesperson->setChoices(ProfitQuery::salespeople(m_db));
    QWidget::showEvent(event);
}

// Filled by position, so the order must follow the members of ProfitFilters. All six are strings,
// and a swapped pair would still compile and filter on the wrong column.
ProfitFilters ProfitWindow::filters() const
{
    return {m_from->text(), m_to->text(),     m_customer->text(),
            m_plate->text(), m_status->text(), m_salesperson->text()};
}

void ProfitWindow::run()
{
    const ProfitFilters f = filters();
    const ProfitStatement s = ProfitQuery::build(m_db, f);
    // Kept for the exports, which are judged by the dates of the run that filled the grid and not
    // by what has been typed into the boxes since.
    m_lastDates = s.dates;
    showDateProblem(s.dates);
    if (s.failed()) {
        // Sums of an earlier run may still be under way; they belong to a list that is closed
        // here, and the footers go to 0 to match the empty grid.
        m_totals->cancel();
        m_rows.close();
        for (const char* field : {"数量", "退货数量", "利润"})
            m_grid->setFooterValue(u(field), 0.0);
        return;
    }
    m_rows.open(s.select, s.order, s.params);
    // The dots replace the previous run's sums, which would otherwise stand beneath the new rows
    // until the finished handler sets numbers again.
    for (const char* field : {"数量", "退货数量", "利润"})
        m_grid->setFooterText(u(field), u("…"));
    // The filters are captured by value because the work outlives this call and the boxes may
    // change meanwhile; list and sums thus come from the same conditions. The work uses the
    // database it is handed, not m_db, and returns one row of three values in the order the
    // finished handler reads them.
    m_totals->runRead([f](const Database& db, QStringList*) {
        const ProfitTotals t = ProfitQuery::totals(db, f);
        return QList<QVariantList>{{t.quantity, t.returned, t.profit}};
    });
}

// Tells only about the sums; rows still to be read as the grid scrolls do not count as work.
bool ProfitWindow::isWorking() const
{
    return m_totals->isBusy();
}

void ProfitWindow::showDateProblem(const DateRange& dates)
{
    dates.show(m_dateProblem, m_from, m_to);
}

// Returns false when the last run failed on its dates, showing the reason again, so neither export
// writes an empty list.
bool ProfitWindow::readEveryRow()
{
    if (m_lastDates.failed()) {
        showDateProblem(m_lastDates);
        return false;
    }
    // The list is read a page at a time as the grid scrolls; the rest is read now.
    return ostrel::readEveryRow(this, m_rows);
}

// Made anew for each export, so an opener set later through setExportOpener() applies from the
// next export on.
GridExport ProfitWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void ProfitWindow::exportToExcel()
{
    if (!readEveryRow())
        return;
    // The grid is captured only after readEveryRow() has succeeded; taken earlier, it could lack
    // the pages not yet scrolled to.
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), u("利润统计"), u("利润统计"));
}

void ProfitWindow::exportToWps()
{
    if (!readEveryRow())
        return;
    // The success message appears only when the result says the file was written.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), u("利润统计")).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

} // namespace ostrel
