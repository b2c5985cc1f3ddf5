#include "printing/LayoutStore.h"

#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

QString LayoutStore::exactNameCondition(const Database& db)
{
    return db.isSQLite() ? QStringLiteral("报表名称 = :n COLLATE BINARY") : QStringLiteral("CAST(报表名称 AS TEXT) = :n");
}

QStringList LayoutStore::names() const
{
    return m_db.texts(QStringLiteral("SELECT 报表名称 FROM bbmc ORDER BY 排序, 编号"));
}

bool LayoutStore::contains(const QString& name) const
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc WHERE ") + exactNameCondition(m_db), {{QStringLiteral("n"), name}})
               .toInt()
        > 0;
}

std::optional<QByteArray> LayoutStore::load(const QString& name) const
{
    // The oldest row wins should a name have been stored twice.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT bc FROM bbmc WHERE ") + exactNameCondition(m_db) + QStringLiteral(" ORDER BY 编号"),
                             {{QStringLiteral("n"), name}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

void LayoutStore::save(const QString& name, const QByteArray& layout)
{
    Transaction tx(m_db);
    const QVariant key = m_db.scalar(QStringLiteral("SELECT MIN(编号) FROM bbmc WHERE ") + exactNameCondition(m_db),
                                     {{QStringLiteral("n"), name}});
    if (!key.isNull()) {
        m_db.execute(QStringLiteral("UPDATE bbmc SET bc = :bc WHERE 编号 = :k"),
                     {{QStringLiteral("bc"), layout}, {QStringLiteral("k"), key}});
    } else {
        // A new format sorts after the ones already listed.
        const int count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt();
        m_db.insert(QStringLiteral("bbmc"),
                    {{QStringLiteral("报表名称"), name},
                     {QStringLiteral("排序"), QStringLiteral("%1").arg(count + 1, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("bc"), layout}},
                    QStringLiteral("编号"));
    }
    tx.commit();
}

QString LayoutStore::defaultFormat() const
{
    return m_db.scalar(QStringLiteral("SELECT 默认格式 FROM 销货单位 ORDER BY rid")).toString();
}

void LayoutStore::setDefaultFormat(const QString& name)
{
    m_db.execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = :n"), {{QStringLiteral("n"), name}});
}

} // namespace ostrel
