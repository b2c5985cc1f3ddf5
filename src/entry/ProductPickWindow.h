#pragma once
#include <QDialog>
#include <QVariantMap>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrel {

class DataGrid;
class Database;
class ProductPickList;

// "选择送货产品": ticks products of the pick list and adds them to the
// customer's working lines ("确定&T"); stays open for further picks.
//
// In mode "xg" (the saved-note editor) the ticked products go to the editor's
// receiver instead of the working lines.
class ProductPickWindow : public QDialog {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QList<QVariantMap>& products)>;

    explicit ProductPickWindow(Database& db, QWidget* parent = nullptr);

    // Rebuilds the list for this customer and resets the boxes; called before each showing.
    void start(const QString& customerName);
    // The entry page's customer changed while the window is open beside it:
    // the list is rebuilt for the new customer (its prices, no ticks carried
    // over), so "确定&T" adds to the customer the page shows; no customer closes it.
    void followCustomer(const QString& customerName);

    // Mode "xg": "确定&T" hands the ticked products (in code order, with the
    // list's fields, 产地 and 单位数量) to the receiver.
    void setEditorReceiver(Receiver receiver);
    // The entry page's own mode (empty): "确定&T" adds working lines.
    void clearMode();
    QString mode() const;

    ProductPickList* list() const { return m_list; }
    DataGrid* grid() const { return m_grid; }

public slots:
    void accept() override; // "确定&T"
    void toggleAll();       // "全选" / "反选"

signals:
    void linesAdded(); // the working lines changed

private:
    void categoryChosen();
    void subcategoryChosen();
    void nameChosen();

    Database& m_db;
    ProductPickList* m_list;
    DataGrid* m_grid;
    QLineEdit* m_search;
    QComboBox* m_lb1;
    QComboBox* m_lb2;
    QComboBox* m_mc;
    QPushButton* m_all;
    QLabel* m_customer;
    QLabel* m_mode;
    Receiver m_receiver;
};

} // namespace ostrel
