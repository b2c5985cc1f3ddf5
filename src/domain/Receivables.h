#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel {

class Database;

// What a customer owes, as the receivables list counts it: the delivered total of its
// notes that are neither voided nor waiting to be printed, less the payments received,
// less the value of its posted returns.
namespace Receivables {
// One customer's totals (columns 客户名称, zje delivered, zsk1 received, thk returned) as
// one statement over that customer's own rows; the name is bound.
QString customerStatement(const QString& name, QVariantMap* params);
// What the customer of exactly this name owes now, rounded to cents (0 for no customer).
double owedBy(const Database& db, const QString& name);

// The balance printed on a note: what the customer owed before it and owes with it.
struct NoteBalance {
    double before = 0; // 上次欠款
    double after = 0;  // 累计欠款: before plus the note's total
};
// `owedNow` is owedBy() as it stands; `total` the note's total; `counted` whether the note is
// in that figure already (a saved note in a status that is owed), so it is taken out first.
NoteBalance aroundNote(double owedNow, double total, bool counted);
// The fields the balance is offered to layouts as, on the note's header row. A saved note
// keeps its figures in columns of the same names, fixed when it is first counted out.
inline const QString BeforeField = QStringLiteral("上次欠款");
inline const QString AfterField = QStringLiteral("累计欠款");

// What the customer owed up to a note, from its date (shd.日期2) and number: the notes owed
// before it (an earlier date, or the same date and a lower number), less the payments and
// posted returns dated up to that day. Rounded to cents.
double owedBeforeNote(const Database& db, const QString& name, const QVariant& date, const QString& number);
// Fixes the balance of the saved note with this number, once: when it is counted out for the
// first time (printed, or given a status with its goods out). A note that has its figures keeps
// them. Runs in the caller's transaction.
void fixNoteBalance(Database& db, const QString& number);
// The balance a saved note (its shd row) prints: the figures fixed with it; for a note still
// 未打印, what it would be fixed at now; for a note counted out before the figures were kept,
// as of its own date and number.
NoteBalance ofSavedNote(const Database& db, const QVariantMap& note);
} // namespace Receivables

} // namespace ostrel
