#include "domain/StockMoves.h"

#include "core/NoteStatus.h"
#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>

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
    for (const QVariantMap& row : m_db.rows(
             QStringLiteral("SELECT %1 FROM shdsp WHERE 送货单号 = :n ORDER BY id, spid").arg(StockLine::columns()),
             {{QStringLiteral("n"), number}}))
        lines.append(StockLine::fromRow(row));
    return lines;
}

void StockMoves::move(const QList<StockLine>& lines, int sign)
{
    // One statement per product, however many lines share it; an empty 库存 counts as 0.
    QSqlQuery update =
        m_db.prepare(QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) + :q WHERE 商品编号 = :spbh"));
    for (const auto& [code, quantity] : perProduct(lines)) {
        if (quantity == 0)
            continue;
        m_db.exec(update, {{QStringLiteral("q"), sign * quantity}, {QStringLiteral("spbh"), code}});
    }
}

void StockMoves::recordOrderDeliveries(const QList<StockLine>& lines)
{
    // What the note delivers on each order line: the lines' 数量 (an empty one counts as 0).
    QList<QPair<QString, QString>> orderLines;
    QHash<QPair<QString, QString>, double> delivered;
    for (const StockLine& line : lines) {
        if (line.orderNumber.trimmed().isEmpty())
            continue; // a line not drawn from an order delivers on none
        const QPair<QString, QString> key{line.orderNumber, line.productCode};
        if (!delivered.contains(key))
            orderLines.append(key);
        delivered[key] += line.quantity.value_or(0.0);
    }
    // The right-hand sides read the row as it was, so 剩余数量 uses the new 送货数量 spelled out.
    QSqlQuery order = m_db.prepare(QStringLiteral("UPDATE ddd SET 送货数量 = COALESCE(送货数量, 0) + :q, "
                                                  "剩余数量 = COALESCE(数量, 0) - (COALESCE(送货数量, 0) + :q) "
                                                  "WHERE 单据编号 = :djbh AND 商品编号 = :spbh"));
    for (const auto& key : orderLines)
        m_db.exec(order, {{QStringLiteral("q"), delivered.value(key)},
                          {QStringLiteral("djbh"), key.first},
                          {QStringLiteral("spbh"), key.second}});
}

void StockMoves::outForDirectPrint(const QString& customer)
{
    move(workingLines(customer), -1);
}

void StockMoves::outForPreviewPrint(const QString& customer)
{
    const QList<StockLine> lines = workingLines(customer);
    move(lines, -1);
    recordOrderDeliveries(lines);
}

void StockMoves::outForSavedNote(const QString& number)
{
    move(savedLines(number), -1);
}

void StockMoves::backForSavedNote(const QString& number)
{
    move(savedLines(number), +1);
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
