/*
 * Keeps the choice of visible statement columns in memory and carries it to and from one database
 * row. columns() is the master list: the constructor, load(), save() and the grid lookup all walk
 * it, so a new column starts there and needs a matching field in tjdylm. Changes made through
 * setShown() stay in m_shown until save() is called.
 */
#include "reports/summary/StatementColumns.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// Setting and grid field can differ: 日期 governs the grid's 日期2, and 单价 governs 售价.
const QList<StatementColumns::Column>& StatementColumns::columns()
{
    // Captions are the names the interface shows for these columns when no new name is set.
    static const QList<Column> all = {
        {u("日期"), u("日期2"), u("日期")},
        {u("送货单号"), u("送货单号"), u("送货单号")},
        {u("客户名称"), u("客户名称"), u("客户名称")},
        {u("月份"), u("月份"), u("月份")},
        {u("送货车牌"), u("送货车牌"), u("送货车牌")},
        {u("业务员"), u("业务员"), u("业务员")},
        {u("采购单号"), u("采购单号"), u("采购单号")},
        {u("商品编号"), u("商品编号"), u("产品编号")},
        {u("名称"), u("名称"), u("品名")},
        {u("规格型号"), u("规格型号"), u("规格型号")},
        {u("单位"), u("单位"), u("单位")},
        {u("数量"), u("数量"), u("数量")},
        {u("单价"), u("售价"), u("单价")},
        {u("折扣"), u("折扣"), u("折扣")},
        {u("金额"), u("金额"), u("金额")},
        {u("状态"), u("状态"), u("状态")},
        {u("类别"), u("类别"), u("类别")},
        {u("备注"), u("备注"), u("备注")},
    };
    return all;
}

// Entering all settings as shown gives a usable state before load(). It is also needed for
// setShown(), which ignores names that are not yet in the hash.
StatementColumns::StatementColumns(Database& db) : m_db(db)
{
    for (const Column& c : columns())
        m_shown.insert(c.setting, true);
}

void StatementColumns::load()
{
    QStringList names;
    for (const Column& c : columns())
        names << c.setting;
    QSqlQuery q = m_db.query(u("SELECT ") + names.join(u(", ")) + u(" FROM tjdylm ORDER BY rid") + Database::limit(1));
    const bool found = q.next();
    // Values are read by position, which works because the SELECT list was built from names in the
    // same order. A null field converts to false and hides its column.
    for (int i = 0; i < names.size(); ++i)
        m_shown[names[i]] = found ? q.value(i).toBool() : true;
}

// Gathers the values twice: by field name for an insert, and by parameter name for an update,
// where the first assignment reads 日期 = :c0. The lowest rid picks the row that load() reads.
void StatementColumns::save()
{
    QVariantMap values;
    QStringList sets;
    QVariantMap row;
    for (int i = 0; i < columns().size(); ++i) {
        const Column& c = columns()[i];
        const QString param = u("c%1").arg(i);
        values.insert(param, m_shown.value(c.setting, true));
        row.insert(c.setting, m_shown.value(c.setting, true));
        sets << c.setting + u(" = :") + param;
    }
    const QVariant first = m_db.scalar(u("SELECT MIN(rid) FROM tjdylm"));
    if (first.isNull()) {
        m_db.insert(u("tjdylm"), row, u("rid"));
        return;
    }
    values.insert(u("rid_"), first);
    m_db.execute(u("UPDATE tjdylm SET ") + sets.join(u(", ")) + u(" WHERE rid = :rid_"), values);
}

bool StatementColumns::isShown(const QString& setting) const
{
    return m_shown.value(setting, false);
}

void StatementColumns::setShown(const QString& setting, bool shown)
{
    if (m_shown.contains(setting))
        m_shown[setting] = shown;
}

// Translates the grid's name into the setting's, so 售价 is answered by 单价.
bool StatementColumns::isGridFieldShown(const QString& gridField) const
{
    for (const Column& c : columns()) {
        if (c.gridField == gridField)
            return isShown(c.setting);
    }
    return false;
}

} // namespace ostrel
