#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "reports/summary/StatementColumns.h"
#include "reports/summary/SummaryKind.h"
#include "reports/summary/SummaryQuery.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ostrel {

class BackgroundQuery;
class DataGrid;
class Database;
class DateBox;
class FilterBox;
class StatementColumnsWindow;
class SummaryTable;
namespace report {
class Report;
}

// The summary window "送货统计报表" (Ttj_Form): one window for the eight summaries
// and the customer statement. The kind and the filter boxes decide the query;
// the grid shows its rows with the sums below, the chart page draws them, and
// both can be exported or printed. Made once and reused, so the filter texts,
// the kind and the last result stay between showings.
class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    SummaryWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);
    ~SummaryWindow() override;

    // The kind the next query runs (kept as the text of the hidden label Ptype).
    void setKind(SummaryKind kind);
    SummaryKind kind() const;
    // "确定 &T" and the openers: runs the query of the current kind (RunSummaryQuery).
    void runSummaryQuery();
    // A kind chosen in the "选择报表&R" menu: set, then run.
    void chooseKind(SummaryKind kind);
    // The name the business gives 送货车牌 or 业务员 (an interface label; empty: the
    // built-in one): the summaries grouped by it carry it in their titles, menu,
    // exports and name column.
    void setGroupName(const QString& field, const QString& name);
    // The kind's text as shown (SummaryKinds::text with the business's names).
    QString shownKindText(SummaryKind kind) const;
    // The statement's column setting onto the grid (ApplyStatementColumns).
    void applyStatementColumns();

    void exportToExcel();      // BitBtn2
    void exportToWps();        // BitBtn5
    void printStatement();     // pdzbtn
    void openColumnSettings(); // BitBtn9
    void printChart();         // BitBtn7

    SummaryFilters filters() const;
    SummaryTable* table() const { return m_table; }
    DataGrid* grid() const { return m_grid; }
    QChart* chart(); // drawn from the last summary when it is asked for
    QMenu* kindMenu() const { return m_kindMenu; }
    StatementColumns& statementColumns() { return m_columns; }
    StatementColumnsWindow* columnsWindow(); // made on first use

    // Tests and windows that only save: where exports go instead of the desktop's spreadsheet program.
    void setExportOpener(GridExport::Opener opener);
    // Where the prepared statement goes (the print preview unless set).
    void setStatementPreview(std::function<void(const report::Report&)> preview) { m_preview = std::move(preview); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFilters(QWidget* box);
    void buildButtons(QWidget* column);
    void buildGrid();
    void buildChartPage(QWidget* page);
    void showKindLayout();
    void showDateProblem(const DateRange& dates);
    // Every row of the statement read, with progress on a long one; false when refused or stopped.
    bool readEveryRow();
    void updateFooter();
    void refreshChart();
    GridExport exporter() const;

    Database& m_db;
    QString m_dataFolder;
    SummaryTable* m_table;
    StatementColumns m_columns;
    QLabel* m_kindLabel = nullptr; // Ptype
    QLabel* m_heading = nullptr;
    QLabel* m_dateProblem = nullptr;
    QLabel* m_working = nullptr;
    BackgroundQuery* m_choicesQuery = nullptr; // the drop-downs of the filter boxes
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
    FilterBox* m_customer = nullptr;
    FilterBox* m_plate = nullptr;
    FilterBox* m_salesperson = nullptr;
    FilterBox* m_product = nullptr;
    FilterBox* m_spec = nullptr;
    QTabWidget* m_pages = nullptr;
    DataGrid* m_grid = nullptr;
    QLabel* m_chartTitle = nullptr;          // tmc
    QChartView* m_chartView = nullptr;       // DBChart1
    QWidget* m_statementPanel = nullptr;     // span
    QPushButton* m_printStatement = nullptr; // pdzbtn
    QMenu* m_kindMenu = nullptr;
    QHash<QString, QString> m_groupNames; // 送货车牌 / 业务员 → the business's name
    std::optional<SummaryKind> m_chartKind;
    StatementColumnsWindow* m_columnsWindow = nullptr;
    bool m_chartStale = false;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
    std::function<void(const report::Report&)> m_preview;
};

} // namespace ostrel
