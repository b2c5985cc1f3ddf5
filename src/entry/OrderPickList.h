#pragma once
#include "core/Session.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace ostrel {

class Database;

// Rows read into memory under fixed field names; some columns editable, every
// edit handed to the owner.
class PickRows : public QAbstractTableModel {
    Q_OBJECT
public:
    PickRows(const QStringList& fields, QObject* parent = nullptr);

    const QStringList& fields() const { return m_fields; }
    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap>& rows() const { return m_rows; }
    QVariant value(int row, const QString& field) const;
    void setEditable(const QStringList& fields) { m_editable = fields; }
    // Called for an edit of an editable cell; false refuses it.
    std::function<bool(int row, const QString& field, const QVariant& value)> onEdit;
    void setValue(int row, const QString& field, const QVariant& value); // no hook

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QStringList m_editable;
    QList<QVariantMap> m_rows;
};

// The customer-order pick list of the entry page ("选择客户订单产品"): the
// customer's orders with something left to deliver, the lines of the selected
// order with ticks, and drawing the ticked lines into the working lines.
//
// Ticks are kept in a temporary table of this connection, so another
// workstation's ticks are never drawn or deleted here. Edits of a line's
// contract number, dates or price wait for "确定" (or a delete) and are
// written with it.
class OrderPickList : public QObject {
    Q_OBJECT
public:
    OrderPickList(Database& db, const Session& session, QObject* parent = nullptr);

    static QStringList orderFields();
    static QStringList lineFields();
    static QStringList editableLineFields();

    // Lists the customer's open orders and selects the first one.
    void open(const QString& customerName);
    // Orders whose number contains the text (all with an empty text).
    void search(const QString& text);
    // Title clicks; sorting the orders selects the first one again.
    void sortOrders(const QString& field, Qt::SortOrder order);
    void sortLines(const QString& field, Qt::SortOrder order);

    PickRows* orders() const { return m_orders; }
    PickRows* lines() const { return m_lines; }

    void selectOrder(int row); // -1: none
    int selectedRow() const { return m_selected; }
    QString selectedOrder() const;
    QString selectedStatus() const;
    void reloadLines();

    bool isTicked(int lineRow) const;
    void setTicked(int lineRow, bool ticked);

    // "确定": pending edits written; the ticked lines of the selected order
    // with a quantity become working lines with the ordered quantity and price,
    // the contract number as 采购单号 and the order number; every tick of this
    // workstation is cleared. Returns the number of lines added.
    int addTickedToWorkingLines();

    // An approved order's lines may be deleted by a manager only.
    bool mayDeleteTicked() const;
    // Pending edits written, then the selected order's ticked lines deleted.
    int deleteTicked();

    bool hasPendingEdits() const { return !m_pending.isEmpty(); }

private:
    void ensureTickTable();
    void listOrders();
    void writePendingEdits();
    static QString orderBy(const QString& table, const QString& field, Qt::SortOrder order, const QString& key);

    Database& m_db;
    Session m_session;
    QString m_customer;
    QString m_search;
    QString m_orderSort;
    QString m_lineSort;
    PickRows* m_orders;
    PickRows* m_lines;
    int m_selected = -1;
    QHash<qint64, QVariantMap> m_pending; // ddd.ID → field → value
};

} // namespace ostrel
