#pragma once
#include "app/SystemSettings.h"
#include "masterdata/BasicListEditor.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ostrel {

class DataGrid;

// "系统设置": the company record in force (particulars, logo, every option), the
// delivery-note numbering rule and counter, the basic choice lists and the reset
// of all business data. Changes to the record wait in the window until written by
// "确定&T", by the numbering check box, or on closing when the user says so.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(Database& db, QWidget* parent = nullptr);

    SystemSettings& settings() { return m_settings; }
    // Where "系统初始化" keeps its backup (数据备份 of the data folder).
    void setBackupRoot(const QString& folder) { m_backupRoot = folder; }
    BasicListEditor& lists() { return m_lists; }

public slots:
    void confirm();          // "确定&T"
    void addLogo();          // "加入标志"
    void removeLogo();       // "删除标志"
    void numberingClicked(); // "不自动生成送货单号 (下次登录生效)"
    void correctCounter();   // "修改"
    void resetSystem();      // "系统初始化"
    void addEntry();         // "增加选择项&A" and the popup "增加"
    void editEntry();        // "修改&E"
    void deleteEntry();      // "删除&D" and the popup "删除"
    void saveLists();        // "保存&S"
    void reject() override;  // closing: asks about unwritten changes of the record

signals:
    // The record was written; the main window reads the options again.
    void recordWritten();
    // The numbering check box changed the mode (true: numbers typed by hand).
    void numberingSwitched(bool typedNumbers);
    void counterCorrected();
    // "修改" and "系统初始化" bring the entry page forward before they do anything.
    void entryPageWanted();
    void businessDataReset();
    void choiceListsSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildCompanyGroup();
    QWidget* buildNumberingGroup();
    QGroupBox* buildOptionsGroup();
    QGroupBox* buildListsGroup();
    QLineEdit* boundLine(const char* name, const QString& field);
    QCheckBox* boundCheck(const char* name, const QString& caption, const QString& field);
    void fill();
    void showLogo();
    void applyNumberingEnabled(bool typedNumbers);
    bool writeRecord();
    void showChosenList();

    SystemSettings m_settings;
    BasicListEditor m_lists;
    QString m_backupRoot;
    bool m_filling = false;

    QHash<QString, QLineEdit*> m_lines;
    QHash<QString, QCheckBox*> m_checks;
    QLabel* m_logo = nullptr;
    QGroupBox* m_rule = nullptr;
    QButtonGroup* m_rules = nullptr;
    QLineEdit* m_prefix = nullptr;
    QCheckBox* m_typed = nullptr;
    QSpinBox* m_decimals = nullptr;
    QComboBox* m_format = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLineEdit* m_counter = nullptr;
    DataGrid* m_listGrid = nullptr;
    DataGrid* m_entryGrid = nullptr;
};

} // namespace ostrel
