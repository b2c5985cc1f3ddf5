/*
 * Builds grid columns from a list of field names. Each field starts as a plain column and passes
 * through a row of separate tests, which take visibility, titles and the total label from the look
 * and the price field from the kind. The tests are not exclusive: several can shape one column,
 * and where two set the same property the later one wins.
 */
#include "trading/DocumentWindowLook.h"

#include "domain/DocumentKind.h"

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

QList<GridColumn> documentColumns(const DocumentKind& kind, const DocumentWindowLook& look, const QStringList& fields,
                                  bool ellipsis)
{
    QList<GridColumn> columns;
    for (const QString& f : fields) {
        GridColumn c{.field = f};
        if (look.hiddenFields.contains(f))
            c.visible = false;
        if (f == u("选择")) {
            c.kind = GridColumn::Kind::Tick;
            c.width = 44;
        }
        if (f == u("商品编号") && ellipsis)
            c.kind = GridColumn::Kind::Ellipsis;
        if (f == look.totalLabelField) {
            c.footer = GridColumn::FooterKind::Text;
            c.footerText = look.totalLabel;
        }
        if (f == u("数量") || f == u("散数") || f == u("折扣") || f == u("送货数量") || f == u("剩余数量"))
            c.number = GridColumn::Number::AsTyped;
        // Tested after the total label, so a summed column keeps its sum even if the look names it
        // as totalLabelField.
        if (f == u("数量") || f == u("金额") || f == u("送货数量") || f == u("剩余数量"))
            c.footer = GridColumn::FooterKind::Sum;
        if (f == kind.priceField)
            c.number = GridColumn::Number::Price;
        if (f == u("金额"))
            c.number = GridColumn::Number::Amount;
        if (f == u("折扣"))
            c.title = u("折扣(%)");
        // Overrides the 折扣(%) title set just above.
        if (look.titles.contains(f))
            c.title = look.titles.value(f);
        if (f == u("名称"))
            c.width = 180;
        if (f == u("商品编号"))
            c.width = 130;
        if (f == u("订单日期") || f == u("送货日期"))
            c.width = 100;
        columns << c;
    }
    return columns;
}

} // namespace ostrel
