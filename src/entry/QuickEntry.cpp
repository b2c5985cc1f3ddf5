/*
 * Turns one piece of typed or scanned text into a change to the customer's rows in cust_sp.
 * enter() asks matches() for at most two products: two end the entry before anything is written,
 * one is counted up or inserted with its product data, and none makes the text itself serve as the
 * code. lineOf() decides between counting up and inserting, and addOne() does the counting in SQL.
 * Nothing is kept between calls but the database reference, and the writes of one entry share a
 * transaction that enter() commits at its end.
 */
#include "entry/QuickEntry.h"

#include "core/LineMath.h"
#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

namespace {
// The product columns a line takes, and the customer's price where remembered
// (the latest remembered row wins, a remembered empty price included).
const QString ProductColumns = QStringLiteral(
    "sp.编号, sp.商品编号, sp.名称, sp.规格型号, sp.单位, sp.类别, sp.产地, sp.单位数量, sp.售价 AS 列表价, "
    "(SELECT count(*) FROM khdj WHERE khdj.商品编号 = sp.商品编号 AND khdj.客户名称 = :kmc) AS 有客户价, "
    "(SELECT khdj.客户价格 FROM khdj WHERE khdj.商品编号 = sp.商品编号 AND khdj.客户名称 = :kmc "
    "ORDER BY khdj.rid DESC LIMIT 1) AS 客户价");
} // namespace

// Both branches search the same four columns and select the same product columns, so a caller need
// not know which one ran. On return 售价 holds the price for this customer, with 列表价 and 客户价 still
// beside it in the row.
QList<QVariantMap> QuickEntry::matches(const QString& text, const QString& customerName, int limit) const
{
    const QVariantMap base{{QStringLiteral("kmc"), customerName}};
    QList<QVariantMap> rows;
    // Text with % or _ takes the LIKE branch whatever its length, and so does text too short for a
    // trigram: "ab" goes to LIKE, "abc" to the index if its tables exist.
    const bool wildcards = text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
    if (m_db.sql().trigramTables() && text.size() >= 3 && !wildcards) {
        // A trigram index finds substrings of three characters or more without reading every product.
        QVariantMap p = base;
        p.insert(QStringLiteral("q"), QStringLiteral("{商品编号 名称 拼音码 五笔码} : ") + Database::ftsPhrase(text));
        // The limit sits in the subquery and caps the ids before the outer query sorts them, so
        // with more hits than the limit the rows are in 编号 order but need not be the lowest ones.
        rows = m_db.rows(QStringLiteral("SELECT ") + ProductColumns
                             + QStringLiteral(" FROM sp WHERE sp.编号 IN (SELECT rowid FROM sp_search WHERE sp_search "
                                              "MATCH :q LIMIT %1) ORDER BY sp.编号")
                                   .arg(limit),
                         p);
    } else {
        QVariantMap p = base;
        p.insert(QStringLiteral("t"), Database::containsPattern(text));
        // The four conditions share the one parameter :t, and joining them with OR returns a
        // product once even when several of its columns match.
        QStringList any;
        for (const char* f : {"sp.商品编号", "sp.名称", "sp.拼音码", "sp.五笔码"})
            any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
        rows = m_db.rows(QStringLiteral("SELECT ") + ProductColumns + QStringLiteral(" FROM sp WHERE ")
                             + any.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY sp.编号")
                             + Database::limit(limit),
                         p);
    }
    for (QVariantMap& r : rows) {
        // The count decides, not the price: a khdj row with an empty price gives an empty 售价,
        // while no row at all gives the list price.
        const bool remembered = r.value(QStringLiteral("有客户价")).toInt() > 0;
        r.insert(QStringLiteral("售价"),
                 remembered ? r.value(QStringLiteral("客户价")) : r.value(QStringLiteral("列表价")));
    }
    return rows;
}

// The lowest id wins when several lines fit. Callers read 0 as "no such line", which is what a
// null result converts to.
qint64 QuickEntry::lineOf(const QString& code, const QString& customerName) const
{
    return m_db
        .scalar(QStringLiteral("SELECT id FROM cust_sp WHERE 商品编号 = :c AND 客户名称 = :k ORDER BY id")
                    + Database::limit(1),
                {{QStringLiteral("c"), code}, {QStringLiteral("k"), customerName}})
        .toLongLong();
}

// The expressions of an UPDATE read the row as it was before, so each formula has to spell out the
// new quantity as 数量 + 1. With quantity 2, price 5, discount 90 and tax rate 10, the quantity
// becomes 3, the amount 3 * 5 * 0.9 * 1.1 = 14.85 and the tax 15 * 0.9 * 0.1 = 1.35. An empty
// discount counts as 100.
void QuickEntry::addOne(const QString& code, const QString& customerName)
{
    // No rounding here: the amounts follow from the new quantity as they stand.
    m_db.execute(QStringLiteral(
                     "UPDATE cust_sp SET 数量 = COALESCE(数量, 0) + 1, "
                     "金额 = ((COALESCE(数量, 0) + 1) * COALESCE(售价, 0) + COALESCE(散数, 0) * COALESCE(散数单价, 0)) "
                     "* COALESCE(折扣, 100) / 100 * (1 + COALESCE(税率, 0) / 100), "
                     // Without a tax rate the tax stays as it was (empty stays empty), as typed lines do.
                     "税额 = CASE WHEN 税率 IS NULL THEN 税额 ELSE "
                     "((COALESCE(数量, 0) + 1) * COALESCE(售价, 0) + COALESCE(散数, 0) * COALESCE(散数单价, 0)) "
                     "* COALESCE(折扣, 100) / 100 * 税率 / 100 END "
                     "WHERE trim(商品编号) = :c AND trim(客户名称) = :k"),
                 {{QStringLiteral("c"), code}, {QStringLiteral("k"), customerName}});
}

QuickEntry::Result QuickEntry::enter(const QString& text, qint64 customerPsid, const QString& customerName)
{
    Result r;
    if (text.isEmpty())
        return r;
    // Two rows are enough to tell a single match from several.
    const QList<QVariantMap> found = matches(text, customerName, 2);
    if (found.size() > 1) {
        r.outcome = Outcome::SeveralMatch;
        return r;
    }
    Transaction tx(m_db);
    if (found.size() == 1) {
        const QVariantMap& m = found.first();
        const QString code = m.value(QStringLiteral("商品编号")).toString();
        if (const qint64 line = lineOf(code, customerName)) {
            addOne(code.trimmed(), customerName.trimmed());
            r = {Outcome::AddedOne, line};
        } else {
            QVariantMap values{{QStringLiteral("psid"), customerPsid},
                               {QStringLiteral("客户名称"), customerName},
                               {QStringLiteral("数量"), 1.0}};
            for (const char* f : {"商品编号", "名称", "规格型号", "单位", "类别", "产地", "售价"})
                values.insert(QString::fromUtf8(f), m.value(QString::fromUtf8(f)));
            const QVariant price = m.value(QStringLiteral("售价"));
            const QVariant pieces = m.value(QStringLiteral("单位数量"));
            // The loose-piece price needs both a non-zero 单位数量 and a known price; otherwise 散数单价
            // is left out of the insert.
            if (!pieces.isNull() && pieces.toDouble() != 0) {
                values.insert(QStringLiteral("单位数量"), pieces);
                if (!price.isNull())
                    values.insert(QStringLiteral("散数单价"),
                                  *LineMath::loosePiecePrice(price.toDouble(), pieces.toDouble()));
            }
            // The new line's amount, as an edit of its quantity would give it.
            LineNumbers n;
            n.quantity = 1.0;
            if (!price.isNull())
                n.price = price.toDouble();
            // Discount, tax and loose pieces are unset here. recompute() has to leave an amount
            // even without a price, because the next statement dereferences it.
            LineMath::recompute(n);
            values.insert(QStringLiteral("金额"), *n.amount);
            r = {Outcome::Added, m_db.insert(QStringLiteral("cust_sp"), values, QStringLiteral("id"))};
        }
    } else {
        const QString code = text.trimmed();
        if (const qint64 line = lineOf(code, customerName.trimmed())) {
            addOne(code, customerName.trimmed());
            r = {Outcome::AddedOne, line};
        } else {
            // An unknown code gets a line with just the code, the customer and a quantity of 1; no
            // name, price or amount is written.
            r = {Outcome::Added, m_db.insert(QStringLiteral("cust_sp"),
                                             {{QStringLiteral("psid"), customerPsid},
                                              {QStringLiteral("商品编号"), text},
                                              {QStringLiteral("客户名称"), customerName},
                                              {QStringLiteral("数量"), 1.0}},
                                             QStringLiteral("id"))};
        }
    }
    tx.commit();
    return r;
}

} // namespace ostrel
