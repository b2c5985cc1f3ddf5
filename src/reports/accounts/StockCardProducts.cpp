/*
 * Finds the products a typed text may mean, first as an exact code and only then as a part of a
 * code or name. An exact code ends the search, so a code that is also contained in longer codes
 * still names one product.
 */
#include "reports/accounts/StockCardProducts.h"

#include "data/Database.h"

namespace ostrel {

QList<StockCardProduct> StockCardProducts::find(const Database& db, const QString& text, int limit)
{
    const QString t = text.trimmed();
    // Without this an empty box would give the pattern "%%", which matches any code or name.
    if (t.isEmpty())
        return {};
    QList<StockCardProduct> found;
    for (const QVariantMap& r : db.rows(QStringLiteral("SELECT 商品编号, 名称 FROM sp WHERE 商品编号 = :t"),
                                        {{QStringLiteral("t"), t}}))
        found.append({r.value(QStringLiteral("商品编号")).toString(), r.value(QStringLiteral("名称")).toString()});
    if (!found.isEmpty())
        return found.mid(0, 1); // the code names one product
    // The pattern's wildcards are the user's text taken literally (escaped, bound).
    QString escaped = t;
    // The "!" must be doubled first: done last, it would also double the ones put before "%" and
    // "_". So "50%!" becomes "50!%!!", which matches just those four characters.
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    const QString like = QLatin1Char('%') + escaped + QLatin1Char('%');
    for (const QVariantMap& r :
         db.rows(QStringLiteral("SELECT 商品编号, 名称 FROM sp WHERE 名称 LIKE :p ESCAPE '!' OR 商品编号 LIKE :q ESCAPE '!' "
                                "ORDER BY 商品编号 LIMIT %1")
                     .arg(limit),
                 {{QStringLiteral("p"), like}, {QStringLiteral("q"), like}})) {
        const QString code = r.value(QStringLiteral("商品编号")).toString();
        // Comparing with the last product is enough, because the rows come sorted by code and
        // equal codes stand together. The name of the first such row is kept.
        if (!found.isEmpty() && found.constLast().code == code)
            continue; // a code on two product rows is one product here
        found.append({code, r.value(QStringLiteral("名称")).toString()});
    }
    return found;
}

} // namespace ostrel
