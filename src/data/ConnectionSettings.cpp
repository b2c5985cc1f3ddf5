/*
 * Builds the connection choice from a keyword string or the settings file, saves it back and
 * describes it for messages. Reading and saving use the same keys in the same group, so a key
 * changed on one side has to change on the other. The password takes no part in saving or
 * describing.
 */
#include "data/ConnectionSettings.h"

#include <QProcessEnvironment>
#include <QSettings>

namespace ostrel {

ConnectionSettings ConnectionSettings::fromPostgresKeywords(const QString& keywords)
{
    ConnectionSettings s;
    s.dialect = Dialect::PostgreSQL;
    QStringList extra;
    // Keywords are split at spaces, so a value may not contain one; a piece without a name before
    // its "=" is skipped.
    const auto parts = keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Only the first "=" divides, so "password=a=b" gives the value "a=b".
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            s.databaseName = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else
            extra << part;
    }
    // Qt's connect options are separated by semicolons: "sslmode=require connect_timeout=5"
    // becomes "sslmode=require;connect_timeout=5".
    s.options = extra.join(QLatin1Char(';'));
    return s;
}

ConnectionSettings ConnectionSettings::fromSettings(QSettings& settings, const QString& defaultSqliteFile)
{
    ConnectionSettings s;
    settings.beginGroup(QStringLiteral("database"));
    // Any driver other than the two PostgreSQL spellings, in whatever case, means SQLite.
    const QString driver = settings.value(QStringLiteral("driver"), QStringLiteral("sqlite")).toString().toLower();
    if (driver == QLatin1String("postgresql") || driver == QLatin1String("postgres")) {
        s.dialect = Dialect::PostgreSQL;
        s.host = settings.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")).toString();
        s.port = settings.value(QStringLiteral("port"), 5432).toInt();
        s.databaseName = settings.value(QStringLiteral("name"), QStringLiteral("ostrel")).toString();
        s.user = settings.value(QStringLiteral("user")).toString();
        s.options = settings.value(QStringLiteral("options")).toString();
        // Empty when the variable is unset; Database then sets no password on the connection.
        s.password = QProcessEnvironment::systemEnvironment().value(QStringLiteral("OSTREL_PG_PASSWORD"));
    } else {
        s.sqliteFile = settings.value(QStringLiteral("file"), defaultSqliteFile).toString();
    }
    // Closed again so that the caller's later keys are not read under "database".
    settings.endGroup();
    return s;
}

void ConnectionSettings::writeTo(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("database"));
    // Only the chosen engine's keys are written; those of the other engine stay as they were in
    // the file.
    if (dialect == Dialect::PostgreSQL) {
        settings.setValue(QStringLiteral("driver"), QStringLiteral("postgresql"));
        settings.setValue(QStringLiteral("host"), host);
        settings.setValue(QStringLiteral("port"), port);
        settings.setValue(QStringLiteral("name"), databaseName);
        settings.setValue(QStringLiteral("user"), user);
        settings.setValue(QStringLiteral("options"), options);
    } else {
        settings.setValue(QStringLiteral("driver"), QStringLiteral("sqlite"));
        settings.setValue(QStringLiteral("file"), sqliteFile);
    }
    settings.endGroup();
}

QString ConnectionSettings::describe() const
{
    if (dialect == Dialect::SQLite)
        return sqliteFile;
    return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(databaseName);
}

} // namespace ostrel
