/*
 * Reads the names and products a trading document can be filled with straight from the database on
 * each call and keeps nothing, so a list shows the tables as they stand at that moment. The
 * document kind matters for the party names, which come from a different table for purchases than
 * for the other kinds.
 */
#include "trading/DocumentChoices.h"

#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "masterdata/BasicLists.h"

namespace ostrel {

QStringList DocumentChoices::warehouses() const
{
    return BasicLists(m_db).warehouses();
}

QStringList DocumentChoices::parties() const
{
    const bool suppliers = m_kind.id == DocumentKind::Id::Purchase;
    const QString sql = suppliers
                            ? QStringLiteral("SELECT DISTINCT 名称 AS n FROM gys WHERE 名称 IS NOT NULL ORDER BY 名称")
                            : QStringLiteral("SELECT DISTINCT 客户名称 AS n FROM cust WHERE 客户名称 IS NOT NULL "
                                             "ORDER BY 客户名称");
    QStringList names;
    for (const QVariantMap& row : m_db.rows(sql))
        names << row.value(QStringLiteral("n")).toString();
    return names;
}

QList<QVariantMap> DocumentChoices::products(const QString& text, int limit) const
{
    // One condition per searchable column, joined with OR and sharing the parameter t, so the text
    // is bound once.
    QStringList any;
    for (const char* f : {"商品编号", "名称", "拼音码", "五笔码"})
        any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
    return m_db.rows(QStringLiteral("SELECT * FROM sp WHERE ") + any.join(QStringLiteral(" OR "))
                         + QStringLiteral(" ORDER BY 编号") + Database::limit(limit),
                     {{QStringLiteral("t"), Database::containsPattern(text)}});
}

} // namespace ostrel
