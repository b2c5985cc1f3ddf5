#pragma once
#include <QString>
#include <QVariantMap>

namespace ostrel {

class Database;

// Ticks (选择) that belong to one workstation: the ticked row keys kept in a
// temporary table of this connection, which no other connection sees. One
// workstation's "全选" or "反选" never changes another's ticks, and the shared
// tables' own 选择 columns are left alone. Each pick list names its own table
// (fixed text from code).
class ConnectionTicks {
public:
    ConnectionTicks(Database& db, const QString& table);

    void set(qint64 key, bool ticked);
    // Ticks every key `keySelect` gives (one column named k, fixed text with
    // named parameters); ticks already set stay.
    void tickAll(const QString& keySelect, const QVariantMap& params = {});
    void clear();

    // "keyExpression is ticked", for a WHERE clause or a CASE of a select.
    QString contains(const QString& keyExpression) const;

private:
    Database& m_db;
    QString m_table;
};

} // namespace ostrel
