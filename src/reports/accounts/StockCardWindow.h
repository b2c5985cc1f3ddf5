#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "widgets/DateRange.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QStringListModel;

namespace ostrel {

class Database;
class DataGrid;
class DateBox;

// "库存明细账": the stock card of one product over a period, from the stock ledger: the
// opening stock, every move with its document and the running balance, the closing stock,
// with quantities and values. Empty until "查询 &Q" is pressed.
class StockCardWindow : public QWidget {
    Q_OBJECT
public:
    StockCardWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QStandardItemModel* rows() const { return m_model; }
    void setExportOpener(GridExport::Opener opener);

public slots:
    void query();         // "查询 &Q"
    void exportToExcel(); // "导出&Excel"

signals:
    // A move with a document was double-clicked: its kind (送货单, 作废, 进货单, 退货单…) and number.
    void documentRequested(const QString& kind, const QString& number);

private:
    void refuse(const QString& why); // said in the red line; the card is emptied
    void offerProducts(const QString& typed);
    GridExport exporter() const;

    Database& m_db;
    QString m_dataFolder;
    QLineEdit* m_product;
    QStringListModel* m_offered; // "code name" completions of the product box
    DateBox* m_from;
    DateBox* m_to;
    QLabel* m_problem;
    QLabel* m_titleLabel;
    QString m_title; // empty before the first card
    DataGrid* m_grid;
    QStandardItemModel* m_model;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
