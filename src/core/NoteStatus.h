#pragma once
#include "core/Rights.h"

#include <QString>
#include <QStringList>

namespace ostrel {

// The statuses a saved note goes through (shd.状态), who may set them, and
// whether the note's goods are out of stock in each.
namespace NoteStatus {
inline const QString Unprinted = QStringLiteral("未打印");
inline const QString Printed = QStringLiteral("已打印");
inline const QString SignedBack = QStringLiteral("已签回");
inline const QString Paid = QStringLiteral("已收款");
inline const QString Posted = QStringLiteral("已过账");
inline const QString Void = QStringLiteral("已作废");
inline const QString SentOut = QStringLiteral("外发单");

// In menu order.
QStringList all();
// The goods of a note in this status have been counted out of stock.
bool goodsOut(const QString& status);
// The gate in front of setting a status from the records page.
Gate gateFor(const QString& status);
// The refusal shown by the records page's menu when the gate is closed (empty for open statuses).
QString menuRefusal(const QString& status);
// The refusal shown by the batch window (worded slightly differently there).
QString batchRefusal(const QString& status);
} // namespace NoteStatus

} // namespace ostrel
