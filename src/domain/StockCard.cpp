/*
 * Builds one product's running stock account in the constructor: one query sums the ledger before
 * the period, a second walks the rows within it, adding each to running totals. The accessors read
 * only these stored results, so ledger rows written later don't show in an existing card.
 */
#include "domain/StockCard.h"

#include "data/Database.h"
#include <cmath>

namespace ostrel {

StockCard::StockCard(const Database& db, const QString& productCode, const QDate& from, const QDate& to)
    : m_code(productCode)
{
    // From the first moment of `from` up to, not including, the day after `to`, so a time
    // of day never drops the last day. Rows without a time (none are written so) open the card.
    const QVariantMap params{{QStringLiteral("c"), productCode},
                             {QStringLiteral("from"), db.toStorage(QDateTime(from, QTime(0, 0)))},
                             {QStringLiteral("to"), db.toStorage(QDateTime(to.addDays(1), QTime(0, 0)))}};
    // A SUM without GROUP BY yields one row even when nothing matches, and COALESCE makes its
    // nulls 0.
    const QVariantMap opening =
        db.rows(QStringLiteral("SELECT COALESCE(SUM(数量), 0) AS q, COALESCE(SUM(数量 * COALESCE(单位成本, 0)), 0) AS v "
                               "FROM stock_moves WHERE 商品编号 = :c AND (时间 IS NULL OR 时间 < :from)"),
                {{QStringLiteral("c"), productCode}, {QStringLiteral("from"), params.value(QStringLiteral("from"))}})
            .value(0);
    m_openingQuantity = opening.value(QStringLiteral("q")).toDouble();
    m_openingValue = opening.value(QStringLiteral("v")).toDouble();

    double balance = m_openingQuantity;
    double balanceValue = m_openingValue;
    // The id settles the order of moves with equal times, which keeps their running balances
    // repeatable.
    for (const QVariantMap& row :
         db.rows(QStringLiteral("SELECT 时间, 单据类型, 单据编号, 数量, 单位成本, 工作站, 操作员 FROM stock_moves "
                                "WHERE 商品编号 = :c AND 时间 >= :from AND 时间 < :to ORDER BY 时间, id"),
                 params)) {
        Move m;
        m.time = row.value(QStringLiteral("时间")).toDateTime();
        m.kind = row.value(QStringLiteral("单据类型")).toString();
        m.number = row.value(QStringLiteral("单据编号")).toString();
        m.quantity = row.value(QStringLiteral("数量")).toDouble();
        const QVariant cost = row.value(QStringLiteral("单位成本"));
        // A null cost leaves unitCost empty, distinct from a cost of 0, though both add no value.
        if (!cost.isNull())
            m.unitCost = cost.toDouble();
        m.value = m.quantity * m.unitCost.value_or(0.0);
        // From 10 worth 50, a move of −4 at 5 has value −20 and leaves 6 worth 30.
        balance += m.quantity;
        balanceValue += m.value;
        m.balance = balance;
        m.balanceValue = balanceValue;
        m.workstation = row.value(QStringLiteral("工作站")).toString();
        m.user = row.value(QStringLiteral("操作员")).toString();
        (m.quantity >= 0 ? m_in : m_out) += std::abs(m.quantity);
        m_moves.append(m);
    }
}

double StockCard::closingQuantity() const
{
    // Without moves the period closes as it opened; constLast() needs a non-empty list.
    return m_moves.isEmpty() ? m_openingQuantity : m_moves.constLast().balance;
}

double StockCard::closingValue() const
{
    return m_moves.isEmpty() ? m_openingValue : m_moves.constLast().balanceValue;
}

} // namespace ostrel
