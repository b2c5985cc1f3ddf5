#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QChart;

namespace ostrel {

// The bar chart of a summary: one red bar per row, its value written on it,
// the row's name or month below.
namespace SummaryChart {
// Replaces what the chart shows. Values of rows without one are drawn as 0.
void fill(QChart* chart, const QStringList& labels, const QList<double>& values);
// The bar values the chart shows, in order.
QList<double> values(const QChart* chart);
QStringList labels(const QChart* chart);
} // namespace SummaryChart

} // namespace ostrel
