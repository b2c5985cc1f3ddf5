#include "domain/StockMoves.h"

#include "core/NoteStatus.h"
#include "data/Database.h"

#include <QHash>
#include <QMap>
#include <QDateTime>
#include <QSqlQuery>
#include <QSysInfo>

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

QList<StockMoves::Difference> StockMoves::differences(const Database& db)
{
    // Sums of stored doubles carry noise in the last bits; quantities are never that fine.
    QList<Difference> found;
    for (const QVariantMap& row :
         // A code on two product rows (a list imported twice) moves both, each with its ledger row.
         db.rows(QStringLiteral("SELECT s.商品编号 AS code, s.名称 AS name, s.库存 AS stock, COALESCE(m.q, 0) AS ledger "
                                "FROM (SELECT 商品编号, MIN(名称) AS 名称, SUM(COALESCE(库存, 0)) AS 库存 FROM sp "
                                "GROUP BY 商品编号) s LEFT JOIN (SELECT 商品编号, SUM(数量) AS q "
                                "FROM stock_moves GROUP BY 商品编号) m ON m.商品编号 = s.商品编号 "
                                "WHERE ABS(s.库存 - COALESCE(m.q, 0)) > 0.000001 ORDER BY s.商品编号")))
        found.append({row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString(),
                      row.value(QStringLiteral("stock")).toDouble(), row.value(QStringLiteral("ledger")).toDouble()});
    return found;
}

void StockMoves::settleTypedStock(const QStringList& codes)
{
    QVariantMap params{{QStringLiteral("t"), QDateTime::currentDateTime()},
                       {QStringLiteral("kind"), TypedKind},
                       {QStringLiteral("ws"), QSysInfo::machineHostName()},
                       {QStringLiteral("user"), m_session.enteredName}};
    QString among;
    if (!codes.isEmpty()) {
        QStringList keys;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            keys << QStringLiteral(":k%1").arg(i);
            params.insert(QStringLiteral("k%1").arg(i), codes.at(i));
        }
        among = QStringLiteral(" WHERE 商品编号 IN (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    m_db.execute(QStringLiteral("INSERT INTO stock_moves (时间, 商品编号, 数量, 结存, 单位成本, 单据类型, 工作站, 操作员) "
                                "SELECT %1, s.商品编号, s.库存 - COALESCE(m.q, 0), s.库存, s.cost, :kind, :ws, :user "
                                "FROM (SELECT 商品编号, SUM(COALESCE(库存, 0)) AS 库存, "
                                "MAX(COALESCE(平均进价, 进价)) AS cost FROM sp%2 GROUP BY 商品编号) s "
                                "LEFT JOIN (SELECT 商品编号, SUM(数量) AS q FROM stock_moves%2 GROUP BY 商品编号) m "
                                "ON m.商品编号 = s.商品编号 WHERE ABS(s.库存 - COALESCE(m.q, 0)) > 0.000001")
                     .arg(m_db.isSQLite() ? QStringLiteral(":t") : QStringLiteral("CAST(:t AS TIMESTAMP)"), among),
                 params);
}

QStringList StockMoves::differenceTexts(const QList<Difference>& differences)
{
    QStringList texts;
    for (const Difference& d : differences)
        texts << QStringLiteral("商品“%1”（%2）库存 %3，库存明细合计 %4。")
                     .arg(d.productCode, d.name, QString::number(d.stock, 'g', 12), QString::number(d.ledger, 'g', 12));
    return texts;
}

void StockMoves::move(const QList<StockLine>& lines, int sign, const Entry& entry)
{
    // One statement per product, however many lines share it; an empty 库存 counts as 0.
    // A purchase averages its price into the cost of the stock it finds (the right-hand sides
    // read the row as it was): with no stock on hand its price is the cost; a correction
    // (a negative quantity) or a line without a price leaves the cost alone. Each update
    // returns the row as it left it, for its ledger row.
    static const QString plain = QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) + :q WHERE 商品编号 = :spbh");
    static const QString averaging = QStringLiteral(
        "UPDATE sp SET 平均进价 = CASE WHEN CAST(:p AS DOUBLE PRECISION) IS NULL OR CAST(:q AS DOUBLE PRECISION) <= 0 "
        "THEN 平均进价 WHEN COALESCE(库存, 0) <= 0 THEN CAST(:p AS DOUBLE PRECISION) "
        "ELSE (库存 * COALESCE(平均进价, 进价, CAST(:p AS DOUBLE PRECISION)) "
        "+ CAST(:q AS DOUBLE PRECISION) * CAST(:p AS DOUBLE PRECISION)) / (库存 + CAST(:q AS DOUBLE PRECISION)) END, "
        "库存 = COALESCE(库存, 0) + :q WHERE 商品编号 = :spbh");
    QSqlQuery update = m_db.prepare((entry.averages ? averaging : plain)
                                    + QStringLiteral(" RETURNING 商品编号, 库存, 平均进价, 进价"));
    // Products in one order, whatever the order of the lines (letter case aside, as codes
    // compare): two workstations moving the same products then queue for the same first row,
    // where in line order each could hold a row the other waits for, and PostgreSQL ends
    // such a deadlock by failing one of them.
    QList<QPair<QString, double>> sums = perProduct(lines);
    std::sort(sums.begin(), sums.end(),
              [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0; });

    // What the goods come back at, where they come back at the cost they left at.
    QHash<QString, QVariant> lineCosts;
    if (!entry.lineCostSql.isEmpty()) {
        for (const QVariantMap& row : m_db.rows(entry.lineCostSql, {{QStringLiteral("doc"), entry.number}}))
            lineCosts.insert(row.value(QStringLiteral("code")).toString().toCaseFolded(),
                             row.value(QStringLiteral("cost")));
    }
    const QVariant none(QMetaType::fromType<double>());

    // The ledger rows of the whole move, written in one statement: each product row moved,
    // with the stock the update left and the unit cost of the move.
    QStringList values;
    QVariantMap params{{QStringLiteral("t"), QDateTime::currentDateTime()},
                       {QStringLiteral("kind"), entry.kind},
                       {QStringLiteral("doc"), entry.number},
                       {QStringLiteral("ws"), QSysInfo::machineHostName()},
                       {QStringLiteral("user"), m_session.enteredName}};
    for (const auto& [code, quantity] : std::as_const(sums)) {
        if (quantity == 0)
            continue;
        QVariantMap p{{QStringLiteral("q"), sign * quantity}, {QStringLiteral("spbh"), code}};
        if (entry.averages)
            p.insert(QStringLiteral("p"), entry.costs.contains(code) ? QVariant(entry.costs.value(code)) : none);
        m_db.exec(update, p);
        while (update.next()) {
            QVariant cost;
            if (entry.averages) {
                cost = entry.costs.contains(code) ? QVariant(entry.costs.value(code)) : none;
            } else {
                cost = lineCosts.value(code.toCaseFolded());
                if (cost.isNull())
                    cost = !update.value(2).isNull() ? update.value(2) : update.value(3);
            }
            const qsizetype i = values.size();
            values << QStringLiteral("(%1, :k%2, :q%2, :s%2, :c%2, :kind, :doc, :ws, :user)")
                          .arg(m_db.isSQLite() ? QStringLiteral(":t") : QStringLiteral("CAST(:t AS TIMESTAMP)"))
                          .arg(i);
            params.insert(QStringLiteral("k%1").arg(i), update.value(0));
            params.insert(QStringLiteral("q%1").arg(i), sign * quantity);
            params.insert(QStringLiteral("s%1").arg(i), update.value(1));
            params.insert(QStringLiteral("c%1").arg(i), cost.isNull() ? none : QVariant(cost.toDouble()));
        }
    }
    if (values.isEmpty())
        return;
    m_db.execute(QStringLiteral("INSERT INTO stock_moves (时间, 商品编号, 数量, 结存, 单位成本, 单据类型, 单据编号, "
                                "工作站, 操作员) VALUES ")
                     + values.join(QStringLiteral(", ")),
                 params);
}

void StockMoves::inForPurchase(const QString& number, const QList<StockLine>& lines,
                               const QList<std::optional<double>>& prices)
{
    // A product on several lines costs what its priced lines cost together, per unit.
    QHash<QString, QPair<double, double>> bought; // quantity, value
    for (qsizetype i = 0; i < lines.size() && i < prices.size(); ++i) {
        const std::optional<double> q = lines.at(i).stockQuantity();
        if (q && prices.at(i)) {
            auto& [quantity, value] = bought[lines.at(i).productCode];
            quantity += *q;
            value += *q * *prices.at(i);
        }
    }
    Entry entry{PurchaseKind, number, {}, {}, true};
    for (auto it = bought.cbegin(); it != bought.cend(); ++it) {
        if (it.value().first != 0)
            entry.costs.insert(it.key(), it.value().second / it.value().first);
    }
    move(lines, +1, entry);
}

void StockMoves::inForReturn(const QString& number, const QList<StockLine>& lines)
{
    move(lines, +1,
         {ReturnKind, number,
          QStringLiteral("SELECT r.商品编号 AS code, MAX(l.成本价) AS cost FROM thd r INNER JOIN shdsp l "
                         "ON l.送货单号 = r.送货单号 AND l.商品编号 = r.商品编号 WHERE r.单据编号 = :doc "
                         "GROUP BY r.商品编号"),
          {},
          false});
}

StockMoves::Entry StockMoves::noteEntry(const QString& number, int sign, const QString& kind) const
{
    // Out at the product's cost now; back at the cost the note's lines left at.
    if (sign < 0)
        return {kind, number, {}, {}, false};
    return {kind, number,
            QStringLiteral("SELECT 商品编号 AS code, MAX(成本价) AS cost FROM shdsp WHERE 送货单号 = :doc "
                           "GROUP BY 商品编号"),
            {},
            false};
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

void StockMoves::moveNote(const QList<StockLine>& lines, int sign, const Entry& entry)
{
    // Lines counted out keep the unit cost they leave at, for the profit they make and the
    // cost they come back at.
    if (sign < 0 && !entry.number.isEmpty())
        m_db.execute(QStringLiteral("UPDATE shdsp SET 成本价 = (SELECT MAX(COALESCE(sp.平均进价, sp.进价)) FROM sp "
                                    "WHERE sp.商品编号 = shdsp.商品编号) WHERE 送货单号 = :n"),
                     {{QStringLiteral("n"), entry.number}});
    move(lines, sign, entry);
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

void StockMoves::outForEnteredNote(const QString& customer, const QString& number)
{
    moveNote(workingLines(customer), -1, noteEntry(number, -1, DeliveryKind));
}

void StockMoves::outForSavedNote(const QString& number)
{
    moveNote(savedLines(number), -1, noteEntry(number, -1, DeliveryKind));
}

void StockMoves::backForSavedNote(const QString& number, const QString& kind)
{
    moveNote(savedLines(number), +1, noteEntry(number, +1, kind));
}

void StockMoves::forStatusChange(const QString& number, const QString& from, const QString& to)
{
    const bool wasOut = NoteStatus::goodsOut(from);
    const bool isOut = NoteStatus::goodsOut(to);
    if (wasOut && !isOut)
        backForSavedNote(number, to == NoteStatus::Void ? VoidKind : DeliveryKind);
    else if (!wasOut && isOut)
        outForSavedNote(number);
}

} // namespace ostrel
