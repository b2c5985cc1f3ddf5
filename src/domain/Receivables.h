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
// The fields the balance is offered to layouts as, on the note's header row.
inline const QString BeforeField = QStringLiteral("上次欠款");
inline const QString AfterField = QStringLiteral("累计欠款");
} // namespace Receivables

} // namespace ostrel
