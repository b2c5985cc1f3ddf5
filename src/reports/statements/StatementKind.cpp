/*
 * Builds the two constant descriptions that let one set of statement classes serve both purchases
 * and returns. Each is filled on its first request and kept in a function-local static, so later
 * calls hand out a reference to the same object. fields() then sets the kind's own party and price
 * names into a column list that both kinds otherwise share.
 */
#include "reports/statements/StatementKind.h"

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

const StatementKind& StatementKind::purchase()
{
    static const StatementKind k = [] {
        StatementKind s;
        s.id = Id::Purchase;
        s.headerTable = u("purm");
        s.lineTable = u("purd");
        s.partyField = u("供应商");
        s.priceField = u("进价");
        s.documentsWithoutLines = true;
        // Party comes before document number, so one day's purchases stand together by supplier;
        // returns go by document number first.
        s.orderFields = {u("日期"), u("供应商"), u("单据编号")};
        s.layoutName = u("jhdzd");
        s.sourceName = u("jhbdst");
        s.exportTitle = u("进货对账表");
        s.title = u("进货对账单");
        s.contactTable = u("gys");
        s.contactNameField = u("名称");
        s.contactPhoneField = u("电话");
        s.contactKey = u("rid");
        return s;
    }();
    return k;
}

const StatementKind& StatementKind::returns()
{
    static const StatementKind k = [] {
        StatementKind s;
        s.id = Id::Returns;
        s.headerTable = u("thm");
        s.lineTable = u("thd");
        s.partyField = u("客户名称");
        s.priceField = u("售价");
        s.documentsWithoutLines = false;
        s.orderFields = {u("日期"), u("单据编号"), u("客户名称")};
        s.layoutName = u("thdzd");
        s.sourceName = u("thbdst");
        s.exportTitle = u("退货对账表");
        s.title = u("退货对账单");
        s.contactTable = u("cust");
        s.contactNameField = u("客户名称");
        s.contactPhoneField = u("联系电话");
        s.contactKey = u("psid");
        return s;
    }();
    return k;
}

// Sixteen names, the party third and the price eleventh. The window's model takes its first
// headings from this list.
QStringList StatementKind::fields() const
{
    return {u("日期"), u("单据编号"), partyField, u("仓库名称"), u("工号"), u("商品编号"), u("名称"), u("规格型号"),
            u("单位"), u("数量"),     priceField, u("折扣"),     u("金额"), u("类别"),     u("产地"), u("备注")};
}

} // namespace ostrel
