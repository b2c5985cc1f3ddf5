#pragma once
#include <QString>

class QSettings;

namespace ostrel {

enum class Dialect { SQLite, PostgreSQL };

// Where this workstation's data lives. SQLite (one file) is the default;
// PostgreSQL when several workstations share the data.
//
// The PostgreSQL password is never kept in the settings file: it comes from the
// environment (OSTREL_PG_PASSWORD) or from libpq's own password file (~/.pgpass).
struct ConnectionSettings {
    Dialect dialect = Dialect::SQLite;
    QString sqliteFile; // SQLite: full path of the data file
    QString host;       // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    QString password; // held in memory only; see describe()
    QString options;  // extra libpq options, e.g. "sslmode=require"

    // "host=127.0.0.1 port=5432 dbname=x user=y password=z" (libpq keyword form).
    static ConnectionSettings fromPostgresKeywords(const QString& keywords);

    // Reads the per-workstation choice: [database] driver=sqlite|postgresql, host, port, name, user, options.
    static ConnectionSettings fromSettings(QSettings& settings, const QString& defaultSqliteFile);
    void writeTo(QSettings& settings) const; // never writes the password

    // For messages and logs: never contains the password.
    QString describe() const;
};

} // namespace ostrel
