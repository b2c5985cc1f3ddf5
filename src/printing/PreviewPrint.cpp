/*
 * Books the goods of a note out of stock and onto the customer orders they were drawn from.
 * moveGoods first adds up the note's lines per product and per order line in memory, then writes
 * one UPDATE for each total. Stock and orders are counted differently: stock includes the loose
 * quantity converted to units, order lines count 数量 alone.
 */
#include "printing/PreviewPrint.h"

#include "core/Money.h"
#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>

namespace ostrel {

namespace {
// Keeps an absent value apart from a stored 0, which stockQuantity needs to decide whether loose
// goods can be converted.
std::optional<double> number(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}
} // namespace

double PreviewPrint::stockQuantity(std::optional<double> quantity, std::optional<double> loose,
                                   std::optional<double> unitQuantity)
{
    double q = quantity.value_or(0.0);
    // With quantity 3, loose 6 and 12 to the unit, 6 / 12 adds 0.5 and the line takes 3.5. A unit
    // quantity of 0 is skipped like a missing one, which avoids the division by zero.
    if (loose && unitQuantity && *unitQuantity != 0.0)
        q += round2(*loose / *unitQuantity);
    return q;
}

void PreviewPrint::moveGoods(const QString& customerName)
{
    const QList<QVariantMap> lines = m_db.rows(
        QStringLiteral("SELECT 商品编号, 数量, 散数, 单位数量, 单据编号 FROM cust_sp "
                       "WHERE ((数量 > 0) OR (散数 > 0)) AND 客户名称 = :kmc ORDER BY id"),
        {{QStringLiteral("kmc"), customerName}});

    // One statement per product and per order line, however many note lines share them.
    QList<QString> products;
    // A QHash has no fixed order, so the list beside it remembers the order in which the products
    // first appear. The contains test has to come before operator[], which creates the entry with
    // 0.
    QHash<QString, double> out;
    QList<QPair<QString, QString>> orderLines;
    QHash<QPair<QString, QString>, double> delivered;
    for (const QVariantMap& line : lines) {
        const QString code = line.value(QStringLiteral("商品编号")).toString();
        const double q = stockQuantity(number(line.value(QStringLiteral("数量"))),
                                       number(line.value(QStringLiteral("散数"))),
                                       number(line.value(QStringLiteral("单位数量"))));
        if (!out.contains(code))
            products.append(code);
        out[code] += q;

        const QString order = line.value(QStringLiteral("单据编号")).toString();
        // Trimming serves the blank test alone; the key keeps the order number as stored, so that
        // it matches 单据编号 in ddd.
        if (order.trimmed().isEmpty())
            continue; // a line not drawn from an order delivers on none
        const QPair<QString, QString> key{order, code};
        if (!delivered.contains(key))
            orderLines.append(key);
        delivered[key] += number(line.value(QStringLiteral("数量"))).value_or(0.0);
    }

    // A null stock counts as 0, and nothing here stops the result from going below zero.
    QSqlQuery stock = m_db.prepare(QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) - :q WHERE 商品编号 = :spbh"));
    for (const QString& code : products)
        m_db.exec(stock, {{QStringLiteral("q"), out.value(code)}, {QStringLiteral("spbh"), code}});

    // The right-hand sides read the row as it was, so 剩余数量 uses the new 送货数量 spelled out.
    QSqlQuery order = m_db.prepare(
        QStringLiteral("UPDATE ddd SET 送货数量 = COALESCE(送货数量, 0) + :q, "
                       "剩余数量 = COALESCE(数量, 0) - (COALESCE(送货数量, 0) + :q) "
                       "WHERE 单据编号 = :djbh AND 商品编号 = :spbh"));
    // Two note lines of 1 and 2 on the same order line arrive here as one :q of 3. An order line
    // for 10 with 4 delivered then becomes 7 delivered and 3 remaining.
    for (const auto& key : orderLines)
        m_db.exec(order, {{QStringLiteral("q"), delivered.value(key)},
                          {QStringLiteral("djbh"), key.first},
                          {QStringLiteral("spbh"), key.second}});
}

} // namespace ostrel
