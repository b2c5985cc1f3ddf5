#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

class Database;

// The copy made into the day's backup folder, and the record of the latest backup.
class AutoBackup {
public:
    // Creates folder/数据备份/yyyymmdd (both levels) if missing; returns it, or empty on failure.
    static QString ensureDayFolder(const QString& dataFolder, const QDate& day);

    // Writes a consistent copy of the open SQLite database as folder/trfp.db,
    // replacing an earlier copy only once the new one is complete, then
    // records the time and folder in bktime. Returns an empty text on success,
    // otherwise why no copy was made (bktime is then left as it was).
    static QString backupInto(Database& db, const QString& folder);

    // bktime's single row: overwritten, or added when the table is empty.
    static void recordBackup(Database& db, const QString& when, const QString& folder);
};

} // namespace ostrel
