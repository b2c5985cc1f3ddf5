/*
 * Keeps ticks as rows in a temporary table: a key is ticked while its row exists, and contains()
 * turns that into a condition for other statements on the same connection.
 */
#include "data/ConnectionTicks.h"

#include "data/Database.h"

namespace ostrel {

ConnectionTicks::ConnectionTicks(Database& db, const QString& table) : m_db(db), m_table(table)
{
    // A temporary table lives as long as this connection and is seen by it alone.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (k BIGINT PRIMARY KEY)").arg(m_table));
}

void ConnectionTicks::set(qint64 key, bool ticked)
{
    const QVariantMap k{{QStringLiteral("k"), key}};
    // Removing the key first lets a ticked key be ticked again without breaking the primary key.
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE k = :k").arg(m_table), k);
    if (ticked)
        m_db.execute(QStringLiteral("INSERT INTO %1 (k) VALUES (:k)").arg(m_table), k);
}

void ConnectionTicks::tickAll(const QString& keySelect, const QVariantMap& params)
{
    // DISTINCT and NOT IN keep the primary key whole: with 1 ticked, keys 1, 2, 2 add just 2.
    m_db.execute(QStringLiteral("INSERT INTO %1 (k) SELECT DISTINCT s.k FROM (%2) s "
                                "WHERE s.k NOT IN (SELECT k FROM %1)")
                     .arg(m_table, keySelect),
                 params);
}

void ConnectionTicks::clear()
{
    m_db.execute(QStringLiteral("DELETE FROM %1").arg(m_table));
}

QString ConnectionTicks::contains(const QString& keyExpression) const
{
    return QStringLiteral("%1 IN (SELECT k FROM %2)").arg(keyExpression, m_table);
}

} // namespace ostrel
