#pragma once
#include "data/PagedRows.h"
#include "masterdata/spreadsheet/GridExport.h"
#include "reports/accounts/StockAlarm.h"

#include <QWidget>

class QLabel;

namespace ostrel {

class DataGrid;

// "库存报警查询": the products below their minimum ("低于下限&D") or above
// their maximum ("高于上限&C") stock. The list is empty until one is pressed.
class StockAlarmWindow : public QWidget {
    Q_OBJECT
public:
    StockAlarmWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    PagedRows& list() { return m_rows; }
    DataGrid* grid() const { return m_grid; }
    QString title() const { return m_title; }
    void setExportOpener(GridExport::Opener opener);

public slots:
    void query(StockAlarm::Kind kind); // "低于下限&D", "高于上限&C"
    void exportToExcel(); // "导出&Excel "
    void exportToWps();   // "导出&WPS"

private:
    GridExport exporter() const;

    QString m_dataFolder;
    PagedRows m_rows;
    QString m_title; // empty before the first query
    QLabel* m_titleLabel;
    DataGrid* m_grid;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
