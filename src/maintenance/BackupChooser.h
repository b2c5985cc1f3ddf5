#pragma once
#include "core/Session.h"

#include <QDialog>

namespace ostrel {

class BackupWindow;
class Database;
class RestoreWindow;

// 数据备份及恢复: leads to the backup window, or (管理 only) to the restore window.
class BackupChooser : public QDialog {
    Q_OBJECT
public:
    BackupChooser(Database& db, const Session& session, const QString& dataFolder, QWidget* parent = nullptr);

    BackupWindow* backupWindow() const { return m_backupWindow; }
    RestoreWindow* restoreWindow() const { return m_restoreWindow; }

    void openBackup();  // BitBtn1 "数据备份"
    void openRestore(); // BitBtn2 "数据恢复"

signals:
    void restored(); // the data was replaced by a backup

private:
    const Session& m_session;
    BackupWindow* m_backupWindow;
    RestoreWindow* m_restoreWindow;
};

} // namespace ostrel
