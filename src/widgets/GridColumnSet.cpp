/*
 * Joins declarations kept by field name with the column positions of the current model. resolve()
 * records which field each column holds, and at() goes from position to name to declaration;
 * kindAt, numberText and declaresNumbers all build on it. After the model's columns change,
 * resolve() must run before any lookup by position, or the answers belong to the old layout.
 */
#include "widgets/GridColumnSet.h"

#include "core/NumberText.h"

#include <QAbstractItemModel>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>

namespace ostrel {

QString GridColumnSet::fieldNameOf(const QAbstractItemModel* model, int column)
{
    if (!model)
        return {};
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model)) {
        const QSqlRecord rec = sql->record();
        // Columns beyond the query's record fall through to the header names below.
        if (column < rec.count())
            return rec.fieldName(column);
    }
    const QString named = model->headerData(column, Qt::Horizontal, FieldNameRole).toString();
    if (!named.isEmpty())
        return named;
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void GridColumnSet::declare(const QList<GridColumn>& columns, bool unlistedVisible)
{
    m_declared.clear();
    m_unlistedVisible = unlistedVisible;
    for (const GridColumn& c : columns) {
        // A field listed twice keeps its last declaration.
        GridColumn& d = m_declared[c.field] = c;
        // Made explicit because isVisible() falls back to m_unlistedVisible, which would hide a
        // listed field that says nothing.
        if (!unlistedVisible && !d.visible)
            d.visible = true;
    }
}

// The reference points into the hash, so use it before another declaration is added. A field added
// here while unlisted ones are hidden stays hidden until its visible is set.
GridColumn& GridColumnSet::edit(const QString& field)
{
    auto it = m_declared.find(field);
    if (it == m_declared.end()) {
        it = m_declared.insert(field, GridColumn{});
        it->field = field;
    }
    return *it;
}

const GridColumn* GridColumnSet::find(const QString& field) const
{
    auto it = m_declared.constFind(field);
    return it == m_declared.constEnd() ? nullptr : &*it;
}

GridColumn GridColumnSet::value(const QString& field) const
{
    if (const GridColumn* c = find(field))
        return *c;
    GridColumn plain;
    plain.field = field;
    return plain;
}

bool GridColumnSet::isVisible(const GridColumn* column) const
{
    // The first test asks whether visible is set, not whether it is true, so an explicit false
    // still hides.
    return column && column->visible ? *column->visible : m_unlistedVisible;
}

void GridColumnSet::resolve(const QAbstractItemModel* model)
{
    m_fields.clear();
    const int n = model ? model->columnCount() : 0;
    m_fields.reserve(n);
    for (int c = 0; c < n; ++c)
        m_fields.append(fieldNameOf(model, c));
}

const GridColumn* GridColumnSet::at(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return nullptr;
    return find(m_fields.at(column));
}

GridColumn::Kind GridColumnSet::kindAt(int column) const
{
    const GridColumn* c = at(column);
    return c ? c->kind : GridColumn::Kind::Plain;
}

void GridColumnSet::setPriceDecimals(int decimals)
{
    // Out-of-range requests are pulled in: -1 gives 0 and 12 gives 8.
    m_priceDecimals = std::clamp(decimals, 0, 8);
}

QString GridColumnSet::numberText(int column, double value) const
{
    const GridColumn* c = at(column);
    switch (c ? c->number : GridColumn::Number::Auto) {
    case GridColumn::Number::Price:
        return fixedDecimal(value, m_priceDecimals);
    case GridColumn::Number::Amount:
        return fixedDecimal(value, 2);
    case GridColumn::Number::Auto:
    case GridColumn::Number::AsTyped:
        break;
    }
    return plainNumber(value);
}

// AsTyped counts as declared although numberText treats it like Auto: it makes the delegate accept
// only numbers, even in empty cells.
bool GridColumnSet::declaresNumbers(int column) const
{
    const GridColumn* c = at(column);
    return c && c->number != GridColumn::Number::Auto;
}

} // namespace ostrel
