#include "domain/DocumentSearch.h"

#include "data/Database.h"
#include "domain/DocumentKind.h"

namespace ostrel {

QStringList DocumentSearch::fields(const DocumentKind& kind)
{
    return {QStringLiteral("日期"),     QStringLiteral("单据编号"), kind.partyField,
            QStringLiteral("仓库名称"), QStringLiteral("工号"),     QStringLiteral("状态")};
}

DocumentStatement DocumentSearch::statement(const Database& db, const DocumentKind& kind, const QString& text,
                                            bool onlyOpenQuantities)
{
    DocumentStatement s;
    s.table = kind.headerTable;
    const QString h = kind.headerTable;
    QStringList where;
    if (!text.isEmpty()) {
        const QString pattern = Database::containsPattern(text);
        QStringList any;
        int i = 0;
        for (const QString& field : fields(kind)) {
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
        where << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.单据编号 = %2.单据编号 "
                                "AND COALESCE(%1.数量, 0) - COALESCE(%1.送货数量, 0) > 0)")
                     .arg(kind.lineTable, h);
    }
    if (!where.isEmpty())
        s.tail = QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    s.tail += QStringLiteral("ORDER BY %1.单据编号, %1.rid").arg(h);
    return s;
}

QList<QVariantMap> DocumentSearch::page(const Database& db, const DocumentKind& kind,
                                        const DocumentStatement& statement, int offset, int rows)
{
    return db.rows(
        QStringLiteral("SELECT rid, %1 FROM %2 ").arg(fields(kind).join(QStringLiteral(", ")), statement.table)
            + statement.tail + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset),
        statement.params);
}

} // namespace ostrel
