#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "widgets/GridColumn.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ostrel {

class DataGrid;
class RecordBatch;

// A master-data list edited in place ("客户资料", "供应商资料"): a search box, the
// buttons "增加&A", "修改&E", "保存&S", "删除&D", "导出Excel&O", "导出&WPS" and
// "关闭&X", and the grid of the list's rows. Edits wait in the list; they are
// written quietly before the list is read again and when the window closes (a
// refusal keeps it open), and "保存&S" says "资料已保存!". What differs per list —
// how it is read, written and a row removed — is the subclass's.
class MasterListWindow : public QWidget {
    Q_OBJECT
public:
    // What one list window is called and shows.
    struct Look {
        QString formName;       // TcustForm
        QString title;          // also the name of the exported sheet
        QString searchName;     // khloc
        QString gridName;       // custgrid
        const char* closeName;  // the object name of "关闭&X"
        bool closeAfterDelete;  // "关闭&X" right after "删除&D", before the exports
        QString deleteQuestion; // asked before "删除&D"
        QString countField;     // its footer counts the rows ...
        QString countText;      // ... as this text with %1
        QList<GridColumn> columns;
    };

    DataGrid* grid() const { return m_grid; }
    void setExportOpener(GridExport::Opener opener);

public slots:
    void addRow();        // "增加&A"
    void editRow();       // "修改&E"
    bool saveRows();      // "保存&S"
    void deleteRow();     // "删除&D", after its question
    void exportToExcel(); // "导出Excel&O"
    void exportToWps();   // "导出&WPS"

protected:
    MasterListWindow(const QString& dataFolder, const Look& look, QWidget* parent);
    // The list's rows, shown in the grid; called by the subclass once its list is made.
    void setRows(RecordBatch* rows);

    // The rows whose fields contain the text as typed; every row for an empty text.
    virtual void load(const QString& text) = 0;
    // Writes the pending changes; the reason for the user when nothing was written.
    virtual QString write() = 0;
    virtual void removeRow(int row) = 0;

    // A button of this list's own, placed after "删除&D".
    QPushButton* addButton(const char* objectName, const QString& caption);
    // A widget below the grid (the import's progress).
    void addBelowGrid(QWidget* widget);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void search(const QString& text);
    bool writePending(); // without a message unless it fails
    GridExport exporter() const;

    QString m_dataFolder;
    Look m_look;
    RecordBatch* m_rows = nullptr;
    QLineEdit* m_search;
    DataGrid* m_grid;
    QHBoxLayout* m_ownButtons;
    QVBoxLayout* m_layout;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
