#pragma once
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
class PurchaseProductPicker;

// "选择产品" of the purchase window: ticks products offered for the
// document's supplier and hands them over as lines ("确定&T"). It stays open
// beside the purchase window for further picks.
class PurchasePickWindow : public QDialog {
    Q_OBJECT
public:
    // Takes the picked lines; false when they were not taken.
    using Receiver = std::function<bool(const QList<QVariantMap>& lines)>;

    PurchasePickWindow(Database& db, Receiver receiver, QWidget* parent = nullptr);

    // Lists the products for this supplier and resets the search and "全选".
    void start(const QString& supplier);
    // 不显示单价: the price is not shown to this user.
    void setPriceVisible(bool visible);

    PurchaseProductPicker* picker() const { return m_picker; }
    DataGrid* grid() const { return m_grid; }

public slots:
    void accept() override; // "确定&T"
    void toggleAll();       // "全选" / "反选"

private:
    Database& m_db;
    Receiver m_receiver;
    PurchaseProductPicker* m_picker;
    DataGrid* m_grid;
    QLineEdit* m_search;
    QPushButton* m_all;
    QLabel* m_supplier;
};

} // namespace ostrel
