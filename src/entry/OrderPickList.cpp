/*
 * Reads a customer's open orders and the lines of the selected one into two in-memory tables, and
 * turns ticked lines into working lines in cust_sp. Listing orders selects a row, and selecting a
 * row reloads the lines, so the lower table follows the upper one. Ticks go to the ddd_ticks table
 * at once, while other edits wait in m_pending, keyed by line ID, and are laid over each reload.
 * Adding or deleting ticked lines writes those edits in the same transaction and forgets them only
 * after the commit.
 */
#include "entry/OrderPickList.h"

#include "core/LineMath.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/OrderFilters.h"
#include "domain/OrderLineTicks.h"
#include "widgets/DataGrid.h"

#include <QDateTime>

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}
} // namespace

// ---- PickRows

PickRows::PickRows(const QStringList& fields, QObject* parent) : QAbstractTableModel(parent), m_fields(fields)
{
}

// The reset tells attached views to drop their current cell and selection, so the owner has to set
// the current row again afterwards.
void PickRows::setRows(QList<QVariantMap> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A row out of range gives an invalid QVariant, which reads as an empty string; selectedOrder()
// and selectedStatus() rely on this when m_selected is -1.
QVariant PickRows::value(int row, const QString& field) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(field) : QVariant();
}

// Rows may hold fields that are not columns, such as lineid. Such a value is stored too, but no
// view is notified because there is no cell to repaint.
void PickRows::setValue(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].insert(field, value);
    const int c = int(m_fields.indexOf(field));
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c));
}

// A table has no child rows, so a valid parent must give 0.
int PickRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PickRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

// Display text and edit value differ only for date-times: 2024-05-01 00:00:00 is shown as
// 2024-05-01, a value with another time keeps its time, and the edit role returns the stored value
// unchanged.
QVariant PickRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = value(index.row(), m_fields.value(index.column()));
    // Dates read from SQLite come back as text; show the day as written.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time() == QTime(0, 0) ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                    : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v;
}

bool PickRows::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString field = m_fields.value(index.column());
    if (!m_editable.contains(field))
        return false;
    // The hook runs before the value is stored, so a refused edit leaves the row as it was.
    if (onEdit && !onEdit(index.row(), field, value))
        return false;
    setValue(index.row(), field, value);
    return true;
}

Qt::ItemFlags PickRows::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable.contains(m_fields.value(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

// The heading and the grid's field-name role both answer with the field name, which lets the grid
// find a column by its field.
QVariant PickRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == DataGrid::FieldNameRole))
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- OrderPickList

OrderPickList::OrderPickList(Database& db, const Session& session, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_session(session),
      m_orders(new PickRows(orderFields(), this)),
      m_lines(new PickRows(lineFields(), this))
{
    // reloadLines() joins ddd_ticks, so the table must exist before an order is selected.
    ensureTickTable();
    m_lines->setEditable(editableLineFields());
    m_lines->onEdit = [this](int row, const QString& field, const QVariant& value) {
        if (field == col("选择")) {
            setTicked(row, DataGrid::isTicked(value));
            return true;
        }
        m_pending[m_lines->value(row, QStringLiteral("lineid")).toLongLong()].insert(field, value);
        return true;
    };
}

QStringList OrderPickList::orderFields()
{
    return {col("日期"), col("单据编号"), col("客户名称"), col("仓库名称"), col("工号"), col("审核"), col("状态")};
}

// The order here is the column order of the model. Apart from 选择, which the query computes, each
// name must be a column of ddd because it goes into the SQL text.
QStringList OrderPickList::lineFields()
{
    return {col("选择"),     col("订单日期"), col("送货日期"), col("合同货号"), col("商品编号"),
            col("名称"),     col("规格型号"), col("单位"),     col("售价"),     col("数量"),
            col("送货数量"), col("剩余数量"), col("备注")};
}

// Also the list of columns writePendingEdits() may update, so a name added here must be a column
// of ddd, unless the edit hook handles it as it does 选择.
QStringList OrderPickList::editableLineFields()
{
    return {col("选择"), col("订单日期"), col("送货日期"), col("合同货号"), col("售价")};
}

void OrderPickList::ensureTickTable()
{
    OrderLineTicks{m_db}; // makes this connection's table of ticks
}

// 选择 is an alias of the query and takes no table prefix. The key comes last so that equal values
// keep a fixed order: 售价 descending on ddd gives "ddd.售价 DESC, ddd.ID". The field goes into the
// SQL as text, so callers first check it against their field list.
QString OrderPickList::orderBy(const QString& table, const QString& field, Qt::SortOrder order, const QString& key)
{
    const QString column = field == col("选择") ? field : table + QLatin1Char('.') + field;
    return column + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString()) + QStringLiteral(", ") + table
           + QLatin1Char('.') + key;
}

void OrderPickList::open(const QString& customerName)
{
    m_customer = customerName;
    m_search.clear();
    listOrders();
}

void OrderPickList::search(const QString& text)
{
    m_search = text;
    listOrders();
}

void OrderPickList::sortOrders(const QString& field, Qt::SortOrder order)
{
    if (!orderFields().contains(field))
        return;
    m_orderSort = orderBy(QStringLiteral("ddm"), field, order, QStringLiteral("rid"));
    listOrders();
}

void OrderPickList::sortLines(const QString& field, Qt::SortOrder order)
{
    if (!lineFields().contains(field))
        return;
    m_lineSort = orderBy(QStringLiteral("ddd"), field, order, QStringLiteral("ID"));
    reloadLines();
}

// rid is fetched besides the listed columns, whose first name gets its prefix from the format
// string and the others from the join separator.
void OrderPickList::listOrders()
{
    // An order is open for delivery while one of its lines has more ordered than delivered.
    QVariantMap params{{QStringLiteral("kmc"), m_customer}};
    const SqlCondition left = OrderFilters::withRemaining(QStringLiteral("ddm"));
    params.insert(left.params);
    QString sql = QStringLiteral("SELECT ddm.rid, ddm.%1 FROM ddm WHERE ddm.客户名称 = :kmc AND %2")
                      .arg(orderFields().join(QStringLiteral(", ddm.")), left.text);
    if (!m_search.isEmpty()) {
        sql += QStringLiteral(" AND ") + m_db.likeIgnoringCase(QStringLiteral("ddm.单据编号"), QStringLiteral("bh"));
        params.insert(QStringLiteral("bh"), Database::containsPattern(m_search));
    }
    sql +=
        QStringLiteral(" ORDER BY ") + (m_orderSort.isEmpty() ? QStringLiteral("ddm.单据编号, ddm.rid") : m_orderSort);
    m_orders->setRows(m_db.rows(sql, params));
    // The old row index means nothing in the new result, so the selection restarts at the first
    // order, or at none when the list is empty. This also reloads the lines.
    selectOrder(m_orders->rowCount() > 0 ? 0 : -1);
}

// A row out of range counts as no selection, which empties the line table.
void OrderPickList::selectOrder(int row)
{
    m_selected = row >= 0 && row < m_orders->rowCount() ? row : -1;
    reloadLines();
}

QString OrderPickList::selectedOrder() const
{
    return m_orders->value(m_selected, col("单据编号")).toString();
}

QString OrderPickList::selectedStatus() const
{
    return m_orders->value(m_selected, col("状态")).toString();
}

void OrderPickList::reloadLines()
{
    QList<QVariantMap> rows;
    if (m_selected >= 0) {
        QStringList columns;
        for (const QString& f : lineFields()) {
            // 选择 is no column of ddd; the query derives it from whether the line has a row in
            // ddd_ticks.
            if (f != col("选择"))
                columns << QStringLiteral("ddd.") + f;
        }
        rows = m_db.rows(
            QStringLiteral("SELECT ddd.ID AS lineid, %1, CASE WHEN t.id IS NULL THEN 0 ELSE 1 END AS 选择 "
                           "FROM ddd LEFT JOIN ddd_ticks t ON t.id = ddd.ID WHERE ddd.单据编号 = :djno "
                           "ORDER BY %2")
                .arg(columns.join(QStringLiteral(", ")), m_lineSort.isEmpty() ? QStringLiteral("ddd.ID") : m_lineSort),
            {{QStringLiteral("djno"), selectedOrder()}});
        // Edits not yet written stay on view.
        for (QVariantMap& r : rows) {
            // Looked up by line ID, so edits survive sorting and a change to another order and
            // back. Sorting happens in the database and therefore goes by the stored values.
            const auto pending = m_pending.constFind(r.value(QStringLiteral("lineid")).toLongLong());
            if (pending != m_pending.cend()) {
                for (auto it = pending->cbegin(); it != pending->cend(); ++it)
                    r.insert(it.key(), it.value());
            }
        }
    }
    m_lines->setRows(rows);
}

bool OrderPickList::isTicked(int lineRow) const
{
    return DataGrid::isTicked(m_lines->value(lineRow, col("选择")));
}

void OrderPickList::setTicked(int lineRow, bool ticked)
{
    if (lineRow < 0 || lineRow >= m_lines->rowCount())
        return;
    // The tick table is written before the row on view, since the next reload and the adding of
    // lines read ticks from there.
    OrderLineTicks(m_db).setTicked(m_lines->value(lineRow, QStringLiteral("lineid")).toLongLong(), ticked);
    m_lines->setValue(lineRow, col("选择"), ticked ? 1 : 0);
}

// Writes the edits of every order touched, not just the selected one. It must run inside the
// caller's transaction and leaves m_pending filled, so that the edits are still there if the
// commit is not reached.
void OrderPickList::writePendingEdits()
{
    for (auto line = m_pending.cbegin(); line != m_pending.cend(); ++line) {
        for (auto it = line->cbegin(); it != line->cend(); ++it) {
            if (!editableLineFields().contains(it.key()))
                continue;
            m_db.execute(QStringLiteral("UPDATE ddd SET %1 = :v WHERE ID = :id").arg(it.key()),
                         {{QStringLiteral("v"), it.value()}, {QStringLiteral("id"), line.key()}});
        }
    }
}

int OrderPickList::addTickedToWorkingLines()
{
    Transaction tx(m_db);
    // The query below reads price and contract number from ddd, so edits have to be written first
    // to be drawn into the working lines.
    writePendingEdits();
    // The ordered quantity at the order's price: the line gets its amount at
    // once, as if the quantity had been typed, so the note's total is right.
    const QList<QVariantMap> picked = m_db.rows(
        QStringLiteral("SELECT ddd.合同货号, ddd.商品编号, ddd.名称, ddd.单位, ddd.规格型号, ddd.售价, ddd.数量, "
                       "ddm.客户名称, ddd.备注, ddd.单据编号 FROM ddd INNER JOIN ddm ON ddd.单据编号 = ddm.单据编号 "
                       "WHERE ddd.数量 > 0 AND ddd.单据编号 = :djno AND ddd.ID IN (SELECT id FROM ddd_ticks) "
                       "ORDER BY ddd.ID"),
        {{QStringLiteral("djno"),
          m_selected >= 0 ? QVariant(selectedOrder()) : QVariant(QMetaType(QMetaType::QString))}});
    for (const QVariantMap& p : picked) {
        QVariantMap values;
        values.insert(col("采购单号"), p.value(col("合同货号")));
        for (const char* f : {"商品编号", "名称", "单位", "规格型号", "售价", "数量", "客户名称", "备注", "单据编号"})
            values.insert(col(f), p.value(col(f)));
        LineNumbers n;
        n.quantity = p.value(col("数量")).toDouble();
        // A missing price stays unset instead of becoming 0, so the calculation can tell the two
        // apart.
        if (!p.value(col("售价")).isNull())
            n.price = p.value(col("售价")).toDouble();
        LineMath::recompute(n);
        // Amount and tax are written only when the calculation produced them; otherwise their
        // columns are left out of the insert.
        if (n.amount)
            values.insert(col("金额"), *n.amount);
        if (n.tax)
            values.insert(col("税额"), *n.tax);
        m_db.insert(QStringLiteral("cust_sp"), values, QStringLiteral("id"));
    }
    OrderLineTicks(m_db).clear();
    tx.commit();
    // Cleared after the commit but before the reload, which would otherwise lay the old edits over
    // the fresh rows.
    m_pending.clear();
    reloadLines();
    return int(picked.size());
}

// Judges by the status read when the orders were listed, so it suits an early answer to the user;
// deleteTicked() checks again in the database.
bool OrderPickList::mayDeleteTicked() const
{
    return OrderLineTicks::mayDelete(selectedStatus(), m_session);
}

int OrderPickList::deleteTicked()
{
    if (m_selected < 0 || !mayDeleteTicked())
        return 0;
    Transaction tx(m_db);
    writePendingEdits();
    // The approval is read again under lock: another workstation may have approved the order meanwhile.
    const int deleted = OrderLineTicks(m_db).deleteTicked(selectedOrder(), m_session);
    // A negative result is a refusal. Returning here skips the commit, and the edits stay in
    // m_pending and on view.
    if (deleted < 0)
        return 0;
    tx.commit();
    m_pending.clear();
    reloadLines();
    return deleted;
}

} // namespace ostrel
