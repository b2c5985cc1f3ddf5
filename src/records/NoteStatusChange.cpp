#include "records/NoteStatusChange.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "records/NoteStatus.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
std::optional<double> number(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}
} // namespace

void NoteStatusChange::moveStock(const QString& noteNumber, int sign)
{
    const auto lines = m_db.rows(QStringLiteral("SELECT 商品编号, 数量, 散数, 单位数量 FROM shdsp "
                                                "WHERE 送货单号 = :shdno ORDER BY id, spid"),
                                 {{QStringLiteral("shdno"), noteNumber}});
    const QString update = sign < 0 ? QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) - :sl WHERE 商品编号 = :spbh")
                                    : QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) + :sl WHERE 商品编号 = :spbh");
    for (const QVariantMap& line : lines) {
        const auto quantity = lineStockQuantity(number(line.value(QStringLiteral("数量"))),
                                                number(line.value(QStringLiteral("散数"))),
                                                number(line.value(QStringLiteral("单位数量"))));
        if (!quantity)
            continue;
        m_db.execute(update, {{QStringLiteral("sl"), *quantity}, {QStringLiteral("spbh"), line.value(QStringLiteral("商品编号"))}});
    }
}

void NoteStatusChange::deductNoteStock(const QString& noteNumber)
{
    Transaction tx(m_db);
    moveStock(noteNumber, -1);
    tx.commit();
}

void NoteStatusChange::restoreNoteStock(const QString& noteNumber)
{
    Transaction tx(m_db);
    moveStock(noteNumber, +1);
    tx.commit();
}

void NoteStatusChange::apply(qint64 noteKey, const QString& status, const QDateTime& now)
{
    // The previous status is read inside the transaction, before anything is written.
    const auto rows = m_db.rows(QStringLiteral("SELECT 送货单号, 状态 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}});
    if (rows.isEmpty())
        return;
    const QString noteNumber = rows.first().value(QStringLiteral("送货单号")).toString();
    const QString previous = rows.first().value(QStringLiteral("状态")).toString();
    const bool wasOut = NoteStatus::goodsOut(previous);
    const bool isOut = NoteStatus::goodsOut(status);
    if (wasOut && !isOut)
        moveStock(noteNumber, +1);
    else if (!wasOut && isOut)
        moveStock(noteNumber, -1);

    const QVariantMap key{{QStringLiteral("k"), noteKey}, {QStringLiteral("zt"), status}};
    if (status == NoteStatus::SignedBack) {
        QVariantMap p = key;
        p.insert(QStringLiteral("qhry"), m_session.storedName);
        p.insert(QStringLiteral("qhsj"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt, 签回人员 = :qhry, 签回时间 = :qhsj WHERE rid = :k"), p);
    } else if (status == NoteStatus::Paid) {
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt, 已收金额 = 总金额, 欠款金额 = NULL WHERE rid = :k"), key);
    } else {
        m_db.execute(QStringLiteral("UPDATE shd SET 状态 = :zt WHERE rid = :k"), key);
    }
}

NoteStatusChange::Outcome NoteStatusChange::mark(qint64 noteKey, const QString& status, const QDateTime& now)
{
    return markMany({noteKey}, status, now);
}

NoteStatusChange::Outcome NoteStatusChange::markMany(const QList<qint64>& noteKeys, const QString& status,
                                                     const QDateTime& now)
{
    Outcome o;
    if (!NoteStatus::all().contains(status))
        return o;
    if (!m_session.passes(NoteStatus::gateFor(status))) {
        o.refusal = NoteStatus::menuRefusal(status);
        return o;
    }
    Transaction tx(m_db);
    for (qint64 k : noteKeys)
        apply(k, status, now);
    tx.commit();
    o.done = true;
    return o;
}

NoteStatusChange::Outcome NoteStatusChange::remove(qint64 noteKey)
{
    Outcome o;
    const QString status = m_db.scalar(QStringLiteral("SELECT 状态 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}}).toString();
    if (status != NoteStatus::Unprinted) {
        o.refusal = notUnprintedDeleteText();
        return o;
    }
    o.done = removeUnprinted({noteKey}) > 0;
    return o;
}

int NoteStatusChange::removeUnprinted(const QList<qint64>& noteKeys)
{
    Transaction tx(m_db);
    int removed = 0;
    for (qint64 k : noteKeys) {
        const QVariantMap p{{QStringLiteral("k"), k}, {QStringLiteral("wdy"), NoteStatus::Unprinted}};
        const auto rows = m_db.rows(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k AND 状态 = :wdy"), p);
        if (rows.isEmpty())
            continue;
        const QString noteNumber = rows.first().value(QStringLiteral("送货单号")).toString();
        // Lines go only when no other note shares the number.
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), noteNumber}}).toInt() == 1)
            m_db.execute(QStringLiteral("DELETE FROM shdsp WHERE 送货单号 = :n"), {{QStringLiteral("n"), noteNumber}});
        removed += m_db.execute(QStringLiteral("DELETE FROM shd WHERE rid = :k AND 状态 = :wdy"), p);
    }
    tx.commit();
    return removed;
}

} // namespace ostrel
