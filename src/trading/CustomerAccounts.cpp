#include "trading/CustomerAccounts.h"

#include "core/Money.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "domain/Receivables.h"

#include <QSqlQuery>

namespace ostrel {

namespace {

enum class Match { Like, Exact };

// The one reading of the accounts: the customers of szkh with their delivered
// (zje), received (zsk) and returned (thk) totals, as kept by those queries of
// the database (one customer's by the same conditions). Every typed text is bound.
QString statement(const Database& db, Match match, const QString& text, QVariantMap* params)
{
    if (match == Match::Exact) {
        // One customer: each total is summed over that customer's own rows, which an
        // index finds. The joined queries below sum every customer first; SQLite does
        // not narrow a grouped query on a case-insensitive name by a condition outside it.
        return Receivables::customerStatement(text, params);
    }
    QString sql = QStringLiteral("SELECT szkh.客户名称, zje.zje, zsk.zsk AS zsk1, thk.thk "
                                 "FROM ((szkh LEFT JOIN zsk ON szkh.客户名称 = zsk.客户名称) "
                                 "LEFT JOIN zje ON szkh.客户名称 = zje.客户名称) "
                                 "LEFT JOIN thk ON szkh.客户名称 = thk.客户名称 WHERE (1=1)");
    if (!text.isEmpty()) {
        sql += QStringLiteral(" AND (") + db.likeIgnoringCase(QStringLiteral("szkh.客户名称"), QStringLiteral("skh"))
               + QLatin1Char(')');
        params->insert(QStringLiteral("skh"), text);
    }
    return sql + QStringLiteral(" ORDER BY szkh.客户名称");
}

QList<CustomerAccount> read(const Database& db, Match match, const QString& text)
{
    QVariantMap params;
    QSqlQuery q = db.query(statement(db, match, text, &params), params);
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
    return CustomerAccounts::fromRows(rows);
}

} // namespace

QList<CustomerAccount> CustomerAccounts::matching(const Database& db, const QString& pattern)
{
    return read(db, Match::Like, pattern);
}

QString CustomerAccounts::matchingStatement(const Database& db, const QString& pattern, QVariantMap* params)
{
    return statement(db, Match::Like, pattern, params);
}

QList<CustomerAccount> CustomerAccounts::fromRows(const QList<QVariantList>& rows)
{
    QList<CustomerAccount> accounts;
    accounts.reserve(rows.size());
    for (const QVariantList& r : rows) {
        CustomerAccount a;
        a.customer = r.value(0).toString();
        a.delivered = r.value(1);
        a.received = r.value(2);
        a.returned = r.value(3);
        a.owed = round2(a.delivered.toDouble() - a.received.toDouble() - a.returned.toDouble());
        accounts.append(a);
    }
    return accounts;
}

CustomerAccount CustomerAccounts::of(const Database& db, const QString& name)
{
    const QList<CustomerAccount> found = read(db, Match::Exact, name);
    if (!found.isEmpty())
        return found.first();
    CustomerAccount none;
    none.customer = name;
    return none;
}

QStringList CustomerAccounts::names(const Database& db)
{
    return db.texts(QStringLiteral("SELECT 客户名称 FROM szkh ORDER BY 客户名称"));
}

} // namespace ostrel
