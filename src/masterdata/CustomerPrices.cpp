/*
 * Stores each customer's own price per product in khdj and puts those prices on the pick list.
 * learn() does the writing to khdj, and learnFromWorkingLines() only gathers lines for it. Rows
 * are matched by customer name and product code; the customer code is stored on insert but not
 * searched. applyToPickList() and priceOf() both take the row with the highest rid, so they agree
 * when a pair has several rows.
 */
#include "masterdata/CustomerPrices.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QSqlQuery>

namespace ostrel {

void CustomerPrices::learn(const QString& customerCode, const QString& customerName, const QList<PricedLine>& lines)
{
    if (lines.isEmpty())
        return;
    Transaction tx(m_db);
    // Both statements are prepared once and run again for each line with new values.
    QSqlQuery update =
        m_db.prepare(QStringLiteral("UPDATE khdj SET 客户价格 = :kjg WHERE 客户名称 = :kmc AND 商品编号 = :bh"));
    QSqlQuery insert = m_db.prepare(
        QStringLiteral("INSERT INTO khdj (商品编号, 客户编号, 客户名称, 客户价格) VALUES (:bh, :kbh, :kmc, :kjg)"));
    for (const PricedLine& line : lines) {
        const QVariantMap params{{QStringLiteral("kjg"), line.price},
                                 {QStringLiteral("kmc"), customerName},
                                 {QStringLiteral("bh"), line.productCode}};
        m_db.exec(update, params);
        // The update changes all rows of the pair, and only a pair without a row goes on to the
        // insert. A new product on two lines at 5 and then 6 is inserted with 5, then updated to
        // 6.
        if (update.numRowsAffected() > 0)
            continue;
        // The update has no :kbh placeholder, so the customer code is added only to the insert's
        // values.
        QVariantMap values = params;
        values.insert(QStringLiteral("kbh"), customerCode);
        m_db.exec(insert, values);
    }
    tx.commit();
}

void CustomerPrices::learnFromWorkingLines(qint64 psid, const QString& customerCode, const QString& customerName)
{
    QList<PricedLine> lines;
    // learn() lets the later line win, so the order by id decides which price stays.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT 商品编号, 售价 FROM cust_sp WHERE psid = :p ORDER BY id"),
                             {{QStringLiteral("p"), psid}});
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1)});
    learn(customerCode, customerName, lines);
}

void CustomerPrices::applyToPickList(const QString& customerName)
{
    // One statement for the whole list; the latest row of a pair wins, as
    // reading the rows in the order they were written and applying each would.
    m_db.execute(QStringLiteral(
                     "UPDATE xzcp SET "
                     "售价 = (SELECT k.客户价格 FROM khdj k WHERE k.客户名称 = :kmc AND k.商品编号 = xzcp.商品编号 "
                     "ORDER BY k.rid DESC LIMIT 1), "
                     "客户名称 = (SELECT k.客户名称 FROM khdj k WHERE k.客户名称 = :kmc AND k.商品编号 = xzcp.商品编号 "
                     "ORDER BY k.rid DESC LIMIT 1) "
                     "WHERE EXISTS (SELECT 1 FROM khdj k WHERE k.客户名称 = :kmc AND k.商品编号 = xzcp.商品编号)"),
                 {{QStringLiteral("kmc"), customerName}});
}

QVariant CustomerPrices::priceOf(const QString& productCode, const QString& customerName) const
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT 客户价格 FROM khdj WHERE 客户名称 = :kmc AND 商品编号 = :bh "
                                            "ORDER BY rid DESC")
                                 + Database::limit(1),
                             {{QStringLiteral("kmc"), customerName}, {QStringLiteral("bh"), productCode}});
    if (!q.next())
        return {};
    // A row without a price gives a null double, which is still valid; the invalid QVariant above
    // is kept for a pair with no row.
    return q.value(0).isNull() ? QVariant(QMetaType(QMetaType::Double)) : q.value(0);
}

} // namespace ostrel
