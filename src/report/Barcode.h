#pragma once

// Barcodes through zint's vector output, scaled into a rectangle in millimetres.

#include "report/Layout.h"
#include "report/Prepared.h"

namespace ostrel::report {

struct BarcodeResult {
    BarcodeShapes shapes;
    QString error; // zint's message when the value cannot be encoded
};

// Linear symbols stretch to the rectangle; matrix symbols (QR) stay square and centred.
BarcodeResult makeBarcode(BarcodeType type, const QString& value, const QSizeF& sizeMm, bool showText);

} // namespace ostrel::report
