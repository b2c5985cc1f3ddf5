/*
 * Gives the benchmarks the settings for opening a prepared demo data set, on SQLite or PostgreSQL,
 * and makes that set when it is not there yet. Results are kept for later runs: a file is found
 * again by its folder's name, a server database by the mark stored in it. The public functions
 * choose between the two through onServer(); a database that has to be loaded takes its rows from
 * the SQLite file, which is then made first if need be. Files are renamed into place last, so one
 * under its final name is complete.
 */
#include "BenchData.h"

#include "DemoData.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>

namespace ostrel::bench {

namespace {
// Raise when the generator changes what it writes, so old cached files are not used.
constexpr int dataVersion = 2;

void tell(const QString& line)
{
    std::fprintf(stderr, "  %s\n", qPrintable(line));
}

// The environment is read on the first call only; later calls return the same settings.
ConnectionSettings server()
{
    static const ConnectionSettings settings = [] {
        const QString keywords = qEnvironmentVariable("OSTREL_BENCH_PG");
        if (keywords.isEmpty())
            return ConnectionSettings{};
        ConnectionSettings s = ConnectionSettings::fromPostgresKeywords(keywords);
        // The variable ends up in shell histories and process lists.
        if (!s.password.isEmpty())
            qFatal("OSTREL_BENCH_PG must not hold a password: put it in OSTREL_PG_PASSWORD or ~/.pgpass");
        s.password = qEnvironmentVariable("OSTREL_PG_PASSWORD");
        return s;
    }();
    return settings;
}

// A database of the benchmarks on the server, holding what `mark` says: reused when its mark
// fits, otherwise made again (the name is the benchmarks' own, never a shop's) and loaded from `file`.
ConnectionSettings serverData(const QString& name, const QString& mark, const std::function<QString()>& file)
{
    ConnectionSettings target = server();
    target.databaseName = name;
    try {
        // The connection is a temporary that ends with this condition, so it does not block the
        // DROP below: PostgreSQL refuses to drop a database that still has sessions.
        if (DemoData::isMarked(Database(target, Database::OpenMode::MustExist), mark))
            return target;
    } catch (const DbError&) {
        // not there yet
    }
    const QString source = file();
    std::fprintf(stderr, "Loading %s into %s ...\n", qPrintable(source), qPrintable(target.describe()));
    QElapsedTimer clock;
    clock.start();
    {
        // Connects to the database named in OSTREL_BENCH_PG, since PostgreSQL cannot drop the one
        // a session is connected to.
        Database admin(server(), Database::OpenMode::MustExist);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        admin.execute(QStringLiteral("CREATE DATABASE ") + name);
    }
    Database db(target);
    if (const QString problem = DemoData::loadMarked(source, db, mark, DemoData::tenths(tell)); !problem.isEmpty())
        qFatal("cannot load the demo data into %s: %s", qPrintable(target.describe()), qPrintable(problem));
    std::fprintf(stderr, "  done in %.1f s\n", clock.elapsed() / 1000.0);
    return target;
}

// The result goes unquoted into DROP and CREATE DATABASE, so a tag has to be lower-case letters,
// digits and underscores, and the scale's dot is replaced: scale 0.5 with tag accounts gives
// ostrel_bench_s0_5_accounts.
QString serverName(const QString& tag)
{
    QString name =
        QStringLiteral("ostrel_bench_s") + QString::number(demoDataScale()).replace(QLatin1Char('.'), QLatin1Char('_'));
    return tag.isEmpty() ? name : name + QLatin1Char('_') + tag;
}

// The database name holds only scale and tag, so a new data or schema version changes the mark
// alone and the database is made again under its old name.
QString serverMark()
{
    return QStringLiteral("demo data %1, scale %2, schema %3")
        .arg(dataVersion)
        .arg(demoDataScale())
        .arg(SchemaMigrator::latestVersion());
}

} // namespace

double demoDataScale()
{
    bool ok = false;
    const double scale =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("OSTREL_BENCH_SCALE")).toDouble(&ok);
    // Unset, unreadable, zero and negative values all count as 1.
    return ok && scale > 0 ? scale : 1.0;
}

QString demoDataFile()
{
    static const QString file = [] {
        const double scale = demoDataScale();
        const QString folder =
            QDir::temp().filePath(QStringLiteral("ostrel-bench-v%1-scale-%2").arg(dataVersion).arg(scale));
        const QString target = QDir(folder).filePath(DataLocation::dataFileName());
        if (QFile::exists(target))
            return target;
        QDir().mkpath(folder);
        // Made under another name and renamed, so an interrupted run leaves no half-filled file behind.
        const QString partial = target + QStringLiteral(".partial");
        QFile::remove(partial);
        std::fprintf(stderr, "Making demo data at scale %g in %s ...\n", scale, qPrintable(folder));
        DemoDataOptions options;
        options.scale = scale;
        options.progress = tell;
        DemoData::makeFile(partial, options);
        if (!QFile::rename(partial, target))
            qFatal("cannot move %s into place", qPrintable(partial));
        return target;
    }();
    return file;
}

QString upgradedCopy(const QString& tag, int copyVersion, const std::function<void(Database&)>& extra)
{
    const QString demo = demoDataFile();
    // Tag, schema version and copy version are all in the folder's name: a change in one leads to
    // a new folder, and the older copy stays on disk.
    const QString folder = QFileInfo(demo).absolutePath()
                           + QStringLiteral("-%1-s%2-r%3").arg(tag).arg(SchemaMigrator::latestVersion()).arg(copyVersion);
    const QString target = QDir(folder).filePath(QFileInfo(demo).fileName());
    if (QFile::exists(target))
        return target;
    QDir().mkpath(folder);
    const QString partial = target + QStringLiteral(".partial");
    // QFile::copy does not overwrite, so the leftover of an interrupted run has to go first.
    QFile::remove(partial);
    std::fprintf(stderr, "Copying the demo data to %s and bringing it up to date ...\n", qPrintable(folder));
    QElapsedTimer clock;
    clock.start();
    if (!QFile::copy(demo, partial))
        qFatal("cannot copy %s", qPrintable(demo));
    {
        // The block ends the connection before the rename, as SQLite names its journal after the
        // file it opened.
        ConnectionSettings settings;
        settings.sqliteFile = partial;
        Database db(settings, Database::OpenMode::MustExist);
        // A negative cache_size counts in KiB: 262144 KiB is 256 MiB, for this connection only.
        db.execute(QStringLiteral("PRAGMA cache_size=-262144"));
        SchemaMigrator::migrate(db);
        // After the migration, so extra finds the current tables, and before ANALYZE, so the
        // statistics count its rows.
        if (extra)
            extra(db);
        db.execute(QStringLiteral("ANALYZE"));
    }
    std::fprintf(stderr, "  done in %.1f s\n", clock.elapsed() / 1000.0);
    if (!QFile::rename(partial, target))
        qFatal("cannot move %s into place", qPrintable(partial));
    return target;
}

bool onServer()
{
    return server().dialect == Dialect::PostgreSQL;
}

ConnectionSettings demoData()
{
    if (onServer()) {
        // The load brings the rows up to the current schema on a copy of its own.
        static const ConnectionSettings settings = serverData(serverName({}), serverMark(), demoDataFile);
        return settings;
    }
    ConnectionSettings settings;
    settings.sqliteFile = demoDataFile();
    return settings;
}

ConnectionSettings upgradedData(const QString& tag, int copyVersion, const std::function<void(Database&)>& extra)
{
    if (!onServer()) {
        ConnectionSettings settings;
        settings.sqliteFile = upgradedCopy(tag, copyVersion, extra);
        return settings;
    }
    // Copies that only bring the schema up to date hold the same rows: one database serves them all.
    if (!extra)
        return demoData();
    // The copy version is in the mark but not in the name: raising it from 1 to 2 replaces the
    // tag's database. The lambda runs only when no fitting mark is found.
    return serverData(serverName(tag), serverMark() + QStringLiteral(", %1 r%2").arg(tag).arg(copyVersion),
                      [&] { return upgradedCopy(tag, copyVersion, extra); });
}

} // namespace ostrel::bench
