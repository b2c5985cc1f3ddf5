#include "domain/NoteFields.h"

#include "core/StockQuantity.h"

namespace ostrel {

namespace {
std::optional<double> number(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}
} // namespace

StockLine StockLine::fromRow(const QVariantMap& row)
{
    StockLine line;
    line.productCode = row.value(NoteField::ProductCode).toString();
    line.quantity = number(row.value(NoteField::Quantity));
    line.loose = number(row.value(NoteField::Loose));
    line.piecesPerUnit = number(row.value(NoteField::PiecesPerUnit));
    line.orderNumber = row.value(NoteField::OrderNumber).toString();
    return line;
}

std::optional<double> StockLine::stockQuantity() const
{
    return lineStockQuantity(quantity, loose, piecesPerUnit);
}

} // namespace ostrel
