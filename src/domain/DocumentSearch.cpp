/*
 * Builds the browse list as a statement and reads it a page at a time. statement() turns the
 * search text, the open-quantity filter and the sort choice into fixed SQL with bound parameters,
 * and page() puts the select list before it and lets its Keyset pick the rows after the last one
 * seen. Both use fields(), so the sort column is in each row read and a page's last row can start
 * the next page. A statement must therefore be read with the kind it was built for.
 */
#include "domain/DocumentSearch.h"

#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "domain/OrderFilters.h"

namespace ostrel {

namespace {
// What the search text is looked for in.
QStringList searchedFields(const DocumentKind& kind)
{
    return {QStringLiteral("日期"),     QStringLiteral("单据编号"), kind.partyField,
            QStringLiteral("仓库名称"), QStringLiteral("工号"),     QStringLiteral("状态")};
}
} // namespace

QStringList DocumentSearch::fields(const DocumentKind& kind)
{
    QStringList f = searchedFields(kind);
    // Goes in before the last field, so an order's grid ends in 审核, 状态. The search leaves 审核 out
    // because it uses searchedFields().
    if (kind.id == DocumentKind::Id::Order)
        f.insert(f.size() - 1, QStringLiteral("审核"));
    return f;
}

DocumentStatement DocumentSearch::statement(const Database& db, const DocumentKind& kind, const QString& text,
                                            bool onlyOpenQuantities, const QString& sortField, Qt::SortOrder order)
{
    DocumentStatement s;
    s.table = kind.headerTable;
    const QString h = kind.headerTable;
    QStringList where;
    if (!text.isEmpty()) {
        const QString pattern = Database::containsPattern(text);
        QStringList any;
        int i = 0;
        for (const QString& field : searchedFields(kind)) {
            const QString param = QStringLiteral("t%1").arg(i++);
            // The date is matched as the text it reads as ("2024-05-01").
            const QString column = field == QStringLiteral("日期") ? QStringLiteral("CAST(%1.日期 AS TEXT)").arg(h)
                                                                   : h + QLatin1Char('.') + field;
            any << db.likeIgnoringCase(column, param);
            s.params.insert(param, pattern);
        }
        where << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (onlyOpenQuantities) {
        // The completion run reads the same rule, so an order is never both listed here and completed.
        const SqlCondition left = OrderFilters::withRemaining(h);
        where << left.text;
        // Merged into the same map as t0 to t5: a condition parameter with one of those names
        // would replace the search pattern.
        s.params.insert(left.params);
    }
    if (!where.isEmpty())
        s.where = QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    // The sort field comes from the fixed list, never from input as text.
    const QString by = fields(kind).contains(sortField) ? sortField : QStringLiteral("单据编号");
    const bool descending = order == Qt::DescendingOrder;
    // rid orders the rows that share a sort value, such as many documents of one day, so a page
    // can end between them without losing or repeating one.
    s.order = {{by, descending}, {QStringLiteral("rid"), descending}};
    return s;
}

QList<QVariantMap> DocumentSearch::page(const Database& db, const DocumentKind& kind,
                                        const DocumentStatement& statement, const QVariantMap& after, int rows)
{
    // A copy, so the caller's statement stays as built and can serve the next page.
    QVariantMap params = statement.params;
    const QString select =
        QStringLiteral("SELECT rid, %1 FROM %2 ").arg(fields(kind).join(QStringLiteral(", ")), statement.table)
        + statement.where;
    const QVariantList last = after.isEmpty() ? QVariantList() : statement.order.keyOf(after);
    return db.rows(statement.order.page(select, last, db, params, rows), params);
}

} // namespace ostrel
