/*
 * Holds the names and column choices of the delivery notes in three hashes keyed by setlm field
 * name, and moves them to and from the database. The two static field lists drive the constructor,
 * the comparison, loading and saving, so a field added to a list is also read and written, and
 * setlm must have it. Setters pass over names outside their list, which keeps stray keys out of
 * the hashes.
 */
#include "maintenance/InterfaceLabels.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

const QStringList& InterfaceLabels::customerFields()
{
    static const QStringList all = {u("客户编号"), u("发货方式"), u("送货车牌"), u("收款方式"),
                                    u("送货地址"), u("联系电话"), u("手机"),     u("联系人"),
                                    u("开单人员"), u("业务员"),   u("订单号码"), u("客户备注")};
    return all;
}

const QStringList& InterfaceLabels::lineFields()
{
    static const QStringList all = {u("采购单号"), u("商品编号"), u("名称"), u("产地"), u("类别"),     u("规格型号"),
                                    u("单位"),     u("数量"),     u("售价"), u("散数"), u("散数单价"), u("折扣"),
                                    u("税率"),     u("含税单价"), u("税额"), u("金额"), u("备注")};
    return all;
}

InterfaceLabels::InterfaceLabels()
{
    // Agrees with isShown, which also answers true for a column without an entry.
    for (const QString& f : lineFields())
        m_shown.insert(f, true);
}

void InterfaceLabels::setName(const QString& customerField, const QString& text)
{
    if (customerFields().contains(customerField))
        m_names.insert(customerField, text);
}

void InterfaceLabels::setShown(const QString& lineField, bool shown)
{
    if (lineFields().contains(lineField))
        m_shown.insert(lineField, shown);
}

void InterfaceLabels::setTitle(const QString& lineField, const QString& text)
{
    if (lineFields().contains(lineField))
        m_titles.insert(lineField, text);
}

QString InterfaceLabels::shownText(const QString& newName, const QString& builtIn)
{
    // Trimming affects only what is shown: "  " gives builtIn and " 单号 " gives "单号", while the
    // stored text keeps its blanks.
    const QString name = newName.trimmed();
    return name.isEmpty() ? builtIn : name;
}

bool InterfaceLabels::operator==(const InterfaceLabels& other) const
{
    // Comparing through the getters, not the hashes, lets a missing entry equal its default: an
    // empty text or a shown column.
    for (const QString& f : customerFields())
        if (name(f) != other.name(f))
            return false;
    for (const QString& f : lineFields())
        if (isShown(f) != other.isShown(f) || title(f) != other.title(f))
            return false;
    return true;
}

InterfaceLabels InterfaceLabels::load(Database& db)
{
    InterfaceLabels labels;
    // The lowest rid is also the row save() updates, so both work on the same one.
    QSqlQuery q = db.query(u("SELECT * FROM setlm ORDER BY rid") + Database::limit(1));
    if (!q.next())
        return labels;
    const QSqlRecord r = q.record();
    for (const QString& f : customerFields())
        labels.m_names.insert(f, r.value(f).toString());
    for (const QString& f : lineFields()) {
        // A NULL here reads as false and hides the column, whereas a missing row leaves it shown.
        labels.m_shown.insert(f, r.value(f).toBool());
        labels.m_titles.insert(f, r.value(titleField(f)).toString());
    }
    return labels;
}

void InterfaceLabels::save(Database& db) const
{
    // Ends up with 46 entries: 12 customer names, 17 shown flags and 17 titles.
    QVariantMap row;
    for (const QString& f : customerFields())
        row.insert(f, name(f));
    for (const QString& f : lineFields()) {
        row.insert(f, isShown(f));
        row.insert(titleField(f), title(f));
    }
    // MIN over an empty table yields NULL, which selects the insert below.
    const QVariant first = db.scalar(u("SELECT MIN(rid) FROM setlm"));
    if (first.isNull()) {
        db.insert(u("setlm"), row, u("rid"));
        return;
    }
    // Parameters by position in the field list: the field names are not plain identifiers.
    QStringList sets;
    QVariantMap params;
    // Runs in step with the map, giving p0 to p45; the same key and number tie each assignment to
    // its value.
    int i = 0;
    for (auto it = row.cbegin(); it != row.cend(); ++it, ++i) {
        const QString param = u("p%1").arg(i);
        sets << it.key() + u(" = :") + param;
        params.insert(param, it.value());
    }
    // Cannot clash with the numbered parameters, which all start with p.
    params.insert(u("rid_"), first);
    db.execute(u("UPDATE setlm SET ") + sets.join(u(", ")) + u(" WHERE rid = :rid_"), params);
}

} // namespace ostrel
