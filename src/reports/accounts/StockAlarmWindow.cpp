/*
 * Lists the products below their minimum or above their maximum stock, and exports that list. The
 * two query buttons share one grid and one row source: query() picks the limit column to show, the
 * title and the statement by the kind asked for. The title is kept in m_title as well as in the
 * label, because the Excel export heads its sheet with it. Both exports first make sure that every
 * row is read, and write nothing if that does not succeed.
 */
#include "reports/accounts/StockAlarmWindow.h"

#include "data/DataLocation.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"
#include "widgets/ReadEveryRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

StockAlarmWindow::StockAlarmWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataFolder(dataFolder), m_rows(db, StockAlarm::fields())
{
    setObjectName(u("TkcbjForm"));
    setWindowTitle(u("库存报警查询"));
    m_rows.setPageSize(0); // an alarm list is short: read whole, so the sums are of it all

    auto* below = namedButton(this, "BitBtn1", u("低于下限&D"));
    auto* above = namedButton(this, "BitBtn2", u("高于上限&C"));
    auto* excel = namedButton(this, "BitBtn4", u("导出&Excel "));
    auto* wps = namedButton(this, "BitBtn5", u("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, "BitBtn3", u("关闭 &X"));
    auto* top = new QHBoxLayout;
    for (QPushButton* b : {below, above, excel, wps, close})
        top->addWidget(b);
    top->addStretch();

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(u("title"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_titleLabel->font();
    // Scaled from the label's own font so that it follows the desktop's setting: 10 points become
    // 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_titleLabel->setFont(big);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("bjgrid"));
    m_grid->setModel(&m_rows);
    m_grid->setReadOnly(true);
    using N = GridColumn::Number;
    // Both limit columns are set up here and query() hides the one that does not apply. Only the
    // stock itself is summed; adding up limits, prices or discounts would say nothing.
    m_grid->setColumns({
        {.field = u("商品编号"), .width = 130, .footer = GridColumn::FooterKind::Text, .footerText = u("合计")},
        {.field = u("名称"), .width = 220},
        {.field = u("规格型号"), .width = 110},
        {.field = u("单位"), .width = 50, .alignment = Qt::AlignCenter},
        {.field = u("库存"), .width = 70, .number = N::AsTyped, .footer = GridColumn::FooterKind::Sum},
        {.field = u("库存下限"), .width = 70, .number = N::AsTyped},
        {.field = u("库存上限"), .width = 70, .number = N::AsTyped},
        {.field = u("售价"), .width = 70, .number = N::Price},
        {.field = u("进价"), .width = 70, .number = N::Price},
        {.field = u("折扣"), .title = u("折扣(%)"), .width = 60, .number = N::AsTyped},
        {.field = u("类别"), .width = 90},
        {.field = u("产地"), .width = 90},
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_grid, 1);
    resize(1180, 620);

    // The clicked signal carries a checked flag, not a kind, so a lambda supplies the kind for
    // each button.
    connect(below, &QPushButton::clicked, this, [this] { query(StockAlarm::Kind::BelowMinimum); });
    connect(above, &QPushButton::clicked, this, [this] { query(StockAlarm::Kind::AboveMaximum); });
    connect(excel, &QPushButton::clicked, this, &StockAlarmWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &StockAlarmWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void StockAlarmWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// Replaces whatever list was shown before; the columns, the title and the rows all follow from the
// same kind, so they must change together here.
void StockAlarmWindow::query(StockAlarm::Kind kind)
{
    const bool below = kind == StockAlarm::Kind::BelowMinimum;
    // Just the limit that the stock was compared with is shown: the minimum for BelowMinimum, the
    // maximum for AboveMaximum. The statement reads both columns either way, so the fields of
    // m_rows stay the same.
    m_grid->setColumnVisible(u("库存下限"), below);
    m_grid->setColumnVisible(u("库存上限"), !below);
    m_title = StockAlarm::title(kind);
    m_titleLabel->setText(m_title);
    // The order is handed over apart from the statement, which has no ORDER BY of its own. It
    // sorts by 类别 and then 编号, which the statement selects after the displayed fields.
    m_rows.open(StockAlarm::statement(kind), StockAlarm::order());
}

GridExport StockAlarmWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void StockAlarmWindow::exportToExcel()
{
    // The list is read a page at a time as the grid scrolls; the rest is read now.
    if (!readEveryRow(this, m_rows))
        return;
    // m_title tells which of the two lists this is; the last text is the same for both.
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), m_title, u("库存报警查询"));
}

void StockAlarmWindow::exportToWps()
{
    // On false the export ends here, so a list that was read in part is not written as if it were
    // whole.
    if (!readEveryRow(this, m_rows))
        return;
    // The WPS export is given no m_title, only the fixed name, and reports success only when the
    // file was written.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), u("库存报警查询")).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

} // namespace ostrel
