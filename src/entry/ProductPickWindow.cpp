/*
 * A dialog for ticking products and passing them on, either to the customer's working lines or to
 * a receiver set by an editor. start() prepares it for a customer by rebuilding the list and
 * resetting the search, boxes and button. After that the search box and the three drill-down boxes
 * each replace the list's filter, so the last one used decides what is shown. accept() looks at
 * the mode to choose where the ticked products go, and the dialog stays open.
 */
#include "entry/ProductPickWindow.h"

#include "domain/CompanySettings.h"
#include "entry/ProductPickList.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// The button's text is also its state: toggleAll() compares it with this constant to decide what a
// press does.
const QString SelectAll = QStringLiteral("全选");
const QString Invert = QStringLiteral("反选");
// Kept as the text of a hidden label, which mode() reads back to tell the editor's use from the
// entry page's.
const QString EditorMode = QStringLiteral("xg");

QComboBox* filterBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(140);
    // The width follows the minimum of ten characters and not the longest entry, so a long product
    // name cannot stretch the filter row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}
} // namespace

ProductPickWindow::ProductPickWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(new ProductPickList(db, this))
{
    setObjectName(QStringLiteral("TxzcpForm"));
    setWindowTitle(QStringLiteral("选择送货产品"));
    setSizeGripEnabled(true);
    resize(980, 600);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("cploc"));
    m_search->setPlaceholderText(QStringLiteral("类别、编号或名称"));
    m_search->setClearButtonEnabled(true);
    m_lb1 = filterBox("lb1", this);
    m_lb2 = filterBox("lb2", this);
    m_mc = filterBox("mc", this);
    m_all = new QPushButton(SelectAll, this);
    m_all->setObjectName(QStringLiteral("qx"));
    auto* ok = new QPushButton(QStringLiteral("确定&T"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* close = new QPushButton(QStringLiteral("关闭&X"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Buttons in a QDialog are auto-default otherwise, and Enter in the search box would press one
    // of them.
    for (QPushButton* b : {m_all, ok, close})
        b->setAutoDefault(false);
    m_customer = new QLabel(this);
    m_customer->setObjectName(QStringLiteral("customerLabel"));
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("xglb"));
    m_mode->hide();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_list);
    m_grid->setColumns({
        {.field = QStringLiteral("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
        {.field = QStringLiteral("商品编号"), .width = 120},
        {.field = QStringLiteral("名称"), .width = 180},
        {.field = QStringLiteral("类别"), .title = QStringLiteral("类别一")},
        {.field = QStringLiteral("类别2"), .title = QStringLiteral("类别二")},
        {.field = QStringLiteral("售价"),
         .title = QStringLiteral("单价"),
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .number = GridColumn::Number::Price},
        {.field = QStringLiteral("备注"), .width = 160},
    });
    m_grid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    // The list is paged by its position in code order, so the grid offers no sorting of its own.
    m_grid->setSortMode(DataGrid::SortMode::None);
    m_grid->setFooterVisible(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("查找"), this));
    filters->addWidget(m_search, 2);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("类别一："), this));
    filters->addWidget(m_lb1, 1);
    filters->addWidget(new QLabel(QStringLiteral("类别二："), this));
    filters->addWidget(m_lb2, 1);
    filters->addWidget(new QLabel(QStringLiteral("名称："), this));
    filters->addWidget(m_mc, 1);

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("在“选择”列打勾，按“确定”加入送货产品清单"), this);
    hint->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    buttons->addWidget(m_customer);
    buttons->addSpacing(12);
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(m_all);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    buttons->addWidget(m_mode);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, m_list, &ProductPickList::search);
    // textActivated comes from the user's choice and not from clear(), addItems() or
    // setCurrentIndex(), so refilling a box in code does not start a filter.
    connect(m_lb1, &QComboBox::textActivated, this, &ProductPickWindow::categoryChosen);
    connect(m_lb2, &QComboBox::textActivated, this, &ProductPickWindow::subcategoryChosen);
    connect(m_mc, &QComboBox::textActivated, this, &ProductPickWindow::nameChosen);
    connect(m_all, &QPushButton::clicked, this, &ProductPickWindow::toggleAll);
    connect(ok, &QPushButton::clicked, this, &ProductPickWindow::accept);
    connect(close, &QPushButton::clicked, this, &ProductPickWindow::reject);
}

void ProductPickWindow::start(const QString& customerName)
{
    // Read at each start, so a changed company setting shows the next time.
    m_grid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    {
        // Clearing the box would otherwise run a search on the previous customer's copy just
        // before it is rebuilt.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    // Must come before categories(), which reads the rebuilt copy.
    m_list->rebuild(customerName);
    m_customer->setText(QStringLiteral("客户：%1").arg(customerName));
    m_lb1->clear();
    m_lb1->addItems(m_list->categories());
    // Filling an empty box selects its first entry; -1 takes that back, as the whole list is shown
    // and no category is chosen yet.
    m_lb1->setCurrentIndex(-1);
    m_lb2->clear();
    m_mc->clear();
    m_all->setText(SelectAll);
}

void ProductPickWindow::followCustomer(const QString& customerName)
{
    // A modal list cannot see the customer change; the editor's list belongs to its note.
    if (!isVisible() || isModal() || mode() == EditorMode)
        return;
    if (customerName.isEmpty()) {
        reject();
        return;
    }
    // The same customer keeps the list as it is; start() would throw away the ticks and the
    // filter.
    if (customerName == m_list->customerName())
        return;
    // start() empties the search box, so the text is saved first. Setting it again sends
    // textChanged, which filters the new customer's list; ticks and category choices are not
    // carried over.
    const QString search = m_search->text();
    start(customerName);
    if (!search.isEmpty())
        m_search->setText(search);
}

// The receiver and the mode belong together and last until clearMode(), across any number of
// picks.
void ProductPickWindow::setEditorReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    m_mode->setText(EditorMode);
}

void ProductPickWindow::clearMode()
{
    m_receiver = nullptr;
    m_mode->clear();
}

QString ProductPickWindow::mode() const
{
    return m_mode->text();
}

// The boxes depend on each other from left to right: a new category refills the sub-categories and
// empties the names, which wait for a sub-category.
void ProductPickWindow::categoryChosen()
{
    const QString lb1 = m_lb1->currentText();
    m_lb2->clear();
    m_lb2->addItems(m_list->subcategories(lb1));
    m_lb2->setCurrentIndex(-1);
    m_mc->clear();
    m_list->showCategory(lb1);
}

void ProductPickWindow::subcategoryChosen()
{
    const QString lb1 = m_lb1->currentText();
    const QString lb2 = m_lb2->currentText();
    m_mc->clear();
    m_mc->addItems(m_list->names(lb1, lb2));
    m_mc->setCurrentIndex(-1);
    m_list->showSubcategory(lb1, lb2);
}

void ProductPickWindow::nameChosen()
{
    m_list->showName(m_lb1->currentText(), m_lb2->currentText(), m_mc->currentText());
}

// The first press ticks what the search text matches, or everything when it is empty. The second
// clears all ticks, and does not swap ticked and unticked.
void ProductPickWindow::toggleAll()
{
    if (m_all->text() == SelectAll) {
        m_all->setText(Invert);
        m_list->tickAll(m_search->text());
    } else {
        m_all->setText(SelectAll);
        m_list->untickAll();
    }
}

void ProductPickWindow::accept()
{
    // The window stays open for further picks.
    if (mode() == EditorMode) {
        // Must be read before untickAll(), which clears the ticks it is selected by.
        const QList<QVariantMap> picked = m_list->tickedProducts();
        if (m_receiver)
            m_receiver(picked);
        m_list->untickAll();
    } else {
        // Clears the ticks itself, so this branch needs no untickAll(). The signal follows once
        // the lines are committed, so a listener that reads them again finds them.
        m_list->addTickedToWorkingLines();
        emit linesAdded();
    }
    Prompter::current().succeed(QStringLiteral("产品已加入!"));
}

} // namespace ostrel
