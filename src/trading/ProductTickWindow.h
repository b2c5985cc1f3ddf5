#pragma once
#include "widgets/GridColumn.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrel {

class DataGrid;
class Database;
class ProductTickList;

// "选择产品" of the purchase and order windows: ticks products of a
// ProductTickList, narrowed by "查找", and hands the ticked ones over as lines
// ("确定&T"). It stays open for further picks until "关闭&X".
class ProductTickWindow : public QDialog {
    Q_OBJECT
public:
    // Takes the picked lines; false when they were not taken.
    using Receiver = std::function<bool(const QList<QVariantMap>& lines)>;

    struct Look {
        QString formName;         // TxzjhcpForm
        QList<GridColumn> columns; // 选择 first
        QString priceField;       // the column 不显示单价 hides
        QString hint;             // under the grid
    };

    // Takes the list over.
    ProductTickWindow(Database& db, ProductTickList* list, Look look, Receiver receiver, QWidget* parent = nullptr);

    // Lists from the start with this search text (the box shows it) and "全选" reset.
    void restart(const QString& searchText = {});
    // A line beside the search box, e.g. whose prices are offered.
    void setContext(const QString& text);
    // 不显示单价: the price is not shown to this user.
    void setPriceVisible(bool visible);

    ProductTickList* list() const { return m_list; }
    DataGrid* grid() const { return m_grid; }

public slots:
    void accept() override; // "确定&T"
    void toggleAll();       // "全选" / "反选"

private:
    Database& m_db;
    ProductTickList* m_list;
    Look m_look;
    Receiver m_receiver;
    DataGrid* m_grid;
    QLineEdit* m_search;
    QPushButton* m_all;
    QLabel* m_context;
};

} // namespace ostrel
