/*
 * Turns a value into bar, hexagon, disc and text shapes in millimetres, by letting zint encode it
 * and then scaling zint's vector drawing to the requested rectangle. Encoding must succeed before
 * the vector drawing is made, and the scales must be settled before any shape is copied out. The
 * minimum width query runs the same path with a tiny box and reads back the width the symbol was
 * given.
 */
#include "report/Barcode.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace ostrel::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int symbology(BarcodeType t)
{
    switch (t) {
    case BarcodeType::Code128:
        return BARCODE_CODE128;
    case BarcodeType::Ean13:
        return BARCODE_EANX;
    case BarcodeType::Code39:
        return BARCODE_CODE39;
    case BarcodeType::QrCode:
        return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

} // namespace

BarcodeResult makeBarcode(BarcodeType type, const QString& value, const QSizeF& sizeMm, bool showText)
{
    BarcodeResult out;
    // Nothing to draw is not an error: the result has no shapes, an empty error and width 0.
    if (value.isEmpty() || sizeMm.width() <= 0 || sizeMm.height() <= 0)
        return out;
    // zint's EANX picks the symbol by length, so a shorter value could come out as another EAN
    // kind. Only the length is checked here; non-digits are left for zint to refuse.
    if (type == BarcodeType::Ean13 && (value.size() < 12 || value.size() > 13)) {
        out.error = QStringLiteral("EAN-13 needs 12 or 13 digits, got \"%1\"").arg(value);
        return out;
    }
    // Owns the symbol on every return path. The vector lists read below belong to it, so shapes
    // are copied into the result.
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    sym->symbology = symbology(type);
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = (showText && type != BarcodeType::QrCode) ? 1 : 0;
    sym->whitespace_width = 0;
    const QByteArray data = value.toUtf8();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromUtf8(sym->errtxt);
        return out;
    }
    rc = ZBarcode_Buffer_Vector(sym.get(), 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        out.error = QString::fromUtf8(sym->errtxt);
        return out;
    }
    const zint_vector* v = sym->vector;
    if (v->width <= 0 || v->height <= 0)
        return out;

    // Linear symbols fill the rectangle; a matrix symbol keeps square modules, centred.
    double sx = sizeMm.width() / v->width;
    double sy = sizeMm.height() / v->height;
    double ox = 0, oy = 0;
    out.widthMm = sizeMm.width();
    if (type != BarcodeType::QrCode) {
        double narrowest = 0;
        for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
            if (r->colour != 8 && r->width > 0 && (narrowest == 0 || r->width < narrowest))
                narrowest = r->width;
        // The tolerance keeps a box of exactly the minimum width from being widened through
        // rounding.
        if (narrowest > 0 && narrowest * sx < minimumModuleMm - 1e-9) {
            sx = minimumModuleMm / narrowest;
            out.widthMm = v->width * sx;
        }
    }
    if (type == BarcodeType::QrCode) {
        // A 50 x 50 symbol in a 40 x 20 mm box gets scale 0.4 and starts 10 mm from the left;
        // widthMm stays 40.
        const double s = std::min(sx, sy);
        ox = (sizeMm.width() - v->width * s) / 2;
        oy = (sizeMm.height() - v->height * s) / 2;
        sx = sy = s;
    }
    // Human-readable text keeps a legible size when a short box squeezes the bars: it takes a
    // quarter of the height at most (and never runs wider than the symbol); bars get the rest.
    int textChars = 0;
    for (const zint_vector_string* t = v->strings; t; t = t->next)
        textChars += t->length;
    double textMm = 0;
    double barScaleY = sy;
    if (textChars > 0 && type != BarcodeType::QrCode) {
        double barsBottom = 0;
        for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
            barsBottom = std::max(barsBottom, double(r->y + r->height));
        // With 13 characters in a 50 x 20 mm box, the text is min(5, 6.2) = 5 mm and the longest
        // bars end at 20 - 6.25 = 13.75 mm.
        textMm = std::min(sizeMm.height() * 0.25, out.widthMm / (textChars * 0.62));
        if (barsBottom > 0)
            barScaleY = (sizeMm.height() - textMm * 1.25) / barsBottom;
    }
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) // white: the background shows through
            continue;
        out.shapes.bars.append(QRectF(ox + r->x * sx, oy + r->y * barScaleY, r->width * sx, r->height * barScaleY));
    }
    for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next) {
        QPolygonF poly;
        const double rad = h->diameter / 2;
        for (int k = 0; k < 6; ++k) {
            // Rotation 0 or 180 puts corners at top and bottom; otherwise the first corner points
            // right.
            const double a = (M_PI / 3) * k + (h->rotation == 0 || h->rotation == 180 ? M_PI / 6 : 0);
            poly << QPointF(ox + (h->x + rad * std::cos(a)) * sx, oy + (h->y + rad * std::sin(a)) * sy);
        }
        out.shapes.hexagons.append(poly);
    }
    for (const zint_vector_circle* c = v->circles; c; c = c->next) {
        if (c->colour)
            continue;
        const double r = c->diameter / 2;
        out.shapes.discs.append(QRectF(ox + (c->x - r) * sx, oy + (c->y - r) * sy, 2 * r * sx, 2 * r * sy));
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        BarcodeShapes::Text t;
        t.base = QPointF(ox + s->x * sx, sizeMm.height() - textMm * 0.2);
        t.sizeMm = textMm;
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        t.align = s->halign;
        out.shapes.texts.append(t);
    }
    return out;
}

double minimumBarcodeWidthMm(BarcodeType type, const QString& value)
{
    if (type == BarcodeType::QrCode)
        return 0;
    // A box 0.01 mm wide always forces the widening: 200 units with a narrowest bar of 2 give 200
    // * 0.25 / 2 = 25 mm.
    const BarcodeResult r = makeBarcode(type, value, QSizeF(0.01, 10), false);
    return r.error.isEmpty() ? r.widthMm : 0;
}

} // namespace ostrel::report
