/*
 * Collects the filter texts, runs them as a query of the chosen kind and shows the result as a
 * grid with a footer and, for summaries, a chart; the same rows feed export and printing. The
 * chosen kind is kept as the text of a hidden label, and runSummaryQuery reads it together with
 * the filters. Rows and sums arrive later through the table's signals, so the footer and chart are
 * brought up to date both after a run starts and when reading ends. Work that needs the rows at
 * once settles the table or reads all its pages first.
 */
#include "reports/summary/SummaryWindow.h"

#include "data/BackgroundQuery.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "domain/CompanySettings.h"
#include "records/RecordQuery.h"
#include "report/Report.h"
#include "report/ui/ReportPreview.h"
#include "reports/summary/StatementColumnsWindow.h"
#include "reports/summary/CustomerStatementPrint.h"
#include "reports/summary/SummaryChart.h"
#include "reports/summary/SummaryTable.h"
#include "widgets/BusyMark.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/LabelSource.h"
#include "widgets/Prompter.h"
#include "widgets/ReadEveryRow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

const QString Total = QStringLiteral("合计：");

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(u(caption), parent);
    b->setObjectName(u(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a filter box
    // would then press one of them.
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

SummaryWindow::SummaryWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_db(db), m_dataFolder(dataFolder), m_table(new SummaryTable(db, this)), m_columns(db)
{
    setObjectName(u("Ttj_Form"));
    setWindowTitle(u("送货统计报表"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    m_columns.load();

    // This label is where the chosen kind is stored, not decoration: setKind() writes it and
    // kind() reads it back. It has to exist before showKindLayout() runs at the end of the
    // constructor.
    m_kindLabel = new QLabel(SummaryKinds::text(SummaryKind::Customer), this);
    m_kindLabel->setObjectName(u("Ptype"));
    m_kindLabel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(u("查询条件"), this);
    box->setObjectName(u("GroupBox1"));
    buildFilters(box);
    top->addWidget(box, 1);
    auto* buttons = new QWidget(this);
    buildButtons(buttons);
    top->addWidget(buttons, 0);
    layout->addLayout(top);

    auto* headingRow = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(u("heading"));
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.35);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setStyleSheet(u("color: #1f4e8c;"));
    headingRow->addWidget(m_heading);
    headingRow->addStretch();
    // A quiet mark while a query is read beside the window.
    m_working = busyMark(this, "working", u("正在统计…"));
    headingRow->addWidget(m_working);
    m_dateProblem = new QLabel(this);
    m_dateProblem->setObjectName(u("dateProblem"));
    m_dateProblem->setStyleSheet(u("color: #c00000;"));
    m_dateProblem->hide();
    headingRow->addWidget(m_dateProblem);
    layout->addLayout(headingRow);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u("PageControl1"));
    auto* gridPage = new QWidget(m_pages);
    gridPage->setObjectName(u("TabSheet1"));
    auto* gl = new QVBoxLayout(gridPage);
    gl->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(gridPage);
    m_grid->setObjectName(u("tjgrid"));
    m_grid->setModel(m_table);
    buildGrid();
    gl->addWidget(m_grid);
    m_pages->addTab(gridPage, u("统计资料"));
    auto* chartPage = new QWidget(m_pages);
    chartPage->setObjectName(u("TabSheet2"));
    buildChartPage(chartPage);
    m_pages->addTab(chartPage, u("统计资料图形"));
    layout->addWidget(m_pages, 1);
    // A chart that went stale while the grid was in front is drawn when its page is opened;
    // refreshChart() returns at once if nothing has changed.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, chartPage](int) {
        if (m_pages->currentWidget() == chartPage)
            refreshChart();
    });
    // Covers the pages after the first. The first page comes as a model reset, which does not emit
    // rowsInserted, and is covered by readingChanged below.
    connect(m_table, &QAbstractItemModel::rowsInserted, this, &SummaryWindow::updateFooter);
    // Queries are read beside the window, which stays free meanwhile; a new query
    // replaces one still under way.
    m_table->setReadBeside(true);
    connect(m_table, &SummaryTable::totalsChanged, this, &SummaryWindow::updateFooter);
    connect(m_table, &SummaryTable::readingChanged, this, [this](bool reading) {
        m_working->setVisible(reading);
        updateFooter();
        // Index 1 is the chart page because it is added second; inserting or moving a tab would
        // need this test changed here and in runSummaryQuery().
        if (!reading && m_pages->currentIndex() == 1)
            refreshChart();
    });

    resize(1180, 720);
    // Comes after the filters, buttons, heading and grid are built, since it sets the state of
    // widgets from all of them.
    showKindLayout();
    // Column titles and two filter labels carry the interface labels; the kind still decides visibility.
    LabelSource::askFor(this);
}

SummaryWindow::~SummaryWindow() = default;

void SummaryWindow::buildFilters(QWidget* box)
{
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    auto filter = [box](const char* name, const char* drop) {
        auto* f = new FilterBox(box);
        f->setObjectName(u(name));
        f->dropButton()->setObjectName(u(drop));
        f->setMinimumWidth(130);
        return f;
    };
    m_from = new DateBox(box);
    m_from->setObjectName(u("fedit"));
    m_from->calendarButton()->setObjectName(u("fd"));
    m_to = new DateBox(box);
    m_to->setObjectName(u("tedit"));
    m_to->calendarButton()->setObjectName(u("td"));
    // Enter in the start date moves on to the end date. setFocus is overloaded, so the version
    // without arguments is picked explicitly.
    connect(m_from, &QLineEdit::returnPressed, m_to, qOverload<>(&QWidget::setFocus));
    // The pickers open a month back and on today, today being the day they open on.
    m_from->setEmptyCalendarDaysFromToday(-30);
    for (DateBox* d : {m_from, m_to}) {
        // A box is plain again once its text changes; the next run says whether it reads.
        connect(d, &QLineEdit::textChanged, this, [this, d] {
            d->setToolTip(QString());
            // The message is shared by both boxes, so it goes only when neither is unreadable:
            // changing one while the other is still wrong leaves it standing.
            if (!m_from->isUnreadable() && !m_to->isUnreadable())
                showDateProblem({});
        });
    }
    // The first three boxes get their choices from showEvent(), which reads them in one query;
    // product and spec get a source below instead.
    m_customer = filter("khedit", "skh");
    m_plate = filter("cpEdit", "scp");
    m_salesperson = filter("ywEdit", "syw");
    m_product = filter("hpedit", "shp");
    m_spec = filter("ggedit", "sgg");
    // Long lists of the delivered lines, read only when they are opened.
    m_product->setChoiceSource(
        [this] { return m_db.texts(u("SELECT DISTINCT 名称 FROM shdsp WHERE 名称 IS NOT NULL ORDER BY 名称")); });
    m_spec->setChoiceSource([this] {
        return m_db.texts(u("SELECT DISTINCT 规格型号 FROM shdsp WHERE 规格型号 IS NOT NULL ORDER BY 规格型号"));
    });

    struct Cell {
        const char* name;
        const char* caption;
        QWidget* edit;
    };
    const Cell cells[] = {
        {"Label1", "日期 从：", m_from},      {"Label2", "到：", m_to},
        {"Label3", "客户名称：", m_customer}, {"tcp", "车牌：", m_plate},
        {"slywy", "业务员：", m_salesperson}, {"Label6", "品名：", m_product},
        {"Label7", "规格\n型号：", m_spec},
    };
    for (int i = 0; i < int(std::size(cells)); ++i) {
        auto* label = new QLabel(u(cells[i].caption), box);
        label->setObjectName(u(cells[i].name));
        label->setBuddy(cells[i].edit);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The first four filters form the upper row and the others the lower one, each taking two
        // grid columns, label then box. For i = 5 this gives row 1 and column 2, with the box in
        // column 3.
        const int row = i < 4 ? 0 : 1, col = (i < 4 ? i : i - 4) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(cells[i].edit, row, col + 1);
        grid->setColumnStretch(col + 1, 1);
    }
}

void SummaryWindow::buildButtons(QWidget* column)
{
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setSpacing(6);
    auto* choose = button(column, "BitBtn1", "选择报表&R");
    auto* run = button(column, "tbtn", "确定 &T");
    auto* excel = button(column, "BitBtn2", "导出Excel");
    auto* wps = button(column, "BitBtn5", "导出&WPS");
    wps->setToolTip(GridExport::wpsHint());
    m_printStatement = button(column, "pdzbtn", "打印对账单&P");
    // The panel wraps the column settings button so that showKindLayout() can enable or disable it
    // along with statement printing.
    m_statementPanel = new QWidget(column);
    m_statementPanel->setObjectName(u("span"));
    auto* sl = new QHBoxLayout(m_statementPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    auto* columns = button(m_statementPanel, "BitBtn9", "设置显示栏目&C");
    sl->addWidget(columns);
    auto* close = button(column, "BitBtn4", "关闭 &X");
    grid->addWidget(choose, 0, 0);
    grid->addWidget(run, 0, 1);
    grid->addWidget(excel, 1, 0);
    grid->addWidget(wps, 1, 1);
    grid->addWidget(m_printStatement, 2, 0);
    grid->addWidget(m_statementPanel, 2, 1);
    grid->addWidget(close, 3, 1);
    grid->setRowStretch(4, 1);

    m_kindMenu = new QMenu(this);
    m_kindMenu->setObjectName(u("PopupMenu1"));
    for (SummaryKind k : SummaryKinds::menuOrder()) {
        QAction* a = m_kindMenu->addAction(SummaryKinds::isStatement(k) ? SummaryKinds::menuCaption(k)
                                                                         : shownKindText(k));
        // The object name carries the kind's number, for example "kind3" for value 3.
        // setGroupName() reads the number back from it, so the four-letter prefix must stay as
        // long as it is.
        a->setObjectName(u("kind%1").arg(int(k)));
        connect(a, &QAction::triggered, this, [this, k] { chooseKind(k); });
    }
    connect(choose, &QPushButton::clicked, this, [this] { m_kindMenu->popup(QCursor::pos()); });
    connect(run, &QPushButton::clicked, this, &SummaryWindow::runSummaryQuery);
    connect(excel, &QPushButton::clicked, this, &SummaryWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &SummaryWindow::exportToWps);
    connect(m_printStatement, &QPushButton::clicked, this, &SummaryWindow::printStatement);
    connect(columns, &QPushButton::clicked, this, &SummaryWindow::openColumnSettings);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void SummaryWindow::buildGrid()
{
    using Number = GridColumn::Number;
    using Footer = GridColumn::FooterKind;
    const Qt::Alignment centre = Qt::AlignCenter;
    // The column 客户名称 holds the name a summary groups by, whatever that is, so its title here is
    // only a start and showKindLayout() sets it per kind. The two columns with a Value footer get
    // their sums from updateFooter(), as the rows loaded so far may be only part of the list.
    m_grid->setColumns(
        {
            {.field = u("日期2"), .title = u("日期"), .width = 96, .alignment = centre},
            {.field = u("送货单号"), .title = u("送货单号"), .width = 110, .alignment = centre},
            {.field = u("客户名称"), .title = u("客户名称"), .width = 200},
            {.field = u("月份"), .title = u("月份"), .width = 90, .alignment = centre},
            {.field = u("送货车牌"), .title = u("送货车牌"), .width = 100},
            {.field = u("业务员"), .title = u("业务员"), .width = 80},
            {.field = u("采购单号"), .title = u("采购单号"), .width = 100},
            {.field = u("商品编号"), .title = u("产品编号"), .width = 110},
            {.field = u("名称"), .title = u("品名"), .width = 170},
            {.field = u("规格型号"), .title = u("规格型号"), .width = 100},
            {.field = u("单位"), .title = u("单位"), .width = 56, .alignment = centre},
            {.field = u("数量"), .title = u("数量"), .width = 90, .number = Number::AsTyped, .footer = Footer::Value},
            {.field = u("售价"), .title = u("单价"), .width = 80, .number = Number::Price},
            {.field = u("折扣"), .title = u("折扣"), .width = 60, .number = Number::AsTyped},
            {.field = u("金额"), .title = u("金额"), .width = 110, .number = Number::Amount, .footer = Footer::Value},
            {.field = u("状态"), .title = u("状态"), .width = 70, .alignment = centre},
            {.field = u("类别"), .title = u("类别"), .width = 80},
            {.field = u("备注"), .title = u("备注"), .width = 140},
            {.field = u("产地"), .title = u("产地"), .visible = false},
            {.field = u("id"), .visible = false},
        },
        DataGrid::UnlistedColumns::Hidden);
    m_grid->setReadOnly(true);
    // Rows stay in the order of the query. Later pages are appended at the end, which is only
    // right while the rows before them keep that order.
    m_grid->setSortMode(DataGrid::SortMode::None);
    m_grid->setFooterVisible(true);
    // Read once, while the window is built; a setting changed later does not reach a window that
    // already exists.
    m_grid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    m_grid->setRowHeight(25);
    m_grid->setTitleHeight(25);
    m_grid->setAlternateRowColor(QColor(0xee, 0xf4, 0xfb));
    // Rows can be made taller by dragging their edge in the row header.
    QHeaderView* rows = m_grid->view()->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setFixedWidth(12);
    rows->show();
}

void SummaryWindow::buildChartPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    m_chartTitle = new QLabel(page);
    m_chartTitle->setObjectName(u("tmc"));
    QFont f = m_chartTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    m_chartTitle->setFont(f);
    m_chartTitle->setAlignment(Qt::AlignCenter);
    row->addWidget(m_chartTitle, 1);
    auto* print = button(page, "BitBtn7", "打印统计图&G");
    connect(print, &QPushButton::clicked, this, &SummaryWindow::printChart);
    row->addWidget(print);
    layout->addLayout(row);

    // An empty chart to fill the page until the first summary is drawn; refreshChart() replaces
    // and deletes it.
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(8, 8, 8, 8));
    m_chartView = new QChartView(chart, page);
    m_chartView->setObjectName(u("DBChart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chartView, 1);
}

// Changes the choice only. Heading, columns and rows stay with the earlier kind until
// runSummaryQuery() is called. The text stored is the plain one of SummaryKinds, not the renamed
// form of shownKindText(), because kind() has to turn it back into a kind.
void SummaryWindow::setKind(SummaryKind kind)
{
    m_kindLabel->setText(SummaryKinds::text(kind));
}

// Falls back to the customer summary if the label's text matches no kind.
SummaryKind SummaryWindow::kind() const
{
    return SummaryKinds::fromText(m_kindLabel->text()).value_or(SummaryKind::Customer);
}

SummaryFilters SummaryWindow::filters() const
{
    SummaryFilters f;
    f.dateFrom = m_from->text();
    f.dateTo = m_to->text();
    f.customer = m_customer->text();
    f.plate = m_plate->text();
    f.salesperson = m_salesperson->text();
    f.product = m_product->text();
    f.spec = m_spec->text();
    return f;
}

// Starts a run from the kind and filters as they stand now. With reading beside the window
// switched on, open() returns before the rows are there, so what follows prepares the layout and
// the footer shows its waiting marks until the table reports back.
void SummaryWindow::runSummaryQuery()
{
    const SummaryStatement s = SummaryQuery::build(m_db, kind(), filters());
    m_table->open(s);
    showDateProblem(s.dates);
    showKindLayout();
    // showKindLayout() leaves column visibility alone for the statement, so the saved column
    // choice is applied here.
    if (SummaryKinds::isStatement(s.kind))
        applyStatementColumns();
    updateFooter();
    if (!SummaryKinds::isStatement(s.kind)) {
        // The chart follows every summary; the statement leaves the last one's chart as it was.
        m_chartStale = true;
        // Remembered apart from the chosen kind, because the chart keeps its title when a
        // statement is run afterwards and setGroupName() must still be able to rename it.
        m_chartKind = s.kind;
        m_chartTitle->setText(shownKindText(s.kind));
        // If the rows are still on their way, refreshChart() does nothing and the chart stays
        // stale; the readingChanged handler then draws it.
        if (m_pages->currentIndex() == 1)
            refreshChart();
    }
}

QString SummaryWindow::shownKindText(SummaryKind kind) const
{
    // The kinds name the plate by its short form: "送货统计报表(车牌)".
    QString text = SummaryKinds::text(kind);
    // The name is looked up under the full field 送货车牌, while the part replaced is the shorter 车牌.
    // With the name 车号 set, "送货统计报表(车牌)" is shown as "送货统计报表(车号)".
    if (const QString plate = m_groupNames.value(u("送货车牌")); !plate.isEmpty())
        text.replace(u("车牌"), plate);
    if (const QString salesperson = m_groupNames.value(u("业务员")); !salesperson.isEmpty())
        text.replace(u("业务员"), salesperson);
    return text;
}

// Gives a grouping field another display name and carries it into all places already showing the
// old one: the menu, the chart title, the heading and the column title. An empty name removes the
// entry, and the lookups then fall back to the built-in wording.
void SummaryWindow::setGroupName(const QString& field, const QString& name)
{
    if (name.isEmpty())
        m_groupNames.remove(field);
    else
        m_groupNames.insert(field, name);
    for (QAction* a : m_kindMenu->actions()) {
        const auto k = SummaryKind(a->objectName().mid(4).toInt());
        // The statement's entry has a menu caption of its own, which contains no group name to
        // replace, so it is passed over.
        if (!SummaryKinds::isStatement(k))
            a->setText(shownKindText(k));
    }
    if (m_chartKind)
        m_chartTitle->setText(shownKindText(*m_chartKind));
    const SummaryKind k = kind();
    if (!SummaryKinds::isStatement(k)) {
        if (!m_heading->text().isEmpty())
            m_heading->setText(shownKindText(k));
        const QString nameTitle = SummaryKinds::nameTitle(k);
        // The built-in title serves both as the key and as the fallback, so a kind without a name
        // of its own keeps its standard title.
        m_grid->setColumnTitle(u("客户名称"), m_groupNames.value(nameTitle, nameTitle));
    }
}

void SummaryWindow::chooseKind(SummaryKind kind)
{
    // Has to come before the run, which takes the kind from the label.
    setKind(kind);
    runSummaryQuery();
}

void SummaryWindow::showKindLayout()
{
    const SummaryKind k = kind();
    const bool statement = SummaryKinds::isStatement(k);
    m_heading->setText(SummaryKinds::isStatement(k) ? SummaryKinds::menuCaption(k) : shownKindText(k));
    m_statementPanel->setEnabled(statement);
    m_printStatement->setEnabled(statement);
    const QString nameTitle = SummaryKinds::nameTitle(k);
    m_grid->setColumnTitle(u("客户名称"), statement ? u("客户名称") : m_groupNames.value(nameTitle, nameTitle));
    // Up to here both sorts of kind are treated alike; the fixed column set below is for summaries
    // only.
    if (statement)
        return; // the column setting decides
    // A summary by name and month shows 客户名称, 月份, 数量 and 金额. Without months 月份 drops out, and the
    // summary by month alone has no name column.
    const QStringList shown = [k] {
        QStringList f;
        if (k != SummaryKind::Month)
            f << u("客户名称");
        if (SummaryKinds::hasMonth(k))
            f << u("月份");
        return f << u("数量") << u("金额");
    }();
    // Goes through all fields and not just the shown ones, so that columns left visible by a
    // statement are hidden again.
    for (const QString& field : SummaryQuery::fields())
        m_grid->setColumnVisible(field, shown.contains(field));
}

// Runs after a statement query and also when the column settings are saved, so a new choice takes
// effect on the rows already listed without a new query.
void SummaryWindow::applyStatementColumns()
{
    for (const QString& field : SummaryQuery::fields())
        m_grid->setColumnVisible(field, m_columns.isGridFieldShown(field));
    // Hiding or showing a column can change which one is the first visible, and the footer's label
    // has to move with it.
    updateFooter();
}

void SummaryWindow::updateFooter()
{
    // Rows and sums are read separately, so both must be finished; with only one of them in, the
    // footer could show an empty or partial figure as if it were final.
    if (m_table->isReading() || m_table->totalsPending()) {
        m_grid->setFooterText(u("数量"), u("…"));
        m_grid->setFooterText(u("金额"), u("…"));
    } else {
        // May run a query on the spot: when a statement still has pages to come and its sums were
        // not read beside the window, totals() asks the database.
        const SummaryTable::Totals t = m_table->totals();
        m_grid->setFooterValue(u("数量"), t.quantity, -1); // as the quantities are written
        m_grid->setFooterValue(u("金额"), t.amount);
    }
    // "合计：" under the first column shown before the sums.
    bool placed = false;
    for (const QString& field : SummaryQuery::fields()) {
        if (field == u("数量") || field == u("金额"))
            continue;
        // The label goes to the first visible field and is cleared from the others. If 日期2 is
        // hidden and 送货单号 is shown, it stands under 送货单号, and a label left under another column by
        // the previous layout disappears.
        if (!placed && m_grid->isColumnVisible(field)) {
            m_grid->setFooterText(field, Total);
            placed = true;
        } else {
            m_grid->clearFooter(field);
        }
    }
}

void SummaryWindow::showDateProblem(const DateRange& dates)
{
    dates.show(m_dateProblem, m_from, m_to);
}

// Finishes a read under way so that the chart matches the current rows. The chart belongs to the
// view and is deleted at the next redraw, so the pointer should not be kept.
QChart* SummaryWindow::chart()
{
    m_table->settle();
    refreshChart();
    return m_chartView->chart();
}

void SummaryWindow::refreshChart()
{
    // Drawn when the rows are in.
    if (!m_chartStale || m_table->isReading())
        return;
    // Cleared before drawing, so repeated tab changes do not rebuild the same chart; only another
    // summary run sets it again.
    m_chartStale = false;
    // Taken from the statement that produced the rows, not from kind(), since setKind() may have
    // changed the choice without a new run.
    const SummaryKind k = m_table->statement().kind;
    QStringList labels;
    QList<double> values;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QString name = m_table->value(r, u("客户名称")).toString();
        const QString month = m_table->value(r, u("月份")).toString();
        // Each row gives one label: the month alone, name and month such as "甲 2026-01", or the
        // name alone. The month keeps labels apart when one name has several rows.
        if (k == SummaryKind::Month)
            labels << month;
        else if (SummaryKinds::hasMonth(k))
            labels << name + QLatin1Char(' ') + month;
        else
            labels << name;
        // A missing amount counts as 0 here, so labels and values stay equally long and match by
        // position.
        values << m_table->value(r, u("金额")).toDouble();
    }
    // A new chart each time: a chart that had other axes keeps drawing their remains.
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(8, 8, 8, 8));
    SummaryChart::fill(chart, labels, values);
    // setChart() hands the previous chart back to the caller instead of deleting it, so it is
    // fetched before the swap and deleted after it.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

void SummaryWindow::printChart()
{
    // The preview paints whatever the view holds, so the rows must be in and the chart redrawn
    // before it opens.
    m_table->settle();
    refreshChart();
    QPrintPreviewDialog preview(this);
    preview.setObjectName(u("chartPreview"));
    preview.setWindowTitle(m_chartTitle->text());
    preview.printer()->setPageOrientation(QPageLayout::Landscape);
    // The preview can ask for painting more than once, for instance after a change of paper or
    // orientation, so the handler works out its layout from the printer each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QPainter p(printer);
        const QRect page = p.viewport();
        QFont f = m_chartTitle->font();
        f.setPointSizeF(16);
        p.setFont(f);
        // The title gets a band two text lines high and the chart the rest. With a line height of
        // 40 on a page 1000 high, the title takes 80 and the chart 920.
        const int titleHeight = p.fontMetrics().height() * 2;
        p.drawText(QRect(page.left(), page.top(), page.width(), titleHeight), Qt::AlignCenter, m_chartTitle->text());
        m_chartView->render(&p,
                            QRectF(page.left(), page.top() + titleHeight, page.width(), page.height() - titleHeight));
    });
    preview.exec();
}

GridExport SummaryWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void SummaryWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// Returns false when there is no complete list to work with, and callers must then stop. The
// shared helper has the same name as this method, so it is called with its namespace; unqualified,
// the name would find the member.
bool SummaryWindow::readEveryRow()
{
    // A refused query (a date that cannot be read) is no list to export or print: the
    // window says why again.
    if (m_table->statement().failed()) {
        showDateProblem(m_table->statement().dates);
        return false;
    }
    // The statement is read a page at a time as the grid scrolls; the rest is read now.
    return ostrel::readEveryRow(
        this, [this] { return m_table->fetchPageHere(); }, [this] { return m_table->rowCount(); });
}

void SummaryWindow::exportToExcel()
{
    // Runs the query again, so the file follows the filters as they are now, even if they were
    // edited after the last run. This also starts reading anew, which readEveryRow() then
    // completes.
    runSummaryQuery();
    if (!readEveryRow())
        return;
    const QString title = shownKindText(kind());
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), title, title);
}

// Exports the rows of the last run, unlike the Excel export: filters edited since then have no
// effect until the query is run again.
void SummaryWindow::exportToWps()
{
    if (!readEveryRow())
        return;
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), shownKindText(kind())).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

void SummaryWindow::printStatement()
{
    CustomerStatementPrint print(m_db);
    // Checked before anything else, so without a layout the window keeps its kind and its rows.
    if (!print.hasLayout())
        return; // an empty layout prints nothing, without a word
    // This switch lasts: after printing, the window stays on the statement and its rows, whatever
    // was listed before.
    setKind(SummaryKind::Statement);
    runSummaryQuery();
    if (!readEveryRow())
        return; // nothing printed from a refused query
    QList<QVariantMap> rows;
    rows.reserve(m_table->rowCount());
    // row() delivers all fields, hidden ones too, so the printed statement does not depend on
    // which grid columns are shown.
    for (int r = 0; r < m_table->rowCount(); ++r)
        rows << m_table->row(r);
    report::Report report;
    QString error;
    // load() can fail without a message; printing then ends quietly, and only a failure with a
    // text is shown.
    if (!print.load(report, rows, filters(), &error)) {
        if (!error.isEmpty())
            Prompter::current().refuse(error);
        return;
    }
    // If a preview callback is set, it takes the report in place of the preview window. The report
    // is a local object, so the callback must not keep a reference to it.
    if (m_preview) {
        m_preview(report);
        return;
    }
    auto* preview = report::ReportPreview::open(report, this);
    preview->setDocumentName(CustomerStatementPrint::layoutName());
}

StatementColumnsWindow* SummaryWindow::columnsWindow()
{
    // Created on first use and then kept, so the saved signal is connected once and each save
    // applies the columns a single time.
    if (!m_columnsWindow) {
        m_columnsWindow = new StatementColumnsWindow(m_columns, this);
        connect(m_columnsWindow, &StatementColumnsWindow::saved, this, &SummaryWindow::applyStatementColumns);
    }
    return m_columnsWindow;
}

void SummaryWindow::openColumnSettings()
{
    columnsWindow()->exec();
}

void SummaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The lists are read beside the window (on a server they take a while) and filled when they arrive.
    if (!m_choicesQuery) {
        m_choicesQuery = new BackgroundQuery(m_db, this);
        connect(m_choicesQuery, &BackgroundQuery::finished, this, [this](const QList<QVariantList>& rows) {
            // The three lists come back in the order in which the fields are named in the
            // statement below; changing that order or the number means changing the lines here as
            // well.
            const QList<QStringList> lists = RecordQuery::choiceListsOf(rows, 3);
            m_customer->setChoices(lists.at(0));
            m_plate->setChoices(lists.at(1));
            m_salesperson->setChoices(lists.at(2));
        });
    }
    // Runs each time the window is shown, while the reader and its connection are made only once,
    // so the choices also take in names added since the last showing.
    m_choicesQuery->run(RecordQuery::choiceListsStatement(m_db, {u("客户名称"), u("送货车牌"), u("业务员")}));
}

} // namespace ostrel
