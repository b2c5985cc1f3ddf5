#pragma once

// Prepared pages: what would be printed, as plain data. Every output (preview, printer, PDF,
// images, spreadsheet) paints or reads these same pages, and tests assert on them directly.
// All coordinates are millimetres from the top-left corner of the paper.

#include "report/Layout.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QString>

namespace ostrel::report {

// Barcode drawn as vector shapes in millimetres relative to the item's rectangle.
struct BarcodeShapes {
    // Text on a baseline point; align 0 centres on it, 1 starts at it, 2 ends at it.
    struct Text {
        QPointF base;
        double sizeMm = 0;
        QString text;
        int align = 0;
    };
    QList<QRectF> bars;        // filled rectangles
    QList<QPolygonF> hexagons; // filled hexagons (MaxiCode-like symbols)
    QList<QRectF> discs;       // filled circles by bounding box
    QList<Text> texts;         // human-readable text
    bool isEmpty() const { return bars.isEmpty() && hexagons.isEmpty() && discs.isEmpty(); }
};

struct PlacedItem {
    enum class Kind { Text, Picture, Barcode, Line, Rectangle };

    Kind kind = Kind::Text;
    QString objectName;
    QRectF rect;           // mm on the page
    bool printable = true; // false: preview only

    // Text (also frame and background for text, pictures and rectangles)
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    QColor background;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    int cells = 0; // > 0: one character per cell (LayoutObject::cells)

    QImage image; // pictures
    bool keepAspect = true;

    QLineF line;              // lines, mm on the page
    double lineWidthMm = 0.2; // lines and rectangle outlines

    BarcodeShapes barcode; // barcodes
    QString barcodeValue;
};

struct PreparedPage {
    double widthMm = 210;
    double heightMm = 297;
    QList<PlacedItem> items;

    // Items whose object name matches ignoring ASCII case, in placement order (pointers into
    // this page: keep the PreparedReport alive while using them).
    QList<const PlacedItem*> itemsNamed(const QString& name) const;
    // Texts of the named items, in placement order (handy in tests and exports).
    QStringList textsOf(const QString& name) const;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    PageSetup page;       // paper, copies, printer and form background of the layout
    QStringList warnings; // unknown sources or fields, bad barcode values...

    bool isEmpty() const { return pages.isEmpty(); }
};

} // namespace ostrel::report

class QFont;
namespace ostrel::report {
// The QFont for a layout font, with a CJK family as fallback so Chinese text never prints as boxes.
QFont toQFont(const FontSpec& spec);
// Height in mm that `text` needs when wrapped into `widthMm` (word boundaries, else anywhere).
double wrappedTextHeightMm(const QString& text, const FontSpec& font, double widthMm);
// Size in mm a placed text takes as it is drawn (its widest line with the side insets, and the
// height of its lines), for the item's font, width and wrapping.
QSizeF drawnTextSizeMm(const PlacedItem& item);
// Whether the drawn text stays inside the item's rectangle.
bool textFitsBox(const PlacedItem& item);
// Makes a placed text fit its rectangle, so no figure or word is ever cut off: a number gets a
// smaller font on one line; other text wraps onto more lines when the box is tall enough for
// them, and gets a smaller font otherwise (the largest size at which it fits either way).
void fitTextToBox(PlacedItem& item);
// Whether a text reads as a figure (amount, quantity, price, percentage), which must never wrap.
bool looksLikeNumber(const QString& text);
} // namespace ostrel::report
