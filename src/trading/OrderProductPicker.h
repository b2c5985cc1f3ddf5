#pragma once
#include "widgets/TickListModel.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The order window's product picker ("选择产品"): the products in code order,
// narrowed by a search on code or name, with ticks; the ticked products
// become lines of the order.
//
// Ticks belong to this workstation's connection (a temporary table keyed by
// sp.编号), so one workstation's "全选" never ticks another's list and the
// products' own 选择 column is left alone. The list is read a page at a time
// straight from the products: nothing is copied when the picker opens.
class OrderProductPicker : public TickListModel {
    Q_OBJECT
public:
    explicit OrderProductPicker(Database& db, QObject* parent = nullptr);

    // The grid's columns in order; 选择 is the tick.
    static QStringList fields();

    // Every product (empty text) or those whose code or name contains the
    // trimmed text; ticks as stored.
    void search(const QString& text);
    QString searchText() const { return m_text; }
    void reload() { search(m_text); }

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked) override;
    // "全选": every product, or with a search text those whose code or name
    // contains it (trimmed); ticks already set stay.
    void tickAll(const QString& searchText);
    // "反选": no product ticked.
    void untickAll();
    int tickedCount() const;
    // The ticked products in code order, each with the grid's fields.
    QList<QVariantMap> tickedProducts() const;

    // "确定&T": each ticked product becomes a line of the order, in code
    // order, with its code, name, specification, unit, price and remark and no
    // quantity (no duplicate test); the ticks are cleared. Returns the lines added.
    int addTickedToOrder(const QString& orderNumber);
    static QString addedText() { return QStringLiteral("产品已加入!"); }

    qint64 productKey(int row) const; // sp.编号

private:
    QList<Row> readPageAfter(const QList<Row>& loaded) const override;
    QString matchCondition(const QString& param) const;
    void clearTicks();

    Database& m_db;
    QString m_text;
};

} // namespace ostrel
