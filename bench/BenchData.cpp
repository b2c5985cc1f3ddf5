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
} // namespace

double demoDataScale()
{
    bool ok = false;
    const double scale =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("OSTREL_BENCH_SCALE")).toDouble(&ok);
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
        {
            ConnectionSettings settings;
            settings.sqliteFile = partial;
            Database db(settings);
            SchemaMigrator::migrate(db);
            db.execute(QStringLiteral("PRAGMA journal_mode=OFF"));
            db.execute(QStringLiteral("PRAGMA synchronous=OFF"));
            db.execute(QStringLiteral("PRAGMA cache_size=-262144"));
            DemoDataOptions options;
            options.scale = scale;
            options.progress = [](const QString& line) { std::fprintf(stderr, "  %s\n", qPrintable(line)); };
            DemoData::fill(db, options);
            db.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.execute(QStringLiteral("ANALYZE"));
        }
        if (!QFile::rename(partial, target))
            qFatal("cannot move %s into place", qPrintable(partial));
        return target;
    }();
    return file;
}

QString upgradedCopy(const QString& tag, int copyVersion, const std::function<void(Database&)>& extra)
{
    const QString demo = demoDataFile();
    const QString folder = QFileInfo(demo).absolutePath()
                           + QStringLiteral("-%1-s%2-r%3").arg(tag).arg(SchemaMigrator::latestVersion()).arg(copyVersion);
    const QString target = QDir(folder).filePath(QFileInfo(demo).fileName());
    if (QFile::exists(target))
        return target;
    QDir().mkpath(folder);
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    std::fprintf(stderr, "Copying the demo data to %s and bringing it up to date ...\n", qPrintable(folder));
    QElapsedTimer clock;
    clock.start();
    if (!QFile::copy(demo, partial))
        qFatal("cannot copy %s", qPrintable(demo));
    {
        ConnectionSettings settings;
        settings.sqliteFile = partial;
        Database db(settings, Database::OpenMode::MustExist);
        db.execute(QStringLiteral("PRAGMA cache_size=-262144"));
        SchemaMigrator::migrate(db);
        if (extra)
            extra(db);
        db.execute(QStringLiteral("ANALYZE"));
    }
    std::fprintf(stderr, "  done in %.1f s\n", clock.elapsed() / 1000.0);
    if (!QFile::rename(partial, target))
        qFatal("cannot move %s into place", qPrintable(partial));
    return target;
}

} // namespace ostrel::bench
