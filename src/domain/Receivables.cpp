/*
 * Works out what a customer owes, as owed notes less payments less counted returns, and the debt
 * just before and just after one delivery note. The debt now comes from one statement over the
 * customer's row; the debt before an older note is summed again up to that note's day. A balance
 * stored on the note wins over both, and once stored it is not written again here. Amounts are
 * rounded only after the sums are combined.
 */
#include "domain/Receivables.h"

#include "core/Money.h"
#include "core/NoteStatus.h"

#include <QDate>
#include "data/Database.h"
#include "data/Schema.h"

namespace ostrel {

// Fills `params` for the statement it returns, so both must go to the same query. The name is
// bound under four parameters, one for each place it stands.
QString Receivables::customerStatement(const QString& name, QVariantMap* params)
{
    // Each total is summed over the customer's own rows, which an index finds.
    params->insert(QStringLiteral("kh"), name);
    params->insert(QStringLiteral("kh_je"), name);
    params->insert(QStringLiteral("kh_sk"), name);
    params->insert(QStringLiteral("kh_th"), name);
    return QStringLiteral("SELECT szkh.客户名称, "
                          "(SELECT SUM(总金额) FROM shd WHERE 客户名称 = :kh_je AND %1) AS zje, "
                          "(SELECT SUM(收款金额) FROM sk WHERE 客户名称 = :kh_sk) AS zsk1, "
                          "(SELECT SUM(thd.金额) FROM thm INNER JOIN thd ON thm.单据编号 = thd.单据编号 "
                          "WHERE thm.客户名称 = :kh_th AND %2) AS thk "
                          "FROM szkh WHERE szkh.客户名称 = :kh")
        .arg(Schema::owedNotesCondition(), Schema::countedReturnsCondition());
}

// A customer without a row in szkh owes 0, whatever notes exist under the name. A sum over no rows
// is NULL and reads as 0: notes 500, payments 200, no returns give 300.
double Receivables::owedBy(const Database& db, const QString& name)
{
    QVariantMap params;
    const QList<QVariantList> rows = db.table(customerStatement(name, &params), params);
    if (rows.isEmpty())
        return 0;
    const QVariantList& r = rows.first();
    return round2(r.value(1).toDouble() - r.value(2).toDouble() - r.value(3).toDouble());
}

double Receivables::owedBeforeNote(const Database& db, const QString& name, const QVariant& date,
                                   const QString& number)
{
    QVariantMap p{{QStringLiteral("c"), name}, {QStringLiteral("c2"), name}, {QStringLiteral("c3"), name},
                  {QStringLiteral("n"), number}};
    // Without a valid date only the note number limits the notes, and all payments and counted
    // returns are taken off.
    const QDate day = date.toDate();
    QString notesBefore = QStringLiteral("送货单号 < :n");
    QString paidBy = QStringLiteral("1 = 1");
    QString returnedBy = QStringLiteral("1 = 1");
    if (day.isValid()) {
        // Payments and returns of the note's own day are in; anything later is not.
        p.insert(QStringLiteral("d"), day);
        p.insert(QStringLiteral("d2"), day);
        // The bound is the next day, exclusive, so a payment at 15:00 on the note's day still
        // counts.
        p.insert(QStringLiteral("next"), day.addDays(1));
        p.insert(QStringLiteral("next2"), day.addDays(1));
        notesBefore = QStringLiteral("(日期2 < :d OR ((日期2 = :d2 OR 日期2 IS NULL) AND 送货单号 < :n))");
        paidBy = QStringLiteral("(日期 IS NULL OR 日期 < :next)");
        returnedBy = QStringLiteral("(thm.日期 IS NULL OR thm.日期 < :next2)");
    }
    const QList<QVariantList> rows = db.table(
        QStringLiteral("SELECT (SELECT SUM(总金额) FROM shd WHERE 客户名称 = :c AND %1 AND %2), "
                       "(SELECT SUM(收款金额) FROM sk WHERE 客户名称 = :c2 AND %3), "
                       "(SELECT SUM(thd.金额) FROM thm INNER JOIN thd ON thm.单据编号 = thd.单据编号 "
                       "WHERE thm.客户名称 = :c3 AND %4 AND %5)")
            .arg(Schema::owedNotesCondition(), notesBefore, paidBy, Schema::countedReturnsCondition(), returnedBy),
        p);
    if (rows.isEmpty())
        return 0;
    const QVariantList& r = rows.first();
    return round2(r.value(0).toDouble() - r.value(1).toDouble() - r.value(2).toDouble());
}

// The note's total and status must be stored before this call, since both are read back from shd.
void Receivables::fixNoteBalance(Database& db, const QString& number)
{
    const QList<QVariantMap> rows =
        db.rows(QStringLiteral("SELECT 客户名称, 总金额, 状态, 上次欠款 FROM shd WHERE 送货单号 = :n"),
                {{QStringLiteral("n"), number}});
    if (rows.isEmpty() || !rows.first().value(BeforeField).isNull())
        return;
    const QVariantMap& note = rows.first();
    const double total = note.value(QStringLiteral("总金额")).toDouble();
    const NoteBalance b = aroundNote(owedBy(db, note.value(QStringLiteral("客户名称")).toString()), total,
                                     Schema::isOwedStatus(note.value(QStringLiteral("状态")).toString()));
    // The NULL test is repeated in the update, so a balance stored since the read above stays.
    db.execute(QStringLiteral("UPDATE shd SET 上次欠款 = :b, 累计欠款 = :a WHERE 送货单号 = :n AND 上次欠款 IS NULL"),
               {{QStringLiteral("b"), b.before}, {QStringLiteral("a"), b.after}, {QStringLiteral("n"), number}});
}

Receivables::NoteBalance Receivables::ofSavedNote(const Database& db, const QVariantMap& note)
{
    const QString customer = note.value(QStringLiteral("客户名称")).toString();
    const double total = note.value(QStringLiteral("总金额")).toDouble();
    const QString status = note.value(QStringLiteral("状态")).toString();
    const QVariant before = note.value(BeforeField);
    if (before.isValid() && !before.isNull()) {
        NoteBalance b;
        b.before = before.toDouble();
        const QVariant after = note.value(AfterField);
        b.after = after.isNull() ? round2(b.before + total) : after.toDouble();
        return b;
    }
    // An unprinted note without a stored balance is set against the debt as it stands now, so its
    // figures move with later payments.
    if (status == NoteStatus::Unprinted)
        return aroundNote(owedBy(db, customer), total, false);
    NoteBalance b;
    b.before = owedBeforeNote(db, customer, note.value(QStringLiteral("日期2")),
                              note.value(QStringLiteral("送货单号")).toString());
    b.after = round2(b.before + total);
    return b;
}

// `counted` tells that `owedNow` already includes this note. With 800 owed and a total of 300, a
// counted note gives 500 before and 800 after; an uncounted one gives 800 and 1100.
Receivables::NoteBalance Receivables::aroundNote(double owedNow, double total, bool counted)
{
    NoteBalance b;
    b.before = round2(counted ? owedNow - total : owedNow);
    b.after = round2(b.before + total);
    return b;
}

} // namespace ostrel
