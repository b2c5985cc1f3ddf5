/*
 * Keeps a customer's cust_sp rows in memory as a table model and writes each change to the
 * database as it is made. load() sets the customer and reload() fills m_rows, which the other
 * methods address by row number and the database by the row's id. Typed values go from setData()
 * to edit(), which checks them, lets LineMath adjust the dependent numbers, stores the changed
 * columns through writeRow() and then signals the views. Picked products take the same route,
 * field by field, inside one transaction.
 */
#include "entry/WorkingLines.h"

#include "core/LineMath.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/NoteFields.h"

namespace ostrel {

namespace {
// An unset number becomes a null value, so the column is stored as empty and not as 0.
QVariant stored(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

LineNumbers numbersOf(const QVariantMap& row)
{
    LineNumbers n;
    n.quantity = storedNumber(row.value(QStringLiteral("数量")));
    n.price = storedNumber(row.value(QStringLiteral("售价")));
    n.discount = storedNumber(row.value(QStringLiteral("折扣")));
    n.loose = storedNumber(row.value(QStringLiteral("散数")));
    n.loosePrice = storedNumber(row.value(QStringLiteral("散数单价")));
    n.taxRate = storedNumber(row.value(QStringLiteral("税率")));
    n.taxInclusive = storedNumber(row.value(QStringLiteral("含税单价")));
    n.tax = storedNumber(row.value(QStringLiteral("税额")));
    n.amount = storedNumber(row.value(QStringLiteral("金额")));
    return n;
}

// Only these three go back into the row; quantity, discount and the other inputs stay as entered.
// edit() lists the same three as changed, and the two lists must agree or the database will differ
// from the row on screen.
void putNumbers(QVariantMap& row, const LineNumbers& n)
{
    row.insert(QStringLiteral("售价"), stored(n.price));
    row.insert(QStringLiteral("税额"), stored(n.tax));
    row.insert(QStringLiteral("金额"), stored(n.amount));
}
} // namespace

WorkingLines::WorkingLines(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db)
{
}

// The order here is the column order of the model, since data() and setData() turn a column number
// into a name by position. The same names are joined into the SELECT and limit what edit()
// accepts, so each must be a real column of cust_sp.
QStringList WorkingLines::fields()
{
    return {
        QStringLiteral("采购单号"), QStringLiteral("商品编号"), QStringLiteral("名称"),     QStringLiteral("产地"),
        QStringLiteral("类别"),     QStringLiteral("规格型号"), QStringLiteral("单位"),     QStringLiteral("数量"),
        QStringLiteral("售价"),     QStringLiteral("散数"),     QStringLiteral("散数单价"), QStringLiteral("折扣"),
        QStringLiteral("税率"),     QStringLiteral("含税单价"), QStringLiteral("税额"),     QStringLiteral("金额"),
        QStringLiteral("备注"),     QStringLiteral("条码"),     QStringLiteral("单位数量"), QStringLiteral("散数单位")};
}

QStringList WorkingLines::numberFields()
{
    return {QStringLiteral("数量"), QStringLiteral("售价"),    QStringLiteral("散数"),     QStringLiteral("散数单价"),
            QStringLiteral("折扣"), QStringLiteral("税率"),    QStringLiteral("含税单价"), QStringLiteral("税额"),
            QStringLiteral("金额"), QStringLiteral("单位数量")};
}

void WorkingLines::load(const QString& customerName, qint64 customerPsid)
{
    m_customer = customerName;
    m_psid = customerPsid;
    reload();
}

// Without a customer the list becomes empty and no query is run. The rows are fetched before the
// reset begins, so a query that throws leaves the model as it was.
void WorkingLines::reload()
{
    QList<QVariantMap> rows;
    if (!m_customer.isEmpty())
        rows = m_db.rows(QStringLiteral("SELECT id, psid, 客户名称, %1 FROM cust_sp WHERE 客户名称 = :c ORDER BY id")
                             .arg(fields().join(QStringLiteral(", "))),
                         {{QStringLiteral("c"), m_customer}});
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit totalsChanged(total());
}

// A row out of range gives an invalid value instead of failing, and lineId() then returns 0 for
// the same reason.
QVariant WorkingLines::value(int row, const QString& field) const
{
    return m_rows.value(row).value(field);
}

qint64 WorkingLines::lineId(int row) const
{
    return m_rows.value(row).value(QStringLiteral("id")).toLongLong();
}

int WorkingLines::rowOfLine(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (lineId(i) == id)
            return i;
    }
    return -1;
}

// The checks come first, so a refused value leaves both the row and the database untouched. After
// that the order matters: writeRow() takes its values from m_rows, so the new value and the
// recomputed numbers must be in the row before it is called.
QString WorkingLines::edit(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || !fields().contains(field))
        return QStringLiteral("没有这一行。");
    QVariantMap& line = m_rows[row];
    QVariant v = value;
    if (numberFields().contains(field)) {
        // Blank text clears the number to null, not to 0. The text is parsed in the C locale: "
        // 12.5 " becomes 12.5, while "12,5" is refused with the message below.
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            v = QVariant();
        } else {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (!ok)
                return QStringLiteral("“%1”不是有效的数字。").arg(value.toString());
            v = d;
        }
    }
    line.insert(field, v);
    QStringList changed{field};
    static const QStringList recomputing = {QStringLiteral("数量"), QStringLiteral("售价"), QStringLiteral("折扣"),
                                            QStringLiteral("散数"), QStringLiteral("散数单价")};
    // The edited field picks the rule. A new 数量 or 售价 recomputes the line, while 税率 and 含税单价 have
    // rules of their own. Typing 税额 or 金额 directly runs none of them, so that figure is stored as
    // typed.
    LineNumbers n = numbersOf(line);
    bool numbersChanged = true;
    if (recomputing.contains(field))
        LineMath::recompute(n);
    else if (field == QStringLiteral("税率"))
        LineMath::taxRateChanged(n);
    else if (field == QStringLiteral("含税单价"))
        LineMath::taxInclusiveChanged(n);
    else
        numbersChanged = false;
    if (numbersChanged) {
        putNumbers(line, n);
        changed << QStringLiteral("售价") << QStringLiteral("税额") << QStringLiteral("金额");
    }
    if (line.value(QStringLiteral("客户名称")).isNull()) {
        line.insert(QStringLiteral("客户名称"), m_customer);
        changed << QStringLiteral("客户名称");
    }
    writeRow(row, changed);
    // The whole row is announced because a single edit can also change price, tax and amount in
    // other columns.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit totalsChanged(total());
    return {};
}

// Builds one UPDATE with a numbered parameter per column. An edit of 售价 arrives as 售价, 售价, 税额, 金额;
// without the duplicates it becomes "售价 = :v0, 税额 = :v1, 金额 = :v2". Column names go into the SQL
// text itself, so callers must pass only known field names.
void WorkingLines::writeRow(int row, const QStringList& changed)
{
    QStringList sets;
    QVariantMap params{{QStringLiteral("id"), lineId(row)}};
    QStringList fieldsToWrite = changed;
    fieldsToWrite.removeDuplicates();
    int i = 0;
    for (const QString& f : std::as_const(fieldsToWrite)) {
        sets << QStringLiteral("%1 = :v%2").arg(f).arg(i);
        params.insert(QStringLiteral("v%1").arg(i), m_rows[row].value(f));
        ++i;
    }
    m_db.execute(QStringLiteral("UPDATE cust_sp SET %1 WHERE id = :id").arg(sets.join(QStringLiteral(", "))), params);
}

// Values are applied in the map's key order, and each one passes through edit(), so numbers are
// recomputed and views are told once per field, not once per product.
void WorkingLines::putPicked(int row, const QVariantMap& values)
{
    Transaction tx(m_db);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (fields().contains(it.key()))
            edit(row, it.key(), it.value());
    }
    // psid is not among fields(), so edit() would refuse it and it needs its own statement, inside
    // the same transaction.
    if (values.contains(QStringLiteral("psid")))
        m_db.execute(
            QStringLiteral("UPDATE cust_sp SET psid = :p WHERE id = :id"),
            {{QStringLiteral("p"), values.value(QStringLiteral("psid"))}, {QStringLiteral("id"), lineId(row)}});
    tx.commit();
}

// The reload replaces every row, so the new line's position has to be looked up again by its id.
int WorkingLines::addLine()
{
    const qint64 id =
        m_db.insert(QStringLiteral("cust_sp"),
                    {{QStringLiteral("客户名称"), m_customer}, {QStringLiteral("psid"), m_psid}}, QStringLiteral("id"));
    reload();
    return rowOfLine(id);
}

void WorkingLines::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The delete runs before the row leaves m_rows, because lineId() needs the row and a failed
    // delete must not remove it from view.
    m_db.execute(QStringLiteral("DELETE FROM cust_sp WHERE id = :id"), {{QStringLiteral("id"), lineId(row)}});
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit totalsChanged(total());
}

// Deletes by customer name, so rows of this customer added elsewhere since the last load go too.
void WorkingLines::removeAll()
{
    m_db.execute(QStringLiteral("DELETE FROM cust_sp WHERE 客户名称 = :c"), {{QStringLiteral("c"), m_customer}});
    reload();
}

// An empty amount converts to 0, so unfinished lines add nothing to the sum.
double WorkingLines::total() const
{
    double sum = 0;
    for (const QVariantMap& r : m_rows)
        sum += r.value(QStringLiteral("金额")).toDouble();
    return sum;
}

double WorkingLines::totalQuantity() const
{
    double sum = 0;
    for (const QVariantMap& r : m_rows)
        sum += r.value(QStringLiteral("数量")).toDouble();
    return sum;
}

// A valid parent has no children: the model is a flat table, as Qt expects of one.
int WorkingLines::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WorkingLines::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields().size());
}

// Display and edit roles return the same stored value without formatting.
QVariant WorkingLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[index.row()].value(fields().at(index.column()));
}

// edit() emits dataChanged itself, so it is not repeated here. The reason for a refusal travels by
// signal because the return value can only say yes or no.
bool WorkingLines::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString reason = edit(index.row(), fields().at(index.column()), value);
    if (!reason.isEmpty()) {
        emit editRefused(reason);
        return false;
    }
    return true;
}

Qt::ItemFlags WorkingLines::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant WorkingLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fields().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only a single row at the very end is accepted, which is also where reload() would put it, since
// a new line is expected to have the highest id. The database insert comes first: it supplies the
// id, and if it throws no row insertion has been announced to the views.
bool WorkingLines::insertRows(int row, int count, const QModelIndex& parent)
{
    // Lines appended from the keyboard are written at once, like "增加".
    if (parent.isValid() || count != 1 || row != rowCount())
        return false;
    const qint64 id =
        m_db.insert(QStringLiteral("cust_sp"),
                    {{QStringLiteral("客户名称"), m_customer}, {QStringLiteral("psid"), m_psid}}, QStringLiteral("id"));
    beginInsertRows({}, row, row);
    QVariantMap line{
        {QStringLiteral("id"), id}, {QStringLiteral("psid"), m_psid}, {QStringLiteral("客户名称"), m_customer}};
    m_rows.append(line);
    endInsertRows();
    return true;
}

} // namespace ostrel
