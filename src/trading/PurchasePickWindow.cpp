/*
 * Lets the user tick products offered for one supplier and passes them to a receiver as lines. The
 * window owns its PurchaseProductPicker, which does the searching, ticking and reading; the code
 * here connects it to the controls. start() has to be called for each supplier, as it resets
 * picker, search box, label and button caption together. After a confirmed pick the window stays
 * open with no ticks left.
 */
#include "trading/PurchasePickWindow.h"

#include "domain/CompanySettings.h"
#include "trading/PurchaseProductPicker.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
// The button's state is kept in its caption, so these texts also serve as values to compare with.
const char* const SelectAll = "全选";
const char* const Invert = "反选";
} // namespace

// The picker is created in the initializer list with this window as parent, so it exists before
// the grid and the connections use it and is deleted with the window.
PurchasePickWindow::PurchasePickWindow(Database& db, Receiver receiver, QWidget* parent)
    : QDialog(parent), m_db(db), m_receiver(std::move(receiver)), m_picker(new PurchaseProductPicker(db, this))
{
    setObjectName(u("TxzjhcpForm"));
    setWindowTitle(u("选择产品"));
    setSizeGripEnabled(true);
    resize(1000, 580);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u("cploc"));
    m_search->setPlaceholderText(u("编号或名称"));
    m_search->setClearButtonEnabled(true);
    m_supplier = new QLabel(this);
    m_supplier->setObjectName(u("gyslabel"));
    m_all = namedButton(this, "qx", u(SelectAll));
    auto* ok = namedButton(this, "okButton", u("确定&T"));
    auto* close = namedButton(this, "closeButton", u("关闭&X"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("grid"));
    m_grid->setModel(m_picker);
    // Each field has to match a name from PurchaseProductPicker::fields(). The price is titled 单价
    // but its field stays 进价, the name by which setPriceVisible() finds the column.
    m_grid->setColumns({
        {.field = u("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
        {.field = u("商品编号"), .width = 130},
        {.field = u("名称"), .width = 190},
        {.field = u("规格型号"), .width = 110},
        {.field = u("单位"), .width = 56},
        {.field = u("进价"), .title = u("单价"), .width = 80, .number = GridColumn::Number::Price},
        {.field = u("供应商名称"), .width = 180},
        {.field = u("备注"), .width = 160},
    });
    m_grid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    // Rows are loaded page by page in code order, which sorting in the grid would not respect.
    m_grid->setSortMode(DataGrid::SortMode::None);
    m_grid->setFooterVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("查找"), this));
    top->addWidget(m_search, 1);
    top->addSpacing(16);
    top->addWidget(m_supplier, 1);

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(u("在“选择”列打勾，按“确定”加入进货单"), this);
    hint->setStyleSheet(u("color: #6b7f99;"));
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(m_all);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Each change of the text reads the list again from the first page.
    connect(m_search, &QLineEdit::textChanged, m_picker, &PurchaseProductPicker::search);
    connect(m_all, &QPushButton::clicked, this, &PurchasePickWindow::toggleAll);
    connect(ok, &QPushButton::clicked, this, &PurchasePickWindow::accept);
    connect(close, &QPushButton::clicked, this, &PurchasePickWindow::reject);
}

void PurchasePickWindow::start(const QString& supplier)
{
    m_grid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    {
        // clear() would otherwise emit textChanged and search while the picker still holds the
        // previous supplier.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    // Clears the ticks too, so picks made for one supplier do not carry over to the next.
    m_picker->start(supplier);
    // Trimmed as the picker trims it: " 甲 " shows as "供应商：甲", and a blank name leaves the label
    // empty.
    m_supplier->setText(supplier.trimmed().isEmpty() ? QString() : u("供应商：%1").arg(supplier.trimmed()));
    m_all->setText(u(SelectAll));
}

void PurchasePickWindow::setPriceVisible(bool visible)
{
    // Hides the column only; the lines handed over still contain 进价.
    m_grid->setColumnVisible(u("进价"), visible);
}

void PurchasePickWindow::toggleAll()
{
    // The caption tells what this click does. Ticking is limited to products matching the search
    // box, while unticking clears all ticks, also those set under another search text.
    if (m_all->text() == u(SelectAll)) {
        m_all->setText(u(Invert));
        m_picker->tickAll(m_search->text());
    } else {
        m_all->setText(u(SelectAll));
        m_picker->untickAll();
    }
}

void PurchasePickWindow::accept()
{
    // The window stays open for further picks.
    const QList<QVariantMap> lines = m_picker->tickedLines();
    // The picker has cleared its ticks by now, so the lines exist only in this local list. The
    // receiver is called only when there are lines and one was given.
    if (!lines.isEmpty() && m_receiver)
        m_receiver(lines);
    m_all->setText(u(SelectAll));
}

} // namespace ostrel
