/*
 * Builds the common frame of an editable list window and steers its rows between grid, subclass
 * and export. A subclass constructs it, hands over its rows with setRows, and supplies load, write
 * and removeRow. setRows has to come before the window is shown or a button is pressed, because
 * the handlers use m_rows without a null check. Searching, saving and closing share writePending
 * as their gate: when it returns false, the action stops and the edits stay in the list.
 */
#include "masterdata/MasterListWindow.h"

#include "data/DataLocation.h"
#include "data/RecordBatch.h"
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

MasterListWindow::MasterListWindow(const QString& dataFolder, const Look& look, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataFolder(dataFolder), m_look(look)
{
    setObjectName(look.formName);
    setWindowTitle(look.title);

    m_search = new QLineEdit(this);
    m_search->setObjectName(look.searchName);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    auto* add = namedButton(this, "BitBtn1", QStringLiteral("增加&A"));
    auto* edit = namedButton(this, "BitBtn2", QStringLiteral("修改&E"));
    auto* save = namedButton(this, "BitBtn3", QStringLiteral("保存&S"));
    auto* remove = namedButton(this, "BitBtn4", QStringLiteral("删除&D"));
    auto* excel = namedButton(this, "BitBtn6", QStringLiteral("导出Excel&O"));
    auto* wps = namedButton(this, "BitBtn7", QStringLiteral("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, look.closeName, QStringLiteral("关闭&X"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(m_search);
    top->addSpacing(12);
    for (QPushButton* b : {add, edit, save, remove})
        top->addWidget(b);
    if (look.closeAfterDelete)
        top->addWidget(close);
    // Holds a place in the finished button row, so a button the subclass adds after this
    // constructor still lands ahead of the exports.
    m_ownButtons = new QHBoxLayout;
    m_ownButtons->setContentsMargins(0, 0, 0, 0);
    top->addLayout(m_ownButtons);
    top->addWidget(excel);
    top->addWidget(wps);
    if (!look.closeAfterDelete)
        top->addWidget(close);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(look.gridName);

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(top);
    m_layout->addWidget(m_grid, 1);
    resize(1100, 640);

    connect(add, &QPushButton::clicked, this, &MasterListWindow::addRow);
    connect(edit, &QPushButton::clicked, this, &MasterListWindow::editRow);
    connect(save, &QPushButton::clicked, this, &MasterListWindow::saveRows);
    connect(remove, &QPushButton::clicked, this, &MasterListWindow::deleteRow);
    connect(excel, &QPushButton::clicked, this, &MasterListWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &MasterListWindow::exportToWps);
    // Goes through closeEvent like the title bar's close button, so pending edits are written on
    // this path too.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Fires on every change of the text, including the clear button, so each keystroke writes
    // pending edits and reads the list again.
    connect(m_search, &QLineEdit::textChanged, this, &MasterListWindow::search);
}

void MasterListWindow::setRows(RecordBatch* rows)
{
    m_rows = rows;
    m_grid->setModel(rows);
    m_grid->setColumns(m_look.columns);
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    m_grid->setSortMode(DataGrid::SortMode::None);
    // Runs only on the three signals below, so the footer gets its first count when the rows first
    // change, not here. With 12 rows, a countText of "%1 rows" gives "12 rows".
    auto count = [this] { m_grid->setFooterText(m_look.countField, m_look.countText.arg(m_rows->rowCount())); };
    connect(rows, &QAbstractItemModel::modelReset, this, count);
    connect(rows, &QAbstractItemModel::rowsInserted, this, count);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, count);
}

QPushButton* MasterListWindow::addButton(const char* objectName, const QString& caption)
{
    QPushButton* b = namedButton(this, objectName, caption);
    m_ownButtons->addWidget(b);
    return b;
}

void MasterListWindow::addBelowGrid(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void MasterListWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// Reads the list on each showing with the text still in the search box, so an earlier filter stays
// in force.
void MasterListWindow::showEvent(QShowEvent* event)
{
    search(m_search->text());
    QWidget::showEvent(event);
}

// After a refused write the grid keeps its old rows, although the search box already holds the new
// text.
void MasterListWindow::search(const QString& text)
{
    // Edits not yet saved are written before the list is read again, never
    // dropped, and quietly: a message here would take the keystrokes that follow.
    if (!writePending())
        return;
    load(text);
}

void MasterListWindow::addRow()
{
    const int row = m_rows->appendRow();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

// Keeps the current cell if there is one and otherwise starts at the first; an empty list only
// gets the focus.
void MasterListWindow::editRow()
{
    if (m_grid->currentRow() < 0 && m_rows->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

// True means the caller may go on, also when there was nothing to write. The user has already been
// told the reason when it returns false, so callers add no message.
bool MasterListWindow::writePending()
{
    // Must precede the check below, or a value still being typed would not count as a pending
    // change.
    m_rows->commitTyping();
    if (!m_rows->hasPendingChanges())
        return true;
    const QString problem = write();
    if (!problem.isEmpty()) {
        Prompter::current().refuse(problem);
        return false;
    }
    return true;
}

bool MasterListWindow::saveRows()
{
    if (!writePending())
        return false;
    Prompter::current().succeed(QStringLiteral("资料已保存!"));
    return true;
}

// Without a current row nothing is asked. Pending edits in other rows are not written first; what
// happens to them is up to removeRow.
void MasterListWindow::deleteRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (!Prompter::current().confirm(m_look.deleteQuestion))
        return;
    removeRow(row);
}

// Made afresh for each export, so an opener set later applies from the next export on.
GridExport MasterListWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void MasterListWindow::exportToExcel()
{
    m_rows->commitTyping(); // the sheet shows what the grid shows
    exporter().toExcel(ExportGrid::fromView(*m_grid->view()), m_look.title);
}

// Exports the grid as it stands without calling write(), so unsaved edits appear in the sheet yet
// remain pending. The closing message depends on the file having been written.
void MasterListWindow::exportToWps()
{
    m_rows->commitTyping();
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), m_look.title).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

void MasterListWindow::closeEvent(QCloseEvent* event)
{
    if (!writePending()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace ostrel
