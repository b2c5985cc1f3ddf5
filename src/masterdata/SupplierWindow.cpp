/*
 * Shows the supplier list in an editable grid with a search box, and offers adding, deleting,
 * saving and exporting. Edits and deletions collect in the list's model, and writePending() is the
 * one place that writes them. Saving, searching, showing and closing all go through it, so the
 * list is never reread and the window never closed while changes are still unwritten. A refused
 * write stops the step that asked for it and leaves the pending changes in the grid.
 */
#include "masterdata/SupplierWindow.h"

#include "data/DataLocation.h"
#include "data/DbError.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

SupplierWindow::SupplierWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataFolder(dataFolder), m_list(db)
{
    setObjectName(QStringLiteral("TgysForm"));
    setWindowTitle(QStringLiteral("供应商资料"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("gysloc"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    auto* add = namedButton(this, "BitBtn1", QStringLiteral("增加&A"));
    auto* edit = namedButton(this, "BitBtn2", QStringLiteral("修改&E"));
    auto* save = namedButton(this, "BitBtn3", QStringLiteral("保存&S"));
    auto* remove = namedButton(this, "BitBtn4", QStringLiteral("删除&D"));
    auto* close = namedButton(this, "BitBtn5", QStringLiteral("关闭&X"));
    auto* excel = namedButton(this, "BitBtn6", QStringLiteral("导出Excel&O"));
    auto* wps = namedButton(this, "BitBtn7", QStringLiteral("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(m_search);
    top->addSpacing(12);
    for (QPushButton* b : {add, edit, save, remove, close, excel, wps})
        top->addWidget(b);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gysgrid"));
    m_grid->setModel(m_list.model());
    m_grid->setColumns({
        {.field = QStringLiteral("编号"),
         .footer = GridColumn::FooterKind::Text,
         .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("名称"), .width = 220},
        {.field = QStringLiteral("EMAIL"), .width = 160},
        {.field = QStringLiteral("地址"), .width = 280},
    });
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    m_grid->setSortMode(DataGrid::SortMode::None);
    // The footer count follows the model's reset, insert and remove signals, so loading,
    // searching, adding and deleting need not update it themselves. With 12 rows it reads "12
    // 个供应商".
    auto count = [this] {
        m_grid->setFooterText(QStringLiteral("名称"), QStringLiteral("%1 个供应商").arg(m_list.model()->rowCount()));
    };
    connect(m_list.model(), &QAbstractItemModel::modelReset, this, count);
    connect(m_list.model(), &QAbstractItemModel::rowsInserted, this, count);
    connect(m_list.model(), &QAbstractItemModel::rowsRemoved, this, count);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(1100, 640);

    connect(add, &QPushButton::clicked, this, &SupplierWindow::addSupplier);
    connect(edit, &QPushButton::clicked, this, &SupplierWindow::editSupplier);
    connect(save, &QPushButton::clicked, this, &SupplierWindow::saveSuppliers);
    connect(remove, &QPushButton::clicked, this, &SupplierWindow::deleteSupplier);
    connect(excel, &QPushButton::clicked, this, &SupplierWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &SupplierWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Runs on each change of the text, so typing two letters searches twice, and an edit still
    // pending is written at the first of them.
    connect(m_search, &QLineEdit::textChanged, this, &SupplierWindow::search);
}

void SupplierWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
    // A separate flag records that an opener was given, so exporter() leaves GridExport's own one
    // in place until then.
    m_exportOpenerSet = true;
}

void SupplierWindow::showEvent(QShowEvent* event)
{
    // Each showing rereads the suppliers, filtered by whatever text is still in the box; pending
    // edits are written first.
    search(m_search->text());
    QWidget::showEvent(event);
}

void SupplierWindow::search(const QString& text)
{
    // Edits not yet saved are written before the list is read again, never
    // dropped, and quietly: a message here would take the keystrokes that follow.
    if (!writePending())
        return;
    // Reached only with nothing left to write, because both calls replace the rows in the model.
    if (text.isEmpty())
        m_list.loadAll();
    else
        m_list.search(text);
}

void SupplierWindow::addSupplier()
{
    const int row = m_list.model()->appendRow();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void SupplierWindow::editSupplier()
{
    // Without a current row the first one is taken; in an empty list only the focus moves.
    if (m_grid->currentRow() < 0 && m_list.model()->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

// Returns true when nothing is pending or the write succeeded, and says nothing in either case.
// Only a refusal shows a message, and callers must then stop, since the changes exist only in the
// model.
bool SupplierWindow::writePending()
{
    if (!m_list.model()->hasPendingChanges())
        return true;
    try {
        m_list.save();
    } catch (const DbError& e) {
        Prompter::current().refuse(QStringLiteral("数据保存不成功！\n") + e.message());
        return false;
    }
    return true;
}

bool SupplierWindow::saveSuppliers()
{
    // With nothing pending this also succeeds, so the user still gets the confirmation below.
    if (!writePending())
        return false;
    Prompter::current().succeed(QStringLiteral("资料已保存!"));
    return true;
}

void SupplierWindow::deleteSupplier()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除这笔供应商记录吗?")))
        return;
    // Only marks the removal; the database row goes with the next write, which a save, a changed
    // search text, a new showing or closing the window brings about.
    m_list.remove(row);
}

// Built anew for each export, so an opener set later applies from the next export on.
GridExport SupplierWindow::exporter() const
{
    GridExport e(DataLocation(m_dataFolder).exportsFolder());
    if (m_exportOpenerSet)
        e.setOpener(m_exportOpener);
    return e;
}

void SupplierWindow::exportToExcel()
{
    exporter().toExcel(ExportGrid::fromView(*m_grid->view()), QStringLiteral("供应商资料"));
}

void SupplierWindow::exportToWps()
{
    // The closing message depends on the result: it appears only if the file was written.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), QStringLiteral("供应商资料")).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

void SupplierWindow::closeEvent(QCloseEvent* event)
{
    if (!writePending()) {
        // Ignoring the event keeps the window open, so the user can correct the refused data and
        // close again.
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace ostrel
