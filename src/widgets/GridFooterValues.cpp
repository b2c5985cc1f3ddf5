/*
 * Works out each column's footer value, text and alignment, keeping running sums for the Sum
 * columns. Model signals mark the sums dirty and announce changed(); the recount waits until
 * value() next needs a sum, so many changes in a row cost one pass. Rows appended to clean sums
 * are added without a recount. The column positions come from GridColumnSet, which must be
 * resolved for the same model before a value is asked for.
 */
#include "widgets/GridFooterValues.h"

#include "widgets/GridColumnSet.h"
#include "widgets/GridValue.h"

#include <QAbstractItemModel>

namespace ostrel {

GridFooterValues::GridFooterValues(const GridColumnSet& columns, QObject* parent) : QObject(parent), m_columns(columns)
{
}

void GridFooterValues::setModel(QAbstractItemModel* model)
{
    // Without this the former model would go on invalidating sums that no longer come from it, and
    // setting the same model twice would add each appended block twice.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        auto& mc = m_connections;
        auto dirty = [this] { invalidate(); };
        mc << connect(model, &QAbstractItemModel::modelReset, this, dirty);
        mc << connect(model, &QAbstractItemModel::columnsInserted, this, dirty);
        mc << connect(model, &QAbstractItemModel::columnsRemoved, this, dirty);
        mc << connect(model, &QAbstractItemModel::columnsMoved, this, dirty);
        mc << connect(model, &QAbstractItemModel::rowsRemoved, this, dirty);
        mc << connect(model, &QAbstractItemModel::layoutChanged, this, dirty);
        // Moving rows leaves every total as it was, so listeners are told but nothing is
        // recounted.
        mc << connect(model, &QAbstractItemModel::rowsMoved, this, &GridFooterValues::changed);
        mc << connect(model, &QAbstractItemModel::rowsInserted, this,
                      [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
        mc << connect(model, &QAbstractItemModel::dataChanged, this,
                      [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                          if (sumsAnyOf(topLeft.column(), bottomRight.column()))
                              invalidate();
                      });
    }
    invalidate();
}

// Needed too when a column becomes or stops being a Sum column, because ensureSums picks those
// columns only while the sums are dirty.
void GridFooterValues::invalidate()
{
    m_dirty = true;
    emit changed();
}

bool GridFooterValues::sumsAnyOf(int firstColumn, int lastColumn) const
{
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const GridColumn* s = m_columns.at(c);
        if (s && s->footer == GridColumn::FooterKind::Sum)
            return true;
    }
    return false;
}

// With rows 0 to 255 summed, a fetch of rows 256 to 511 starts at m_summedRows, so just those are
// added and the count becomes 512. Dirty sums are left to the full recount, which will include the
// new rows anyway.
void GridFooterValues::rowsInserted(int first, int last)
{
    // Rows fetched or appended at the end are added to the running sums;
    // rows inserted anywhere else shift what was summed.
    if (!m_dirty && first == m_summedRows) {
        addSums(first, last);
        m_summedRows = last + 1;
        emit changed();
    } else {
        invalidate();
    }
}

// Adds the rows to the totals already there, so a full count has to start from zeroed sums. Nulls
// and values that do not convert to a number are skipped and not counted as filled.
void GridFooterValues::addSums(int first, int last) const
{
    for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
        const int column = it.key();
        long double total = it.value();
        int filled = 0;
        for (int row = first; row <= last; ++row) {
            const QVariant v = m_model->data(m_model->index(row, column), Qt::EditRole);
            if (v.isNull())
                continue;
            bool ok = false;
            const double x = v.toDouble(&ok);
            if (ok) {
                total += x;
                ++filled;
            }
        }
        it.value() = total;
        m_filled[column] += filled;
    }
}

void GridFooterValues::ensureSums() const
{
    if (!m_dirty)
        return;
    m_sums.clear();
    m_filled.clear();
    // Each Sum column gets an entry even before any row is read, because addSums visits just the
    // columns already in m_sums.
    for (int c = 0; c < m_columns.fields().size(); ++c) {
        const GridColumn* s = m_columns.at(c);
        if (s && s->footer == GridColumn::FooterKind::Sum)
            m_sums.insert(c, 0.0L);
    }
    // Counts the rows the model has loaded so far; rowsInserted takes up from here when more
    // arrive.
    m_summedRows = m_model ? m_model->rowCount() : 0;
    if (!m_sums.isEmpty() && m_summedRows > 0)
        addSums(0, m_summedRows - 1);
    m_dirty = false;
}

QVariant GridFooterValues::value(int column) const
{
    const GridColumn* s = m_columns.at(column);
    if (!s)
        return {};
    switch (s->footer) {
    case GridColumn::FooterKind::None:
        return {};
    case GridColumn::FooterKind::Text:
        return s->footerText;
    case GridColumn::FooterKind::Value:
        return s->footerValue;
    case GridColumn::FooterKind::Sum:
        ensureSums();
        // Rows that are all null in this column give an empty footer rather than 0, while a model
        // without rows gives 0. Values 1.5, null and 2 give 3.5 with two filled.
        if (m_summedRows > 0 && m_filled.value(column) == 0)
            return {};
        return double(m_sums.value(column, 0.0L));
    }
    return {};
}

QString GridFooterValues::text(int column) const
{
    const GridColumn* s = m_columns.at(column);
    if (!s || s->footer == GridColumn::FooterKind::None)
        return {};
    if (s->footer == GridColumn::FooterKind::Text)
        return s->footerText;
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    // A kept value that is not a number, such as a ready-made text, is shown as it is and skips
    // the number rules below.
    if (s->footer == GridColumn::FooterKind::Value && !GridValue::isNumeric(v))
        return v.toString();
    // The formatter comes first, then fixed decimals, then the cells' own rule; grouping is
    // ignored when a formatter is set.
    if (s->footerFormatter)
        return s->footerFormatter(v.toDouble());
    if (s->footerDecimals >= 0)
        return GridValue::formatNumber(v.toDouble(), s->footerDecimals, s->footerGroupDigits);
    // The same rule as the column's cells, so a footer never reads differently from its lines.
    QString text = m_columns.numberText(column, v.toDouble());
    if (s->footerGroupDigits)
        text = GridValue::groupDigits(text);
    return text;
}

// The column's own cell alignment is not consulted: a centred column still has its sum at the
// right unless footerAlignment says otherwise.
Qt::Alignment GridFooterValues::alignment(int column) const
{
    const GridColumn* s = m_columns.at(column);
    if (s && s->footerAlignment)
        return *s->footerAlignment;
    if (s && s->footer == GridColumn::FooterKind::Text)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace ostrel
