/*
 * Moves saved notes from one status to another and deletes unprinted ones, keeping stock, balance
 * and payment fields in step with the status. The marking methods check the status name or the
 * user's right first, open a transaction and then pass each note to apply(), which does the actual
 * change. apply() opens no transaction of its own, so its row lock and its several writes rely on
 * the caller's. Deletion takes a separate path through removeUnprinted(), which works only on
 * notes still stored as unprinted.
 */
#include "records/NoteStatusChange.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/Receivables.h"
#include "domain/StockMoves.h"

#include <algorithm>

namespace ostrel {

// Goes straight to the stock move without the comparison of old and new status that apply() makes,
// so the caller must know that the note's goods are not already counted out.
void NoteStatusChange::deductNoteStock(const QString& noteNumber)
{
    Transaction tx(m_db);
    StockMoves(m_db, m_session).outForSavedNote(noteNumber);
    tx.commit();
}

void NoteStatusChange::restoreNoteStock(const QString& noteNumber)
{
    Transaction tx(m_db);
    StockMoves(m_db, m_session).backForSavedNote(noteNumber);
    tx.commit();
}

// Callers must already have checked the right and the status name and must commit afterwards. With
// skipSame false, a note already in the status is written again, so a second sign-back replaces
// the stored name and time.
NoteStatusChange::Applied NoteStatusChange::apply(qint64 noteKey, const QString& status, const QDateTime& now,
                                                  bool skipSame)
{
    // The previous status is read inside the transaction with the row locked, so
    // two workstations changing the same note at once move its stock once.
    const auto rows =
        m_db.rows(QStringLiteral("SELECT 送货单号, 状态 FROM shd WHERE rid = :k") + m_db.sql().forUpdate(),
                  {{QStringLiteral("k"), noteKey}});
    if (rows.isEmpty())
        return Applied::Gone;
    const QString noteNumber = rows.first().value(QStringLiteral("送货单号")).toString();
    const QString previous = rows.first().value(QStringLiteral("状态")).toString();
    if (skipSame && previous == status)
        return Applied::Unchanged;
    // Needs the status read above, since the UPDATE further down overwrites it. Stock and balance
    // are therefore handled while the row still holds the old status.
    StockMoves(m_db, m_session).forStatusChange(noteNumber, previous, status);
    if (!NoteStatus::goodsOut(previous) && NoteStatus::goodsOut(status))
        Receivables::fixNoteBalance(m_db, noteNumber); // counted out without a print

    const QVariantMap key{{QStringLiteral("k"), noteKey}, {QStringLiteral("zt"), status}};
    if (status == NoteStatus::SignedBack) {
        QVariantMap p = key;
        p.insert(QStringLiteral("qhry"), m_session.storedName);
        p.insert(QStringLiteral("qhsj"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt, 签回人员 = :qhry, 签回时间 = :qhsj WHERE rid = :k"), p);
    } else if (status == NoteStatus::Paid) {
        // The whole total counts as received, so a note with 总金额 500 and 已收金额 200 ends with 500
        // received and 欠款金额 empty rather than 0. This comes after the balance call above, so its
        // values are the ones that stay.
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt, 已收金额 = 总金额, 欠款金额 = NULL WHERE rid = :k"),
                     key);
    } else {
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt WHERE rid = :k"), key);
    }
    return Applied::Changed;
}

NoteStatusChange::Outcome NoteStatusChange::mark(qint64 noteKey, const QString& status, const QDateTime& now)
{
    return markMany({noteKey}, status, now);
}

NoteStatusChange::Outcome NoteStatusChange::markMany(const QList<qint64>& noteKeys, const QString& status,
                                                     const QDateTime& now)
{
    Outcome o;
    // An unknown status gives done = false with an empty refusal, so callers cannot rely on the
    // refusal text alone to detect that nothing happened.
    if (!NoteStatus::all().contains(status))
        return o;
    if (!m_session.passes(NoteStatus::gateFor(status))) {
        o.refusal = NoteStatus::menuRefusal(status);
        return o;
    }
    // Rows are locked in key order, so two workstations marking overlapping
    // batches wait for each other instead of deadlocking.
    QList<qint64> keys = noteKeys;
    std::sort(keys.begin(), keys.end());
    Transaction tx(m_db);
    for (qint64 k : keys)
        apply(k, status, now, false);
    tx.commit();
    // Tells that the batch was committed. The results of apply() are not looked at, so keys whose
    // note has gone are passed over silently.
    o.done = true;
    return o;
}

NoteStatusChange::Count NoteStatusChange::markChanging(const QList<qint64>& noteKeys, const QString& status,
                                                       const QDateTime& now)
{
    Count c;
    // Both an unknown status and a missing right come back as zero counts, without a message.
    if (!NoteStatus::all().contains(status) || !m_session.passes(NoteStatus::gateFor(status)))
        return c;
    QList<qint64> keys = noteKeys; // locked in key order, as in markMany
    std::sort(keys.begin(), keys.end());
    Transaction tx(m_db);
    for (qint64 k : keys) {
        // A repeated key is counted twice: for keys 7, 3, 7, with both notes in another status,
        // the sorted run 3, 7, 7 gives changed 2 and unchanged 1.
        switch (apply(k, status, now, true)) {
        case Applied::Changed:
            ++c.changed;
            break;
        case Applied::Unchanged:
            ++c.unchanged;
            break;
        // A vanished note enters neither count, so the two may add up to less than the number of
        // keys.
        case Applied::Gone:
            break;
        }
    }
    tx.commit();
    return c;
}

NoteStatusChange::SignBack NoteStatusChange::signBackScanned(const QString& scanned, const QDateTime& now)
{
    SignBack s;
    // Scanners may send spaces or a line end around the code.
    const QString number = scanned.trimmed();
    // A blank scan returns an entirely empty result, with no message to show.
    if (number.isEmpty())
        return s;
    if (!m_session.passes(NoteStatus::gateFor(NoteStatus::SignedBack))) {
        s.message = NoteStatus::menuRefusal(NoteStatus::SignedBack);
        return s;
    }
    Transaction tx(m_db);
    // Locked: two workstations scanning the same copy sign it back once.
    const auto rows = m_db.rows(QStringLiteral("SELECT rid, 送货单号, 状态, 签回人员, 签回时间 FROM shd "
                                               "WHERE 送货单号 = :n ORDER BY rid")
                                    + m_db.sql().forUpdate(),
                                {{QStringLiteral("n"), number}});
    if (rows.isEmpty()) {
        s.message = QStringLiteral("没有单号为“%1”的送货单，没有签回。").arg(number);
        return s;
    }
    // When several notes share the number, the one with the lowest rid alone decides the outcome.
    const QVariantMap& note = rows.first();
    s.number = note.value(QStringLiteral("送货单号")).toString();
    s.key = note.value(QStringLiteral("rid")).toLongLong();
    const QString status = note.value(QStringLiteral("状态")).toString();
    if (status == NoteStatus::Printed) {
        // The printed status was just read under the lock, so skipSame is not needed. apply() also
        // records who signed and when.
        apply(note.value(QStringLiteral("rid")).toLongLong(), NoteStatus::SignedBack, now, false);
        tx.commit();
        s.signedBack = true;
        s.message = QStringLiteral("送货单 %1 已签回。").arg(s.number);
    } else if (status == NoteStatus::SignedBack) {
        s.message = QStringLiteral("送货单 %1 已经签回过（%2 %3），没有改变。")
                        .arg(s.number, note.value(QStringLiteral("签回人员")).toString(),
                             note.value(QStringLiteral("签回时间")).toString());
    } else if (status == NoteStatus::Unprinted || status.isEmpty()) {
        // An empty stored status is treated like unprinted.
        s.message = QStringLiteral("送货单 %1 还没有打印，不能签回。").arg(s.number);
    } else if (status == NoteStatus::Void) {
        s.message = QStringLiteral("送货单 %1 已作废，不能签回。").arg(s.number);
    } else {
        s.message = QStringLiteral("送货单 %1 已是“%2”，不需要签回。").arg(s.number, status);
    }
    return s;
}

NoteStatusChange::Outcome NoteStatusChange::remove(qint64 noteKey)
{
    Outcome o;
    Transaction tx(m_db);
    const QString status = m_db.scalar(QStringLiteral("SELECT 状态 FROM shd WHERE rid = :k") + m_db.sql().forUpdate(),
                                       {{QStringLiteral("k"), noteKey}})
                               .toString();
    // The status is checked here under the lock because removeUnprinted() would merely skip such a
    // note, leaving the user without a reason.
    if (status != NoteStatus::Unprinted) {
        o.refusal = notUnprintedDeleteText();
        return o;
    }
    o.done = removeUnprinted({noteKey}) > 0;
    tx.commit();
    return o;
}

int NoteStatusChange::removeUnprinted(const QList<qint64>& noteKeys)
{
    QList<qint64> keys = noteKeys;
    std::sort(keys.begin(), keys.end());
    Transaction tx(m_db);
    int removed = 0;
    for (qint64 k : keys) {
        const QVariantMap p{{QStringLiteral("k"), k}, {QStringLiteral("wdy"), NoteStatus::Unprinted}};
        // The status is part of the condition, so printed notes, vanished notes and repeated keys
        // find no row and are skipped.
        const auto rows = m_db.rows(
            QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k AND 状态 = :wdy") + m_db.sql().forUpdate(), p);
        if (rows.isEmpty())
            continue;
        const QString noteNumber = rows.first().value(QStringLiteral("送货单号")).toString();
        // Lines go only when no other note shares the number.
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"),
                        {{QStringLiteral("n"), noteNumber}})
                .toInt()
            == 1)
            m_db.execute(QStringLiteral("DELETE FROM shdsp WHERE 送货单号 = :n"), {{QStringLiteral("n"), noteNumber}});
        // The header goes after the count above, which includes this note itself. If two unprinted
        // notes share a number and both are listed, the first sees 2 and leaves the lines, and the
        // second sees 1 and deletes them.
        removed += m_db.execute(QStringLiteral("DELETE FROM shd WHERE rid = :k AND 状态 = :wdy"), p);
    }
    tx.commit();
    return removed;
}

} // namespace ostrel
