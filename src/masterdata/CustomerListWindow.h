#pragma once
#include "masterdata/CustomerList.h"
#include "masterdata/MasterListWindow.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QStandardItemModel;

namespace ostrel {

class DataGrid;

// "客户资料": the customers as an editable list, with search, import and export. A
// customer deleted here goes at once, with its prices.
class CustomerListWindow : public MasterListWindow {
    Q_OBJECT
public:
    CustomerListWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    CustomerList& list() { return m_list; }

public slots:
    void importCustomers(); // "导入客户&I"

signals:
    void closed(); // the main window reloads its tree

protected:
    void load(const QString& text) override;
    QString write() override;
    void removeRow(int row) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Database& m_db;
    QString m_dataFolder;
    CustomerList m_list;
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
