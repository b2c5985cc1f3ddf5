#pragma once
#include "maintenance/DataBackup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace ostrel {

// 数据备份: a checked copy of the whole database into the day's folder or one the user picks.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    BackupWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    void prepare();      // on every showing: the day folder and the latest backup
    void chooseFolder(); // SpeedButton3
    void backup();       // BitBtn1 "备份 F2"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLastBackup();

    DataBackup m_backup;
    QString m_dataFolder;
    QLabel* m_serverNote;
    QLabel* m_lastTime;
    QPlainTextEdit* m_lastFolder;
    QLineEdit* m_folder;
    QProgressBar* m_progress;
};

} // namespace ostrel
