/*
 * Lets the user tick customers or suppliers and adds price rows for the ticked ones to one
 * product. One class serves both kinds: the kind given at construction picks the captions, object
 * names and columns, and ChooserList does the searching, ticking and inserting. The product code
 * must be set from outside before confirming. The window stays open after an insert, so further
 * rows can be added.
 */
#include "masterdata/PriceChooserWindow.h"

#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// These captions are also the state: toggleAll compares the button's text with kAll to decide what
// to do, so any code that resets the ticks has to reset the caption too.
const QString kAll = QStringLiteral("全选");
const QString kNone = QStringLiteral("反选");
} // namespace

PriceChooserWindow::PriceChooserWindow(Database& db, ChooserList::Kind kind, QWidget* parent)
    : QWidget(parent, Qt::Window), m_db(db), m_list(db, kind)
{
    const bool customers = kind == ChooserList::Kind::Customers;
    setObjectName(customers ? QStringLiteral("TxzkhForm") : QStringLiteral("TxzgysForm"));
    setWindowTitle(customers ? QStringLiteral("选择客户") : QStringLiteral("选择供应商"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(customers ? QStringLiteral("lockh") : QStringLiteral("locgys"));
    m_search->setClearButtonEnabled(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(&m_list);
    // Only the tick column can be edited; the code and name fields come from the list because they
    // differ between customers and suppliers.
    m_grid->setColumns({
        {.field = QStringLiteral("选择"), .width = 48, .kind = GridColumn::Kind::Tick},
        {.field = m_list.codeField(), .width = 110, .readOnly = true},
        {.field = m_list.nameField(), .width = 240, .readOnly = true},
    });
    m_grid->setFooterVisible(false);
    m_grid->setSortMode(DataGrid::SortMode::None);

    m_all = new QPushButton(kAll, this);
    m_all->setObjectName(QStringLiteral("BitBtn1"));
    auto* ok = new QPushButton(QStringLiteral("确定&T"), this);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    auto* close = new QPushButton(QStringLiteral("关闭&X"), this);
    close->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton* b : {m_all, ok, close})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(customers ? QStringLiteral("客户查询") : QStringLiteral("供应商查询"), this));
    top->addWidget(m_search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_all);
    bottom->addWidget(ok);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(460, 520);

    // The list filters itself on each change of the text, without passing through the window.
    connect(m_search, &QLineEdit::textChanged, &m_list, &ChooserList::search);
    connect(m_all, &QPushButton::clicked, this, &PriceChooserWindow::toggleAll);
    connect(ok, &QPushButton::clicked, this, &PriceChooserWindow::confirm);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void PriceChooserWindow::showEvent(QShowEvent* event)
{
    // Repeats the search on each showing, so rows changed while the window was closed are read
    // again under the text still in the box.
    m_list.search(m_search->text());
    QWidget::showEvent(event);
}

void PriceChooserWindow::toggleAll()
{
    if (m_all->text() == kAll) {
        // Ticking takes the search text along, whereas clearing below takes none.
        m_list.tickAll(m_search->text());
        m_all->setText(kNone);
    } else {
        m_list.clearTicks();
        m_all->setText(kAll);
    }
}

void PriceChooserWindow::confirm()
{
    // Without a product code the new rows would belong to no product.
    if (m_productCode.isEmpty()) {
        Prompter::current().refuse(QStringLiteral("请先在产品资料中选择商品！"));
        return;
    }
    m_list.insertPrices(m_productCode);
    // Puts the button back to its first state, so the next click ticks again.
    m_all->setText(kAll);
    // Sent before the message, so the price grid can refresh without waiting for the user to
    // dismiss it.
    emit pricesAdded();
    Prompter::current().succeed(QStringLiteral("资料已加入!"));
}

void PriceChooserWindow::closeEvent(QCloseEvent* event)
{
    // The customer chooser starts afresh next time; the supplier chooser keeps its ticks.
    if (m_list.kind() == ChooserList::Kind::Customers) {
        m_list.clearTicks();
        m_all->setText(kAll);
    }
    QWidget::closeEvent(event);
}

} // namespace ostrel
