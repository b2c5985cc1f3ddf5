/*
 * Supplies the product list with what one supplier offers and turns ticked rows into purchase
 * lines. The base class asks offer() for its SQL whenever it reads, and offer() takes the supplier
 * from m_supplier, so start() sets that before searching.
 */
#include "trading/PurchaseProductPicker.h"

#include "data/Database.h"

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}
} // namespace

PurchaseProductPicker::PurchaseProductPicker(Database& db, QObject* parent)
    : ProductTickList(db, fields(), QStringLiteral("jhxz_ticks"), parent)
{
}

QStringList PurchaseProductPicker::fields()
{
    // After the tick, the order must match the expressions in offer(), which are paired with these
    // names by position.
    return {col("选择"), col("商品编号"), col("名称"),       col("规格型号"),
            col("单位"), col("进价"),     col("供应商名称"), col("备注")};
}

ProductTickList::Offer PurchaseProductPicker::offer() const
{
    Offer o;
    // The price choice tests g.rid, not the price: a supplier row with a NULL price gives NULL,
    // not the product's own 进价.
    o.columns = {QStringLiteral("sp.商品编号"),
                 QStringLiteral("sp.名称"),
                 QStringLiteral("sp.规格型号"),
                 QStringLiteral("sp.单位"),
                 QStringLiteral("CASE WHEN g.rid IS NULL THEN sp.进价 ELSE g.供应商价格 END"),
                 QStringLiteral("g.供应商名称"),
                 QStringLiteral("g.备注")};
    // The supplier's latest price row for the product, if any.
    o.joins = QStringLiteral(" LEFT JOIN gysdj g ON g.rid = (SELECT max(x.rid) FROM gysdj x "
                             "WHERE x.商品编号 = sp.商品编号 AND x.供应商名称 = :gys)");
    // A product priced only by supplier A is offered to A, as g.rid is set; for B, g.rid is NULL
    // and a price row exists, so it is left out. The outer brackets keep the OR together when a
    // search is added with AND.
    o.where =
        QStringLiteral("(g.rid IS NOT NULL OR NOT EXISTS (SELECT 1 FROM gysdj y WHERE y.商品编号 = sp.商品编号))");
    o.params.insert(QStringLiteral("gys"), m_supplier);
    return o;
}

void PurchaseProductPicker::start(const QString& supplier)
{
    m_supplier = supplier.trimmed();
    clearTicks();
    search(QString());
}

QList<QVariantMap> PurchaseProductPicker::tickedLines()
{
    QList<QVariantMap> lines;
    for (const QVariantMap& row : tickedRows()) {
        QVariantMap line;
        for (const char* f : {"商品编号", "名称", "规格型号", "单位", "进价", "备注"})
            line.insert(col(f), row.value(col(f)));
        lines << line;
    }
    // Cleared only after tickedRows() has read them; the reload then shows the boxes empty.
    clearTicks();
    reload();
    return lines;
}

} // namespace ostrel
