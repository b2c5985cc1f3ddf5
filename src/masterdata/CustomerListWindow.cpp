#include "masterdata/CustomerListWindow.h"

#include "masterdata/CustomerBook.h"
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

namespace {
MasterListWindow::Look customerLook()
{
    return {
        .formName = QStringLiteral("TcustForm"),
        .title = QStringLiteral("客户资料"),
        .searchName = QStringLiteral("khloc"),
        .gridName = QStringLiteral("custgrid"),
        .closeName = "BitBtn8",
        .closeAfterDelete = false,
        .deleteQuestion = QStringLiteral("您是否真的要删除这笔客户记录吗?"),
        .countField = QStringLiteral("客户名称"),
        .countText = QStringLiteral("%1 个客户"),
        .columns =
            {
                {.field = QStringLiteral("客户编号"),
                 .footer = GridColumn::FooterKind::Text,
                 .footerText = QStringLiteral("合计：")},
                {.field = QStringLiteral("客户名称"), .width = 200},
                {.field = QStringLiteral("送货地址"), .title = QStringLiteral("地址"), .width = 260},
                {.field = QStringLiteral("备注"), .width = 160},
                {.field = QStringLiteral("MSN"), .visible = false},
            },
    };
}
} // namespace

CustomerListWindow::CustomerListWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : MasterListWindow(dataFolder, customerLook(), parent), m_db(db), m_dataFolder(dataFolder), m_list(db)
{
    setRows(m_list.model());
    auto* import = addButton("BitBtn5", QStringLiteral("导入客户&I"));
    connect(import, &QPushButton::clicked, this, &CustomerListWindow::importCustomers);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    addBelowGrid(m_progress);
}

void CustomerListWindow::load(const QString& text)
{
    if (text.isEmpty())
        m_list.loadAll();
    else
        m_list.search(text);
}

QString CustomerListWindow::write()
{
    return m_list.save();
}

void CustomerListWindow::removeRow(int row)
{
    m_list.remove(row);
}

void CustomerListWindow::importCustomers()
{
    SpreadsheetImport import(m_db);
    connect(&import, &SpreadsheetImport::progressStarted, this, [this](int rows) {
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
    if (outcome.status != ImportOutcome::Status::Cancelled)
        m_list.loadAll();
}

void CustomerListWindow::closeEvent(QCloseEvent* event)
{
    MasterListWindow::closeEvent(event);
    if (event->isAccepted())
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
    setStyleSheet(QStringLiteral("QDialog#TscustForm { border: 1px solid #7f95b3; background: #f4f8fd; }"));
}

void CustomerFinder::placeAt(const QPoint& mouse)
{
    OnScreen::moveWithin(this, QPoint(mouse.x() - 550, mouse.y() + 15));
}

void CustomerFinder::showEvent(QShowEvent* event)
{
    m_chosen.clear();
    m_search->clear();
    fill(QString());
    m_search->setFocus();
    QDialog::showEvent(event);
}

void CustomerFinder::fill(const QString& text)
{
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
    m_chosen = m_model->item(row, 1)->text();
    emit customerChosen(m_chosen);
    accept();
}

} // namespace ostrel
