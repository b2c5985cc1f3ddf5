#pragma once
#include "masterdata/spreadsheet/GridExport.h"
#include "trading/Payments.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ostrel {

class DataGrid;
class DateBox;
class FilterBox;

// "收款管理": the payments received, per customer. The list is read-only; a
// receipt is typed into the entry panel below it after "增加&A" or "修改&E"
// and written by "保存&S" (or by closing the window) once it reads as a whole.
class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    PaymentWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    Payments& payments() { return m_payments; }
    DataGrid* grid() const { return m_grid; }
    bool isEntering() const { return m_editing; }
    void setExportOpener(GridExport::Opener opener);
    // Asked at closing when the receipt being typed cannot be written.
    static QString dropEditQuestion() { return QStringLiteral("这笔收款记录不能保存，放弃录入的内容并关闭窗口吗？"); }

public slots:
    void addReceipt();    // "增加&A"
    void editReceipt();   // "修改&E"
    void deleteReceipt(); // "删除&D"
    bool saveReceipt();   // "保存&S"
    void exportToExcel(); // "导出Excel&O"
    void exportToWps();   // "导出&WPS"
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void filterChanged(const QString& text);
    void showOwed();
    void showTotal();
    void showRow(int row);
    void setEntering(bool on);
    bool checkCustomer();
    QWidget* partOf(ReceiptProblem::Part part) const;
    ReceiptEntry entry() const;
    // Whether the panel differs from the receipt it showed when the edit began.
    bool entryChanged() const;
    bool writeEntry(const ReceiptEntry& typed); // false: nothing written, the entry stays open
    GridExport exporter() const;

    Database& m_db;
    QString m_dataFolder;
    Payments m_payments;
    FilterBox* m_customerFilter = nullptr; // skh
    QLineEdit* m_owed = nullptr;           // wsk
    QWidget* m_panel = nullptr;            // skpan
    DateBox* m_date = nullptr;             // rq (its calendar: srq)
    FilterBox* m_customer = nullptr;       // khmc
    QLineEdit* m_amount = nullptr;         // skje
    QPushButton* m_save = nullptr;
    DataGrid* m_grid = nullptr;            // skgrid
    bool m_editing = false;
    qint64 m_editedKey = 0; // 0: a new receipt
    qint64 m_shownKey = 0;  // the receipt the panel shows (0: none, or a new one)
    ReceiptEntry m_shownEntry; // as the panel showed it
    bool m_checking = false;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
};

} // namespace ostrel
