/*
 * Builds the three descriptions that the shared document code works from, one for each kind of
 * document. Each make function fills a blank DocumentKind, and what it leaves unset keeps the
 * struct's default, such as false for a flag or an empty text. The public accessors build their
 * description on first use and hand out the same constant object from then on. DocumentNumbering,
 * for one, takes its prefix, header table and counter columns from it and puts the names straight
 * into its statements.
 */
#include "domain/DocumentKind.h"

namespace ostrel {

namespace {
// The literals are decoded as UTF-8, so the source must stay in that encoding for the names to
// match the columns.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList r;
    for (const char* n : list)
        r << QString::fromUtf8(n);
    return r;
}

// Purchases are the one kind with addsUnknownProducts set. canUndo stays false, so undoRefusedText
// is left empty.
DocumentKind makePurchase()
{
    DocumentKind k;
    k.id = DocumentKind::Id::Purchase;
    k.prefix = QStringLiteral("JH");
    k.headerTable = QStringLiteral("purm");
    k.lineTable = QStringLiteral("purd");
    // This column and the month column below form the kind's own counter in djno. Two kinds
    // sharing a pair would advance each other's sequence.
    k.counterField = QStringLiteral("进仓单号");
    k.counterMonthField = QStringLiteral("进仓单日期");
    k.partyField = QStringLiteral("供应商");
    k.priceField = QStringLiteral("进价");
    k.doneState = QStringLiteral("已更新");
    k.amountRule = AmountRule::Discounted;
    k.movesStock = true;
    k.addsUnknownProducts = true;
    k.lineFields =
        names({"商品编号", "名称", "规格型号", "单位", "数量", "进价", "折扣", "金额", "类别", "产地", "备注"});
    // A copy takes over every line field, so this has to follow the assignment of lineFields.
    k.copiedLineFields = k.lineFields;
    k.savedText = QStringLiteral("进货资料已经保存！");
    k.copiedText = QStringLiteral("进货单资料已复制");
    k.lockedText = QStringLiteral("此进货单已经更新,如数量有修改请直接修改商品库存数量!");
    k.addRefusedText = QStringLiteral("进货单已经过账，不能再增加商品!");
    k.doneText = QStringLiteral("进货产品数量已经更新到库存!");
    // Copies the text as it stands now, so lockedText must be set first.
    k.doneAgainText = k.lockedText;
    k.deleteRefusedText = QStringLiteral("进货单已更新，要管理员才可以删除！");
    k.deleteQuestionText = QStringLiteral("您确定要删除这笔进货单吗?");
    k.lineDeleteQuestionText = QStringLiteral("您确定要删除这笔进货记录吗?");
    k.lineDeleteRefusedText = QStringLiteral("进货货品已经过账,不能删除!");
    return k;
}

// Unlike a purchase, a return saves one line field more than it copies, so the copied list is
// built first and lineFields extends it. Like a purchase it moves stock and cannot be undone.
DocumentKind makeReturn()
{
    DocumentKind k;
    k.id = DocumentKind::Id::Return;
    k.prefix = QStringLiteral("TH");
    k.headerTable = QStringLiteral("thm");
    k.lineTable = QStringLiteral("thd");
    k.counterField = QStringLiteral("退货单号");
    k.counterMonthField = QStringLiteral("退货单日期");
    k.partyField = QStringLiteral("客户名称");
    k.priceField = QStringLiteral("售价");
    k.doneState = QStringLiteral("已更新");
    k.amountRule = AmountRule::Discounted;
    k.movesStock = true; // the goods come back into stock
    // The loose pieces come back as they went out (数量 + 散数 ÷ 单位数量), and are refunded
    // with the line: a copy takes them along, or its amount would refund pieces it never returns.
    k.copiedLineFields = names({"商品编号", "名称", "规格型号", "单位", "数量", "售价", "折扣", "金额", "类别", "产地",
                                "备注", "散数", "散数单价", "单位数量"});
    // A line picked from a delivery note remembers the note; a copy is entered afresh.
    k.lineFields = k.copiedLineFields + names({"送货单号"});
    k.savedText = QStringLiteral("退货资料已经保存！");
    k.copiedText = QStringLiteral("退货单资料已复制");
    k.lockedText = QStringLiteral("此退货单已经更新,如数量有修改请重新开新退货单!");
    // Adding a product, posting again and changing a posted return all give the same refusal, so
    // lockedText has to be set before it is reused here and below.
    k.addRefusedText = k.lockedText;
    k.doneText = QStringLiteral("退货产品数量已经更新到库存!");
    k.doneAgainText = k.lockedText;
    k.deleteRefusedText = QStringLiteral("退货单已更新，要管理员才可以删除！");
    k.deleteQuestionText = QStringLiteral("您确定要删除这笔退货单吗?");
    k.lineDeleteQuestionText = QStringLiteral("您确定要删除这笔退货记录吗?");
    k.lineDeleteRefusedText = QStringLiteral("退货货品已经过账,不能删除!");
    return k;
}

// Orders leave movesStock at false, so approving one does not add to sp.库存, and they are the only
// kind that can be opened again.
DocumentKind makeOrder()
{
    DocumentKind k;
    k.id = DocumentKind::Id::Order;
    k.prefix = QStringLiteral("DD");
    k.headerTable = QStringLiteral("ddm");
    k.lineTable = QStringLiteral("ddd");
    k.counterField = QStringLiteral("订单单号");
    k.counterMonthField = QStringLiteral("订单日期");
    k.partyField = QStringLiteral("客户名称");
    k.priceField = QStringLiteral("售价");
    // isDone() trims the stored state and then compares it exactly: "已审核 " counts as approved,
    // "已更新" does not.
    k.doneState = QStringLiteral("已审核");
    k.amountRule = AmountRule::WholeCents;
    k.canUndo = true;
    // 送货数量 and 剩余数量 belong to the delivery side and are never written here.
    k.lineFields =
        names({"订单日期", "送货日期", "合同货号", "类别", "商品编号", "名称", "规格型号", "产地", "单位", "数量",
               "售价",     "金额",     "备注",     "进价", "折扣",     "纸质", "长",       "宽",   "高",   "平方价"});
    // 金额 is not taken over; the copy works it out from 数量 and 售价.
    k.copiedLineFields = names({"订单日期", "送货日期", "合同货号", "商品编号", "名称", "纸质", "数量", "售价", "长",
                                "宽", "高", "平方价", "单位"});
    k.savedText = QStringLiteral("订单已保存！");
    k.copiedText = QStringLiteral("订单已复制");
    k.lockedText = QStringLiteral("订单已审核，不能再修改！");
    k.addRefusedText = QStringLiteral("订单已审核，不能再增加商品!");
    k.doneText = QStringLiteral("客户订单已审核!");
    k.doneAgainText = QStringLiteral("此客户订单已审核,不能再审核!");
    k.deleteRefusedText = QStringLiteral("订单已审核，要管理员才可以删除！");
    k.deleteQuestionText = QStringLiteral("您确定要删除这笔订单吗?");
    k.lineDeleteQuestionText = QStringLiteral("您确定要删除这笔客户订单产品吗?");
    k.lineDeleteRefusedText = QStringLiteral("客户订单已审核,不能删除订单产品!");
    k.undoRefusedText = QStringLiteral("要管理员才可以反审核！");
    return k;
}
} // namespace

const DocumentKind& DocumentKind::purchase()
{
    // Built once, even when threads arrive together, and kept until the program ends, so a
    // DocumentNumbering can hold a reference to it.
    static const DocumentKind k = makePurchase();
    return k;
}

const DocumentKind& DocumentKind::returns()
{
    static const DocumentKind k = makeReturn();
    return k;
}

const DocumentKind& DocumentKind::order()
{
    static const DocumentKind k = makeOrder();
    return k;
}

QStringList DocumentKind::headerFields() const
{
    // Only the party differs between kinds: 供应商 for purchases, 客户名称 for returns and orders. The
    // header tables of all three need the other columns under these same names.
    return {QStringLiteral("日期"), partyField, QStringLiteral("仓库名称"), QStringLiteral("工号")};
}

} // namespace ostrel
