#pragma once
#include "data/ConnectionSettings.h"
#include "data/DbError.h"
#include "data/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <memory>

struct sqlite3;

namespace ostrel {

// The one connection of a running program (or of a test), with the few places
// where SQLite and PostgreSQL differ. Every statement goes through here with
// named parameters; a failure throws DbError carrying the database's message.
class Database {
public:
    enum class OpenMode {
        CreateIfMissing, // first start: a new SQLite file is made
        MustExist,       // a missing SQLite file is an error naming it
    };

    explicit Database(const ConnectionSettings& settings, OpenMode mode = OpenMode::CreateIfMissing,
                      const QString& connectionName = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_settings.dialect; }
    // The engine's differences: feature code asks this object, never the engine's name.
    const SqlDialect& sql() const { return *m_sql; }
    // For the data layer itself (schema, migrations, file handling).
    bool isSQLite() const { return m_settings.dialect == Dialect::SQLite; }
    const ConnectionSettings& settings() const { return m_settings; }
    QSqlDatabase connection() const;
    // SQLite: the connection's own handle, for what Qt does not offer (online backup,
    // interrupting a statement); null on a server.
    sqlite3* sqliteHandle() const;
    QString connectionName() const { return m_name; }

    // Runs a statement with named parameters (":name" in the text, "name" as key).
    QSqlQuery query(const QString& sql, const QVariantMap& params = {}) const;
    // Runs a statement and returns the number of rows it changed.
    int execute(const QString& sql, const QVariantMap& params = {}) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) const;
    // Every row as a map of column name to value (small lists only).
    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) const;
    // First column of every row as text.
    QStringList texts(const QString& sql, const QVariantMap& params = {}) const;
    // Every row of a read, each as its column values, and the column names in `columns`.
    // On a server the statement stays prepared on the connection, found again by its
    // text: a list read again with other values (a keystroke, the next page) is not
    // parsed again and costs one round trip instead of three.
    QList<QVariantList> table(const QString& sql, const QVariantMap& params = {}, QStringList* columns = nullptr) const;
    // Inserts one row and returns the value of its key column (an autonumber).
    qint64 insert(const QString& table, const QVariantMap& values, const QString& keyColumn) const;

    // Prepares a statement once for repeated execution (bulk inserts).
    QSqlQuery prepare(const QString& sql) const;
    void exec(QSqlQuery& query, const QVariantMap& params = {}) const;

    // --- dialect helpers -------------------------------------------------
    // "column LIKE :param" matching regardless of ASCII letter case.
    QString likeIgnoringCase(const QString& column, const QString& param) const;
    // "%text%": a contains-match; wildcards the user typed stay wildcards.
    static QString containsPattern(const QString& text);
    QString boolLiteral(bool value) const;
    // A full-text phrase matching the text as typed (quotes doubled), for MATCH.
    static QString ftsPhrase(const QString& text);
    QString monthOf(const QString& dateExpression) const;
    QString yearOf(const QString& dateExpression) const;
    static QString limit(int rows);

    bool tableExists(const QString& name) const;
    QStringList columns(const QString& table) const;

    // Plain-text form of a value as the database keeps it (dates on SQLite).
    QVariant toStorage(const QVariant& value) const;

    // Transactions are taken through Transaction (RAII); these are its primitives.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return m_depth; }

    // A mark of this connection, for rows that say who holds something (a typed number
    // being printed), and whether the connection that made a mark is still open: what a
    // workstation held when it crashed or lost its connection is no one's any more.
    // (SQLite: the process on this computer; a server: a lock the session holds.)
    QString liveMark() const;
    bool isLive(const QString& mark) const;

    // SQLite: switches the file to write-ahead logging (kept in the file). Only for a
    // file known to be ours: it changes the file.
    void useWriteAheadLog();

    // SQLite: a consistent copy of the whole database into a new file (online backup).
    void copySQLiteTo(const QString& targetFile) const;

private:
    void bindAll(QSqlQuery& query, const QVariantMap& params) const;
    [[noreturn]] void fail(const QSqlQuery& query, const QString& sql) const;
    void run(const QString& sql) const;

    QSqlQuery& kept(const QString& sql, bool* fresh) const;
    QList<QVariantList> readAll(QSqlQuery& q, const QString& sql, QStringList* columns) const;

    ConnectionSettings m_settings;
    QString m_name;
    std::unique_ptr<SqlDialect> m_sql;
    int m_depth = 0;
    bool m_keepStatements = false; // whether table() keeps statements prepared (a server)
    // The statements table() keeps prepared on a server, the most recently used last.
    mutable QList<std::pair<QString, QSqlQuery>> m_kept;
    mutable QString m_liveMark;
    // Statements a server refused inside the transaction: it refuses their DEALLOCATE too
    // until the rollback, so they are let go after it rather than left prepared for good.
    mutable QList<QSqlQuery> m_refused;
};

} // namespace ostrel
