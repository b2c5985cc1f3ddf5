#pragma once
#include "core/DocumentAmount.h"

#include <QString>
#include <QStringList>

namespace ostrel {

// What sets one kind of trading document apart from the others: purchases (JH,
// purm/purd), returns (TH, thm/thd) and customer orders (DD, ddm/ddd) share one
// machine for numbering, saving, copying, deleting, posting and searching, and
// differ only in what is written here. Table and field names reach statement
// text from these constants only, never from input.
struct DocumentKind {
    enum class Id { Purchase, Return, Order };
    Id id = Id::Purchase;

    QString prefix;            // "JH" + yyyyMM + sequence
    QString headerTable;       // purm
    QString lineTable;         // purd
    QString counterField;      // djno.进仓单号: the last sequence given this month
    QString counterMonthField; // djno.进仓单日期: the month ("yyyyMM") of that sequence
    QString partyField;        // 供应商 or 客户名称
    QString priceField;        // 进价 or 售价
    QString doneState;         // 状态 once posted ("已更新") or approved ("已审核")
    AmountRule amountRule = AmountRule::Discounted;
    bool movesStock = false;          // posting adds each line's stock quantity to sp.库存
    bool addsUnknownProducts = false; // saving may add products missing from sp (是否追加进货商品)
    bool canUndo = false;             // "反审核" by 管理 opens the document again

    QStringList lineFields;       // what a save writes on a line
    QStringList copiedLineFields; // what a copy takes over from the source's lines

    // The system's own texts for this kind.
    QString savedText;          // after a save
    QString copiedText;         // after a copy
    QString lockedText;         // a change to a posted/approved document refused
    QString addRefusedText;     // a product added to a posted/approved document
    QString doneText;           // after posting / approving
    QString doneAgainText;      // a second post / approval refused
    QString deleteRefusedText;  // a posted/approved document, for a user who is not 管理
    QString deleteQuestionText; // confirmation of a document's deletion
    QString lineDeleteQuestionText;
    QString lineDeleteRefusedText;
    QString undoRefusedText; // "反审核" by a user who is not 管理

    static const DocumentKind& purchase();
    static const DocumentKind& returns();
    static const DocumentKind& order();

    // The header fields a save writes besides 单据编号 and 状态.
    QStringList headerFields() const;
    bool isDone(const QString& state) const { return state.trimmed() == doneState; }
};

} // namespace ostrel
