/*
 * Provides two windows on the customers: an editable list and a small modal finder that hands back
 * one name. In the list window the grid works directly on the model of CustomerList, so edits wait
 * there until writePending() saves them; searching, showing, saving and closing all pass through
 * it and stop when a name is refused. The finder is read-only: it fills an item model of its own
 * from CustomerBook, and a double click stores the name, emits it and closes the dialog.
 */
#include "masterdata/CustomerListWindow.h"

#include "data/DataLocation.h"
#include "masterdata/CustomerBook.h"
#include "masterdata/spreadsheet/GridExport.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/OnScreen.h"
#include "widgets/Prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

CustomerListWindow::CustomerListWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_db(db), m_dataFolder(dataFolder), m_list(db)
{
    setObjectName(QStringLiteral("TcustForm"));
    setWindowTitle(QStringLiteral("客户资料"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("khloc"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    auto* add = namedButton(this, "BitBtn1", QStringLiteral("增加&A"));
    auto* edit = namedButton(this, "BitBtn2", QStringLiteral("修改&E"));
    auto* save = namedButton(this, "BitBtn3", QStringLiteral("保存&S"));
    auto* remove = namedButton(this, "BitBtn4", QStringLiteral("删除&D"));
    auto* import = namedButton(this, "BitBtn5", QStringLiteral("导入客户&I"));
    auto* excel = namedButton(this, "BitBtn6", QStringLiteral("导出Excel&O"));
    auto* wps = namedButton(this, "BitBtn7", QStringLiteral("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, "BitBtn8", QStringLiteral("关闭&X"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(m_search);
    top->addSpacing(12);
    for (QPushButton* b : {add, edit, save, remove, import, excel, wps, close})
        top->addWidget(b);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("custgrid"));
    m_grid->setModel(m_list.model());
    // MSN is hidden here although a search also matches on it, so a row can turn up with no
    // visible cell that contains the text.
    m_grid->setColumns({
        {.field = QStringLiteral("客户编号"),
         .footer = GridColumn::FooterKind::Text,
         .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("客户名称"), .width = 200},
        {.field = QStringLiteral("送货地址"), .title = QStringLiteral("地址"), .width = 260},
        {.field = QStringLiteral("备注"), .width = 160},
        {.field = QStringLiteral("MSN"), .visible = false},
    });
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    // addCustomer() and deleteCustomer() pass row numbers between the grid and the list unchanged,
    // so both must keep the same row order. A sort applied to the grid alone would make a deletion
    // hit another customer.
    m_grid->setSortMode(DataGrid::SortMode::None);
    // Counts the rows in the model, not those in the table: during a search it shows the number of
    // matches, and added rows count before they are saved. Loading, adding and removing rows each
    // have to trigger it, hence the three connections below.
    auto count = [this] {
        m_grid->setFooterText(QStringLiteral("客户名称"), QStringLiteral("%1 个客户").arg(m_list.model()->rowCount()));
    };
    connect(m_list.model(), &QAbstractItemModel::modelReset, this, count);
    connect(m_list.model(), &QAbstractItemModel::rowsInserted, this, count);
    connect(m_list.model(), &QAbstractItemModel::rowsRemoved, this, count);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_progress);
    resize(1100, 640);

    connect(add, &QPushButton::clicked, this, &CustomerListWindow::addCustomer);
    connect(edit, &QPushButton::clicked, this, &CustomerListWindow::editCustomer);
    connect(save, &QPushButton::clicked, this, &CustomerListWindow::saveCustomers);
    connect(remove, &QPushButton::clicked, this, &CustomerListWindow::deleteCustomer);
    connect(import, &QPushButton::clicked, this, &CustomerListWindow::importCustomers);
    connect(excel, &QPushButton::clicked, this, &CustomerListWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &CustomerListWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // This fires on each change of the text, so typing in the search box also writes pending
    // edits.
    connect(m_search, &QLineEdit::textChanged, this, &CustomerListWindow::search);
}

void CustomerListWindow::showEvent(QShowEvent* event)
{
    // Each showing reads the table again with the text still in the box, so changes made elsewhere
    // meanwhile appear.
    search(m_search->text());
    QWidget::showEvent(event);
}

void CustomerListWindow::search(const QString& text)
{
    // Edits not yet saved are written before the list is read again, never
    // dropped, and quietly: a message here would take the keystrokes that follow.
    if (!writePending())
        return;
    if (text.isEmpty())
        m_list.loadAll();
    else
        m_list.search(text);
}

void CustomerListWindow::addCustomer()
{
    const int row = m_list.model()->appendRow();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void CustomerListWindow::editCustomer()
{
    // Editing happens in the grid cells themselves, so this only makes sure that some row is
    // current and gives the grid the keyboard. With an empty list there is no row to choose.
    if (m_grid->currentRow() < 0 && m_list.model()->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

// True means that nothing is left unsaved, either because nothing was pending or because the write
// went through; false means the user has already been told why not. Callers must stop on false,
// since going on to reload or close would lose the edits. Success is left for saveCustomers() to
// announce.
bool CustomerListWindow::writePending()
{
    if (!m_list.model()->hasPendingChanges())
        return true;
    const QString problem = m_list.save();
    if (!problem.isEmpty()) {
        Prompter::current().refuse(problem);
        return false;
    }
    return true;
}

bool CustomerListWindow::saveCustomers()
{
    if (!writePending())
        return false;
    Prompter::current().succeed(QStringLiteral("资料已保存!"));
    return true;
}

void CustomerListWindow::deleteCustomer()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The deletion takes the customer's prices with it and does not wait for a save, so the
    // question comes before anything is touched.
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除这笔客户记录吗?")))
        return;
    m_list.remove(row);
}

void CustomerListWindow::importCustomers()
{
    SpreadsheetImport import(m_db);
    connect(&import, &SpreadsheetImport::progressStarted, this, [this](int rows) {
        // A progress bar with the range 0 to 0 shows a endless busy animation, so an import of 0
        // rows gets the range 0 to 1 instead.
        m_progress->setRange(0, qMax(1, rows));
        m_progress->setValue(0);
        m_progress->show();
    });
    connect(&import, &SpreadsheetImport::progressed, m_progress, &QProgressBar::setValue);
    connect(&import, &SpreadsheetImport::progressFinished, this, [this] {
        m_progress->hide();
        m_progress->reset();
    });
    const ImportOutcome outcome = import.run(CustomerList::importRequest(m_dataFolder));
    // A cancelled import leaves the loaded rows as they are; after every other outcome the list is
    // read afresh from the table.
    if (outcome.status != ImportOutcome::Status::Cancelled)
        m_list.loadAll();
}

void CustomerListWindow::exportToExcel()
{
    // The rows come from the grid's view, so after a search just the matches are exported, and
    // edits not yet saved are not written first.
    GridExport(DataLocation(m_dataFolder).exportsFolder())
        .toExcel(ExportGrid::fromView(*m_grid->view()), QStringLiteral("客户资料"));
}

void CustomerListWindow::exportToWps()
{
    const GridExport::Result r = GridExport(DataLocation(m_dataFolder).exportsFolder())
                                     .toWps(ExportGrid::fromView(*m_grid->view()), QStringLiteral("客户资料"));
    if (r.written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

void CustomerListWindow::closeEvent(QCloseEvent* event)
{
    // The close button ends up here as well, through QWidget::close. A refused name keeps the
    // window open with the edits in it, and closed() is emitted only once the close is accepted,
    // so its receivers can rely on the edits being written.
    if (!writePending()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

// --- the finder ------------------------------------------------------------

CustomerFinder::CustomerFinder(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_db(db)
{
    setObjectName(QStringLiteral("TscustForm"));
    setWindowTitle(QStringLiteral("客户查找"));
    setModal(true);
    setFrameStyle();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("lckh"));
    // The column order must match the list in fill(), and choose() reads the name from column 1.
    // The grid is given settings for only two of the four fields, but the model carries them all.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                                        QStringLiteral("送货地址"), QStringLiteral("联系电话")});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setFooterVisible(false);
    m_grid->setSortMode(DataGrid::SortMode::Model);
    m_grid->setHint(QStringLiteral("双击选择客户"));
    m_grid->setColumns({
        {.field = QStringLiteral("客户名称"), .width = 180},
        {.field = QStringLiteral("送货地址"), .title = QStringLiteral("客户地址"), .width = 220},
    });
    auto* status = new QLabel(QStringLiteral("鼠标双击选择客户资料"), this);
    status->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    auto* close = namedButton(this, "BitBtn1", QStringLiteral("关闭&X"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("智能查找"), this));
    top->addWidget(m_search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(640, 380);

    connect(m_search, &QLineEdit::textChanged, this, &CustomerFinder::fill);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void CustomerFinder::setFrameStyle()
{
    // The dialog has no window frame, so the border is drawn by the style sheet. Its selector
    // names the object, so it takes effect only while the object name set in the constructor stays
    // TscustForm.
    setStyleSheet(QStringLiteral("QDialog#TscustForm { border: 1px solid #7f95b3; background: #f4f8fd; }"));
}

void CustomerFinder::placeAt(const QPoint& mouse)
{
    // The dialog goes below the pointer and mostly to its left: a mouse at (1000, 200) asks for
    // the corner (450, 215), and at a width of 640 the dialog then reaches from 450 to 1090.
    OnScreen::moveWithin(this, QPoint(mouse.x() - 550, mouse.y() + 15));
}

void CustomerFinder::showEvent(QShowEvent* event)
{
    // The dialog can be shown repeatedly, so the earlier choice is cleared first; otherwise
    // closing it without choosing would still leave the old name behind.
    m_chosen.clear();
    m_search->clear();
    // Clearing a box that is already empty emits no textChanged, so the list is filled explicitly;
    // without this the first showing would have no rows.
    fill(QString());
    m_search->setFocus();
    QDialog::showEvent(event);
}

void CustomerFinder::fill(const QString& text)
{
    // The query runs before the old rows are removed, so if it throws, the list stays as it was.
    // Removing rows rather than clearing the model keeps the header labels, and a field absent
    // from a result becomes an empty cell.
    const QList<QVariantMap> rows = CustomerBook(m_db).finderRows(text);
    m_model->removeRows(0, m_model->rowCount());
    static const char* const columns[] = {"客户编号", "客户名称", "送货地址", "联系电话"};
    for (const QVariantMap& r : rows) {
        QList<QStandardItem*> items;
        for (const char* c : columns)
            items << new QStandardItem(r.value(QString::fromUtf8(c)).toString());
        m_model->appendRow(items);
    }
}

void CustomerFinder::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The name is stored before the signal goes out and the dialog closes, so a receiver of
    // customerChosen and a caller waiting for the dialog's result both find the same choice.
    m_chosen = m_model->item(row, 1)->text();
    emit customerChosen(m_chosen);
    accept();
}

} // namespace ostrel
