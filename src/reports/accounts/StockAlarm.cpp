#include "reports/accounts/StockAlarm.h"

namespace ostrel {

QStringList StockAlarm::fields()
{
    QStringList r;
    for (const char* f :
         {"商品编号", "名称", "规格型号", "单位", "库存", "库存下限", "库存上限", "售价", "进价", "折扣", "类别", "产地"})
        r << QString::fromUtf8(f);
    return r;
}

QString StockAlarm::statement(Kind kind)
{
    // Comparisons with an empty value are never true, so empty stock or limits stay out.
    // The conditions are word for word those of the two partial indexes of sp, which
    // an engine uses only for a condition it can match to theirs.
    return QStringLiteral("SELECT ") + fields().join(QStringLiteral(", ")) + QStringLiteral(", 编号 FROM sp WHERE ")
           + (kind == Kind::BelowMinimum ? QStringLiteral("库存 < 库存下限") : QStringLiteral("库存 > 库存上限"));
}

Keyset StockAlarm::order()
{
    return {{QStringLiteral("类别")}, {QStringLiteral("编号")}};
}

QString StockAlarm::title(Kind kind)
{
    return kind == Kind::BelowMinimum ? QStringLiteral("低于库存下限产品") : QStringLiteral("高于库存上限产品");
}

} // namespace ostrel
