#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

// Where this workstation keeps its data file, backups and exports: the
// program's folder when it is writable (a portable install), otherwise the
// user's application-data folder; "--data DIR" overrides both.
class DataLocation {
public:
    static QString dataFileName() { return QStringLiteral("trfp.db"); }

    explicit DataLocation(const QString& folder);
    static DataLocation resolve(const QString& overrideFolder, const QString& programFolder);

    QString folder() const { return m_folder; }
    QString dataFile() const;
    QString backupRoot() const;                      // folder/数据备份
    QString dayBackupFolder(const QDate& day) const; // folder/数据备份/yyyymmdd
    QString exportsFolder() const;
    QString settingsFile() const; // per-workstation settings (ini)

private:
    QString m_folder;
};

} // namespace ostrel
