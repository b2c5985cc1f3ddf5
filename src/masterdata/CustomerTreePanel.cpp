/*
 * Shows the customer tree and turns its buttons, search box and drag and drop into changes to the
 * customer table. The view only judges a drag and asks for a move; the panel performs it through
 * CustomerBook and then brings the model into line. Adding, renaming, deleting and importing end
 * in a full reload, while a move changes the model in place. Customers are carried across such
 * changes by psid, with 0 meaning none, because model indexes may not outlive them. Changes of the
 * current node and mouse clicks leave the panel as separate signals.
 */
#include "masterdata/CustomerTreePanel.h"

#include "masterdata/CustomerList.h"
#include "masterdata/CustomerTreeModel.h"
#include "masterdata/NewCustomerDialog.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "widgets/Prompter.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

// --- the tree view ---------------------------------------------------------

bool CustomerTreeView::acceptsDrop(const QModelIndex& target) const
{
    // Empty space below the nodes gives an invalid target, so a node cannot be dropped there to
    // make it top-level.
    if (!m_dragged.isValid() || !target.isValid())
        return false;
    // Walks from the target up to the root. With A above B above C, dragging A onto C visits C, B,
    // then A and is refused, since A would end up below itself; dragging C onto A visits only A
    // and is accepted.
    for (QModelIndex i = target; i.isValid(); i = i.parent()) {
        if (i == m_dragged)
            return false;
    }
    return true;
}

void CustomerTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags from other widgets or programs are turned away here and again in the move and drop
    // handlers, as m_dragged would say nothing about them.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The mouse press that starts a drag has already made the pressed node current. The persistent
    // index keeps following that node if rows shift before the drop.
    m_dragged = currentIndex();
    event->acceptProposedAction();
}

void CustomerTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (event->source() == this && acceptsDrop(target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomerTreeView::dropEvent(QDropEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    // The target is judged again because the drop position decides, not the last move event.
    if (event->source() != this || !acceptsDrop(target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::IgnoreAction); // the model is changed by the panel, not by the view
    event->accept();
    // The base class handler is not called, so this signal is the drop's only effect. The panel's
    // slot runs directly inside this call.
    emit moveRequested(m_dragged, target);
}

// --- the panel -------------------------------------------------------------

CustomerTreePanel::CustomerTreePanel(Database& db, QWidget* parent) : QWidget(parent), m_db(db), m_book(db)
{
    setObjectName(QStringLiteral("khpan"));

    auto* title = new QLabel(QStringLiteral("客户查询"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* hint = new QLabel(QStringLiteral("(客户编号、名称、地址、电话、手机)"), this);
    hint->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Lnode"));
    m_search->setClearButtonEnabled(true);
    m_search->setAttribute(Qt::WA_InputMethodEnabled, true);

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* add = makeButton("BitBtn31", QStringLiteral("新建客户"));
    auto* sub = makeButton("BitBtn15", QStringLiteral("下级客户"));
    auto* rename = makeButton("BitBtn16", QStringLiteral("改名"));
    auto* remove = makeButton("BitBtn32", QStringLiteral("删除"));
    auto* import = makeButton("BitBtn33", QStringLiteral("导入客户"));
    auto* buttons = new QGridLayout;
    buttons->setSpacing(3);
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(sub, 0, 1);
    buttons->addWidget(rename, 0, 2);
    buttons->addWidget(remove, 1, 0);
    buttons->addWidget(import, 1, 1, 1, 2);

    m_tree = new CustomerTreeView(this);
    m_tree->setObjectName(QStringLiteral("trv"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    // The current customer stands out in red, also when the tree has no focus.
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item:selected { color: #d40000; background: #fde3e0; }"));
    m_model = new CustomerTreeModel(this);
    // Must come before the selectionModel() connection below: setModel gives the view a new
    // selection model, and a connection to the earlier one would stay silent.
    m_tree->setModel(m_model);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(m_search);
    layout->addLayout(buttons);
    layout->addWidget(m_tree, 1);

    connect(add, &QPushButton::clicked, this, &CustomerTreePanel::newCustomer);
    connect(sub, &QPushButton::clicked, this, &CustomerTreePanel::newSubCustomer);
    connect(rename, &QPushButton::clicked, this, &CustomerTreePanel::renameCustomer);
    connect(remove, &QPushButton::clicked, this, &CustomerTreePanel::deleteCustomer);
    connect(import, &QPushButton::clicked, this, &CustomerTreePanel::importCustomers);
    connect(m_search, &QLineEdit::textChanged, this, &CustomerTreePanel::search);
    connect(m_tree, &CustomerTreeView::moveRequested, this, &CustomerTreePanel::moveCustomer);
    // Fires also for a click on the node that is already current, which currentChanged does not
    // report. A click on another node sends customerSelected first, at the press, and
    // customerClicked at the release.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit customerClicked(index.data(CustomerTreeModel::PsidRole).toLongLong(), index.data().toString());
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            emit customerSelected(current.data(CustomerTreeModel::PsidRole).toLongLong(), current.data().toString());
    });
}

qint64 CustomerTreePanel::currentPsid() const
{
    const QModelIndex i = m_tree->currentIndex();
    // psid 0 stands for no customer; the callers test for it before they touch the table.
    return i.isValid() ? i.data(CustomerTreeModel::PsidRole).toLongLong() : 0;
}

QString CustomerTreePanel::currentName() const
{
    // An invalid index yields an invalid QVariant, so the name is empty when nothing is current.
    return m_tree->currentIndex().data().toString();
}

QList<qint64> CustomerTreePanel::expandedPsids() const
{
    // Starts at the invisible root and descends only into expanded nodes, so an open node hidden
    // below a closed one is not remembered. A parent enters the result before its children.
    QList<qint64> result;
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            if (m_tree->isExpanded(i)) {
                result << i.data(CustomerTreeModel::PsidRole).toLongLong();
                stack << i;
            }
        }
    }
    return result;
}

void CustomerTreePanel::expandPsids(const QList<qint64>& psids)
{
    for (qint64 p : psids) {
        // A customer that has gone since the list was taken has no index and is skipped.
        const QModelIndex i = m_model->indexOfPsid(p);
        if (i.isValid())
            m_tree->expand(i);
    }
}

void CustomerTreePanel::reload(qint64 select)
{
    // Has to be read before load replaces the rows it looks at.
    const QList<qint64> expanded = expandedPsids();
    m_model->load(m_db);
    expandPsids(expanded);
    // The fallback serves both a call without a choice and a chosen customer that is no longer in
    // the table. An empty tree leaves nothing selected.
    if (select == 0 || !selectPsid(select)) {
        const QModelIndex first = m_model->firstDeepestIndex();
        if (first.isValid()) {
            m_tree->setCurrentIndex(first);
            m_tree->scrollTo(first);
        }
    }
}

bool CustomerTreePanel::selectPsid(qint64 psid)
{
    const QModelIndex i = m_model->indexOfPsid(psid);
    if (!i.isValid())
        return false;
    m_tree->setCurrentIndex(i);
    // QTreeView opens closed ancestors while scrolling, so a deeply nested match becomes visible.
    m_tree->scrollTo(i);
    return true;
}

void CustomerTreePanel::search(const QString& text)
{
    // Runs on each change of the search text. Without a matching customer the current node stays
    // as it is.
    const QString name = m_book.searchName(text);
    if (name.isEmpty())
        return;
    const QModelIndex found = m_model->findFirstContaining(name);
    if (found.isValid()) {
        m_tree->setCurrentIndex(found);
        m_tree->scrollTo(found);
        // Sent after setCurrentIndex, so listeners hear customerSelected with the node's caption
        // first and the matched name last. When the found node was already current, this is the
        // only signal.
        emit customerSearched(name);
    }
}

void CustomerTreePanel::openNew(CustomerBook::Place place)
{
    // Built on first use and then kept, with the panel as its owner; what the dialog does not
    // clear survives to the next opening.
    if (!m_newDialog)
        m_newDialog = new NewCustomerDialog(m_db, this);
    const qint64 selected = currentPsid();
    // prepare has to precede exec, since it also resets addedPsid. The 0 of an empty selection
    // becomes nullopt here.
    m_newDialog->prepare(place, selected ? std::optional<qint64>(selected) : std::nullopt);
    if (m_newDialog->exec() == QDialog::Accepted && m_newDialog->addedPsid() != 0)
        reload(m_newDialog->addedPsid());
}

void CustomerTreePanel::newCustomer()
{
    openNew(CustomerBook::Place::Sibling);
}

void CustomerTreePanel::newSubCustomer()
{
    openNew(CustomerBook::Place::Child);
}

void CustomerTreePanel::renameCustomer()
{
    const qint64 psid = currentPsid();
    if (psid == 0)
        return;
    const auto answer = Prompter::current().inputText(QStringLiteral("修改客户名称"),
                                                      QStringLiteral("请输入新的客户名称： "), QString());
    if (!answer)
        return;
    // Three results are possible: a refusal with its text, done, or neither, which ends quietly
    // without a reload.
    const CustomerBook::Outcome out = m_book.rename(psid, *answer);
    if (!out.refusal.isEmpty()) {
        Prompter::current().refuse(out.refusal);
        return;
    }
    if (!out.done())
        return;
    reload(psid);
    // Listeners get the cleaned name, not the raw input, and only once the tree shows the change.
    emit customerRenamed(psid, CustomerBook::cleanName(*answer));
}

void CustomerTreePanel::deleteCustomer()
{
    const qint64 psid = currentPsid();
    if (psid == 0)
        return;
    if (!Prompter::current().question(QStringLiteral("提示"), QStringLiteral("是否删除客户？")))
        return;
    // The row leaves the table first; the model still holds it until reload, which is why its
    // neighbours can be looked up below.
    const CustomerBook::Removal r = m_book.remove(psid);
    if (r == CustomerBook::Removal::HasChildren || r == CustomerBook::Removal::HasWorkingLines) {
        Prompter::current().message(QStringLiteral("提示信息"), CustomerBook::refusalText(r), Prompter::Icon::Warning);
        return;
    }
    // The node after the removed one (or before it) becomes current.
    const QModelIndex gone = m_tree->currentIndex();
    // With rows 0 to 2, removing row 1 picks row 2, removing row 2 finds no row 3 and picks row 1,
    // and removing a lone row 0 picks the parent.
    QModelIndex next = gone.sibling(gone.row() + 1, 0);
    if (!next.isValid())
        next = gone.row() > 0 ? gone.sibling(gone.row() - 1, 0) : gone.parent();
    // The psid is taken before the reload makes the index useless. A lone top-level node has no
    // valid parent, giving 0, and reload then chooses its default node.
    const qint64 nextPsid = next.isValid() ? next.data(CustomerTreeModel::PsidRole).toLongLong() : 0;
    reload(nextPsid);
}

void CustomerTreePanel::moveCustomer(const QModelIndex& dragged, const QModelIndex& target)
{
    const qint64 from = dragged.data(CustomerTreeModel::PsidRole).toLongLong();
    const qint64 to = target.data(CustomerTreeModel::PsidRole).toLongLong();
    // The table is changed first, so a refused move leaves the tree untouched.
    if (!m_book.move(from, to))
        return;
    // Moving rows can close nodes in the view, so the open ones are noted before and opened again
    // after.
    const QList<qint64> expanded = expandedPsids();
    m_model->moveToFirstChild(m_model->nodeOf(dragged), m_model->nodeOf(target));
    expandPsids(expanded);
    // Looked up anew because the target's own row may have shifted. The target, opened to show its
    // new child, becomes current rather than the moved node.
    const QModelIndex t = m_model->indexOfPsid(to);
    m_tree->expand(t);
    m_tree->setCurrentIndex(t);
}

bool CustomerTreePanel::selectLastContaining(const QString& name)
{
    // Each name contains the empty string, so without this test the last node of the tree would be
    // selected.
    if (name.isEmpty())
        return false;
    const CustomerTree& tree = m_model->tree();
    // Only the last match is made current, which keeps it to one selection change. With "Abc",
    // "Xyz", "abcd" in tree order, "ABC" ends on the third.
    int last = CustomerTree::NoNode;
    for (int n : tree.treeOrder()) {
        if (tree.name(n).contains(name, Qt::CaseInsensitive))
            last = n;
    }
    if (last == CustomerTree::NoNode)
        return false;
    const QModelIndex i = m_model->indexOfNode(last);
    m_tree->setCurrentIndex(i);
    m_tree->scrollTo(i);
    return true;
}

void CustomerTreePanel::importCustomers()
{
    // The import works on the table alone and knows nothing of the tree.
    SpreadsheetImport import(m_db);
    import.run(CustomerList::importRequest(m_importFolder));
    // Whatever happened (added, failed part way, cancelled), show the table as it is.
    reload(currentPsid());
}

} // namespace ostrel
