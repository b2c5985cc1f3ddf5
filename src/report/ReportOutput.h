#pragma once

// Outputs of prepared pages, all usable without any window: one painter that paints a page
// onto any QPainter, and writers for PDF, images, .xlsx and a printer. Every writer goes
// through QSaveFile or a temporary file renamed into place: a failure leaves no truncated file.

#include "report/Prepared.h"

#include <QPointF>
#include <QString>

class QPainter;
class QPrinter;

namespace ostrel::report {

struct PaintOptions {
    bool includeNonPrintable = false; // preview shows objects marked not printable
    bool drawBackground = false;      // the scanned form behind a pre-printed layout
    QPointF offsetMm;                 // per-printer alignment, used only when printing
};

// Paints one page with the painter's device coordinates mapped as pixelsPerMm * mm.
class PagePainter {
public:
    static void paint(QPainter& painter, const PreparedPage& page, const PageSetup& setup, double pixelsPerMm,
                      const PaintOptions& options = {});
};

struct OutputResult {
    bool ok = true;
    QString error;
    QStringList files; // files written
    QString printer;   // the printer the pages went to
    int pages = 0;     // pages printed or written (each copy once)
    explicit operator bool() const { return ok; }
};

class ReportOutput {
public:
    // One PDF with every page; fonts (CJK included) embedded, and text that copies and
    // searches as the ideographs printed. Exports to PDF should come here, not through a
    // PDF-format QPrinter.
    static OutputResult writePdf(const PreparedReport& report, const QString& path);
    // One image per page: "base.png" gives base.png for one page, base_1.png, base_2.png... for
    // several. Format from the suffix (png, jpg/jpeg).
    static OutputResult writeImages(const PreparedReport& report, const QString& path, int dpi = 150);
    static QImage renderPage(const PreparedReport& report, int pageIndex, int dpi, const PaintOptions& options = {});
    // Texts placed in a cell grid derived from their positions; pages stacked top to bottom.
    static OutputResult writeXlsx(const PreparedReport& report, const QString& path);
};

struct PrintOptions {
    QString printerName; // empty: the layout's printer, else the default printer
    int copies = 0;      // 0: the layout's copies
    QPointF offsetMm;    // this workstation's alignment for that printer
};

class ReportPrinter {
public:
    // Prints without a dialog. A printer that does not exist (or no printer at all) gives an
    // error and nothing is sent.
    static OutputResult print(const PreparedReport& report, const PrintOptions& options = {});
    // Paints onto a printer the caller has set up (print dialog in the preview, or tests with
    // a PDF-format printer). Paper comes from the layout; copies and offset from options.
    static OutputResult printTo(QPrinter& printer, const PreparedReport& report, const PrintOptions& options);
    // The printer print() would use: options, else layout, else default. Empty when none.
    static QString resolvePrinterName(const PreparedReport& report, const PrintOptions& options);
};

} // namespace ostrel::report
