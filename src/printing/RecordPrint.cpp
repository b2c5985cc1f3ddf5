#include "printing/RecordPrint.h"

#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

bool RecordPrint::markPrinted(qint64 noteKey)
{
    Transaction tx(m_db);
    // The status changes first and only from 未打印, so a second workstation doing the
    // same finds nothing to change and deducts nothing.
    const int changed = m_db.execute(
        QStringLiteral("UPDATE shd SET 状态 = :printed WHERE rid = :k AND 状态 = :unprinted"),
        {{QStringLiteral("printed"), QStringLiteral("已打印")},
         {QStringLiteral("unprinted"), QStringLiteral("未打印")},
         {QStringLiteral("k"), noteKey}});
    if (changed == 0)
        return false;
    const QString number =
        m_db.scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}}).toString();
    const QString lines = QStringLiteral("FROM shdsp WHERE shdsp.送货单号 = :n");
    m_db.execute(QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) - (SELECT COALESCE(SUM(shdsp.数量), 0) %1 "
                                "AND shdsp.商品编号 = sp.商品编号) WHERE 商品编号 IN (SELECT shdsp.商品编号 %1)")
                     .arg(lines),
                 {{QStringLiteral("n"), number}});
    tx.commit();
    return true;
}

} // namespace ostrel
