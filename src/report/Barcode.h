#pragma once

// Barcodes through zint's vector output, scaled into a rectangle in millimetres.

#include "report/Layout.h"
#include "report/Prepared.h"

namespace ostrel::report {

// Narrowest bar (one module) of a linear symbol: scanners and 150 dpi printers still resolve it.
constexpr double minimumModuleMm = 0.25;

struct BarcodeResult {
    BarcodeShapes shapes;
    QString error;      // zint's message when the value cannot be encoded
    double widthMm = 0; // width the symbol takes: the rectangle's, or more where its bars need it
};

// Linear symbols stretch to the rectangle's width, but never so far that a bar is narrower than
// minimumModuleMm: a long value then takes more than the rectangle (widthMm says how much).
// Matrix symbols (QR) stay square and centred.
BarcodeResult makeBarcode(BarcodeType type, const QString& value, const QSizeF& sizeMm, bool showText);

// Width a linear symbol for `value` needs so its narrowest bar is minimumModuleMm (0 when it
// cannot be encoded; matrix symbols: 0).
double minimumBarcodeWidthMm(BarcodeType type, const QString& value);

} // namespace ostrel::report
