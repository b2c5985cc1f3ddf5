/*
 * Works out a customer's debt from three sums fetched in one row, and splits that debt into the
 * balance before and after a note.
 */
#include "domain/Receivables.h"

#include "core/Money.h"
#include "data/Database.h"
#include "data/Schema.h"

namespace ostrel {

QString Receivables::customerStatement(const QString& name, QVariantMap* params)
{
    // Each total is summed over the customer's own rows, which an index finds.
    params->insert(QStringLiteral("kh"), name);
    params->insert(QStringLiteral("kh_je"), name);
    params->insert(QStringLiteral("kh_sk"), name);
    params->insert(QStringLiteral("kh_th"), name);
    // The conditions on notes and returns come from Schema.
    return QStringLiteral("SELECT szkh.客户名称, "
                          "(SELECT SUM(总金额) FROM shd WHERE 客户名称 = :kh_je AND %1) AS zje, "
                          "(SELECT SUM(收款金额) FROM sk WHERE 客户名称 = :kh_sk) AS zsk1, "
                          "(SELECT SUM(thd.金额) FROM thm INNER JOIN thd ON thm.单据编号 = thd.单据编号 "
                          "WHERE thm.客户名称 = :kh_th AND %2) AS thk "
                          "FROM szkh WHERE szkh.客户名称 = :kh")
        .arg(Schema::owedNotesCondition(), Schema::countedReturnsCondition());
}

double Receivables::owedBy(const Database& db, const QString& name)
{
    QVariantMap params;
    const QList<QVariantList> rows = db.table(customerStatement(name, &params), params);
    if (rows.isEmpty())
        return 0;
    // A sum over no rows is NULL and reads as 0, so 500 delivered, 200 received and no returns
    // give 300.
    const QVariantList& r = rows.first();
    return round2(r.value(1).toDouble() - r.value(2).toDouble() - r.value(3).toDouble());
}

Receivables::NoteBalance Receivables::aroundNote(double owedNow, double total, bool counted)
{
    NoteBalance b;
    // With 300 owed and a note of 100, a counted note gives 200 before and 300 after; one not
    // counted gives 300 and 400.
    b.before = round2(counted ? owedNow - total : owedNow);
    b.after = round2(b.before + total);
    return b;
}

} // namespace ostrel
