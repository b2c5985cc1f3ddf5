/*
 * Hands out delivery note numbers made of a prefix and a four-digit tail, from the counter in
 * djno, which holds the next tail to use. showNext prepares the counter and shows a number without
 * using it up; numberToSave settles the final number against the saved notes in shd; advance is
 * the separate step that moves the counter on.
 */
#include "entry/NoteNumbering.h"

#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "entry/EntryOptions.h"

namespace ostrel {

namespace {
// Rows of djno are locked while a transaction reads them on PostgreSQL;
// SQLite's write transaction (BEGIN IMMEDIATE) already serialises writers.
QString counterRead(const Database& db)
{
    // numberToSave reads this through scalar, so the number has to stay the first column.
    return db.isSQLite() ? QStringLiteral("SELECT 送货单号, 送货单日期 FROM djno")
                         : QStringLiteral("SELECT 送货单号, 送货单日期 FROM djno FOR UPDATE");
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}
} // namespace

qint64 NoteNumbering::counter() const
{
    return m_db.scalar(QStringLiteral("SELECT 送货单号 FROM djno")).toLongLong();
}

void NoteNumbering::moveCounterPastTodaysNotes(const QDate& today)
{
    const QString highest = m_db.scalar(QStringLiteral("SELECT MAX(送货单号) FROM shd WHERE 日期 = :d"),
                                        {{QStringLiteral("d"), deliveryDateText(today)}})
                                .toString();
    // A highest number ending in 1234 lifts a counter of 1200 to 1235 and leaves one of 1300
    // alone. No note today, or a tail that is not four digits, changes nothing.
    const QString tail = highest.right(4);
    if (highest.size() < 4 || !allDigits(tail))
        return;
    // Only ever forward: a number handed out must never come round again.
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n WHERE 送货单号 IS NULL OR 送货单号 < :n"),
                 {{QStringLiteral("n"), tail.toLongLong() + 1}});
}

QString NoteNumbering::showNext(const QDate& today)
{
    const EntryOptions options = EntryOptions::load(m_db);
    const QString prefix = numberPrefix(options.numberingRule, today, options.customPrefix);
    Transaction tx(m_db);
    const auto rows = m_db.rows(counterRead(m_db));
    const QString stored = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("送货单日期")).toString().trimmed();
    QString shown;
    // Under a restarting rule, a stored prefix that sorts before today's means a new period, and
    // the tail starts again at 1.
    if (ruleRestarts(options.numberingRule) && stored.compare(prefix.trimmed()) < 0) {
        m_db.execute(QStringLiteral("UPDATE djno SET 送货单日期 = :p, 送货单号 = 1"), {{QStringLiteral("p"), prefix}});
        shown = prefix + pad4(1);
    } else {
        moveCounterPastTodaysNotes(today);
        const qint64 n = counter();
        // If the stored prefix sorts after today's, it is kept, so numbering goes on in the later
        // period.
        const bool clockWentBack = ruleRestarts(options.numberingRule) && stored.compare(prefix.trimmed()) > 0;
        shown = (clockWentBack ? stored : prefix) + pad4(n);
    }
    tx.commit();
    return shown;
}

void NoteNumbering::setHighestUsed(qint64 highest)
{
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n"), {{QStringLiteral("n"), highest + 1}});
}

void NoteNumbering::advance()
{
    // COALESCE turns an unset counter into 1; NULL + 1 would stay NULL.
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = COALESCE(送货单号, 0) + 1"));
}

QString NoteNumbering::numberToSave(const QString& shown, bool typedNumbers)
{
    if (typedNumbers)
        return shown;
    const QString prefix = shown.left(shown.size() - 4);
    const qint64 tail = shown.right(4).toLongLong();
    // With X1234 shown and the counter at 1236, the number becomes X1236. On PostgreSQL the row
    // lock lasts only as long as the caller's transaction, since none is opened here.
    qint64 n = m_db.scalar(counterRead(m_db)).toLongLong();
    QString number = tail == n ? shown : prefix + pad4(n);
    // A counter set back by hand must not hand out a number a saved note already has.
    while (m_db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
               .toInt()
           > 0) {
        ++n;
        number = prefix + pad4(n);
        m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n"), {{QStringLiteral("n"), n}});
    }
    return number;
}

} // namespace ostrel
