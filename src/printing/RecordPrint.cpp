#include "printing/RecordPrint.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/Receivables.h"
#include "domain/StockMoves.h"

namespace ostrel {

bool RecordPrint::markPrinted(qint64 noteKey, const Session& session)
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
    StockMoves(m_db, session).outForSavedNote(number);
    Receivables::fixNoteBalance(m_db, number);
    tx.commit();
    return true;
}

bool RecordPrint::accepted(qint64 noteKey, const PrintLog::Print& print, const Session& session)
{
    Transaction tx(m_db);
    const bool counted = markPrinted(noteKey, session);
    PrintLog::Print logged = print;
    if (logged.number.isEmpty())
        logged.number =
            m_db.scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}})
                .toString();
    const PrintLog log(m_db, session);
    // The status decided under its lock: of two workstations printing a 未打印 note at
    // once, the one that waited finds it 已打印 and logs a reprint.
    const bool reprint = !counted || log.logged({logged.number}).contains(logged.number);
    log.record(logged, reprint);
    tx.commit();
    return counted;
}

} // namespace ostrel
