#pragma once
#include "trading/ProductTickList.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The purchase window's product picker ("选择产品"): the products a purchase
// from one supplier may take, with ticks of this workstation.
//
// Offered: every product without any supplier price (gysdj) at its own 进价,
// and every product the supplier has priced, at that price (供应商价格 as 进价,
// with the price row's 供应商名称 and 备注). A product priced only by other
// suppliers is not offered. Each product is listed once: when the supplier
// has priced it more than once, the latest price row counts.
class PurchaseProductPicker : public ProductTickList {
    Q_OBJECT
public:
    explicit PurchaseProductPicker(Database& db, QObject* parent = nullptr);

    // The grid's columns in order; 选择 is the tick.
    static QStringList fields();

    // Lists the products offered for this supplier (the search text cleared,
    // no product ticked).
    void start(const QString& supplier);
    QString supplier() const { return m_supplier; }

    // "确定&T": the ticked products as purchase lines (商品编号, 名称,
    // 规格型号, 单位, 进价, 备注; no quantity) in code order. The ticks are cleared.
    QList<QVariantMap> tickedLines() override;
    static QString addedText() { return QStringLiteral("产品已加入!"); }

private:
    Offer offer() const override;

    QString m_supplier;
};

} // namespace ostrel
