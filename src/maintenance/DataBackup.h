#pragma once
#include "maintenance/SQLiteCopy.h"

#include <QDate>
#include <QString>

#include <functional>

class QObject;

namespace ostrel {

class Database;

// The latest backup as recorded in bktime; a field never written is null.
struct BackupRecord {
    QString time;   // bk_time
    QString folder; // bk_path
    bool hasTime = false;
    bool hasFolder = false;
};

// Backup and restore of the whole database: the one routine behind the manual
// backup, the copy made when the main window closes, and the restore.
class DataBackup {
public:
    struct RestoreResult {
        QString problem;    // empty when the data was restored
        QString safetyCopy; // where the data as it was before the restore was kept
        // A problem that came after the data was replaced (the upgrade of an older backup,
        // the server's tidy-up): the data is the backup's, as `problem` says, not as it was.
        bool dataChanged = false;
    };

    // How long a server restore waits for other workstations' work in progress before it
    // gives up and names them; meanwhile new work of theirs waits for the restore.
    static constexpr int ServerLockWaitSeconds = 5;
    // The notice every workstation on the server hears when its data was restored, with
    // the restoring workstation's name as payload.
    static QString restoredChannel() { return QStringLiteral("ostrel_restored"); }
    // Calls `restored` (in `context`'s thread) with the name of the workstation that restored
    // the server's data, when another one does. False on an SQLite file, or when the server
    // cannot tell.
    static bool watchForRestores(Database& db, QObject* context, std::function<void(const QString&)> restored);

    explicit DataBackup(Database& db);

    // False on a database server, whose data is written out as (and restored from) a
    // data file of the same schema rather than copied page by page.
    bool copiesFiles() const;
    // What backup and restore mean when the data is on a server, for the windows.
    static QString serverBackupNote();

    // folder/数据备份/yyyymmdd, created (both levels) if missing; empty on failure.
    static QString ensureDayFolder(const QString& dataFolder, const QDate& day);

    BackupRecord lastBackup() const;
    // bk_time followed by the short weekday name of that moment; the text alone
    // when it cannot be read as a date and time.
    static QString timeWithWeekday(const QString& bkTime);
    // The backup file of the latest backup, or empty when none is recorded.
    QString latestBackupFile() const;

    // Writes a checked copy of the database as folder/trfp.db and records it in
    // bktime. Empty on success, otherwise why not (bktime is then left as it was).
    QString backupInto(const QString& folder, const CopyProgress& progress = {},
                       SQLiteCopy::Check depth = SQLiteCopy::Check::Full);

    struct ClosingCopy {
        QString problem;      // empty when nothing went wrong
        bool skipped = false; // the data file is as it was at the last copy, which is still there
    };
    // The copy made when the main window closes: skipped when the data file has not
    // changed since the last checked copy (kept as a change mark beside it) and that
    // copy is still where it was written; otherwise written into `folder` and given the
    // structural check, so closing never waits on a full read of every index.
    ClosingCopy backupAtClosing(const QString& folder, const CopyProgress& progress = {});
    // bktime's single row: overwritten, or added when the table is empty.
    void recordBackup(const QString& when, const QString& folder);

    // Empty when the file is a sound backup this program can restore, otherwise why not.
    QString checkBackupFile(const QString& file, const CopyProgress& progress = {}) const;
    // Checks the file (unless checkBackupFile just passed it and it has not changed since),
    // keeps a copy of the data as it is (beside the data file, or on a server beside the
    // chosen file, never over an earlier such copy) and then puts the file's content in
    // place of the data. A refused or failed restore leaves the data as it was, unless the
    // result says `dataChanged`. Other programs are kept out: a data file that another program
    // has open is not restored; on a server the copy kept and the load are one transaction that
    // holds every table, so no workstation's note falls between them, and the other
    // workstations are told (restoredChannel) to start again.
    RestoreResult restoreFrom(const QString& file, const CopyProgress& progress = {});

private:
    // Removes what a killed copy left in `folder` (by default the data file's): temporary
    // copies and their journals.
    void removeLeftovers(const QString& folder = {}) const;

    QString markFile() const;
    // What the data file and its latest copy look like now, in the mark's words; empty
    // when the write-ahead log still holds changes (the file alone does not tell).
    QString currentMark(const QString& copy) const;
    void writeMark(const QString& copy);

    RestoreResult restoreOnServer(const QString& file, const CopyProgress& progress);
    // Inside the restore's transaction: every table of ours locked against other workstations,
    // waiting at most ServerLockWaitSeconds. Empty when locked; otherwise why not, naming the
    // sessions still connected.
    QString keepOtherWorkstationsOut();
    QString connectedSessions() const;

    Database& m_db;
    // The file the last checkBackupFile passed, as it was then (empty: none).
    mutable QString m_checked;
};

} // namespace ostrel
