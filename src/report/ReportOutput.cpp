#include "report/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace ostrel::report {

namespace {

OutputResult failure(const QString& message)
{
    OutputResult r;
    r.ok = false;
    r.error = message;
    return r;
}

QPageSize pageSizeOf(const PreparedReport& report)
{
    const double w = report.page.pageWidthMm(), h = report.page.pageHeightMm();
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

OutputResult ReportOutput::writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("ostrel"));
        writer.setPageSize(pageSizeOf(report));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return failure(QStringLiteral("%1: the PDF cannot be started").arg(path));
        }
        const double s = writer.resolution() / 25.4;
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            PagePainter::paint(painter, report.pages.at(i), report.page, s);
        }
        painter.end();
    }
    if (!file.commit())
        return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, file.errorString()));
    OutputResult r;
    r.files.append(path);
    return r;
}

QImage ReportOutput::renderPage(const PreparedReport& report, int pageIndex, int dpi, const PaintOptions& options)
{
    if (pageIndex < 0 || pageIndex >= report.pages.size() || dpi <= 0)
        return {};
    const PreparedPage& page = report.pages.at(pageIndex);
    const double s = dpi / 25.4;
    QImage img(int(std::ceil(page.widthMm * s)), int(std::ceil(page.heightMm * s)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    PagePainter::paint(p, page, report.page, s, options);
    p.end();
    return img;
}

OutputResult ReportOutput::writeImages(const PreparedReport& report, const QString& path, int dpi)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    QByteArray format;
    if (suffix == u"png") format = "PNG";
    else if (suffix == u"jpg" || suffix == u"jpeg") format = "JPEG";
    else return failure(QStringLiteral("%1: images are written as .png or .jpg").arg(path));

    OutputResult r;
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString target = report.pages.size() == 1
            ? path
            : fi.dir().filePath(QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(i + 1).arg(fi.suffix()));
        const QImage img = renderPage(report, i, dpi);
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !img.save(&file, format.constData(), format == "JPEG" ? 92 : -1)
            || !file.commit())
            return failure(QStringLiteral("%1 cannot be written (%2)").arg(target, file.errorString()));
        r.files.append(target);
    }
    return r;
}

namespace {

// Positions closer than this (mm) fall into the same spreadsheet column or row.
constexpr double gridSnapMm = 1.0;

int snapIndex(const std::vector<double>& edges, double v)
{
    int best = 0;
    for (int i = 0; i < int(edges.size()); ++i)
        if (edges[i] <= v + gridSnapMm / 2)
            best = i;
    return best;
}

std::vector<double> clusterEdges(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    for (double v : values)
        if (out.empty() || v - out.back() >= gridSnapMm)
            out.push_back(v);
    return out;
}

bool isPlainNumber(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9]\\d{0,14})(\\.\\d{1,8})?$"));
    return re.match(s).hasMatch();
}

} // namespace

OutputResult ReportOutput::writeXlsx(const PreparedReport& report, const QString& path)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));

    // Columns from the left edges of all texts; rows from their top edges, page after page.
    std::vector<double> lefts;
    for (const PreparedPage& pg : report.pages)
        for (const PlacedItem& it : pg.items)
            if (it.kind == PlacedItem::Kind::Text && it.printable && !it.text.isEmpty())
                lefts.push_back(it.rect.left());
    const std::vector<double> cols = clusterEdges(lefts);

    const QFileInfo fi(path);
    // libxlsxwriter writes to a path of its own; write next to the target and rename into place.
    QTemporaryFile tmp(fi.dir().filePath(fi.fileName() + QStringLiteral(".XXXXXX")));
    if (!tmp.open())
        return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, tmp.errorString()));
    const QString tmpPath = tmp.fileName();
    tmp.close();

    lxw_workbook* wb = workbook_new(QFile::encodeName(tmpPath).constData());
    if (!wb)
        return failure(QStringLiteral("%1 cannot be written").arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < int(cols.size()); ++c) {
        const double next = c + 1 < int(cols.size()) ? cols[c + 1] : cols[c] + 25;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(2.0, (next - cols[c]) / 1.9), nullptr);
    }

    int rowBase = 0;
    for (const PreparedPage& pg : report.pages) {
        std::vector<double> tops;
        for (const PlacedItem& it : pg.items)
            if (it.kind == PlacedItem::Kind::Text && it.printable && !it.text.isEmpty())
                tops.push_back(it.rect.top());
        const std::vector<double> rows = clusterEdges(tops);
        for (int r = 0; r < int(rows.size()); ++r) {
            const double next = r + 1 < int(rows.size()) ? rows[r + 1] : rows[r] + 6;
            worksheet_set_row(ws, lxw_row_t(rowBase + r), std::max(10.0, (next - rows[r]) * 72 / 25.4), nullptr);
        }
        // Two texts landing in one cell are joined rather than one overwriting the other.
        QMap<std::pair<int, int>, QString> cells;
        for (const PlacedItem& it : pg.items) {
            if (it.kind != PlacedItem::Kind::Text || !it.printable || it.text.isEmpty())
                continue;
            const auto key = std::make_pair(rowBase + snapIndex(rows, it.rect.top()), snapIndex(cols, it.rect.left()));
            QString& cell = cells[key];
            cell = cell.isEmpty() ? it.text : cell + QLatin1Char(' ') + it.text;
        }
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const QString text = it.value();
            lxw_error e;
            if (isPlainNumber(text)) {
                e = worksheet_write_number(ws, lxw_row_t(it.key().first), lxw_col_t(it.key().second), text.toDouble(), nullptr);
            } else {
                // Always a string: a text starting with = + - @ stays text, never a formula.
                const QByteArray utf8 = text.toUtf8();
                e = worksheet_write_string(ws, lxw_row_t(it.key().first), lxw_col_t(it.key().second), utf8.constData(), nullptr);
            }
            if (e != LXW_NO_ERROR) {
                workbook_close(wb);
                QFile::remove(tmpPath);
                return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, QString::fromUtf8(lxw_strerror(e))));
            }
        }
        rowBase += int(rows.size()) + 1;
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, QString::fromUtf8(lxw_strerror(e))));
    }
    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmpPath);
        return failure(QStringLiteral("%1 cannot be written").arg(path));
    }
    tmp.setAutoRemove(false);
    OutputResult r;
    r.files.append(path);
    return r;
}

QString ReportPrinter::resolvePrinterName(const PreparedReport& report, const PrintOptions& options)
{
    if (!options.printerName.isEmpty())
        return options.printerName;
    if (!report.page.printerName.isEmpty())
        return report.page.printerName;
    return QPrinterInfo::defaultPrinterName();
}

OutputResult ReportPrinter::print(const PreparedReport& report, const PrintOptions& options)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to print: the report has no pages"));
    const QString name = resolvePrinterName(report, options);
    if (name.isEmpty())
        return failure(QStringLiteral("No printer is installed on this computer."));
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return failure(QStringLiteral("The printer \"%1\" does not exist on this computer.").arg(name));
    QPrinter printer(info, QPrinter::HighResolution);
    return printTo(printer, report, options);
}

OutputResult ReportPrinter::printTo(QPrinter& printer, const PreparedReport& report, const PrintOptions& options)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to print: the report has no pages"));
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(report));
    printer.setPageOrientation(QPageLayout::Portrait);   // the page size already carries the orientation
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setCopyCount(options.copies > 0 ? options.copies : report.page.copies);
    printer.setDocName(QStringLiteral("ostrel"));
    QPainter painter;
    if (!painter.begin(&printer))
        return failure(QStringLiteral("The printer \"%1\" cannot print now.").arg(printer.printerName()));
    const double s = printer.resolution() / 25.4;
    PaintOptions po;
    po.offsetMm = options.offsetMm;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return failure(QStringLiteral("The printer \"%1\" stopped after page %2.").arg(printer.printerName()).arg(i));
        }
        PagePainter::paint(painter, report.pages.at(i), report.page, s, po);
    }
    painter.end();
    return {};
}

} // namespace ostrel::report
