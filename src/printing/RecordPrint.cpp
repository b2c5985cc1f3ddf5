#include "printing/RecordPrint.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/StockMoves.h"

namespace ostrel {

bool RecordPrint::markPrinted(qint64 noteKey)
{
    Transaction tx(m_db);
    // The status changes first and only from 未打印, so a second workstation doing the
    // same finds nothing to change and deducts nothing.
    const int changed =
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :printed WHERE rid = :k AND 状态 = :unprinted"),
                     {{QStringLiteral("printed"), NoteStatus::Printed},
                      {QStringLiteral("unprinted"), NoteStatus::Unprinted},
                      {QStringLiteral("k"), noteKey}});
    if (changed == 0)
        return false;
    const QString number =
        m_db.scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}})
            .toString();
    StockMoves(m_db).outForSavedNote(number);
    tx.commit();
    return true;
}

} // namespace ostrel
