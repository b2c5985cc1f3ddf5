#pragma once
#include "widgets/GridColumn.h"

#include <QHash>
#include <QStringList>

class QAbstractItemModel;

namespace ostrel {

// What the window declared per field, and which field each model column holds.
// The declarations are kept by name across model resets; the column map is
// rebuilt whenever the model's columns may have changed.
class GridColumnSet {
public:
    // A model that is not a QSqlQueryModel can name its fields with this header role;
    // otherwise the header's display text is the field name.
    static constexpr int FieldNameRole = Qt::UserRole + 0x0f1e;
    static QString fieldNameOf(const QAbstractItemModel* model, int column);

    // ---- declarations, by field
    // Replaces every declaration. With `unlistedVisible` false, fields the list does
    // not name are hidden and the listed ones shown unless they say otherwise.
    void declare(const QList<GridColumn>& columns, bool unlistedVisible = true);
    GridColumn& edit(const QString& field); // adds a plain declaration when there is none
    const GridColumn* find(const QString& field) const;
    GridColumn value(const QString& field) const; // a plain one when there is none
    // Shown when the declaration does not say.
    bool visibleByDefault() const { return m_unlistedVisible; }
    bool isVisible(const GridColumn* column) const;

    // ---- model columns
    void resolve(const QAbstractItemModel* model);
    const QStringList& fields() const { return m_fields; }
    int columnOf(const QString& field) const { return m_fields.indexOf(field); }
    QString fieldOf(int column) const { return m_fields.value(column); }
    const GridColumn* at(int column) const; // null: nothing declared for that column
    GridColumn::Kind kindAt(int column) const;

    // ---- numbers
    // Decimals of Price columns (the company's unit-price decimals); 2 until set.
    void setPriceDecimals(int decimals);
    int priceDecimals() const { return m_priceDecimals; }
    // A number of this column as its cells show it.
    QString numberText(int column, double value) const;
    // True when the column holds numbers by declaration (its cells may still be empty).
    bool declaresNumbers(int column) const;

private:
    QHash<QString, GridColumn> m_declared;
    QStringList m_fields;
    bool m_unlistedVisible = true;
    int m_priceDecimals = 2;
};

} // namespace ostrel
