/*
 * Fills one RecordBatch from the gys table, whole or narrowed by a search, and hands removals and
 * saves on to that same batch. names() queries the table directly instead, so edits still waiting
 * in the batch do not show up there.
 */
#include "masterdata/SupplierList.h"

#include "data/Database.h"

namespace ostrel {

SupplierList::SupplierList(Database& db, QObject* parent)
    : QObject(parent), m_db(db), m_rows(db, QStringLiteral("gys"), QStringLiteral("rid"), fields(), this)
{
}

QStringList SupplierList::fields()
{
    return {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("电话"),
            QStringLiteral("手机"), QStringLiteral("传真"), QStringLiteral("EMAIL"),
            QStringLiteral("QQ"),   QStringLiteral("MSN"),  QStringLiteral("地址")};
}

void SupplierList::loadAll()
{
    m_rows.load(QStringLiteral("ORDER BY 编号, rid"));
}

void SupplierList::search(const QString& text)
{
    QStringList any;
    // One condition per column, joined with OR and sharing the parameter t, so a single bound
    // pattern serves them all. 传真 is in fields() but is not searched.
    for (const char* f : {"编号", "名称", "地址", "电话", "手机", "QQ", "MSN", "EMAIL"})
        any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
    m_rows.load(QStringLiteral("WHERE ") + any.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY 编号, rid"),
                {{QStringLiteral("t"), Database::containsPattern(text)}});
}

void SupplierList::remove(int row)
{
    m_rows.removeRowLater(row);
}

void SupplierList::save()
{
    m_rows.save();
}

QStringList SupplierList::names() const
{
    return m_db.texts(QStringLiteral("SELECT 名称 FROM gys WHERE 名称 IS NOT NULL AND 名称 <> '' ORDER BY 编号, rid"));
}

} // namespace ostrel
