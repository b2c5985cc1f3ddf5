#pragma once

// The report the rest of the program prints with: load a layout, fill named objects, bind data
// sources, register functions, prepare pages. Changes made by name (text, visibility, format...)
// go into an override map applied at preparation; the loaded layout stays as it was loaded, so
// the designer still sees and saves the stored layout.
//
//   Report r;
//   if (!r.loadFromData(bytes, formatName)) { show(r.errorString()); return; }
//   r.setText("number", number);           // false when the layout lacks the object: skipped
//   r.bindSource(DataSource::fromRow("header", headerRow));
//   r.bindSource(DataSource::fromQuery("lines", linesQuery));
//   r.registerFunction("InWords", amountInWords);
//   PreparedReport pages = r.prepare();

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/Layout.h"
#include "report/Prepared.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <optional>

namespace ostrel::report {

class Report {
public:
    Report();

    // Replaces the loaded layout and drops every override. On failure nothing is loaded and
    // errorString() names the source ("Layout <source>: ..."). Sources and functions stay.
    bool loadFromData(const QByteArray& bytes, const QString& sourceName);
    bool loadFromFile(const QString& path);
    void setLayout(const Layout& layout);
    QString errorString() const { return m_error; }

    // Empty layout, no overrides. Bound sources and registered functions are kept: they belong
    // to the program, not to one print.
    void clear();
    bool isLoaded() const { return m_loaded; }

    const Layout& layout() const { return m_layout; } // as loaded
    Layout effectiveLayout() const;                   // with the overrides applied

    // Object lookup ignoring ASCII case. The setters return false (and change nothing) when
    // the layout has no such object, so callers can skip objects a layout lacks.
    bool hasObject(const QString& name) const;
    const LayoutObject* findObject(const QString& name) const;
    bool setText(const QString& name, const QString& text);
    bool setPicture(const QString& name, const QImage& picture);
    bool setVisible(const QString& name, bool visible);
    bool setPrintable(const QString& name, bool printable);
    bool setDisplayFormat(const QString& name, const QString& format);
    bool setBarcodeValue(const QString& name, const QString& value);
    // Moves or resizes an object (mm, relative to its band): a column left out gives its room
    // to the others.
    bool setGeometry(const QString& name, const QRectF& rect);
    // Leaves a band (by name, ASCII case ignored) out of the pages: its space goes too.
    // False when the layout has no such band.
    bool setBandVisible(const QString& name, bool visible);
    void clearOverrides();

    // The report as several sheets of the same layout, each with texts of its own (by object
    // name, ASCII case ignored) over the overrides: a fixed-row form continued on further
    // sheets. prepare() lays out every sheet in turn, one after the other. Empty: one sheet.
    // Cleared with the overrides.
    void setSheetTexts(const QList<QHash<QString, QString>>& sheets);
    int sheetCount() const { return std::max(1, int(m_sheets.size())); }

    // A source with the same name (ignoring ASCII case) replaces the earlier one.
    void bindSource(const DataSource& source);
    void unbindSource(const QString& name);
    const DataSource* source(const QString& name) const;
    QStringList sourceNames() const;

    // Functions are looked up ignoring ASCII case; a registered name hides a built-in one.
    void registerFunction(const QString& name, ReportFunction fn);

    // Lays the report out into pages. Wrapped text is measured with fonts when a
    // QGuiApplication exists (offscreen is enough), else estimated. Unknown sources/fields
    // print as empty text and are listed in the result's warnings (the designer shows them).
    PreparedReport prepare() const;

    // Problems of the layout against the bound sources, for the designer: every object is
    // checked, also those on bands that print no row (an unknown source or field, an
    // expression that cannot be read, a master band bound to no source), each message naming
    // the object or band.
    QStringList checkReferences() const;

    // An object a long value would not fit well, for the designer to mark.
    struct FitProblem {
        QString object;  // its name
        QString message; // what does not fit, to follow the object's name
    };
    // Every text and barcode filled with a long test value: each [expression] by the kind of
    // field it names (a name, an address, an amount, the capitals of an amount), an object the
    // program fills by the text given for its name in `namedFills` (keys in ASCII lower case),
    // a barcode the program fills by its value there, a note-number barcode (one whose value
    // names 单号) by a 22-character number, other barcodes by 13 digits. A text the printing would have to shrink
    // below four fifths of its size, and a barcode that needs more width than its box to keep
    // its bars readable, are listed.
    QList<FitProblem> checkTestFill(const QHash<QString, QString>& namedFills = {}) const;

private:
    struct Override {
        std::optional<QString> text;
        std::optional<QImage> picture;
        std::optional<bool> visible;
        std::optional<bool> printable;
        std::optional<QString> format;
        std::optional<QString> barcodeValue;
        std::optional<QRectF> rect;
    };
    Override* overrideFor(const QString& name);
    PreparedReport prepareSheet(const QHash<QString, QString>& sheetTexts) const;

    Layout m_layout;
    bool m_loaded = false;
    QString m_error;
    QHash<QString, Override> m_overrides;      // ASCII-lower object name
    QHash<QString, QImage> m_pictureOverrides; // decoded pictures, ASCII-lower name
    QSet<QString> m_hiddenBands;               // ASCII-lower band names
    QList<QHash<QString, QString>> m_sheets;   // per sheet: ASCII-lower object name -> text
    QList<DataSource> m_sources;
    QHash<QString, ReportFunction> m_functions; // ASCII-lower name
};

} // namespace ostrel::report
