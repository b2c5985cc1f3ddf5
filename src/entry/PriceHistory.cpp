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
    const QVariantMap params{{QStringLiteral("khl"), customerName},
                             {QStringLiteral("bh"), productCode},
                             {QStringLiteral("void"), NoteStatus::Void}};
    QVariantMap recentParams = params;
    recentParams.insert(QStringLiteral("kh"), customerName);
    // The customer's lines of the product, each with its note's date and number.
    const QString lines = QStringLiteral("(SELECT spid, 送货单号, 售价, 折扣, 数量 FROM shdsp "
                                         "WHERE 客户名称 = :khl AND 商品编号 = :bh AND %1) l")
                              .arg(LineHasQuantitySql);
    const QString order =
        QStringLiteral(" ORDER BY n.日期2 DESC, n.送货单号 DESC, l.spid DESC") + Database::limit(count);

    // First among the customer's latest notes only: a product they buy often is found
    // there at once, where all their lines of it may be thousands. Any line outside
    // belongs to an older note, so a full count found here is exactly the latest.
    const QString recentNotes =
        QStringLiteral("(SELECT 送货单号, 日期2 FROM shd WHERE 客户名称 = :kh AND (状态 IS NULL OR 状态 <> :void) "
                       "ORDER BY 日期2 DESC, 送货单号 DESC%1) n")
            .arg(Database::limit(RecentNotes));
    QList<QVariantList> rows =
        m_db.table(QStringLiteral("SELECT n.日期2, n.送货单号, l.售价, l.折扣, l.数量 FROM ") + recentNotes
                       + QStringLiteral(" JOIN ") + lines + QStringLiteral(" ON l.送货单号 = n.送货单号") + order,
                   recentParams);
    if (rows.size() < count) {
        // Fewer there: the product is rare for this customer, so all their lines of it are few.
        rows = m_db.table(QStringLiteral("SELECT n.日期2, n.送货单号, l.售价, l.折扣, l.数量 FROM ") + lines
                              + QStringLiteral(" JOIN shd n ON n.送货单号 = l.送货单号 "
                                               "WHERE n.状态 IS NULL OR n.状态 <> :void")
                              + order,
                          params);
    }
    QList<Entry> entries;
    for (const QVariantList& r : rows)
        entries.append({r.value(0).toDate(), r.value(1).toString(), r.value(2), r.value(3), r.value(4)});
    return entries;
}

} // namespace ostrel
