#pragma once
#include "trading/OrderProductPicker.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

namespace ostrel {

class Database;
class DataGrid;

// The order window's product picker ("选择产品"): the products with ticks, a
// search on code or name, "全选"/"反选", and "确定&T", which hands the ticked
// products to the order and clears the ticks. It stays open for another pick
// until "关闭&X".
class OrderProductDialog : public QDialog {
    Q_OBJECT
public:
    explicit OrderProductDialog(Database& db, QWidget* parent = nullptr);

    void search(const QString& text); // also shown in the search box
    QString searchText() const { return m_list.searchText(); }
    OrderProductPicker& list() { return m_list; }

signals:
    void productsChosen(const QList<QVariantMap>& products);

private:
    void toggleAll();
    void confirm();

    OrderProductPicker m_list;
    QLineEdit* m_search = nullptr;
    QPushButton* m_tickAll = nullptr;
    DataGrid* m_grid = nullptr;
};

} // namespace ostrel
