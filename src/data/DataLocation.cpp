#include "data/DataLocation.h"

#include "core/Calendar.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ostrel {

namespace {
bool folderIsWritable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}
} // namespace

DataLocation::DataLocation(const QString& folder) : m_folder(QDir::cleanPath(folder))
{
}

DataLocation DataLocation::resolve(const QString& overrideFolder, const QString& programFolder)
{
    if (!overrideFolder.isEmpty())
        return DataLocation(QDir(overrideFolder).absolutePath());
    // A data file already beside the program, or a writable program folder, keeps data there;
    // an installed program (its shared files in ../share/ostrel) never does, even when run by
    // an administrator who could write into the system's program folder.
    const bool installed = QFileInfo(QDir(programFolder).filePath(QStringLiteral("../share/ostrel"))).isDir();
    if (QFileInfo::exists(QDir(programFolder).filePath(dataFileName()))
        || (!installed && folderIsWritable(programFolder)))
        return DataLocation(programFolder);
    return DataLocation(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString DataLocation::dataFile() const
{
    return QDir(m_folder).filePath(dataFileName());
}

QString DataLocation::backupRoot() const
{
    return QDir(m_folder).filePath(QStringLiteral("数据备份"));
}

QString DataLocation::dayBackupFolder(const QDate& day) const
{
    return QDir(backupRoot()).filePath(dayFolderName(day));
}

QString DataLocation::exportsFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("导出"));
}

QString DataLocation::settingsFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("workstation.ini"));
}

} // namespace ostrel
