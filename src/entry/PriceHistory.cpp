#include "entry/PriceHistory.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "domain/NoteFields.h"

namespace ostrel {

QList<PriceHistory::Entry> PriceHistory::latest(const QString& customerName, const QString& productCode,
                                                int count) const
{
    if (customerName.isEmpty() || productCode.isEmpty() || count <= 0)
        return {};
    // The lines come from the index on (客户名称, 商品编号); each finds its note by number.
    const QString sql = QStringLiteral("SELECT n.日期2, n.送货单号, l.售价, l.折扣, l.数量 "
                                       "FROM (SELECT spid, 送货单号, 售价, 折扣, 数量 FROM shdsp "
                                       "WHERE 客户名称 = :kh AND 商品编号 = :bh AND %1) l "
                                       "JOIN shd n ON n.送货单号 = l.送货单号 "
                                       "WHERE n.状态 IS NULL OR n.状态 <> :void "
                                       "ORDER BY n.日期2 DESC, n.送货单号 DESC, l.spid DESC%2")
                            .arg(LineHasQuantitySql, Database::limit(count));
    QList<Entry> entries;
    const QList<QVariantList> rows = m_db.table(sql, {{QStringLiteral("kh"), customerName},
                                                      {QStringLiteral("bh"), productCode},
                                                      {QStringLiteral("void"), NoteStatus::Void}});
    for (const QVariantList& r : rows)
        entries.append({r.value(0).toDate(), r.value(1).toString(), r.value(2), r.value(3), r.value(4)});
    return entries;
}

} // namespace ostrel
