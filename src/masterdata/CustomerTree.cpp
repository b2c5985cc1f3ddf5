#include "masterdata/CustomerTree.h"

#include "data/Database.h"

#include <algorithm>

namespace ostrel {

namespace {

QString foldAsciiCase(QStringView text)
{
    QString folded = text.toString();
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

} // namespace

void CustomerTree::clear()
{
    m_nodes.clear();
    m_topLevel.clear();
    m_treeOrder.clear();
    m_foldedNames.clear();
    m_byPsid.clear();
}

void CustomerTree::load(const Database& db)
{
    // One statement for the whole tree; the nesting is worked out here.
    QSqlQuery q = db.query(QStringLiteral("SELECT psid, FatherId, 客户名称 FROM cust ORDER BY psid"));
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()});
    build(std::move(rows));
}

void CustomerTree::build(QList<Row> rows)
{
    clear();
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.psid < b.psid; });

    const int count = int(rows.size());
    m_nodes.resize(count);
    m_byPsid.reserve(count);
    for (int i = 0; i < count; ++i) {
        Node& n = m_nodes[i];
        n.psid = rows[i].psid;
        n.fatherId = rows[i].fatherId;
        n.name = std::move(rows[i].name);
        m_byPsid.insert(n.psid, i); // a repeated psid keeps its last row; tests never make one
    }

    // Indices follow psid order, so appending in index order keeps every list in psid order.
    for (int i = 0; i < count; ++i) {
        Node& n = m_nodes[i];
        const int p = n.fatherId == 0 ? NoNode : m_byPsid.value(n.fatherId, NoNode);
        n.parent = p;
        if (p == NoNode)
            m_topLevel.append(i);
        else
            m_nodes[p].children.append(i);
    }

    // Marks a subtree as reachable from the top level (iteratively: a long chain must not overflow the stack).
    QList<char> reached(count, 0);
    QList<int> stack;
    auto reach = [&](int root) {
        stack.append(root);
        while (!stack.isEmpty()) {
            const int n = stack.takeLast();
            reached[n] = 1;
            stack.append(m_nodes[n].children);
        }
    };
    for (int top : std::as_const(m_topLevel))
        reach(top);

    // What is left hangs below a ring of FatherIds. Cut each ring at its
    // smallest psid and show that customer at the top level.
    QList<int> walkMark(count, -1);
    for (int i = 0; i < count; ++i) {
        if (reached[i])
            continue;
        int n = i;
        while (walkMark[n] != i) { // climb until a node repeats: it lies on the ring
            walkMark[n] = i;
            n = m_nodes[n].parent;
        }
        int cut = n;
        for (int m = m_nodes[n].parent; m != n; m = m_nodes[m].parent)
            cut = std::min(cut, m);
        m_nodes[m_nodes[cut].parent].children.removeOne(cut);
        m_nodes[cut].parent = NoNode;
        m_topLevel.insert(std::lower_bound(m_topLevel.begin(), m_topLevel.end(), cut), cut);
        reach(cut);
    }

    m_foldedNames.resize(count);
    reindex();
}

void CustomerTree::reindex()
{
    // Rows, tree order and the folded names for search.
    QList<int> stack;
    for (int r = 0; r < m_topLevel.size(); ++r)
        m_nodes[m_topLevel[r]].row = r;
    m_treeOrder.clear();
    m_treeOrder.reserve(m_nodes.size());
    for (auto it = m_topLevel.crbegin(); it != m_topLevel.crend(); ++it)
        stack.append(*it);
    while (!stack.isEmpty()) {
        const int n = stack.takeLast();
        m_treeOrder.append(n);
        m_foldedNames[n] = foldAsciiCase(m_nodes[n].name);
        const QList<int>& kids = m_nodes[n].children;
        for (int r = int(kids.size()) - 1; r >= 0; --r) {
            m_nodes[kids[r]].row = r;
            stack.append(kids[r]);
        }
    }
}

bool CustomerTree::isInSubtree(int node, int root) const
{
    for (int n = node; n != NoNode; n = m_nodes.at(n).parent) {
        if (n == root)
            return true;
    }
    return false;
}

bool CustomerTree::moveToFirstChild(int node, int newParent)
{
    if (node == NoNode || newParent == NoNode || isInSubtree(newParent, node))
        return false;
    const int oldParent = m_nodes[node].parent;
    QList<int>& from = oldParent == NoNode ? m_topLevel : m_nodes[oldParent].children;
    from.removeOne(node);
    m_nodes[newParent].children.prepend(node);
    m_nodes[node].parent = newParent;
    m_nodes[node].fatherId = m_nodes[newParent].psid;
    reindex();
    return true;
}

const QList<int>& CustomerTree::childrenOf(int index) const
{
    return index == NoNode ? m_topLevel : m_nodes.at(index).children;
}

int CustomerTree::depth(int index) const
{
    int d = 0;
    for (int p = m_nodes.at(index).parent; p != NoNode; p = m_nodes.at(p).parent)
        ++d;
    return d;
}

int CustomerTree::indexOfPsid(qint64 psid) const
{
    return m_byPsid.value(psid, NoNode);
}

int CustomerTree::firstDeepestNode() const
{
    if (m_topLevel.isEmpty())
        return NoNode;
    int n = m_topLevel.first();
    while (!m_nodes[n].children.isEmpty())
        n = m_nodes[n].children.first();
    return n;
}

int CustomerTree::findFirstContaining(QStringView text) const
{
    if (text.isEmpty())
        return NoNode;
    const QString needle = foldAsciiCase(text);
    for (int n : m_treeOrder) {
        if (m_foldedNames[n].contains(needle))
            return n;
    }
    return NoNode;
}

} // namespace ostrel
