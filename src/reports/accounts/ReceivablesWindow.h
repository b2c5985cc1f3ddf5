#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "reports/accounts/ReceivablesModel.h"

#include <QWidget>

namespace ostrel {

class DataGrid;
class FilterBox;

// "客户账款统计": what each customer still owes. Every showing fills the
// customer list and runs the query again.
class ReceivablesWindow : public QWidget {
    Q_OBJECT
public:
    ReceivablesWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    ReceivablesModel& model() { return m_model; }
    DataGrid* grid() const { return m_grid; }
    void setExportOpener(GridExport::Opener opener);

public slots:
    void run();           // "确定 &T"
    void exportToExcel(); // "导出 &Excel"
    void exportToWps();   // "导出&WPS"

protected:
    void showEvent(QShowEvent* event) override;

private:
    GridExport exporter() const;

    QString m_dataFolder;
    ReceivablesModel m_model;
    FilterBox* m_customer;
    DataGrid* m_grid;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
