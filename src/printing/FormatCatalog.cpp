/*
 * Reads and edits the stored layouts in table bbmc with short SQL statements and keeps no copy in
 * memory, so a call sees the table as it is at that moment. Names are resolved to a key through
 * find(), and the key is what reading, updating and deleting a layout go by. Only add() opens a
 * transaction, since it has to look before it inserts.
 */
#include "printing/FormatCatalog.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "printing/LayoutStore.h"

#include <QSqlQuery>

namespace ostrel {

QString FormatCatalog::exactName() const
{
    return LayoutStore::exactNameCondition(m_db);
}

QList<FormatCatalog::Row> FormatCatalog::rows() const
{
    QList<Row> result;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT 编号, 报表名称, 排序 FROM bbmc ORDER BY 排序, 编号"));
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return result;
}

std::optional<qint64> FormatCatalog::find(const QString& name) const
{
    const QVariant key = m_db.scalar(QStringLiteral("SELECT MIN(编号) FROM bbmc WHERE ") + exactName(),
                                     {{QStringLiteral("n"), name}});
    // MIN over no matching row still yields one row, holding NULL, so a null value means the name
    // is not stored.
    if (key.isNull() || !key.isValid())
        return std::nullopt;
    return key.toLongLong();
}

QByteArray FormatCatalog::layout(qint64 key) const
{
    return m_db.scalar(QStringLiteral("SELECT bc FROM bbmc WHERE 编号 = :k"), {{QStringLiteral("k"), key}}).toByteArray();
}

std::optional<QByteArray> FormatCatalog::layout(const QString& name) const
{
    const std::optional<qint64> key = find(name);
    // No value means there is no such row; empty bytes mean the row is there without a layout.
    if (!key)
        return std::nullopt;
    return layout(*key);
}

QString FormatCatalog::add(const QString& name, const QByteArray& layout, qint64* newKey)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return emptyNameText();
    Transaction tx(m_db);
    // Checked inside the transaction that inserts; a taken name leaves it without a commit.
    if (find(trimmed))
        return takenNameText(trimmed);
    // Sorts after every key already there when keys are numbers of up to three digits,
    // the way the stored rows are numbered.
    const int count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt();
    QString sortKey = QStringLiteral("%1").arg(count + 1, 3, 10, QLatin1Char('0'));
    const QString highest = m_db.scalar(QStringLiteral("SELECT MAX(排序) FROM bbmc")).toString();
    // Compared as text: with 7 rows the key starts as "008", and if the highest stored key is
    // "012" it becomes "0121", which sorts after "012".
    if (!highest.isEmpty() && sortKey <= highest)
        sortKey = highest + QLatin1Char('1');
    const qint64 key = m_db.insert(QStringLiteral("bbmc"),
                                   {{QStringLiteral("报表名称"), trimmed},
                                    {QStringLiteral("排序"), sortKey},
                                    {QStringLiteral("bc"), layout}},
                                   QStringLiteral("编号"));
    tx.commit();
    if (newKey)
        *newKey = key;
    return {};
}

void FormatCatalog::saveLayout(qint64 key, const QByteArray& layout)
{
    m_db.execute(QStringLiteral("UPDATE bbmc SET bc = :bc WHERE 编号 = :k"),
                 {{QStringLiteral("bc"), layout}, {QStringLiteral("k"), key}});
}

void FormatCatalog::remove(qint64 key)
{
    m_db.execute(QStringLiteral("DELETE FROM bbmc WHERE 编号 = :k"), {{QStringLiteral("k"), key}});
}

} // namespace ostrel
