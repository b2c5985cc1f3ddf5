/*
 * Lets the user tick products and hands them over through productsChosen; the dialog itself writes
 * no order lines. Typing in the search box narrows m_list, the grid shows that list, and confirm()
 * reads the ticked rows, clears the ticks and emits. The caption of m_tickAll doubles as state: it
 * decides what toggleAll() does next, and confirm() sets it back.
 */
#include "trading/OrderProductDialog.h"

#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ostrel {

OrderProductDialog::OrderProductDialog(Database& db, QWidget* parent) : QDialog(parent), m_list(db)
{
    setObjectName(QStringLiteral("TxzddForm"));
    setWindowTitle(QStringLiteral("选择产品"));
    resize(980, 580);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("cploc"));
    m_search->setClearButtonEnabled(true);
    auto* confirm = namedButton(this, "BitBtn1", QStringLiteral("确定&T"));
    auto* close = namedButton(this, "BitBtn2", QStringLiteral("关闭&X"));
    m_tickAll = namedButton(this, "Button1", QStringLiteral("全选"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(m_search, 1);
    top->addWidget(m_tickAll);
    top->addWidget(confirm);
    top->addWidget(close);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(&m_list);
    m_grid->setColumns({{.field = QStringLiteral("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
                        {.field = QStringLiteral("商品编号"), .width = 120, .readOnly = true},
                        {.field = QStringLiteral("名称"), .width = 200, .readOnly = true},
                        {.field = QStringLiteral("规格型号"), .width = 120, .readOnly = true},
                        {.field = QStringLiteral("颜色"), .readOnly = true},
                        {.field = QStringLiteral("单位"), .width = 60, .readOnly = true},
                        {.field = QStringLiteral("售价"),
                         .title = QStringLiteral("单价"),
                         .readOnly = true,
                         .number = GridColumn::Number::Price},
                        {.field = QStringLiteral("备注"), .width = 160, .readOnly = true}});
    m_grid->setSortMode(DataGrid::SortMode::None);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(m_search, &QLineEdit::textChanged, &m_list, &OrderProductPicker::search);
    connect(m_tickAll, &QPushButton::clicked, this, &OrderProductDialog::toggleAll);
    connect(confirm, &QPushButton::clicked, this, &OrderProductDialog::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the grid at once, since an untouched search box sends no textChanged.
    m_list.search({});
}

void OrderProductDialog::search(const QString& text)
{
    // With the signal blocked, setText() does not start a search through textChanged; the direct
    // call below runs exactly once, even when the text is unchanged.
    const QSignalBlocker quiet(m_search);
    m_search->setText(text);
    m_list.search(text);
}

void OrderProductDialog::toggleAll()
{
    if (m_tickAll->text() == QStringLiteral("全选")) {
        // The search text goes along, so the ticking is given the same filter that the box shows.
        m_list.tickAll(m_search->text());
        m_tickAll->setText(QStringLiteral("反选"));
    } else {
        m_list.untickAll();
        m_tickAll->setText(QStringLiteral("全选"));
    }
}

void OrderProductDialog::confirm()
{
    // Read before untickAll(), which empties the selection these rows come from. With nothing
    // ticked no signal goes out, but the caption still returns to 全选.
    const QList<QVariantMap> products = m_list.tickedProducts();
    m_list.untickAll();
    m_tickAll->setText(QStringLiteral("全选"));
    if (!products.isEmpty())
        emit productsChosen(products);
}

} // namespace ostrel
