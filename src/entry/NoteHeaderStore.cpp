/*
 * Reads and updates header columns of a single cust row, picked by psid. Both statements rest on
 * editableFields, so a name added there becomes readable and writable at once, and it must be a
 * real column of cust or the SELECT fails.
 */
#include "entry/NoteHeaderStore.h"

#include "data/Database.h"

namespace ostrel {

QStringList NoteHeaderStore::editableFields()
{
    return {QStringLiteral("客户编号"), QStringLiteral("送货地址"),     QStringLiteral("联系电话"),
            QStringLiteral("手机"),     QStringLiteral("联系人"),       QStringLiteral("传真"),
            QStringLiteral("备注"),     QStringLiteral("是否打印单价"), QStringLiteral("订单号码"),
            QStringLiteral("送货车牌"), QStringLiteral("开票方式"),     QStringLiteral("发货方式"),
            QStringLiteral("收款方式"), QStringLiteral("业务员"),       QStringLiteral("已收金额")};
}

QVariantMap NoteHeaderStore::read(qint64 psid) const
{
    if (psid == 0)
        return {};
    const QString columns = (QStringList{QStringLiteral("客户名称")} + editableFields()).join(QStringLiteral(", "));
    return m_db.rows(QStringLiteral("SELECT %1 FROM cust WHERE psid = :p").arg(columns), {{QStringLiteral("p"), psid}})
        .value(0);
}

bool NoteHeaderStore::write(qint64 psid, const QString& field, const QVariant& value) const
{
    // The field name is part of the statement text: only the fixed names above get there.
    if (psid == 0 || !editableFields().contains(field))
        return false;
    // The value is bound and not put into the text, so a null QVariant stores NULL, as for a
    // cleared 已收金额.
    return m_db.execute(QStringLiteral("UPDATE cust SET %1 = :v WHERE psid = :p").arg(field),
                        {{QStringLiteral("v"), value}, {QStringLiteral("p"), psid}})
           > 0;
}

} // namespace ostrel
