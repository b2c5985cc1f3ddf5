/*
 * Reads and writes the named print layouts kept in table bbmc, and hands the default format name
 * through to CompanySettings. A lookup by name first becomes a row key through find, and the bytes
 * are then read or replaced by that key. A new row gets its 排序 value from nextSortKey inside the
 * same transaction as the insert, so the name check, the sort key and the row belong together.
 */
#include "printing/LayoutStore.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"

#include <QSqlQuery>

namespace ostrel {

QString LayoutStore::exactNameCondition(const Database& db)
{
    return db.sql().exactEquals(QStringLiteral("报表名称"), QStringLiteral("n"));
}

QList<LayoutStore::Row> LayoutStore::rows() const
{
    QList<Row> result;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT 编号, 报表名称, 排序 FROM bbmc ORDER BY 排序, 编号"));
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return result;
}

QStringList LayoutStore::names() const
{
    return m_db.texts(QStringLiteral("SELECT 报表名称 FROM bbmc ORDER BY 排序, 编号"));
}

std::optional<qint64> LayoutStore::find(const QString& name) const
{
    // MIN gives one row even when no name matches, and its value is then NULL; the null check
    // below turns that into nullopt instead of key 0.
    const QVariant key = m_db.scalar(QStringLiteral("SELECT MIN(编号) FROM bbmc WHERE ") + exactNameCondition(m_db),
                                     {{QStringLiteral("n"), name}});
    if (key.isNull() || !key.isValid())
        return std::nullopt;
    return key.toLongLong();
}

std::optional<QByteArray> LayoutStore::load(const QString& name) const
{
    const std::optional<qint64> key = find(name);
    if (!key)
        return std::nullopt;
    return load(*key);
}

QByteArray LayoutStore::load(qint64 key) const
{
    return m_db.scalar(QStringLiteral("SELECT bc FROM bbmc WHERE 编号 = :k"), {{QStringLiteral("k"), key}})
        .toByteArray();
}

// The row count gives a first candidate and the highest stored key corrects it, compared as text.
// With 12 rows up to "012" the result is "013". If deletions left 12 rows with "020" as the
// highest, "013" would sort too early, so "0201" is used. With 999 rows up to "999", "1000" sorts
// before "999" as text and the result is "9991".
QString LayoutStore::nextSortKey() const
{
    // Sorts after every key already there when keys are numbers of up to three digits,
    // the way the stored rows are numbered.
    const int count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc")).toInt();
    QString sortKey = QStringLiteral("%1").arg(count + 1, 3, 10, QLatin1Char('0'));
    const QString highest = m_db.scalar(QStringLiteral("SELECT MAX(排序) FROM bbmc")).toString();
    if (!highest.isEmpty() && sortKey <= highest)
        sortKey = highest + QLatin1Char('1');
    return sortKey;
}

void LayoutStore::save(const QString& name, const QByteArray& layout)
{
    Transaction tx(m_db);
    if (const std::optional<qint64> key = find(name)) {
        save(*key, layout);
    } else {
        m_db.insert(QStringLiteral("bbmc"),
                    {{QStringLiteral("报表名称"), name},
                     {QStringLiteral("排序"), nextSortKey()},
                     {QStringLiteral("bc"), layout}},
                    QStringLiteral("编号"));
    }
    tx.commit();
}

bool LayoutStore::save(qint64 key, const QByteArray& layout)
{
    // The affected-row count tells a replaced layout from a key that no longer has a row.
    return m_db.execute(QStringLiteral("UPDATE bbmc SET bc = :bc WHERE 编号 = :k"),
                        {{QStringLiteral("bc"), layout}, {QStringLiteral("k"), key}})
           > 0;
}

QString LayoutStore::add(const QString& name, const QByteArray& layout, qint64* newKey)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return emptyNameText();
    Transaction tx(m_db);
    // The trimmed name is what is looked up and stored, so " A " is refused when "A" exists.
    if (find(trimmed))
        return takenNameText(trimmed);
    const qint64 key = m_db.insert(QStringLiteral("bbmc"),
                                   {{QStringLiteral("报表名称"), trimmed},
                                    {QStringLiteral("排序"), nextSortKey()},
                                    {QStringLiteral("bc"), layout}},
                                   QStringLiteral("编号"));
    tx.commit();
    if (newKey)
        *newKey = key;
    return {};
}

void LayoutStore::remove(qint64 key)
{
    m_db.execute(QStringLiteral("DELETE FROM bbmc WHERE 编号 = :k"), {{QStringLiteral("k"), key}});
}

QString LayoutStore::defaultFormat() const
{
    return CompanySettings::load(m_db).defaultFormat;
}

void LayoutStore::setDefaultFormat(const QString& name)
{
    CompanySettings::write(m_db, QStringLiteral("默认格式"), name);
}

} // namespace ostrel
