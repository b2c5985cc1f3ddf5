/*
 * Builds the statement dialog and connects its boxes, model and grid: a query takes the box texts,
 * Statement runs it, the model keeps the result and the grid shows it. runQuery() is the hub; the
 * Excel export and printing run it first and stop when it fails, while the WPS export works from
 * the result already held. The StatementKind decides fields and captions, the look decides object
 * names. Hidden prices live in two places, as column visibility on the grid and as a flag passed
 * to each printout.
 */
#include "reports/statements/StatementWindow.h"

#include "data/Database.h"
#include "printing/PrinterSettingsDialog.h"
#include "report/Report.h"
#include "report/ui/ReportPreview.h"
#include "reports/statements/StatementPrint.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCalendarWidget>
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

// The values are matched to the struct by position: form, grid, party box, its drop button, label.
// All are strings, so the compiler would not notice two of them swapped.
StatementWindowLook StatementWindowLook::purchase()
{
    return {u("TjhdzForm"), u("jhdzgrid"), u("gyedit"), u("sgys"), u("供应商：")};
}

StatementWindowLook StatementWindowLook::returns()
{
    return {u("TthdzForm"), u("thdzgrid"), u("khedit"), u("skh"), u("客户：")};
}

// The window copies the look but keeps references to the database and, through m_statement, to the
// kind, so both must outlive it. The model and the grid columns are set up from the same kind.
StatementWindow::StatementWindow(Database& db, const StatementKind& kind, const StatementWindowLook& look,
                                 ProgramLayouts layouts, const QString& exportsFolder, QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_statement(db, kind),
      m_look(look),
      m_layouts(std::move(layouts)),
      m_exportsFolder(exportsFolder),
      m_model(kind.fields())
{
    setObjectName(look.formName);
    setWindowTitle(kind.title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_from = new DateBox(this);
    m_from->setObjectName(u("fedit"));
    m_from->calendarButton()->setObjectName(u("fd"));
    m_to = new DateBox(this);
    m_to->setObjectName(u("tedit"));
    m_to->calendarButton()->setObjectName(u("td"));
    m_party = new FilterBox(this);
    m_party->setObjectName(look.partyBoxName);
    m_party->dropButton()->setObjectName(look.partyDropName);
    m_product = new FilterBox(this);
    m_product->setObjectName(u("hpedit"));
    m_product->dropButton()->setObjectName(u("shp"));
    for (QLineEdit* box : {static_cast<QLineEdit*>(m_party), static_cast<QLineEdit*>(m_product)})
        box->setMinimumWidth(170);
    // The pickers open a month back and on today, today being the day they open on.
    m_from->setEmptyCalendarDaysFromToday(-30);
    // A box marked unreadable is plain again as soon as it is typed in.
    for (DateBox* d : {m_from, m_to})
        connect(d, &QLineEdit::textEdited, d, [d] {
            // textEdited is emitted for typing only; text set from code does not pass through here
            // and leaves the mark alone.
            d->setStyleSheet(QString());
            d->setToolTip(QString());
        });
    // Why the last query listed nothing, where it is seen.
    m_dateProblem = new QLabel(this);
    m_dateProblem->setObjectName(u("dateProblem"));
    m_dateProblem->setStyleSheet(u("color: #c00000;"));
    m_dateProblem->hide();

    auto* run = namedButton(this, "tbtn", u("确定 &T"));
    auto* excel = namedButton(this, "BitBtn2", u("导出Excel"));
    auto* wps = namedButton(this, "BitBtn7", u("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* printButton = namedButton(this, "BitBtn5", u("打印对账单&P"));
    auto* close = namedButton(this, "BitBtn4", u("关闭 &X"));
    // Enter in a filter box runs the query.
    run->setDefault(true);

    auto* filters = new QHBoxLayout;
    // Label and box are appended in call order, so the calls below fix the layout from left to
    // right. Spare width is shared 3 to 2 between party and product, the date boxes having a fixed
    // width and stretch 0.
    auto labelled = [&](const QString& text, QWidget* box, int stretch) {
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        filters->addWidget(label);
        filters->addWidget(box, stretch);
    };
    for (DateBox* d : {m_from, m_to})
        d->setFixedWidth(d->sizeHint().width() + 16);
    labelled(u("日期 从："), m_from, 0);
    labelled(u("到："), m_to, 0);
    filters->addSpacing(12);
    labelled(look.partyLabel, m_party, 3);
    filters->addSpacing(12);
    labelled(u("产品名称："), m_product, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {run, excel, wps, printButton, close})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(m_dateProblem, 1);
    buttons->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(look.gridName);
    m_grid->setModel(&m_model);
    m_grid->setReadOnly(true);
    // The rows arrive already ordered by run(), by the kind's header fields and then by line ID.
    m_grid->setSortMode(DataGrid::SortMode::None);
    const Qt::Alignment centre = Qt::AlignCenter;
    // Columns are tied to the rows by field name. setPricesHidden() addresses the price and 金额
    // columns by these same names, so a renamed field must change there too. The 合计 caption sits
    // in the footer of 单位, directly left of the first sum.
    m_grid->setColumns({
        {.field = u("日期"), .width = 96, .alignment = centre},
        {.field = u("单据编号"), .width = 120, .alignment = centre},
        {.field = kind.partyField, .width = 160},
        {.field = u("仓库名称"), .width = 80, .alignment = centre},
        {.field = u("工号"), .width = 70, .alignment = centre},
        {.field = u("商品编号"), .width = 110},
        {.field = u("名称"), .width = 170},
        {.field = u("规格型号"), .width = 110},
        {.field = u("单位"),
         .width = 60,
         .alignment = centre,
         .footer = GridColumn::FooterKind::Text,
         .footerText = u("合计：")},
        {.field = u("数量"), .width = 80, .number = GridColumn::Number::AsTyped, .footer = GridColumn::FooterKind::Sum},
        {.field = kind.priceField, .width = 80, .number = GridColumn::Number::Price},
        {.field = u("折扣"), .width = 60, .number = GridColumn::Number::AsTyped},
        {.field = u("金额"), .width = 100, .number = GridColumn::Number::Amount, .footer = GridColumn::FooterKind::Sum},
        {.field = u("类别"), .width = 80},
        {.field = u("产地"), .width = 80},
        {.field = u("备注"), .width = 150},
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(1220, 680);

    // The bool results of runQuery() and print() are dropped on a click; they are for callers in
    // code, and the window itself tells the user what went wrong.
    connect(run, &QPushButton::clicked, this, &StatementWindow::runQuery);
    connect(excel, &QPushButton::clicked, this, &StatementWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &StatementWindow::exportToWps);
    connect(printButton, &QPushButton::clicked, this, &StatementWindow::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

StatementFilters StatementWindow::filters() const
{
    // Filled by position in the order of StatementFilters. The texts go out untrimmed, exactly as
    // they stand in the boxes.
    return {m_from->text(), m_to->text(), m_party->text(), m_product->text()};
}

void StatementWindow::setPricesHidden(bool hidden)
{
    // The flag is kept besides the column visibility because print() creates a new StatementPrint
    // each time and has to tell it again.
    m_pricesHidden = hidden;
    m_grid->setColumnVisible(kind().priceField, !hidden);
    m_grid->setColumnVisible(u("金额"), !hidden);
}

void StatementWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

void StatementWindow::setToday(const QDate& today)
{
    // With today as 2024-05-31 the start picker gets 2024-05-01, the same 30 days back that the
    // constructor sets as an offset.
    m_from->setEmptyCalendarDate(today.addDays(-30));
    m_to->setEmptyCalendarDate(today);
}

void StatementWindow::showEvent(QShowEvent* event)
{
    // The choices are read again at each show, so names that came into the documents since the
    // window was last open are offered.
    QDialog::showEvent(event);
    refillChoices();
}

void StatementWindow::refillChoices()
{
    m_party->setChoices(m_statement.parties());
    m_product->setChoices(m_statement.products());
}

void StatementWindow::showDateProblem(const DateRange& dates)
{
    dates.show(m_dateProblem, m_from, m_to);
}

bool StatementWindow::runQuery()
{
    const StatementRows rows = m_statement.run(filters());
    // A failed result is stored too. It has no rows, so it replaces the earlier list with nothing,
    // and exportToWps() later finds its error in the model.
    m_model.setRows(rows);
    // Called after a good query as well, with a range that then carries no error.
    showDateProblem(rows.dates);
    return !rows.failed();
}

GridExport StatementWindow::exporter() const
{
    // Made afresh for each export, so an opener set at any time before it is used.
    return GridExport(m_exportsFolder, m_exportOpener);
}

void StatementWindow::exportToExcel()
{
    // The export lists what the boxes ask for now, not what was last shown.
    if (!runQuery())
        return;
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), kind().exportTitle, kind().title);
}

void StatementWindow::exportToWps()
{
    // The grid as it stands; a refused query is no list to export, and the window says why again.
    if (m_model.rows().failed()) {
        showDateProblem(m_model.rows().dates);
        return;
    }
    // The done message depends on the file having been written; otherwise nothing more is said
    // here.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), kind().title).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

bool StatementWindow::print()
{
    // Running the query first keeps rows and heading together: the model's rows and the filters()
    // read again below come from the same box texts.
    if (!runQuery())
        return false;
    report::Report report;
    // The layouts are copied rather than moved, since the window may print more than once.
    StatementPrint printer(m_db, m_statement, m_layouts);
    printer.setPricesHidden(m_pricesHidden);
    QString error;
    // The rows come from the model, so no second query for them is made between the check and the
    // printout.
    if (!printer.load(report, filters(), m_model.rows(), &error)) {
        Prompter::current().refuse(error);
        return false;
    }
    // The report is a local passed by reference, so a previewer must not hold on to it after it
    // returns.
    if (m_previewer) {
        m_previewer(report);
    } else {
        report::ReportPreview preview(report, this);
        preview.setDocumentName(kind().title);
        // Has to come before exec(), which returns only once the preview is closed. That blocking
        // call also keeps the report alive for as long as the preview uses it.
        useWorkstationPrinter(preview);
        preview.exec();
    }
    // True means the statement was presented, not that a page was printed.
    return true;
}

} // namespace ostrel
