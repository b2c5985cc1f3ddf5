/*
 * Shows a ProductTickList in a grid with a search box and passes the ticked products to a
 * receiver. Typing searches the list directly, while the confirm button collects the ticked lines
 * and leaves the window open. The caption of the select-all button is the only record of whether
 * its next click ticks or unticks, so restart() and accept() set it back along with the list.
 */
#include "trading/ProductTickWindow.h"

#include "domain/CompanySettings.h"
#include "trading/ProductTickList.h"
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
// These captions are compared as well as shown: toggleAll() decides by them.
const char* const SelectAll = "全选";
const char* const Invert = "反选";
} // namespace

ProductTickWindow::ProductTickWindow(Database& db, ProductTickList* list, Look look, Receiver receiver,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_list(list), m_look(std::move(look)), m_receiver(std::move(receiver))
{
    // As a child of the window, the list is deleted with it; the caller must not delete it too.
    m_list->setParent(this);
    setObjectName(m_look.formName);
    setWindowTitle(u("选择产品"));
    setSizeGripEnabled(true);
    resize(1000, 580);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u("cploc"));
    m_search->setPlaceholderText(u("编号或名称"));
    m_search->setClearButtonEnabled(true);
    m_context = new QLabel(this);
    m_context->setObjectName(u("contextlabel"));
    m_all = namedButton(this, "qx", u(SelectAll));
    auto* ok = namedButton(this, "okButton", u("确定&T"));
    auto* close = namedButton(this, "closeButton", u("关闭&X"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("grid"));
    m_grid->setModel(m_list);
    m_grid->setColumns(m_look.columns);
    m_grid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    // The list arrives a page at a time in code order, so the grid does not sort it.
    m_grid->setSortMode(DataGrid::SortMode::None);
    m_grid->setFooterVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("查找"), this));
    top->addWidget(m_search, 1);
    top->addSpacing(16);
    top->addWidget(m_context, 1);

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(m_look.hint, this);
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

    connect(m_search, &QLineEdit::textChanged, m_list, &ProductTickList::search);
    connect(m_all, &QPushButton::clicked, this, &ProductTickWindow::toggleAll);
    connect(ok, &QPushButton::clicked, this, &ProductTickWindow::accept);
    connect(close, &QPushButton::clicked, this, &ProductTickWindow::reject);
}

void ProductTickWindow::restart(const QString& searchText)
{
    // Loaded at every restart, so a changed number of price decimals shows without building a new
    // window.
    m_grid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    {
        // Without the blocker, setText() would run a search through textChanged and the call below
        // would run a second one. The explicit search stays necessary because setting an unchanged
        // text emits no signal.
        const QSignalBlocker block(m_search);
        m_search->setText(searchText);
    }
    m_list->search(searchText);
    m_all->setText(u(SelectAll));
}

void ProductTickWindow::setContext(const QString& text)
{
    m_context->setText(text);
}

void ProductTickWindow::setPriceVisible(bool visible)
{
    // An empty field name means this look has no price column to hide.
    if (!m_look.priceField.isEmpty())
        m_grid->setColumnVisible(m_look.priceField, visible);
}

void ProductTickWindow::toggleAll()
{
    // Ticking follows the search box, unticking does not. With "A1" typed, the first click ticks
    // the offered products matching A1 and keeps earlier ticks; the second click removes every
    // tick, including those outside the search.
    if (m_all->text() == u(SelectAll)) {
        m_all->setText(u(Invert));
        m_list->tickAll(m_search->text());
    } else {
        m_all->setText(u(SelectAll));
        m_list->untickAll();
    }
}

void ProductTickWindow::accept()
{
    // The window stays open for further picks.
    const QList<QVariantMap> lines = m_list->tickedLines();
    // An empty receiver is allowed, and it is not called when nothing was ticked.
    if (!lines.isEmpty() && m_receiver)
        m_receiver(lines);
    // Collecting the lines has cleared the ticks, so the next click on the button must tick again.
    m_all->setText(u(SelectAll));
}

} // namespace ostrel
