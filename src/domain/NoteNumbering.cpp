#include "domain/NoteNumbering.h"

#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"

#include <QDateTime>
#include <QSysInfo>

namespace ostrel {

namespace {
// The counter row, locked for the rest of the transaction.
QVariantMap counterRow(const Database& db)
{
    return db.rows(QStringLiteral("SELECT 送货单号, 送货单日期 FROM djno") + db.sql().forUpdate()).value(0);
}
} // namespace

QString NoteNumbering::Parts::text() const
{
    return prefix + pad4(sequence);
}

qint64 NoteNumbering::counter() const
{
    return m_db.scalar(QStringLiteral("SELECT 送货单号 FROM djno")).toLongLong();
}

bool NoteNumbering::numberTaken(const QString& number) const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
               .toInt()
           > 0;
}

void NoteNumbering::moveCounterPastTodaysNotes(const QDate& today, const QString& prefix)
{
    // The highest sequence among today's notes under this prefix, compared as
    // numbers: as texts "…9999" would sort after "…10000".
    qint64 highest = -1;
    // 日期 is text in shd, so today has to be written just as deliveryDateText() writes it to match.
    for (const QString& number : m_db.texts(QStringLiteral("SELECT 送货单号 FROM shd WHERE 日期 = :d"),
                                            {{QStringLiteral("d"), deliveryDateText(today)}})) {
        if (!number.startsWith(prefix))
            continue;
        const QString sequence = number.mid(prefix.size());
        // Four digits is the least pad4() writes, and fifteen always fit a qint64.
        if (sequence.size() >= 4 && sequence.size() <= 15 && isAllDigits(sequence))
            highest = std::max(highest, sequence.toLongLong());
    }
    // Minus one means no note matched; zero would not do, as 0000 is a valid sequence.
    if (highest < 0)
        return;
    // Only ever forward: a number handed out must never come round again.
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n WHERE 送货单号 IS NULL OR 送货单号 < :n"),
                 {{QStringLiteral("n"), highest + 1}});
}

NoteNumbering::Parts NoteNumbering::next(const QDate& today)
{
    const CompanySettings settings = CompanySettings::load(m_db);
    const QString prefix = numberPrefix(settings.numberingRule, today, settings.customPrefix);
    const bool restarts = ruleRestarts(settings.numberingRule);
    Transaction tx(m_db);
    const QString stored = counterRow(m_db).value(QStringLiteral("送货单日期")).toString().trimmed();
    Parts shown;
    // Periods compare as text: a stored 202404 sorts before 202405, so the counter restarts at 1.
    // An empty stored prefix sorts first and restarts it too.
    if (restarts && stored.compare(prefix.trimmed()) < 0) {
        m_db.execute(QStringLiteral("UPDATE djno SET 送货单日期 = :p, 送货单号 = 1"), {{QStringLiteral("p"), prefix}});
        shown = {prefix, 1};
    } else {
        // With 202406 stored and a clock that says 202405, numbering goes on under 202406.
        // Restarting for the earlier month would run through its numbers a second time.
        const bool clockWentBack = restarts && stored.compare(prefix.trimmed()) > 0;
        shown.prefix = clockWentBack ? stored : prefix;
        moveCounterPastTodaysNotes(today, shown.prefix);
        // Read only after the move above, so the number shown is already past today's notes.
        shown.sequence = counter();
    }
    tx.commit();
    return shown;
}

void NoteNumbering::setHighestUsed(qint64 highest)
{
    // Sets the counter in either direction, unlike moveCounterPastTodaysNotes(). After a step
    // back, takeFrom() passes over the numbers already stored.
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n"), {{QStringLiteral("n"), highest + 1}});
}

std::optional<NoteNumbering::Parts> NoteNumbering::split(const QString& shown, const QString& shownPrefix) const
{
    return splitBy(shown, shownPrefix, CompanySettings::load(m_db),
                   m_db.scalar(QStringLiteral("SELECT 送货单日期 FROM djno")).toString());
}

std::optional<NoteNumbering::Parts> NoteNumbering::splitBy(const QString& shown, const QString& shownPrefix,
                                                           const CompanySettings& settings, const QString& storedPrefix)
{
    QStringList prefixes;
    if (!shownPrefix.isEmpty())
        prefixes << shownPrefix;
    // The stored prefix is a candidate as well, for a number shown before the period changed or
    // while the clock was behind.
    prefixes << numberPrefix(settings.numberingRule, QDate::currentDate(), settings.customPrefix)
             << storedPrefix.trimmed();
    // The longest matching prefix first, so "2024051" never wins over "202405".
    std::sort(prefixes.begin(), prefixes.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& prefix : prefixes) {
        const QString sequence = shown.mid(prefix.size());
        if (shown.startsWith(prefix) && sequence.size() >= 4 && sequence.size() <= 15 && isAllDigits(sequence))
            return Parts{prefix, sequence.toLongLong()};
    }
    // Last resort, when no prefix fits: AB0012 becomes AB and 12. It cannot see a fifth digit, so
    // 20240510000 would split into 2024051 and 0, which is why the known prefixes are tried first.
    if (shown.size() < 4 || !isAllDigits(shown.right(4)))
        return std::nullopt;
    return Parts{shown.left(shown.size() - 4), shown.right(4).toLongLong()};
}

NoteNumbering::Claim NoteNumbering::claim(const QString& shown, const QString& shownPrefix)
{
    Claim c;
    const QString text = shown.trimmed();
    if (text.isEmpty()) {
        c.refusal = noNumberText();
        return c;
    }
    Transaction tx(m_db);
    const QVariantMap row = counterRow(m_db);
    const CompanySettings settings = CompanySettings::load(m_db);
    if (settings.typedNumbers) {
        // Typed numbers are kept as typed; two notes never share one, and two workstations
        // never print one: the number is held from here until its note is saved, so the
        // second workstation is refused before anything of it prints.
        // The hold is read before the notes: a save lets go of the hold and stores the note
        // in one commit, so a hold found gone means the note is there to be found next
        // (a server's reads each see what was committed when they began).
        if (const std::optional<QString> where = printingElsewhere(shown)) {
            c.refusal = heldNumberText(shown, *where);
            return c;
        }
        if (numberTaken(shown)) {
            c.refusal = takenNumberText(shown);
            return c;
        }
        // Held by this connection already, or by one that has ended (a crash mid-print).
        m_db.execute(QStringLiteral("DELETE FROM note_claims WHERE 送货单号 = :n"), {{QStringLiteral("n"), shown}});
        m_db.insert(QStringLiteral("note_claims"),
                    {{QStringLiteral("送货单号"), shown},
                     {QStringLiteral("工作站"), QSysInfo::machineHostName()},
                     {QStringLiteral("占用者"), m_db.liveMark()},
                     {QStringLiteral("占用时间"), QDateTime::currentDateTime()}},
                    QStringLiteral("id"));
        c.number = shown;
        tx.commit();
        return c;
    }
    const std::optional<Parts> parts =
        splitBy(text, shownPrefix, settings, row.value(QStringLiteral("送货单日期")).toString());
    if (!parts) {
        c.refusal = QStringLiteral("送货单号“%1”不是自动生成的单号，请重新生成单号。").arg(shown);
        return c;
    }
    // The counter decides: when another workstation saved since the number was
    // shown, this note takes the counter's number rather than the shown one.
    c = takeFrom({parts->prefix, row.value(QStringLiteral("送货单号")).toLongLong()});
    tx.commit();
    return c;
}

NoteNumbering::Claim NoteNumbering::claimNext(const QDate& today)
{
    // Holds the counter lock from next() through takeFrom(). With two separate transactions
    // another workstation could claim in between.
    Transaction tx(m_db);
    const Claim c = takeFrom(next(today));
    tx.commit();
    return c;
}

NoteNumbering::Claim NoteNumbering::takeFrom(Parts number)
{
    // A counter set back by hand must not hand out a number a saved note already has.
    while (numberTaken(number.text()))
        ++number.sequence;
    // The counter is left on the next number to give: from 7, with 0007 and 0008 already stored,
    // the note gets 0009 and the counter 10.
    m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n"), {{QStringLiteral("n"), number.sequence + 1}});
    Claim c;
    c.number = number.text();
    c.sequence = number.sequence;
    return c;
}

NoteNumbering::Claim NoteNumbering::peek(const QString& shown, const QString& shownPrefix)
{
    // Never committed, so the counter update made by claim() is undone on return, while the Claim
    // already holds the number.
    Transaction rolledBack(m_db);
    return claim(shown, shownPrefix);
}

std::optional<QString> NoteNumbering::printingElsewhere(const QString& number)
{
    counterRow(m_db);
    const QVariantMap holder = m_db.rows(QStringLiteral("SELECT 工作站, 占用者 FROM note_claims WHERE 送货单号 = :n"),
                                         {{QStringLiteral("n"), number}})
                                   .value(0);
    const QString mark = holder.value(QStringLiteral("占用者")).toString();
    if (holder.isEmpty() || mark == m_db.liveMark() || !m_db.isLive(mark))
        return std::nullopt;
    return holder.value(QStringLiteral("工作站")).toString();
}

void NoteNumbering::noteSaved(const QString& number)
{
    m_db.execute(QStringLiteral("DELETE FROM note_claims WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}});
}

bool NoteNumbering::giveBack(const Claim& claim)
{
    if (!claim.claimed())
        return false;
    if (!claim.sequence)
        return m_db.execute(QStringLiteral("DELETE FROM note_claims WHERE 送货单号 = :n AND 占用者 = :m"),
                            {{QStringLiteral("n"), claim.number}, {QStringLiteral("m"), m_db.liveMark()}})
               > 0;
    Transaction tx(m_db);
    counterRow(m_db);
    const int changed =
        m_db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n WHERE 送货单号 = :after"),
                     {{QStringLiteral("n"), *claim.sequence}, {QStringLiteral("after"), *claim.sequence + 1}});
    tx.commit();
    return changed == 1;
}

} // namespace ostrel
