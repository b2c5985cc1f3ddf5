#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "printing/ProgramLayouts.h"
#include "reports/statements/Statement.h"
#include "reports/statements/StatementModel.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;

namespace ostrel {

class Database;
class DataGrid;
class DateBox;
class FilterBox;

namespace report {
class Report;
}

// What the purchase and the returns statement windows call their parts;
// everything else comes from the StatementKind.
struct StatementWindowLook {
    QString formName;      // TjhdzForm
    QString gridName;      // jhdzgrid
    QString partyBoxName;  // gyedit
    QString partyDropName; // its drop-down button
    QString partyLabel;    // "供应商："

    static StatementWindowLook purchase();
    static StatementWindowLook returns();
};

// The purchase statement ("进货对账单") and the returns statement ("退货对账单"):
// filter boxes over the documents' lines, the lines with their totals, the
// exports and the printed statement on its program-folder layout.
class StatementWindow : public QDialog {
    Q_OBJECT
public:
    StatementWindow(Database& db, const StatementKind& kind, const StatementWindowLook& look, ProgramLayouts layouts,
                    const QString& exportsFolder, QWidget* parent = nullptr);

    const StatementKind& kind() const { return m_statement.kind(); }
    DataGrid* grid() const { return m_grid; }
    StatementModel* model() { return &m_model; }
    StatementFilters filters() const;

    // The day the date pickers count from (today, as it is when they open, unless a test fixes it).
    void setToday(const QDate& today);
    // 不显示单价 for a user who is not 管理: no purchase prices or amounts on screen, in exports or in print.
    void setPricesHidden(bool hidden);
    void setExportOpener(GridExport::Opener opener);
    // Shows the prepared statement; the preview window unless a test replaces it.
    using Previewer = std::function<void(const report::Report&)>;
    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }

public slots:
    bool runQuery();      // "确定 &T"; false when a date box cannot be read
    void exportToExcel(); // "导出Excel"
    void exportToWps();   // "导出&WPS"
    bool print();         // "打印对账单&P"; false when refused or the layout cannot be had

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refillChoices();
    void showDateProblem(const DateRange& dates);
    GridExport exporter() const;

    Database& m_db;
    Statement m_statement;
    StatementWindowLook m_look;
    ProgramLayouts m_layouts;
    QString m_exportsFolder;
    bool m_pricesHidden = false;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
    Previewer m_previewer;

    StatementModel m_model;
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
    FilterBox* m_party = nullptr;
    FilterBox* m_product = nullptr;
    DataGrid* m_grid = nullptr;
    QLabel* m_dateProblem = nullptr;
};

} // namespace ostrel
