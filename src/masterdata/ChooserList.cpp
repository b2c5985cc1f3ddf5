/*
 * Shows the rows of cust or gys, as m_kind decides, as a table model with a tick column. The ticks
 * live in the temporary table chooser_ticks, while m_rows is a copy of the last search's result.
 * setTicked changes the table and that copy together; the operations on many ticks change the
 * table alone and then reload. A tick therefore outlives a search that hides its row, and it still
 * counts in tickedCount and insertPrices.
 */
#include "masterdata/ChooserList.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QSqlQuery>

namespace ostrel {

ChooserList::ChooserList(Database& db, Kind kind, QObject* parent) : QAbstractTableModel(parent), m_db(db), m_kind(kind)
{
    // The table has to exist before the first search, which joins it.
    ensureTickTable();
}

void ChooserList::ensureTickTable()
{
    // A temporary table lives as long as this connection and is seen by it alone.
    m_db.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS chooser_ticks (kind VARCHAR(8) NOT NULL, k BIGINT NOT NULL)"));
}

QString ChooserList::table() const
{
    return m_kind == Kind::Customers ? QStringLiteral("cust") : QStringLiteral("gys");
}
QString ChooserList::keyField() const
{
    return m_kind == Kind::Customers ? QStringLiteral("psid") : QStringLiteral("rid");
}
QString ChooserList::codeField() const
{
    return m_kind == Kind::Customers ? QStringLiteral("客户编号") : QStringLiteral("编号");
}
QString ChooserList::nameField() const
{
    return m_kind == Kind::Customers ? QStringLiteral("客户名称") : QStringLiteral("名称");
}
QString ChooserList::kindTag() const
{
    // Keeps the two kinds apart in the shared tick table: customer 7 and supplier 7 are different
    // ticks although both store k = 7.
    return m_kind == Kind::Customers ? QStringLiteral("kh") : QStringLiteral("gys");
}

// Takes the name of a bound parameter, not the text itself; the caller binds the pattern under
// that name. The fields carry the alias s, so the statement must use it for the source table. The
// outer brackets keep the OR together when tickAll appends the condition after an AND.
QString ChooserList::matchCondition(const QString& param) const
{
    return QStringLiteral("(%1 OR %2)")
        .arg(m_db.likeIgnoringCase(QStringLiteral("s.") + codeField(), param),
             m_db.likeIgnoringCase(QStringLiteral("s.") + nameField(), param));
}

void ChooserList::search(const QString& text)
{
    m_text = text.trimmed();
    QVariantMap params{{QStringLiteral("kind"), kindTag()}};
    QString where;
    if (!m_text.isEmpty()) {
        where = QStringLiteral("WHERE ") + matchCondition(QStringLiteral("t"));
        params.insert(QStringLiteral("t"), Database::containsPattern(m_text));
    }
    // The left join keeps rows without a tick, for which t.k is null and the fourth column 0.
    // DISTINCT inside the join stops a key ticked twice from showing its row twice. Ordering by
    // key after code gives rows with equal codes a fixed order.
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT s.%1, s.%2, s.%3, CASE WHEN t.k IS NULL THEN 0 ELSE 1 END FROM %4 s "
                                  "LEFT JOIN (SELECT DISTINCT k FROM chooser_ticks WHERE kind = :kind) t ON t.k = s.%1 "
                                  "%5 ORDER BY s.%2, s.%1")
                       .arg(keyField(), codeField(), nameField(), table(), where),
                   params);
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0});
    // All rows are read before the reset begins, so views see either the old list or the complete
    // new one.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool ChooserList::isTicked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].ticked;
}

void ChooserList::setTicked(int row, bool ticked)
{
    // An unchanged state returns here, so ticking a ticked row adds no second record and sends no
    // signal.
    if (row < 0 || row >= m_rows.size() || m_rows[row].ticked == ticked)
        return;
    const QVariantMap params{{QStringLiteral("kind"), kindTag()}, {QStringLiteral("k"), m_rows[row].key}};
    if (ticked)
        m_db.execute(QStringLiteral("INSERT INTO chooser_ticks (kind, k) VALUES (:kind, :k)"), params);
    else
        m_db.execute(QStringLiteral("DELETE FROM chooser_ticks WHERE kind = :kind AND k = :k"), params);
    // Follows the write, so if that throws, the shown tick still agrees with the table.
    m_rows[row].ticked = ticked;
    emit dataChanged(index(row, 0), index(row, 0));
}

// Narrows by its own text, not by m_text: ticks can fall on rows the current search does not show,
// and the reload at the end keeps that search.
void ChooserList::tickAll(const QString& text)
{
    const QString trimmed = text.trimmed();
    QVariantMap params{{QStringLiteral("kind"), kindTag()}};
    QString narrow;
    if (!trimmed.isEmpty()) {
        narrow = QStringLiteral(" AND ") + matchCondition(QStringLiteral("t"));
        params.insert(QStringLiteral("t"), Database::containsPattern(trimmed));
    }
    // NOT IN passes over rows already ticked, so repeating the call adds nothing. The column k is
    // declared NOT NULL; a null in the subquery would make NOT IN reject every row.
    m_db.execute(QStringLiteral("INSERT INTO chooser_ticks (kind, k) SELECT :kind, s.%1 FROM %2 s "
                                "WHERE s.%1 NOT IN (SELECT k FROM chooser_ticks WHERE kind = :kind)")
                         .arg(keyField(), table())
                     + narrow,
                 params);
    reload();
}

void ChooserList::clearTicks()
{
    m_db.execute(QStringLiteral("DELETE FROM chooser_ticks WHERE kind = :kind"), {{QStringLiteral("kind"), kindTag()}});
    reload();
}

int ChooserList::tickedCount() const
{
    return m_db
        .scalar(QStringLiteral("SELECT count(DISTINCT k) FROM chooser_ticks WHERE kind = :kind"),
                {{QStringLiteral("kind"), kindTag()}})
        .toInt();
}

int ChooserList::insertPrices(const QString& productCode)
{
    const QVariantMap params{{QStringLiteral("kind"), kindTag()}, {QStringLiteral("spno"), productCode}};
    // Both statements select from the source table and use the ticks only as a filter. A key
    // ticked twice thus adds one price row, and a tick whose customer or supplier has been deleted
    // adds none, so the result can be lower than tickedCount.
    const QString sql =
        m_kind == Kind::Customers
            ? QStringLiteral(
                "INSERT INTO khdj (商品编号, 客户编号, 客户名称) "
                "SELECT :spno, s.客户编号, s.客户名称 FROM cust s "
                "WHERE s.psid IN (SELECT k FROM chooser_ticks WHERE kind = :kind) ORDER BY s.客户编号, s.psid")
            : QStringLiteral("INSERT INTO gysdj (商品编号, 供应商编号, 供应商名称) "
                             "SELECT :spno, s.编号, s.名称 FROM gys s "
                             "WHERE s.rid IN (SELECT k FROM chooser_ticks WHERE kind = :kind) ORDER BY s.编号, s.rid");
    // Adding the prices and clearing the ticks succeed or fail together; ticks left behind after
    // the insert would add the same prices again on the next call.
    Transaction tx(m_db);
    const int added = m_db.execute(sql, params);
    m_db.execute(QStringLiteral("DELETE FROM chooser_ticks WHERE kind = :kind"), {{QStringLiteral("kind"), kindTag()}});
    tx.commit();
    reload();
    return added;
}

int ChooserList::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChooserList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ChooserList::data(const QModelIndex& index, int role) const
{
    // Display and edit roles give the same value, so column 0 delivers a bool to both.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& r = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        return r.ticked;
    case 1:
        return r.code;
    default:
        return r.name;
    }
}

bool ChooserList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
        return false;
    // setTicked stores the tick and emits dataChanged, so nothing is emitted here.
    setTicked(index.row(), value.toBool());
    return true;
}

Qt::ItemFlags ChooserList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ChooserList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return QStringLiteral("选择");
        case 1:
            return codeField();
        case 2:
            return nameField();
        }
    }
    // Row headers, other roles and other sections get Qt's defaults, which number the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
