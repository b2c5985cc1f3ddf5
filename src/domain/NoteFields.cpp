/*
 * Reads a note line's row into a StockLine, keeping an empty number apart from a zero up to the
 * stock calculation.
 */
#include "domain/NoteFields.h"

#include "core/StockQuantity.h"

namespace ostrel {

std::optional<double> storedNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    // A stored 0 stays a number, and text that cannot be read as one also becomes 0 rather than
    // nullopt.
    return v.toDouble();
}

StockLine StockLine::fromRow(const QVariantMap& row)
{
    StockLine line;
    line.productCode = row.value(NoteField::ProductCode).toString();
    line.quantity = storedNumber(row.value(NoteField::Quantity));
    line.loose = storedNumber(row.value(NoteField::Loose));
    line.piecesPerUnit = storedNumber(row.value(NoteField::PiecesPerUnit));
    // Not among columns(): a row read with that list leaves this empty.
    line.orderNumber = row.value(NoteField::OrderNumber).toString();
    return line;
}

std::optional<double> StockLine::stockQuantity() const
{
    return lineStockQuantity(quantity, loose, piecesPerUnit);
}

} // namespace ostrel
