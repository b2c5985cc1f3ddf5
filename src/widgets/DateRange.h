#pragma once
#include <QDate>
#include <QString>

class QLabel;

namespace ostrel {

class DateBox;

// The two date boxes of a list ("从" and "到") read as one range, the same way in
// every list that has them: a range only when both are filled; a filled box that is
// not a date, or a start after the end, refuses the query with the reason a user
// reads, and nothing is listed (rather than an empty list that looks like an answer).
struct DateRange {
    QDate from; // both valid, or both invalid (no range)
    QDate to;
    QString error;            // why the query is refused; empty when it may run
    bool fromAtFault = false; // the box(es) the reason is about
    bool toAtFault = false;

    bool failed() const { return !error.isEmpty(); }
    bool isSet() const { return from.isValid() && to.isValid(); }

    static DateRange read(const QString& fromText, const QString& toText);
    static QString reversedText(const QDate& from, const QDate& to);

    // Says why the query was refused in the window's `line` (hidden when it may run) and
    // turns the box(es) at fault red, with the reason as their tooltip.
    void show(QLabel* line, DateBox* fromBox, DateBox* toBox) const;
};

} // namespace ostrel
