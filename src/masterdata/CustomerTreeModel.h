#pragma once
#include "masterdata/CustomerTree.h"

#include <QAbstractItemModel>

namespace ostrel {

// The customer tree for a QTreeView: one column, the customer's name; each
// index also answers PsidRole. Internal ids are the tree's node indices.
class CustomerTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { PsidRole = Qt::UserRole + 1, FatherIdRole };

    explicit CustomerTreeModel(QObject* parent = nullptr);

    // Rebuilds from `cust` (one statement) and resets attached views.
    void load(const Database& db);
    void setTree(CustomerTree tree);
    const CustomerTree& tree() const { return m_tree; }

    QModelIndex indexOfNode(int node) const;
    int nodeOf(const QModelIndex& index) const; // CustomerTree::NoNode for the root
    QModelIndex indexOfPsid(qint64 psid) const { return indexOfNode(m_tree.indexOfPsid(psid)); }
    // Index of the node a fresh tree selects; invalid for an empty tree.
    QModelIndex firstDeepestIndex() const { return indexOfNode(m_tree.firstDeepestNode()); }
    QModelIndex findFirstContaining(QStringView text) const { return indexOfNode(m_tree.findFirstContaining(text)); }

    // Moves a node with its subtree to be the first child of another; false when refused.
    bool moveToFirstChild(int node, int newParent);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    CustomerTree m_tree;
};

} // namespace ostrel
