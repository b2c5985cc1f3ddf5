#pragma once
#include "core/Session.h"

#include <QDialog>

class QLineEdit;

namespace ostrel {

class DataGrid;
class Database;
class OrderPickList;

// "选择客户订单产品": the customer's open orders above, the selected order's
// lines below; ticked lines go to the working lines ("&T确定") or are
// deleted ("&D删除所选产品", managers only once the order is approved).
class OrderPickWindow : public QDialog {
    Q_OBJECT
public:
    OrderPickWindow(Database& db, const Session& session, QWidget* parent = nullptr);

    // Lists the customer's orders; called before each showing.
    void start(const QString& customerName);

    OrderPickList* list() const { return m_list; }
    DataGrid* orderGrid() const { return m_orderGrid; }
    DataGrid* lineGrid() const { return m_lineGrid; }

public slots:
    void accept() override; // "&T确定"
    void deleteTicked();    // "&D删除所选产品"

signals:
    void linesAdded(); // the working lines changed

private:
    void showSelectedOrder();

    Database& m_db;
    OrderPickList* m_list;
    QLineEdit* m_search;
    DataGrid* m_orderGrid;
    DataGrid* m_lineGrid;
};

} // namespace ostrel
