#pragma once
#include "masterdata/CustomerList.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QStandardItemModel;

namespace ostrel {

class DataGrid;

// "客户资料": the customers as an editable list, with search, import and export.
class CustomerListWindow : public QWidget {
    Q_OBJECT
public:
    CustomerListWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    CustomerList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }

public slots:
    void addCustomer();     // "增加&A"
    void editCustomer();    // "修改&E"
    bool saveCustomers();   // "保存&S"
    void deleteCustomer();  // "删除&D"
    void importCustomers(); // "导入客户&I"
    void exportToExcel();   // "导出Excel&O"
    void exportToWps();     // "导出&WPS"

signals:
    void closed(); // the main window reloads its tree

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void search(const QString& text);
    bool writePending(); // without a message unless it fails

    Database& m_db;
    QString m_dataFolder;
    CustomerList m_list;
    QLineEdit* m_search;
    DataGrid* m_grid;
    QProgressBar* m_progress;
};

// "客户查找": a small list to pick a customer from, placed near the mouse.
class CustomerFinder : public QDialog {
    Q_OBJECT
public:
    explicit CustomerFinder(Database& db, QWidget* parent = nullptr);

    // Top 15 pixels below the mouse, left edge 550 pixels left of it.
    void placeAt(const QPoint& mouse);
    QString chosenName() const { return m_chosen; }

signals:
    void customerChosen(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const QString& text);
    void choose(int row);
    void setFrameStyle();

    Database& m_db;
    QLineEdit* m_search;
    DataGrid* m_grid;
    QStandardItemModel* m_model;
    QString m_chosen;
};

} // namespace ostrel
