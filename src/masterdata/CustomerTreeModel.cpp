/*
 * Presents a CustomerTree to Qt views. indexOfNode() and nodeOf() convert between tree nodes and
 * model indexes, and the other methods rely on them; an invalid index becomes NoNode, which the
 * tree takes as the top level. The tree is replaced or changed only between beginResetModel() and
 * endResetModel(), so indexes held from before a load or a move must be fetched again.
 */
#include "masterdata/CustomerTreeModel.h"

namespace ostrel {

CustomerTreeModel::CustomerTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
}

void CustomerTreeModel::load(const Database& db)
{
    CustomerTree fresh;
    fresh.load(db); // a failed read leaves the shown tree as it was
    setTree(std::move(fresh));
}

bool CustomerTreeModel::moveToFirstChild(int node, int newParent)
{
    // The tree would refuse these moves too, but checking first spares the views a reset, which
    // would lose their selection and expanded branches for nothing.
    if (node == CustomerTree::NoNode || newParent == CustomerTree::NoNode || m_tree.isInSubtree(newParent, node))
        return false;
    beginResetModel();
    // Node numbers survive the move while row positions change, so a caller can find the moved
    // customer again with indexOfNode(node).
    m_tree.moveToFirstChild(node, newParent);
    endResetModel();
    return true;
}

void CustomerTreeModel::setTree(CustomerTree tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

QModelIndex CustomerTreeModel::indexOfNode(int node) const
{
    // NoNode is -1 and ends here as well, which is how parent() returns an invalid index for a
    // top-level customer.
    if (node < 0 || node >= m_tree.size())
        return {};
    // The row must be the node's place among its siblings, the same one index() would use, or the
    // views would treat the two indexes as different items.
    return createIndex(m_tree.node(node).row, 0, quintptr(node));
}

int CustomerTreeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return CustomerTree::NoNode;
    return int(index.internalId());
}

QModelIndex CustomerTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    // For an invalid parent this is the top-level list.
    const QList<int>& kids = m_tree.childrenOf(nodeOf(parent));
    if (row >= kids.size())
        return {};
    return createIndex(row, 0, quintptr(kids[row]));
}

QModelIndex CustomerTreeModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    if (node == CustomerTree::NoNode)
        return {};
    return indexOfNode(m_tree.parent(node));
}

int CustomerTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(m_tree.childrenOf(nodeOf(parent)).size());
}

int CustomerTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CustomerTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant CustomerTreeModel::data(const QModelIndex& index, int role) const
{
    const int node = nodeOf(index);
    if (node == CustomerTree::NoNode)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_tree.name(node);
    case PsidRole:
        return m_tree.psid(node);
    case FatherIdRole:
        // This is the stored value, which can differ from the parent shown: a customer whose
        // FatherId 99 names nobody stands at the top level and still answers 99 here.
        return m_tree.node(node).fatherId;
    default:
        return {};
    }
}

QVariant CustomerTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("客户名称");
    return {};
}

QHash<int, QByteArray> CustomerTreeModel::roleNames() const
{
    // Starts from Qt's own names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(PsidRole, "psid");
    names.insert(FatherIdRole, "FatherId");
    return names;
}

} // namespace ostrel
