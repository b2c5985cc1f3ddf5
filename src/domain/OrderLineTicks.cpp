/*
 * Keeps ticks as line ids in a temporary table and answers every question about them with SQL
 * against it. The constructor creates the table, so the other methods can rely on it. Ticks carry
 * no order number; the methods that work on one order find its lines through ddd.
 */
#include "domain/OrderLineTicks.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
const QString Approved = QStringLiteral("已审核");
}

OrderLineTicks::OrderLineTicks(Database& db) : m_db(db)
{
    // The same table, and the same definition, as the delivery entry's order pick list.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ddd_ticks (id BIGINT PRIMARY KEY)"));
}

bool OrderLineTicks::isTicked(qint64 lineId) const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM ddd_ticks WHERE id = :id"),
                       {{QStringLiteral("id"), lineId}})
               .toInt()
           > 0;
}

void OrderLineTicks::setTicked(qint64 lineId, bool ticked)
{
    const QVariantMap id{{QStringLiteral("id"), lineId}};
    // Removing the id first lets a line be ticked twice: id is the primary key, so a second plain
    // INSERT would fail. Unticking is the same delete without the insert.
    Transaction tx(m_db);
    m_db.execute(QStringLiteral("DELETE FROM ddd_ticks WHERE id = :id"), id);
    if (ticked)
        m_db.execute(QStringLiteral("INSERT INTO ddd_ticks (id) VALUES (:id)"), id);
    tx.commit();
}

void OrderLineTicks::tickAll(const QString& orderNumber)
{
    // Lines already ticked are left out, as inserting their ids again would break the primary key.
    m_db.execute(QStringLiteral("INSERT INTO ddd_ticks (id) SELECT ID FROM ddd WHERE 单据编号 = :djno "
                                "AND ID NOT IN (SELECT id FROM ddd_ticks)"),
                 {{QStringLiteral("djno"), orderNumber}});
}

void OrderLineTicks::untickAll(const QString& orderNumber)
{
    m_db.execute(QStringLiteral("DELETE FROM ddd_ticks WHERE id IN (SELECT ID FROM ddd WHERE 单据编号 = :djno)"),
                 {{QStringLiteral("djno"), orderNumber}});
}

QList<qint64> OrderLineTicks::ticked(const QString& orderNumber) const
{
    QList<qint64> ids;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ddd.ID FROM ddd INNER JOIN ddd_ticks t ON t.id = ddd.ID "
                                            "WHERE ddd.单据编号 = :djno ORDER BY ddd.ID"),
                             {{QStringLiteral("djno"), orderNumber}});
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

void OrderLineTicks::clear()
{
    m_db.execute(QStringLiteral("DELETE FROM ddd_ticks"));
}

bool OrderLineTicks::mayDelete(const QString& orderStatus, const Session& session)
{
    return orderStatus != Approved || session.isManager();
}

int OrderLineTicks::deleteTicked(const QString& orderNumber, const Session& session)
{
    // The status is read inside the transaction that deletes, so the check and the delete belong
    // together. A refusal leaves before anything was written.
    Transaction tx(m_db);
    const QString status =
        m_db.scalar(QStringLiteral("SELECT 状态 FROM ddm WHERE 单据编号 = :djno") + m_db.sql().forUpdate(),
                    {{QStringLiteral("djno"), orderNumber}})
            .toString();
    if (!mayDelete(status, session))
        return -1;
    // The order number limits the delete, since the tick table may also hold lines of other
    // orders.
    const int deleted =
        m_db.execute(QStringLiteral("DELETE FROM ddd WHERE 单据编号 = :djno AND ID IN (SELECT id FROM ddd_ticks)"),
                     {{QStringLiteral("djno"), orderNumber}});
    // Must follow the delete: it drops ticks whose line is gone and keeps those of lines that
    // still exist.
    m_db.execute(QStringLiteral("DELETE FROM ddd_ticks WHERE id NOT IN (SELECT ID FROM ddd)"));
    tx.commit();
    return deleted;
}

} // namespace ostrel
