/*
 * Shows the pick list as a dialog with orders above and the lines of the selected order below.
 * OrderPickList holds the data and the selection; this window passes on searching, row changes,
 * sorting and button clicks. After the orders are listed anew, showSelectedOrder() moves the
 * grid's cursor to the row the list has selected. start() must be called with a customer before
 * the window has anything to show.
 */
#include "entry/OrderPickWindow.h"

#include "domain/CompanySettings.h"
#include "entry/OrderPickList.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace ostrel {

// The list is a child of the window and lives as long as it does, so both grids can use its models
// directly.
OrderPickWindow::OrderPickWindow(Database& db, const Session& session, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(new OrderPickList(db, session, this))
{
    setObjectName(QStringLiteral("Txzspform"));
    setWindowTitle(QStringLiteral("选择客户订单产品"));
    setSizeGripEnabled(true);
    resize(1080, 640);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ddloc"));
    m_search->setClearButtonEnabled(true);
    auto* ok = new QPushButton(QStringLiteral("&T确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* close = new QPushButton(QStringLiteral("&X关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto* remove = new QPushButton(QStringLiteral("&D删除所选产品"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the search box
    // would then press one of them.
    for (QPushButton* b : {ok, close, remove})
        b->setAutoDefault(false);

    m_orderGrid = new DataGrid(this);
    m_orderGrid->setObjectName(QStringLiteral("ddmgrid"));
    m_orderGrid->setModel(m_list->orders());
    m_orderGrid->setReadOnly(true);
    m_orderGrid->setColumns({
        {.field = QStringLiteral("日期"), .width = 100},
        {.field = QStringLiteral("单据编号"), .title = QStringLiteral("订单编号"), .width = 140},
        {.field = QStringLiteral("客户名称"), .width = 200},
        {.field = QStringLiteral("工号"), .title = QStringLiteral("操作员")},
    });
    // The grid only reports a title click; OrderPickList sorts by running its query again with a
    // new ORDER BY.
    m_orderGrid->setSortMode(DataGrid::SortMode::Signal);
    m_orderGrid->setFirstSortOrder(Qt::AscendingOrder);
    m_orderGrid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    m_orderGrid->setFooterVisible(false);

    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("dddgrid"));
    m_lineGrid->setModel(m_list->lines());
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    using Number = GridColumn::Number;
    m_lineGrid->setColumns({
        {.field = QStringLiteral("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
        {.field = QStringLiteral("商品编号"), .width = 120},
        {.field = QStringLiteral("名称"), .width = 160},
        {.field = QStringLiteral("售价"), .title = QStringLiteral("单价"), .alignment = right, .number = Number::Price},
        {.field = QStringLiteral("数量"),
         .title = QStringLiteral("订单数量"),
         .alignment = right,
         .number = Number::AsTyped},
        {.field = QStringLiteral("送货数量"), .alignment = right, .number = Number::AsTyped},
        {.field = QStringLiteral("剩余数量"), .alignment = right, .number = Number::AsTyped},
    });
    // Read-only columns follow from the list's own rule, so grid and model agree: 售价 can be
    // edited, 数量 cannot.
    for (const QString& f : OrderPickList::lineFields())
        m_lineGrid->setColumnReadOnly(f, !OrderPickList::editableLineFields().contains(f));
    m_lineGrid->setSortMode(DataGrid::SortMode::Signal);
    m_lineGrid->setFirstSortOrder(Qt::AscendingOrder);
    m_lineGrid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    m_lineGrid->setFooterVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("订单号、客户名称查找："), this));
    top->addWidget(m_search, 1);
    top->addSpacing(24);
    top->addWidget(ok);
    top->addWidget(remove);
    top->addWidget(close);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_orderGrid);
    split->addWidget(m_lineGrid);
    // The line grid gets the larger share of extra height, three parts to two, and neither grid
    // can be dragged shut.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Runs a query on each change of the text, with no need to press Enter. Listing selects the
    // first match, so the cursor is moved there afterwards.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_list->search(text);
        showSelectedOrder();
    });
    // Skipping the row already selected avoids a second reload when showSelectedOrder() moves the
    // cursor. A negative row means that the grid has no current cell, and the list then keeps its
    // selection.
    connect(m_orderGrid, &DataGrid::currentCellChanged, this, [this](int row, int) {
        if (row != m_list->selectedRow() && row >= 0)
            m_list->selectOrder(row);
    });
    connect(m_orderGrid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        m_list->sortOrders(m_orderGrid->fieldName(column), order);
        showSelectedOrder();
    });
    // Sorting the lines leaves the selected order alone, so the order grid's cursor needs no
    // update here.
    connect(m_lineGrid, &DataGrid::sortRequested, this,
            [this](int column, Qt::SortOrder order) { m_list->sortLines(m_lineGrid->fieldName(column), order); });
    connect(ok, &QPushButton::clicked, this, &OrderPickWindow::accept);
    connect(remove, &QPushButton::clicked, this, &OrderPickWindow::deleteTicked);
    connect(close, &QPushButton::clicked, this, &OrderPickWindow::reject);
}

// Prepares the window for a customer and can be called again for the next one; the price decimals
// are read from the settings each time.
void OrderPickWindow::start(const QString& customerName)
{
    m_lineGrid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    {
        // Without the blocker, clearing the box would run a search for the previous customer just
        // before open() lists the new one. The inner scope ends the blocking before the user can
        // type.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_orderGrid->clearSortMarker();
    m_lineGrid->clearSortMarker();
    m_list->open(customerName);
    showSelectedOrder();
}

// With no order selected the cursor is left alone. Otherwise it goes to the order-number column of
// the selected row.
void OrderPickWindow::showSelectedOrder()
{
    if (m_list->selectedRow() >= 0)
        m_orderGrid->setCurrentCell(m_list->selectedRow(), m_orderGrid->columnOf(QStringLiteral("单据编号")));
}

// Replaces QDialog's accept() and does not call it, which is why the dialog is not closed.
void OrderPickWindow::accept()
{
    // Stays open: the lines of another order may be drawn next.
    m_list->addTickedToWorkingLines();
    // Sent after the new lines are committed, so a receiver that reads the working list finds them
    // there.
    emit linesAdded();
    Prompter::current().succeed(QStringLiteral("商品已加入"));
}

// The right to delete is checked before the question, so a user who may not delete is not asked to
// confirm.
void OrderPickWindow::deleteTicked()
{
    if (!m_list->mayDeleteTicked())
        Prompter::current().refuse(QStringLiteral("订单已审核，要管理员才可以删除！"));
    else if (Prompter::current().confirm(QStringLiteral("您确定要删除所选订单产品吗?")))
        m_list->deleteTicked();
    // Needed for the paths on which the list deletes nothing and returns without reloading; the
    // grid then shows the stored lines with any pending edits on top.
    m_list->reloadLines();
}

} // namespace ostrel
