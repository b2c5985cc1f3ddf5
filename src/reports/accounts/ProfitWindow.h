#pragma once
#include "data/PagedRows.h"
#include "masterdata/spreadsheet/GridExport.h"
#include "reports/accounts/ProfitQuery.h"

#include <QWidget>

class QLabel;

namespace ostrel {

class BackgroundQuery;
class DataGrid;
class DateBox;
class FilterBox;

// "利润统计": the profit of every delivered line, narrowed by the filter
// boxes when "确定 &T" is pressed (opening the window lists nothing).
class ProfitWindow : public QWidget {
    Q_OBJECT
public:
    ProfitWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    PagedRows& list() { return m_rows; }
    DataGrid* grid() const { return m_grid; }
    // Whether the sums of the last run are still being read beside the window.
    bool isWorking() const;
    void setExportOpener(GridExport::Opener opener);

public slots:
    void run();           // "确定 &T"
    void exportToExcel(); // "导出&Excel"
    void exportToWps();   // "导出&WPS"

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProfitFilters filters() const;
    void showDateProblem(const DateRange& dates);
    // Every listed line read, with progress on a long list; false when the last run was
    // refused (said again) or the reading was stopped.
    bool readEveryRow();
    GridExport exporter() const;

    Database& m_db;
    QString m_dataFolder;
    PagedRows m_rows;
    DateBox* m_from;
    DateBox* m_to;
    FilterBox* m_customer;
    FilterBox* m_plate;
    FilterBox* m_status;
    FilterBox* m_salesperson;
    DataGrid* m_grid;
    QLabel* m_working;
    QLabel* m_dateProblem;
    DateRange m_lastDates;     // of the last run: a refused run lists nothing to export
    BackgroundQuery* m_totals; // the sums over every listed line
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
