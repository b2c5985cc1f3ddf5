#pragma once

// The report layout: a plain value describing paper, bands and objects in millimetres.
// It is what the designer edits and what is stored (as JSON) in the layout store or a file.
// Nothing here knows about any particular document; texts refer to data by
// [source."field"] expressions that are resolved when the report is prepared.
//
// The stored form (all lengths in mm, defaults may be left out):
//   { "format": "ostrel-report", "version": 1, "name": "...",
//     "page": { "width": 210, "height": 297, "orientation": "portrait" | "landscape",
//               "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 },
//               "copies": 1, "printer": "", "background": "<base64 image>" },
//     "bands": [ { "name": "Lines", "type": "reportTitle" | "pageHeader" | "columnHeader" |
//                  "masterData" | "masterFooter" | "summary" | "pageFooter" | "overlay",
//                  "height": 8, "canGrow": false,
//                  "source": "lines", "fixedRows": 0, "columns": 1, "columnWidth": 0, "columnGap": 0,
//                  "objects": [ { "name": "amount", "type": "text" | "picture" | "barcode" | "line" | "rectangle",
//                                 "x": 0, "y": 0, "width": 30, "height": 8, "text": "[lines.\"amount\"]",
//                                 "font": { "family": "Noto Sans CJK SC", "size": 10, "bold": false,
//                                           "italic": false, "underline": false },
//                                 "color": "#000000", "background": "#f0f0f0",
//                                 "frame": { "left": true, "top": false, "right": true, "bottom": true,
//                                            "width": 0.2, "color": "#000000" },
//                                 "hAlign": "left" | "center" | "right" | "justify",
//                                 "vAlign": "top" | "center" | "bottom", "wordWrap": false, "cells": 0,
//                                 "visible": true, "printable": true, "format": "%2.2n",
//                                 "lineWidth": 0.2, "picture": "<base64 image>", "keepAspect": true,
//                                 "barcodeType": "code128" | "ean13" | "code39" | "qr", "showText": true } ] } ] }

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ostrel::report {

// Raised (or returned as a message) when a layout cannot be read: the message names the source
// (file path or the caller's label such as a format name) so the user knows which layout is broken.
class LayoutError : public std::runtime_error {
public:
    LayoutError(const QString& source, const QString& reason);
    QString source() const { return m_source; }
    QString reason() const { return m_reason; }
    QString message() const; // "Layout <source>: <reason>"

private:
    QString m_source;
    QString m_reason;
};

// A font as stored in a layout; size in points.
struct FontSpec {
    QString family = QStringLiteral("Noto Sans CJK SC");
    double sizePt = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// Frame lines drawn around an object's rectangle.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double widthMm = 0.2;
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame&) const = default;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

enum class ObjectKind { Text, Picture, Barcode, Line, Rectangle };

// Barcode symbologies we offer in layouts (painted through zint).
enum class BarcodeType { Code128, Ean13, Code39, QrCode };

// One object on a band. Position is relative to the band's top-left corner, in millimetres.
// For a line, the line runs from rect.topLeft() to rect.bottomRight() (a zero width or height
// gives a vertical or horizontal line).
struct LayoutObject {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;  // mm, relative to the band
    QString text; // text: literal text with [expressions]; barcode: value expression;
                  // picture: optional [expression] giving image bytes
    FontSpec font;
    QColor color = Qt::black; // text colour, or line colour for lines and rectangles
    QColor background;        // invalid = transparent
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    // > 0: one character per cell, this many equal cells across the object (the digit
    // boxes of a pre-printed amount column); the text sits at the right end of the cells
    // unless aligned left, each character centred in its cell.
    int cells = 0;
    bool visible = true;      // hidden objects are not placed at all
    bool printable = true;    // non-printable objects show in preview only
    QString displayFormat;    // "%2.2n", "%2.0f", "%g", or a date pattern such as "yyyy-MM-dd"
    double lineWidthMm = 0.2; // lines and rectangles
    QByteArray picture;       // encoded image (PNG/JPEG bytes) for pictures
    bool keepAspect = true;   // pictures
    BarcodeType barcodeType = BarcodeType::Code128;
    bool barcodeShowText = true; // human-readable text under linear barcodes

    bool operator==(const LayoutObject&) const = default;
};

enum class BandKind {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // top of every page
    ColumnHeader, // above the data rows, repeated on every page that continues the rows
    MasterData,   // once per row of its data source
    MasterFooter, // once after the rows of the master band before it
    Summary,      // once, after all data
    PageFooter,   // bottom of every page; its space is reserved first
    Overlay,      // drawn over every page, positioned from the top-left margin corner
};

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double heightMm = 10.0;
    // Master data only:
    QString source;             // name of the bound row list
    bool canGrow = false;       // rows grow to fit word-wrapped text
    int fixedRows = 0;          // > 0: exactly this many rows per page, blank rows pad the rest
    int columns = 1;            // > 1: cells placed across, then down (label sheets)
    double columnWidthMm = 0.0; // width of one cell; 0 = page width / columns
    double columnGapMm = 0.0;   // space between cells
    QList<LayoutObject> objects;

    bool operator==(const Band&) const = default;
};

struct PageSetup {
    double widthMm = 210.0; // paper as given (portrait); custom sizes allowed
    double heightMm = 297.0;
    bool landscape = false;
    double marginLeftMm = 10.0;
    double marginTopMm = 10.0;
    double marginRightMm = 10.0;
    double marginBottomMm = 10.0;
    int copies = 1;
    QString printerName;   // empty = the workstation's default printer
    QByteArray background; // scan of a pre-printed form: preview and designer only

    // Paper size after orientation.
    double pageWidthMm() const { return landscape ? heightMm : widthMm; }
    double pageHeightMm() const { return landscape ? widthMm : heightMm; }
    QRectF contentRectMm() const;

    bool operator==(const PageSetup&) const = default;
};

// The whole layout. Object names are unique ignoring ASCII letter case (empty names allowed).
struct Layout {
    static constexpr int FormatVersion = 1;
    static constexpr const char* FormatTag = "ostrel-report";

    QString name;
    PageSetup page;
    QList<Band> bands;

    // Parse; throws LayoutError naming `source` for invalid JSON, a foreign or newer format,
    // or inconsistent content (unknown band type, duplicate object name...).
    static Layout fromJson(const QByteArray& bytes, const QString& source);
    static Layout fromFile(const QString& path);

    QJsonObject toJsonObject() const;
    QByteArray toJson() const;
    // Written through QSaveFile: a failed write leaves the old file in place.
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    // ASCII-case-insensitive lookup; nullptr when absent.
    const LayoutObject* findObject(const QString& name) const;
    LayoutObject* findObject(const QString& name);
    const Band* findBand(const QString& name) const;
    // First of prefix1, prefix2, ... that no object uses (ignoring ASCII case): names for new objects.
    QString uniqueObjectName(const QString& prefix) const;

    bool operator==(const Layout&) const = default;
};

// ASCII-only case folding: names like "M1" and "m1" are the same object; other letters are kept.
QString asciiLower(const QString& s);
bool equalsIgnoringAsciiCase(const QString& a, const QString& b);

QString bandKindName(BandKind k);
std::optional<BandKind> bandKindFromName(const QString& s);
QString barcodeTypeName(BarcodeType t);
std::optional<BarcodeType> barcodeTypeFromName(const QString& s);

} // namespace ostrel::report
