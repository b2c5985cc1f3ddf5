#include "domain/DocumentNumbering.h"

#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/DocumentKind.h"

namespace ostrel {

QString DocumentNumbering::text(const QString& prefix, const QDate& today, qint64 sequence)
{
    return prefix + today.toString(QStringLiteral("yyyyMM")) + pad4(sequence);
}

bool DocumentNumbering::taken(const QString& number) const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 单据编号 = :n").arg(m_kind.headerTable),
                       {{QStringLiteral("n"), number}})
               .toInt()
           > 0;
}

qint64 DocumentNumbering::highestOfDay(const QDate& day, const QString& numberPrefix) const
{
    // Compared as numbers: as texts "…9999" sorts after "…10000". Only this
    // month's numbers count: an older document re-dated to today says nothing
    // about this month's sequence.
    qint64 highest = 0;
    for (const QString& number :
         m_db.texts(QStringLiteral("SELECT 单据编号 FROM %1 WHERE 日期 >= :d AND 日期 < :next").arg(m_kind.headerTable),
                    {{QStringLiteral("d"), day}, {QStringLiteral("next"), day.addDays(1)}})) {
        if (!number.startsWith(numberPrefix, Qt::CaseInsensitive))
            continue;
        const QString sequence = number.mid(numberPrefix.size());
        if (sequence.size() >= 4 && sequence.size() <= 15 && isAllDigits(sequence))
            highest = std::max(highest, sequence.toLongLong());
    }
    return highest;
}

QString DocumentNumbering::claim(const QDate& today)
{
    Transaction tx(m_db);
    const QString month = today.toString(QStringLiteral("yyyyMM"));
    const QString numberPrefix = m_kind.prefix + month;
    const QVariantMap row = m_db.rows(QStringLiteral("SELECT %1, %2 FROM djno ORDER BY rid")
                                          .arg(m_kind.counterField, m_kind.counterMonthField)
                                      + Database::limit(1) + m_db.sql().forUpdate())
                                .value(0);
    qint64 sequence;
    if (row.value(m_kind.counterMonthField).toString().trimmed() != month) {
        sequence = 1; // the first document of a month, whatever the counter held
    } else {
        // Past the last number given and past today's stored documents, never back:
        // a number once handed out is not handed out again.
        sequence = std::max(row.value(m_kind.counterField).toLongLong(), highestOfDay(today, numberPrefix)) + 1;
    }
    // A number stored already (a counter set back, another program's document) is passed over.
    while (taken(text(m_kind.prefix, today, sequence)))
        ++sequence;
    m_db.execute(QStringLiteral("UPDATE djno SET %1 = :n, %2 = :m").arg(m_kind.counterField, m_kind.counterMonthField),
                 {{QStringLiteral("n"), sequence}, {QStringLiteral("m"), month}});
    tx.commit();
    return text(m_kind.prefix, today, sequence);
}

QString DocumentNumbering::peek(const QDate& today)
{
    Transaction rolledBack(m_db);
    return claim(today);
}

} // namespace ostrel
