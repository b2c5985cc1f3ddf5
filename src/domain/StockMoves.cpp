#include "domain/StockMoves.h"

#include "core/NoteStatus.h"
#include "data/Database.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace ostrel {

QList<QPair<QString, double>> StockMoves::perProduct(const QList<StockLine>& lines)
{
    QList<QPair<QString, double>> sums;
    QHash<QString, qsizetype> at;
    for (const StockLine& line : lines) {
        const std::optional<double> q = line.stockQuantity();
        if (!q)
            continue;
        const auto found = at.constFind(line.productCode);
        if (found == at.constEnd()) {
            at.insert(line.productCode, sums.size());
            sums.append({line.productCode, *q});
        } else {
            sums[*found].second += *q;
        }
    }
    return sums;
}

QList<StockLine> StockMoves::workingLines(const QString& customer) const
{
    QList<StockLine> lines;
    for (const QVariantMap& row :
         m_db.rows(QStringLiteral("SELECT %1, 单据编号 FROM cust_sp WHERE 客户名称 = :kmc AND %2 ORDER BY id")
                       .arg(StockLine::columns(), LineHasQuantitySql),
                   {{QStringLiteral("kmc"), customer}}))
        lines.append(StockLine::fromRow(row));
    return lines;
}

QList<StockLine> StockMoves::savedLines(const QString& number) const
{
    QList<StockLine> lines;
    for (const QVariantMap& row :
         m_db.rows(QStringLiteral("SELECT %1, 单据编号 FROM shdsp WHERE 送货单号 = :n ORDER BY id, spid")
                       .arg(StockLine::columns()),
                   {{QStringLiteral("n"), number}}))
        lines.append(StockLine::fromRow(row));
    return lines;
}

void StockMoves::move(const QList<StockLine>& lines, int sign)
{
    // One statement per product, however many lines share it; an empty 库存 counts as 0.
    QSqlQuery update =
        m_db.prepare(QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) + :q WHERE 商品编号 = :spbh"));
    // Products in one order, whatever the order of the lines (letter case aside, as codes
    // compare): two workstations moving the same products then queue for the same first row,
    // where in line order each could hold a row the other waits for, and PostgreSQL ends
    // such a deadlock by failing one of them.
    QList<QPair<QString, double>> sums = perProduct(lines);
    std::sort(sums.begin(), sums.end(),
              [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0; });
    for (const auto& [code, quantity] : std::as_const(sums)) {
        if (quantity == 0)
            continue;
        m_db.exec(update, {{QStringLiteral("q"), sign * quantity}, {QStringLiteral("spbh"), code}});
    }
}

QList<double> StockMoves::deliveryShares(const QList<QPair<double, double>>& orderedAndDelivered, double due)
{
    // Differences of stored doubles carry noise in the last bits (5.1 − 5 is not 0.1); quantities
    // are never that fine, so what is left to share is rounded, and a leftover of noise is none.
    const auto tidy = [](double v) { return std::round(v * 1e9) / 1e9; };
    QList<double> share(orderedAndDelivered.size(), 0.0);
    const qsizetype n = share.size();
    for (qsizetype k = 0; k < n && due != 0; ++k) {
        const qsizetype i = due > 0 ? k : n - 1 - k;
        const auto& [ordered, delivered] = orderedAndDelivered.at(i);
        const bool lastInTurn = k == n - 1;
        const double room = tidy(due > 0 ? std::max(0.0, ordered - delivered) : std::max(0.0, delivered));
        const double take = lastInTurn ? std::abs(due) : std::min(room, std::abs(due));
        share[i] = due > 0 ? take : -take;
        due = tidy(due - share[i]);
    }
    return share;
}

void StockMoves::moveNote(const QList<StockLine>& lines, int sign)
{
    move(lines, sign);
    recordOrderDeliveries(lines, -sign);
}

void StockMoves::recordOrderDeliveries(const QList<StockLine>& lines, int sign)
{
    // What the note delivers per order and product: the lines' 数量 (an empty one counts as 0).
    QList<QPair<QString, QString>> keys;
    QHash<QPair<QString, QString>, double> delivered;
    for (const StockLine& line : lines) {
        if (line.orderNumber.trimmed().isEmpty())
            continue; // a line not drawn from an order delivers on none
        const QPair<QString, QString> key{line.orderNumber, line.productCode};
        if (!delivered.contains(key))
            keys.append(key);
        delivered[key] += line.quantity.value_or(0.0);
    }
    if (keys.isEmpty())
        return;

    // One read of the order lines delivered on, locked for the update. The
    // database matches them as every other lookup of an order line does (letter
    // case aside); each row is grouped under the first key it matches and told
    // what all the keys it matches deliver, since keys that differ only in case
    // meet the same rows.
    QStringList matches;
    QStringList groups;
    QStringList dues;
    QVariantMap params;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString match = QStringLiteral("(单据编号 = :o%1 AND 商品编号 = :p%1)").arg(i);
        matches << match;
        groups << QStringLiteral("WHEN %1 THEN %2").arg(match).arg(i);
        // Typed, or PostgreSQL would take the parameter for an integer from the 0 beside it.
        dues << QStringLiteral("CASE WHEN %1 THEN CAST(:q%2 AS DOUBLE PRECISION) ELSE 0 END").arg(match).arg(i);
        params.insert(QStringLiteral("o%1").arg(i), keys.at(i).first);
        params.insert(QStringLiteral("p%1").arg(i), keys.at(i).second);
        params.insert(QStringLiteral("q%1").arg(i), sign * delivered.value(keys.at(i)));
    }
    const auto rows = m_db.rows(
        QStringLiteral("SELECT ID AS id, 数量 AS ordered, 送货数量 AS delivered, "
                       "CASE %1 END AS grp, %2 AS due FROM ddd WHERE %3 ORDER BY ID")
                .arg(groups.join(u' '), dues.join(QStringLiteral(" + ")), matches.join(QStringLiteral(" OR ")))
            + m_db.sql().forUpdate(),
        params);
    QMap<int, QList<QVariantMap>> byGroup;
    for (const QVariantMap& row : rows)
        byGroup[row.value(QStringLiteral("grp")).toInt()].append(row);

    // The right-hand sides read the row as it was, so 剩余数量 uses the new 送货数量 spelled out.
    QSqlQuery update = m_db.prepare(QStringLiteral("UPDATE ddd SET 送货数量 = COALESCE(送货数量, 0) + :q, "
                                                   "剩余数量 = COALESCE(数量, 0) - (COALESCE(送货数量, 0) + :q) "
                                                   "WHERE ID = :id"));
    for (const QList<QVariantMap>& group : std::as_const(byGroup)) {
        QList<QPair<double, double>> quantities;
        for (const QVariantMap& row : group)
            quantities.append({storedNumber(row.value(QStringLiteral("ordered"))).value_or(0.0),
                               storedNumber(row.value(QStringLiteral("delivered"))).value_or(0.0)});
        const QList<double> share = deliveryShares(quantities, group.first().value(QStringLiteral("due")).toDouble());
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (share.at(i) != 0)
                m_db.exec(update, {{QStringLiteral("q"), share.at(i)},
                                   {QStringLiteral("id"), group.at(i).value(QStringLiteral("id"))}});
        }
    }
}

void StockMoves::outForEnteredNote(const QString& customer)
{
    moveNote(workingLines(customer), -1);
}

void StockMoves::outForSavedNote(const QString& number)
{
    moveNote(savedLines(number), -1);
}

void StockMoves::backForSavedNote(const QString& number)
{
    moveNote(savedLines(number), +1);
}

void StockMoves::forStatusChange(const QString& number, const QString& from, const QString& to)
{
    const bool wasOut = NoteStatus::goodsOut(from);
    const bool isOut = NoteStatus::goodsOut(to);
    if (wasOut && !isOut)
        backForSavedNote(number);
    else if (!wasOut && isOut)
        outForSavedNote(number);
}

} // namespace ostrel
