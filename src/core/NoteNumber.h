#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

// Numbering rules of delivery notes (销货单位.月天格式).
namespace NumberingRule {
inline const QString Monthly = QStringLiteral("每月从1开始");
inline const QString Daily = QStringLiteral("每天从1开始");
inline const QString CustomPrefix = QStringLiteral("自定前缀");
inline const QString Continuous = QStringLiteral("分月累加");
} // namespace NumberingRule

// The sequence part of a number: at least four digits ("0009", "12345").
QString pad4(qint64 n);
// True for a text of digits 0–9 only (not empty): the sequence part of a stored number.
bool isAllDigits(const QString& text);
// Today's prefix under a rule: yyyyMM, yyyyMMdd, the custom text, or empty.
QString numberPrefix(const QString& rule, const QDate& today, const QString& customPrefix);
// Whether the sequence starts again at 1 when the prefix changes.
bool ruleRestarts(const QString& rule);
// The delivery-date text: 2024年05月01日.
QString deliveryDateText(const QDate& date);

} // namespace ostrel
