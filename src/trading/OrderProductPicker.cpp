/*
 * Offers the products of sp to ProductTickList and turns the ticked ones into order lines, either
 * straight in the database or as maps for the caller. Both ways clear the ticks afterwards.
 */
#include "trading/OrderProductPicker.h"

#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}
// The product columns after the tick, as the grid shows them.
QStringList productColumns()
{
    return {col("商品编号"), col("名称"), col("规格型号"), col("颜色"), col("单位"), col("售价"), col("备注")};
}
} // namespace

OrderProductPicker::OrderProductPicker(Database& db, QObject* parent)
    : ProductTickList(db, fields(), QStringLiteral("ddxz_ticks"), parent)
{
}

QStringList OrderProductPicker::fields()
{
    return QStringList{col("选择")} + productColumns();
}

ProductTickList::Offer OrderProductPicker::offer() const
{
    // The same list feeds fields(), so the grid and the query keep one column order.
    Offer o;
    for (const QString& c : productColumns())
        o.columns << QStringLiteral("sp.") + c;
    return o;
}

int OrderProductPicker::addTickedToOrder(const QString& orderNumber)
{
    Transaction tx(m_db);
    const int added = m_db.execute(
        QStringLiteral("INSERT INTO ddd (商品编号, 名称, 规格型号, 单位, 售价, 备注, 单据编号) "
                       "SELECT sp.商品编号, sp.名称, sp.规格型号, sp.单位, sp.售价, sp.备注, :djbh FROM sp "
                       "WHERE %1 ORDER BY sp.商品编号, sp.编号")
            .arg(m_ticks.contains(QStringLiteral("sp.编号"))),
        {{QStringLiteral("djbh"), orderNumber}});
    // Clearing before the commit lets the new lines and the cleared ticks take effect together;
    // the list is reloaded only afterwards.
    clearTicks();
    tx.commit();
    reload();
    return added;
}

QList<QVariantMap> OrderProductPicker::tickedLines()
{
    QList<QVariantMap> lines;
    for (const QVariantMap& row : tickedRows()) {
        QVariantMap line;
        // 颜色 is shown in the grid but does not go into a line.
        for (const char* f : {"商品编号", "名称", "规格型号", "单位", "售价", "备注"})
            line.insert(QString::fromUtf8(f), row.value(QString::fromUtf8(f)));
        lines << line;
    }
    untickAll();
    return lines;
}

} // namespace ostrel
