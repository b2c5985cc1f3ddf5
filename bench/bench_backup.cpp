// Copies of the demo data (300,000 notes, 1,500,000 lines; about 1.1 GB once upgraded).
// Budgets: closing the main window with a file unchanged since the last copy under 1 s;
// with a changed file, no longer than SQLite's own online backup of it plus the
// structural check; a backup by hand (full check) and a verified restore each under 30 s.
#include "BenchData.h"

#include "data/DataLocation.h"
#include "data/Database.h"
#include "maintenance/DataBackup.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

Database& backupDb()
{
    static Database* db = [] {
        ConnectionSettings settings;
        settings.sqliteFile = bench::upgradedCopy(QStringLiteral("backup"), 1);
        return new Database(settings, Database::OpenMode::MustExist);
    }();
    return *db;
}

// Backups go beside the benchmark's copy, so they stay on the same disk.
QString backupFolder(const char* name)
{
    return QFileInfo(backupDb().settings().sqliteFile).absoluteDir().filePath(QString::fromLatin1(name));
}

void report(benchmark::State& state, const QString& problem)
{
    if (!problem.isEmpty())
        state.SkipWithError(problem.toStdString().c_str());
}

// SQLite's own online backup of the whole file, unchecked: the yardstick for closing.
void SQLiteOnlineBackup(benchmark::State& state)
{
    const QString target = backupFolder("raw") + QStringLiteral("/trfp.db");
    QDir().mkpath(backupFolder("raw"));
    for (auto _ : state)
        report(state, SQLiteCopy::copyFile(backupDb().settings().sqliteFile, target));
    QFile::remove(target);
}

void ClosingWithTheFileUnchanged(benchmark::State& state)
{
    DataBackup backup(backupDb());
    const QString folder = backupFolder("closing");
    report(state, backup.backupAtClosing(folder).problem);
    for (auto _ : state) {
        const DataBackup::ClosingCopy copy = backup.backupAtClosing(folder);
        if (!copy.skipped)
            state.SkipWithError("an unchanged file was copied again");
    }
}

void ClosingWithTheFileChanged(benchmark::State& state)
{
    DataBackup backup(backupDb());
    const QString folder = backupFolder("closing");
    for (auto _ : state) {
        state.PauseTiming();
        backupDb().execute(QStringLiteral("UPDATE djno SET 采购单号 = COALESCE(采购单号, 0) + 1"));
        state.ResumeTiming();
        const DataBackup::ClosingCopy copy = backup.backupAtClosing(folder);
        report(state, copy.problem);
        if (copy.skipped)
            state.SkipWithError("a changed file was not copied");
    }
}

void BackupByHand(benchmark::State& state)
{
    DataBackup backup(backupDb());
    for (auto _ : state)
        report(state, backup.backupInto(backupFolder("byhand")));
}

// The restore window's work: the chosen file checked in full, the data kept, the file put in place.
void VerifiedRestore(benchmark::State& state)
{
    DataBackup backup(backupDb());
    const QString folder = backupFolder("byhand");
    report(state, backup.backupInto(folder));
    for (auto _ : state) {
        const DataBackup::RestoreResult result = backup.restoreFrom(folder + QStringLiteral("/trfp.db"));
        report(state, result.problem);
        state.PauseTiming();
        QFile::remove(QDir::fromNativeSeparators(result.safetyCopy));
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(SQLiteOnlineBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ClosingWithTheFileUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ClosingWithTheFileChanged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BackupByHand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VerifiedRestore)->Unit(benchmark::kMillisecond)->Iterations(1);
