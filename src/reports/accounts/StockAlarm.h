#pragma once
#include "data/Keyset.h"

#include <QString>
#include <QStringList>

namespace ostrel {

// The products below their minimum or above their maximum stock. A product
// whose stock or limit is empty is never listed.
namespace StockAlarm {
enum class Kind { BelowMinimum, AboveMaximum };
// The columns of the list, in order.
QStringList fields();
// The list: fixed text, no parameters, read in order().
QString statement(Kind kind);
// By category, then the product's key.
Keyset order();
// The title of the list and its export.
QString title(Kind kind);
} // namespace StockAlarm

} // namespace ostrel
