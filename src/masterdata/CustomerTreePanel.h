#pragma once
#include "masterdata/CustomerBook.h"

#include <QTreeView>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace ostrel {

class CustomerTreeModel;
class NewCustomerDialog;

// The customer tree with drag and drop: a node may be dropped onto any node
// that is neither itself nor below it.
class CustomerTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
signals:
    void moveRequested(const QModelIndex& dragged, const QModelIndex& target);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrop(const QModelIndex& target) const;
    QPersistentModelIndex m_dragged;
    friend class CustomerTreePanel;
};

// The left-hand customer panel of the main window: search, new customer,
// sub-customer, rename, delete, import, and the tree.
class CustomerTreePanel : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTreePanel(Database& db, QWidget* parent = nullptr);

    CustomerTreeView* tree() const { return m_tree; }
    CustomerTreeModel* model() const { return m_model; }
    qint64 currentPsid() const; // 0 when nothing is selected
    QString currentName() const;

    // Reloads from the table and selects the deepest first node (start-up) or,
    // when given, the customer `select`.
    void reload(qint64 select = 0);
    bool selectPsid(qint64 psid);
    // Selects the first node in tree order whose name contains the customer
    // found by the search text (code, name, address, telephone, mobile).
    void search(const QString& text);

    // Selects, in tree order, every node whose name contains `name`, so that the
    // last of them ends selected (the finder's choice). False when none does.
    bool selectLastContaining(const QString& name);
    // Where the import's file dialog starts.
    void setImportFolder(const QString& folder) { m_importFolder = folder; }

public slots:
    void newCustomer();     // "新建客户"
    void newSubCustomer();  // "下级客户"
    void renameCustomer();  // "改名"
    void deleteCustomer();  // "删除"
    void importCustomers(); // "导入客户"

signals:
    void customerSelected(qint64 psid, const QString& name); // by mouse, keyboard or search
    void customerClicked(qint64 psid, const QString& name);  // a mouse click on a node
    // The search box found a node: the customer name the search matched (not always the
    // node's caption, which only contains it); notes and lines follow that name.
    void customerSearched(const QString& name);
    void customerRenamed(qint64 psid, const QString& name);

private:
    void openNew(CustomerBook::Place place);
    void moveCustomer(const QModelIndex& dragged, const QModelIndex& target);
    QList<qint64> expandedPsids() const;
    void expandPsids(const QList<qint64>& psids);

    Database& m_db;
    CustomerBook m_book;
    QLineEdit* m_search;
    CustomerTreeView* m_tree;
    CustomerTreeModel* m_model;
    NewCustomerDialog* m_newDialog = nullptr;
    QString m_importFolder;
};

} // namespace ostrel
