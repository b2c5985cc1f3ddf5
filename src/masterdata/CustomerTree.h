#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace ostrel {

class Database;

// The customers as a tree, built in memory from one read of `cust`.
// A node is addressed by its index (0 … size()-1); NoNode stands for "none".
// Children keep `psid` order, as the database returns rows in key order.
// A customer whose FatherId names no customer is shown at the top level, and
// a ring of FatherIds (a customer made its own ancestor) is cut at one member,
// which becomes top level: every customer in the table appears exactly once.
class CustomerTree {
public:
    static constexpr int NoNode = -1;

    struct Node {
        qint64 psid = 0;
        qint64 fatherId = 0; // as stored; parent is what the tree made of it
        QString name;        // 客户名称; empty for a null name
        int parent = NoNode;
        int row = 0; // position among its parent's children (or the top level)
        QList<int> children;
    };

    // Replaces the tree with the customers now in `cust` (one statement).
    void load(const Database& db);
    // Builds the tree from rows already read; the loader and tests use it.
    struct Row {
        qint64 psid = 0;
        qint64 fatherId = 0;
        QString name;
    };
    void build(QList<Row> rows);
    void clear();

    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.isEmpty(); }
    const Node& node(int index) const { return m_nodes.at(index); }
    const QList<int>& topLevel() const { return m_topLevel; }
    // The children of `index`, or the top level for NoNode.
    const QList<int>& childrenOf(int index) const;
    QString name(int index) const { return m_nodes.at(index).name; }
    qint64 psid(int index) const { return m_nodes.at(index).psid; }
    int parent(int index) const { return m_nodes.at(index).parent; }
    int depth(int index) const;

    int indexOfPsid(qint64 psid) const;
    // Every node in tree order: a node, then its subtree, then its next sibling.
    const QList<int>& treeOrder() const { return m_treeOrder; }

    // The node selected after a load: from the first top-level node down the
    // first children to a node without children. NoNode for an empty tree.
    int firstDeepestNode() const;
    // The first node in tree order whose name contains `text` (ASCII letter
    // case ignored); NoNode when none does or `text` is empty.
    int findFirstContaining(QStringView text) const;

    // True when `node` is `root` or lies below it.
    bool isInSubtree(int node, int root) const;
    // Moves `node` with its subtree to be the first child of `newParent`.
    // Refused (false) onto the node itself or one of its descendants.
    bool moveToFirstChild(int node, int newParent);

private:
    void reindex();

    QList<Node> m_nodes;
    QList<int> m_topLevel;
    QList<int> m_treeOrder;
    QList<QString> m_foldedNames; // names with ASCII letters lowered, for search
    QHash<qint64, int> m_byPsid;
};

} // namespace ostrel
