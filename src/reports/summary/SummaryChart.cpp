/*
 * Draws a list of amounts as one bar series over named categories, and reads both back from the
 * chart. The chart itself is the only state: fill() tears down the old series and axes and builds
 * new ones, while values() and labels() look up what it holds now. labels() therefore returns the
 * names as fill() adjusted them, not the texts passed in.
 */
#include "reports/summary/SummaryChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

namespace ostrel {

namespace {
// More bars than this and their value labels would run into each other.
constexpr int LabelledBars = 40;
} // namespace

void SummaryChart::fill(QChart* chart, const QStringList& labels, const QList<double>& values)
{
    chart->removeAllSeries();
    // removeAxis() gives ownership back to the caller, so the axis has to be deleted here or each
    // refill would leak the old pair.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto* set = new QBarSet(QStringLiteral("金额"));
    set->setColor(QColor(0xd0, 0x21, 0x21));
    set->setBorderColor(QColor(0x9a, 0x12, 0x12));
    set->setLabelColor(QColor(0x33, 0x33, 0x33));
    // Both limits start at 0, so the axis range takes in the zero line: 5 and 8 give 0 to 8, and
    // -3 and 5 give -3 to 5.
    double top = 0, bottom = 0;
    for (double v : values) {
        set->append(v);
        top = qMax(top, v);
        bottom = qMin(bottom, v);
    }
    auto* series = new QBarSeries(chart);
    series->append(set);
    series->setBarWidth(0.6);
    series->setLabelsVisible(values.size() <= LabelledBars);
    // Many bars: the values stand upright above them, so neighbours never overlap.
    const bool crowded = values.size() > 12;
    if (crowded)
        series->setLabelsAngle(-90);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(12);
    chart->addSeries(series);

    // The axis takes each category once: a blank name gets a word, a repeated one an invisible mark.
    QStringList categories;
    for (QString label : labels) {
        if (label.trimmed().isEmpty())
            label = QStringLiteral("(空白)");
        // Each pass adds one more mark, so a third "A" carries two. The categories stay as many as
        // the labels, and each bar keeps its own name.
        while (categories.contains(label))
            label += QChar(0x200B);
        categories << label;
    }
    auto* names = new QBarCategoryAxis(chart);
    names->append(categories);
    names->setTruncateLabels(false);
    if (crowded)
        names->setLabelsAngle(-90);
    chart->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);

    auto* amounts = new QValueAxis(chart);
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    // Room above the highest bar for its value.
    const double room = crowded ? 1.25 : 1.12;
    // A top of 100 becomes 112, or 125 when crowded, where upright labels need more height. With
    // no value above 0 the top is 1, so the range is not empty.
    amounts->setRange(bottom < 0 ? bottom * room : 0, top > 0 ? top * room : 1);
    amounts->applyNiceNumbers();
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    chart->legend()->hide();
}

QList<double> SummaryChart::values(const QChart* chart)
{
    QList<double> r;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                for (int i = 0; i < set->count(); ++i)
                    r << set->at(i);
            }
        }
    }
    return r;
}

QStringList SummaryChart::labels(const QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
        if (auto* names = qobject_cast<QBarCategoryAxis*>(axis))
            return names->categories();
    }
    return {};
}

} // namespace ostrel
