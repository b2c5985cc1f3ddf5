#pragma once
#include "trading/ProductTickList.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The order window's product picker ("选择产品"): every product in code order,
// narrowed by a search on code or name, with ticks of this workstation; the
// ticked products become lines of the order.
class OrderProductPicker : public ProductTickList {
    Q_OBJECT
public:
    explicit OrderProductPicker(Database& db, QObject* parent = nullptr);

    // The grid's columns in order; 选择 is the tick.
    static QStringList fields();

    // The ticked products in code order, each with the grid's fields.
    QList<QVariantMap> tickedProducts() const { return tickedRows(); }
    // The ticked products as order lines (商品编号, 名称, 规格型号, 单位, 售价, 备注).
    QList<QVariantMap> tickedLines() override;

    // "确定&T": each ticked product becomes a line of the order, in code
    // order, with its code, name, specification, unit, price and remark and no
    // quantity (no duplicate test); the ticks are cleared. Returns the lines added.
    int addTickedToOrder(const QString& orderNumber);
    static QString addedText() { return QStringLiteral("产品已加入!"); }

private:
    Offer offer() const override;
};

} // namespace ostrel
