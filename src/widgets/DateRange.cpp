/*
 * Reads two typed dates as one range and shows on the boxes why a range was refused. read() fills
 * from and to only after every check has passed, so a refused result never counts as set; show()
 * then displays what read() recorded.
 */
#include "widgets/DateRange.h"

#include "widgets/DateBox.h"

#include <QLabel>

namespace ostrel {

DateRange DateRange::read(const QString& fromText, const QString& toText)
{
    DateRange r;
    const QDate from = DateBox::parse(fromText);
    const QDate to = DateBox::parse(toText);
    // parse() is invalid for blank text too, so the blank test keeps an empty box from being a
    // fault.
    r.fromAtFault = !fromText.trimmed().isEmpty() && !from.isValid();
    r.toAtFault = !toText.trimmed().isEmpty() && !to.isValid();
    if (r.fromAtFault || r.toAtFault) {
        // With both boxes unreadable, the message quotes the first one, while both stay marked.
        r.error = DateBox::unreadableText((r.fromAtFault ? fromText : toText).trimmed());
        return r;
    }
    if (!from.isValid() || !to.isValid())
        return r; // one date alone sets no range
    // Equal dates pass and give a one-day range.
    if (from > to) {
        r.error = reversedText(from, to);
        r.fromAtFault = r.toAtFault = true;
        return r;
    }
    r.from = from;
    r.to = to;
    return r;
}

QString DateRange::reversedText(const QDate& from, const QDate& to)
{
    return QStringLiteral("开始日期 %1 晚于结束日期 %2，没有可以列出的资料，请改正日期范围。")
        .arg(from.toString(QLatin1String(DateBox::DisplayFormat)), to.toString(QLatin1String(DateBox::DisplayFormat)));
}

// Both boxes are rewritten on each call, so marks from an earlier refusal vanish once the range
// reads well.
void DateRange::show(QLabel* line, DateBox* fromBox, DateBox* toBox) const
{
    line->setText(error);
    line->setVisible(failed());
    const std::pair<DateBox*, bool> boxes[] = {{fromBox, fromAtFault}, {toBox, toAtFault}};
    for (const auto& [box, atFault] : boxes) {
        const bool bad = failed() && atFault;
        box->setToolTip(bad ? error : QString());
        box->setStyleSheet(bad ? QStringLiteral("color: #c00000; background: #fff0f0;") : QString());
    }
}

} // namespace ostrel
