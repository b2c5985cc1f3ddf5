/*
 * Copies the open SQLite database into a folder and records when and where in bktime. backupInto()
 * writes to a temporary name, renames that over the earlier copy and calls recordBackup() only
 * after the rename has succeeded.
 */
#include "maintenance/AutoBackup.h"

#include "core/Calendar.h"
#include "data/DataLocation.h"
#include "data/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <filesystem>

namespace ostrel {

QString AutoBackup::ensureDayFolder(const QString& dataFolder, const QDate& day)
{
    const QString folder = DataLocation(dataFolder).dayBackupFolder(day);
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

QString AutoBackup::backupInto(Database& db, const QString& folder)
{
    if (!db.sql().backsUpAsFile())
        return QStringLiteral("共享数据库由数据库服务器备份。");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QStringLiteral("无法建立备份文件夹“%1”。").arg(folder);
    const QString target = QDir(folder).filePath(DataLocation::dataFileName());
    const QString partial = target + QStringLiteral(".partial");
    // The temporary name lies in the target folder, so the rename stays within one file system. A
    // leftover from an interrupted run is cleared first.
    QFile::remove(partial);
    try {
        db.copySQLiteTo(partial);
    } catch (const DbError& e) {
        QFile::remove(partial);
        return e.message();
    }
    // Swap the finished copy in atomically; the earlier one stays until then.
    std::error_code error;
    // This call replaces an existing target, which QFile::rename() refuses to do, and reports
    // failure through the error code instead of throwing.
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(partial);
        return QStringLiteral("无法写入备份文件“%1”。").arg(target);
    }
    recordBackup(db, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QDir::toNativeSeparators(folder));
    return {};
}

void AutoBackup::recordBackup(Database& db, const QString& when, const QString& folder)
{
    const QVariantMap values{{QStringLiteral("t"), when}, {QStringLiteral("p"), folder}};
    // The UPDATE has no WHERE clause, so zero affected rows means the table is empty.
    if (db.execute(QStringLiteral("UPDATE bktime SET bk_time = :t, bk_path = :p"), values) == 0)
        db.execute(QStringLiteral("INSERT INTO bktime (bk_time, bk_path) VALUES (:t, :p)"), values);
}

} // namespace ostrel
