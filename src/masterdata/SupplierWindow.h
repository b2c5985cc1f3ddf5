#pragma once
#include "masterdata/SupplierList.h"
#include "masterdata/spreadsheet/GridExport.h"

#include <QWidget>

class QLineEdit;

namespace ostrel {

class DataGrid;

// "供应商资料": the suppliers as an editable list, with search and export.
class SupplierWindow : public QWidget {
    Q_OBJECT
public:
    SupplierWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    SupplierList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }
    void setExportOpener(GridExport::Opener opener);

public slots:
    void addSupplier();    // "增加&A"
    void editSupplier();   // "修改&E"
    bool saveSuppliers();  // "保存&S"
    void deleteSupplier(); // "删除&D"
    void exportToExcel();  // "导出Excel&O"
    void exportToWps();    // "导出&WPS"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void search(const QString& text);
    bool writePending(); // without a message unless it fails
    GridExport exporter() const;

    QString m_dataFolder;
    SupplierList m_list;
    QLineEdit* m_search;
    DataGrid* m_grid;
    GridExport::Opener m_exportOpener;
    bool m_exportOpenerSet = false;
};

} // namespace ostrel
