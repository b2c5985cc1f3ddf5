#pragma once
#include "maintenance/DataBackup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace ostrel {

// 数据恢复: puts a checked backup file in place of the data, keeping the data as it was beside it.
class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    explicit RestoreWindow(Database& db, QWidget* parent = nullptr);

    void prepare();    // on every showing: the latest backup and its file
    void chooseFile(); // SpeedButton1
    void restore();    // BitBtn1 "恢复 F2"

signals:
    // The data was replaced: every window has to read it afresh.
    void restored();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataBackup m_backup;
    QLabel* m_serverNote;
    QLabel* m_lastTime;
    QLineEdit* m_file;
    QProgressBar* m_progress;
};

} // namespace ostrel
