/*
 * Turns prepared pages into a PDF, image files, an .xlsx sheet or a print job. PDF, images and
 * printing share PagePainter::paint and differ in the device and in the scale they pass, device
 * units per millimetre (resolution / 25.4); the spreadsheet is not painted but rebuilt as a cell
 * grid from the text positions. The PDF is first built in memory, because its glyph-to-text tables
 * are patched before the bytes reach the disk. Writers and printers report through OutputResult,
 * with a message on failure, while renderPage answers bad arguments with a null image. The state
 * kept between calls is the per-font cache of look-alike maps.
 */
#include "report/ReportOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <optional>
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

// The paper as a printer knows it: a layout of 210 x 297 mm is A4 (so the driver picks its A4
// tray), turned for landscape; any other size is a custom paper of exactly that size.
QPageLayout pageLayoutOf(const PreparedReport& report)
{
    const PageSetup& p = report.page;
    // FuzzyMatch lets a size that is off by a small rounding still count as the standard paper.
    const QPageSize size(QSizeF(p.widthMm, p.heightMm), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const bool wide = p.pageWidthMm() > p.pageHeightMm();
    const QSizeF portrait = size.size(QPageSize::Millimeter);
    // A size already wider than tall (continuous forms) is used as given, not turned again.
    const bool turn = portrait.width() <= portrait.height() ? wide : !wide;
    // A4 stored as 210 x 297 with a wide page gives Landscape. A form stored as 241 x 140 is
    // already wide, so a wide page keeps it as Portrait, which here means "not turned". Margins
    // are zero because the layout's own positions already place everything on the sheet.
    return QPageLayout(size, turn ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// CJK fonts map a radical (U+2E80..U+2FDF) and the ideograph it looks like to one glyph. The
// PDF writer maps each glyph back to the lowest such code point, so copying 户 out of the PDF
// gave ⼾ and searching for words with 户 found nothing. We map each radical to the ideograph that has
// the same glyph in the fonts used, and rewrite the PDF's glyph-to-text tables with it. Codes
// keep their length, so every offset in the file stays valid.
// The same holds for variants in CJK Extension A that fonts draw with the glyph of a common
// ideograph (㬵 and 胶): 胶 came out as 㬵.
using RadicalMap = QHash<char16_t, char16_t>;

// Code points that may share a glyph with a unified ideograph and sort before it: radicals
// (supplement and Kangxi) and Extension A.
constexpr std::pair<char16_t, char16_t> lookAlikeRanges[] = {{0x2E80, 0x2FDF}, {0x3400, 0x4DBF}};

bool isLookAlike(uint code)
{
    for (const auto& [first, last] : lookAlikeRanges)
        if (code >= first && code <= last)
            return true;
    return false;
}

// Builds the look-alike to ideograph map of one font by comparing glyph indexes, and caches it,
// since each build looks up some 28,000 characters. The reference points into the cache, and a
// later call may insert and move entries, so copy the map or finish with it before calling again.
const RadicalMap& radicalMapFor(const FontSpec& spec)
{
    static QHash<QString, RadicalMap> cache;
    // Size is left out of the key, since the character-to-glyph mapping is taken per family,
    // weight and slant. A family X gives "X|" when plain and "X|bi" when bold italic.
    const QString key = spec.family + QLatin1String(spec.bold ? "|b" : "|") + QLatin1String(spec.italic ? "i" : "");
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    RadicalMap map;
    const QRawFont raw = QRawFont::fromFont(toQFont(spec), QFontDatabase::SimplifiedChinese);
    if (raw.isValid()) {
        QList<char16_t> codes;
        for (const auto& [first, last] : lookAlikeRanges)
            for (char16_t c = first; c <= last; ++c)
                codes.append(c);
        QString lookAlikes;
        for (const char16_t c : codes)
            lookAlikes += QChar(c);
        // All these characters are single UTF-16 units, so glyph i belongs to codes[i]; the loop
        // below relies on that pairing.
        const QList<quint32> rg = raw.glyphIndexesForString(lookAlikes);
        // A glyph may stand for several of them at once (⻝ and ⾷ are both 食): each is mapped.
        QHash<quint32, QList<char16_t>> wanted;
        // Glyph 0 means the font lacks the character. Were it kept, a look-alike the font lacks
        // would be paired with the first ideograph it lacks too.
        for (int i = 0; i < rg.size() && i < codes.size(); ++i)
            if (rg[i] != 0)
                wanted[rg[i]].append(codes[i]);
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        const QList<quint32> ig = raw.glyphIndexesForString(ideographs);
        for (int i = 0; i < ig.size(); ++i) {
            const auto w = wanted.constFind(ig[i]);
            if (w == wanted.cend())
                continue;
            // Ideographs are visited in ascending order and the first match stays, so the lowest
            // code point wins when several share the glyph. The index gives the character back: i
            // = 0x1437 is 0x4E00 + 0x1437 = U+6237, 户.
            for (const char16_t radical : *w)
                if (!map.contains(radical))
                    map.insert(radical, char16_t(0x4E00 + i));
        }
    }
    // An invalid font also lands here, with an empty map, so it is not tried again.
    return *cache.insert(key, map);
}

// Edits the PDF bytes in place: finds the bfrange and bfchar sections, splits their lines into
// <hex> tokens and rewrites just the destination codes. The source tokens are glyph codes and must
// stay, even when their digits happen to look like a radical's code point. The search is on plain
// bytes, so it reaches tables stored uncompressed.
void unifyRadicalsInToUnicode(QByteArray& pdf, const RadicalMap& radicals)
{
    // Takes the positions of '<' and '>' of one token. For <2F3E> they are 5 apart, four digits
    // between them; longer tokens, such as surrogate pairs or several characters for one glyph,
    // are left alone.
    auto fixToken = [&](qsizetype open, qsizetype close) {
        if (close - open != 5)
            return; // only four-digit BMP codes
        bool ok = false;
        const uint code = QByteArray(pdf.constData() + open + 1, 4).toUInt(&ok, 16);
        if (!ok || !isLookAlike(code))
            return;
        const auto to = radicals.constFind(char16_t(code));
        if (to == radicals.cend())
            return;
        // Padding to four digits keeps the replacement exactly as long as what it overwrites:
        // <2F3E> becomes <6237>.
        const QByteArray hex = QByteArray::number(uint(*to), 16).toUpper().rightJustified(4, '0');
        memcpy(pdf.data() + open + 1, hex.constData(), 4);
    };
    for (const char* section : {"bfrange", "bfchar"}) {
        const QByteArray begin = QByteArray("begin") + section, end = QByteArray("end") + section;
        const bool isRange = qstrcmp(section, "bfrange") == 0;
        qsizetype pos = 0;
        while ((pos = pdf.indexOf(begin, pos)) >= 0) {
            const qsizetype stop = pdf.indexOf(end, pos);
            if (stop < 0)
                break;
            // Entries start on the line after the begin keyword. With no newline left, indexOf
            // gives -1, lineStart becomes 0 and the loop is skipped.
            qsizetype lineStart = pdf.indexOf('\n', pos) + 1;
            while (lineStart > 0 && lineStart < stop) {
                qsizetype lineEnd = pdf.indexOf('\n', lineStart);
                if (lineEnd < 0 || lineEnd > stop)
                    lineEnd = stop;
                QList<std::pair<qsizetype, qsizetype>> tokens;
                qsizetype bracket = -1;
                for (qsizetype i = lineStart; i < lineEnd; ++i) {
                    // Remembers how many tokens came before '[', which is the index of the first
                    // destination in the array form. In <0001> <0002> [<2F3E> <6237>] it is 2.
                    if (pdf.at(i) == '[' && bracket < 0)
                        bracket = qsizetype(tokens.size());
                    if (pdf.at(i) == '<') {
                        const qsizetype c = pdf.indexOf('>', i);
                        if (c < 0 || c > lineEnd)
                            break;
                        tokens.append({i, c});
                        // Continues after the closing '>', so the inside of a token is not scanned
                        // again.
                        i = c;
                    }
                }
                // In the array form each glyph of the range has a destination of its own, so each
                // can be changed independently.
                if (isRange && bracket >= 0) {
                    for (qsizetype t = bracket; t < tokens.size(); ++t)
                        fixToken(tokens[t].first, tokens[t].second);
                } else if (isRange && tokens.size() == 3
                           && pdf.mid(tokens[0].first, tokens[0].second - tokens[0].first)
                                  == pdf.mid(tokens[1].first, tokens[1].second - tokens[1].first)) {
                    // With one destination for a whole range, the codes count up from it, and
                    // changing it would shift each following character. It is therefore rewritten
                    // only when the range holds a single glyph, as in <0012> <0012> <2F3E>.
                    fixToken(tokens[2].first, tokens[2].second);
                } else if (!isRange && tokens.size() == 2) {
                    fixToken(tokens[1].first, tokens[1].second);
                }
                lineStart = lineEnd + 1;
            }
            // Resumes at the end keyword, so the search moves forward and does not find the same
            // section twice.
            pos = stop;
        }
    }
}

} // namespace

OutputResult ReportOutput::writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));
    // The inner block ends the painter, writer and buffer before the bytes are patched; the
    // document is complete only after painter.end().
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("ostrel"));
        writer.setPageLayout(pageLayoutOf(report));
        QPainter painter;
        if (!painter.begin(&writer))
            return failure(QStringLiteral("%1: the PDF cannot be started").arg(path));
        const double s = writer.resolution() / 25.4;
        for (int i = 0; i < report.pages.size(); ++i) {
            // Starting the painter already opens the first page, so a new one is asked for only
            // between pages; otherwise the PDF would begin with a blank sheet.
            if (i > 0)
                writer.newPage();
            PagePainter::paint(painter, report.pages.at(i), report.page, s);
        }
        painter.end();
    }
    // One merged map serves the whole file, because the patching step does not know which font a
    // table belongs to. It starts from the default font, copied since later calls may move cache
    // entries; where fonts disagree on a radical, the one met last wins.
    RadicalMap radicals = radicalMapFor(FontSpec());
    QSet<QString> seen;
    for (const PreparedPage& pg : report.pages) {
        for (const PlacedItem& it : pg.items) {
            if (it.kind != PlacedItem::Kind::Text)
                continue;
            const QString key = it.font.family + QString::number(it.font.bold) + QString::number(it.font.italic);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const RadicalMap& m = radicalMapFor(it.font);
            for (auto r = m.cbegin(); r != m.cend(); ++r)
                radicals.insert(r.key(), r.value());
        }
    }
    unifyRadicalsInToUnicode(bytes, radicals);
    QSaveFile file(path);
    // commit() is reached only after the full byte count was accepted. On any earlier failure the
    // save file is discarded and an existing target keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failure(QStringLiteral("%1 cannot be written (%2)").arg(path, file.errorString()));
    OutputResult r;
    r.files.append(path);
    r.pages = int(report.pages.size());
    return r;
}

QImage ReportOutput::renderPage(const PreparedReport& report, int pageIndex, int dpi, const PaintOptions& options)
{
    if (pageIndex < 0 || pageIndex >= report.pages.size() || dpi <= 0)
        return {};
    const PreparedPage& page = report.pages.at(pageIndex);
    const double s = dpi / 25.4;
    // Rounded up so that the last partial pixel of the page is kept: 210 x 297 mm at 150 dpi gives
    // 1241 x 1754 pixels.
    QImage img(int(std::ceil(page.widthMm * s)), int(std::ceil(page.heightMm * s)), QImage::Format_RGB32);
    // Stores the resolution in the image, in dots per metre (150 dpi is 5906), so programs that
    // honour it show the page at its real size.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new QImage holds uninitialised pixels, so the paper must be filled before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    PagePainter::paint(p, page, report.page, s, options);
    p.end();
    return img;
}

// Renders and commits the pages one by one, so when a later page fails, the images already written
// stay on disk.
OutputResult ReportOutput::writeImages(const PreparedReport& report, const QString& path, int dpi)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    QByteArray format;
    if (suffix == u"png")
        format = "PNG";
    else if (suffix == u"jpg" || suffix == u"jpeg")
        format = "JPEG";
    else
        return failure(QStringLiteral("%1: images are written as .png or .jpg").arg(path));

    OutputResult r;
    for (int i = 0; i < report.pages.size(); ++i) {
        // Numbers start at 1, and the suffix keeps the spelling of the given path: three pages to
        // base.PNG give base_1.PNG to base_3.PNG.
        const QString target =
            report.pages.size() == 1
                ? path
                : fi.dir().filePath(QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(i + 1).arg(fi.suffix()));
        const QImage img = renderPage(report, i, dpi);
        QSaveFile file(target);
        // A dpi of zero or less makes renderPage return a null image, which save() refuses, so it
        // ends here as a write failure. The -1 leaves the PNG setting to Qt.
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

// Index of the last edge not more than half a snap beyond v; edges must ascend. With edges 10 and
// 11.2, a text at 10.9 goes to 11.2 (11.2 <= 11.4) and one at 10.6 stays with 10. A value before
// the first edge, or an empty list, gives 0.
int snapIndex(const std::vector<double>& edges, double v)
{
    int best = 0;
    for (int i = 0; i < int(edges.size()); ++i)
        if (edges[i] <= v + gridSnapMm / 2)
            best = i;
    return best;
}

// Compares each value with the last edge kept, not with its neighbour, so a chain of close values
// cannot merge without end: 10, 10.6, 11.2 gives 10 and 11.2. The result ascends with gaps of at
// least one snap, as snapIndex needs.
std::vector<double> clusterEdges(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    for (double v : values)
        if (out.empty() || v - out.back() >= gridSnapMm)
            out.push_back(v);
    return out;
}

// A text that reads as an amount or quantity goes into the sheet as a number, so it can be
// summed, keeping the look it had on paper through a number format. Long digit runs (phone
// numbers, barcodes) and leading zeros stay text.
struct SheetNumber {
    double value = 0;
    // Empty for plain whole numbers, which are written without a format.
    QByteArray format;
};

std::optional<SheetNumber> sheetNumber(const QString& s)
{
    // At most nine digits before the point: 120 and 0.50 match, while 007 and a ten-digit number
    // do not and stay text.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9]\\d{0,8})(\\.(\\d{1,8}))?$"));
    static const QRegularExpression grouped(QStringLiteral("^-?[1-9]\\d{0,2}(,\\d{3})+(\\.(\\d{1,8}))?$"));
    QRegularExpressionMatch m = plain.match(s);
    bool separators = false;
    if (!m.hasMatch()) {
        m = grouped.match(s);
        if (!m.hasMatch())
            return std::nullopt;
        separators = true;
    }
    // Both patterns must keep the decimals in group 3, as this line serves either match.
    const int decimals = int(m.captured(3).size());
    SheetNumber n;
    n.value = QString(s).remove(u',').toDouble();
    if (separators || decimals > 0) {
        n.format = separators ? "#,##0" : "0";
        if (decimals > 0)
            n.format += "." + QByteArray(decimals, '0');
    }
    return n;
}

} // namespace

OutputResult ReportOutput::writeXlsx(const PreparedReport& report, const QString& path)
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to write: the report has no pages"));

    // Columns from the left edges of all texts; rows from their top edges, page after page.
    std::vector<double> lefts;
    // Columns are shared by all pages, so a table continued on the next page stays in the same
    // columns. The filter has to match the ones used for rows and cells below, or texts would snap
    // to a grid they had no part in.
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
    // Closed so the library can write to that name; the object still deletes the file when it goes
    // out of scope, which covers the early returns.
    tmp.close();

    lxw_workbook* wb = workbook_new(QFile::encodeName(tmpPath).constData());
    if (!wb)
        return failure(QStringLiteral("%1 cannot be written").arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // One workbook format per distinct number format, reused by all cells that need it.
    QHash<QByteArray, lxw_format*> numberFormats;
    for (int c = 0; c < int(cols.size()); ++c) {
        // The last column has no right neighbour and is taken as 25 mm wide. Widths are in
        // characters, so edges at 10 and 48 mm give 38 / 1.9 = 20; very narrow columns are raised
        // to 2.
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
            // The last row of a page counts as 6 mm high. Heights are in points: 6 * 72 / 25.4 is
            // about 17, and anything under 10 is raised to 10.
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
            // The test runs on the joined text, so "5" and "kg" sharing a cell become the string
            // "5 kg", while a lone "5" becomes a number.
            if (const auto num = sheetNumber(text)) {
                lxw_format* fmt = nullptr;
                if (!num->format.isEmpty()) {
                    fmt = numberFormats.value(num->format);
                    if (!fmt) {
                        fmt = workbook_add_format(wb);
                        format_set_num_format(fmt, num->format.constData());
                        numberFormats.insert(num->format, fmt);
                    }
                }
                e = worksheet_write_number(ws, lxw_row_t(it.key().first), lxw_col_t(it.key().second), num->value, fmt);
            } else {
                // Always a string: a text starting with = + - @ stays text, never a formula.
                const QByteArray utf8 = text.toUtf8();
                e = worksheet_write_string(ws, lxw_row_t(it.key().first), lxw_col_t(it.key().second), utf8.constData(),
                                           nullptr);
            }
            if (e != LXW_NO_ERROR) {
                // Closing is what releases the workbook, so it is done even though the file is
                // then thrown away. One rejected cell, such as a text longer than a cell may hold,
                // fails the whole export and leaves the target untouched.
                workbook_close(wb);
                QFile::remove(tmpPath);
                return failure(
                    QStringLiteral("%1 cannot be written (%2)").arg(path, QString::fromUtf8(lxw_strerror(e))));
            }
        }
        // The extra 1 leaves an empty row between pages: with 12 rows on the first page, in 0 to
        // 11, the second starts at row 13.
        rowBase += int(rows.size()) + 1;
    }
    // The library assembles the file while closing, so a full disk may show up only here.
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
    // The file now bears the target name, so the temporary object must give up its claim to delete
    // it.
    tmp.setAutoRemove(false);
    OutputResult r;
    r.files.append(path);
    return r;
}

// Only picks a name; whether that printer exists is checked in print().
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
    // Repeated from print(), because callers with a printer of their own come here directly.
    if (report.pages.isEmpty())
        return failure(QStringLiteral("nothing to print: the report has no pages"));
    // Puts the origin at the corner of the paper instead of the printable area, so driver margins
    // do not shift the layout. This and the settings below come before painter.begin(), which
    // starts the job.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    printer.setCopyCount(options.copies > 0 ? options.copies : report.page.copies);
    printer.setDocName(QStringLiteral("ostrel"));
    QPainter painter;
    if (!painter.begin(&printer))
        return failure(QStringLiteral("The printer \"%1\" cannot print now.").arg(printer.printerName()));
    // Taken from the printer itself, so the same millimetres fit any device: at 600 dpi one is
    // about 23.6 units.
    const double s = printer.resolution() / 25.4;
    PaintOptions po;
    po.offsetMm = options.offsetMm;
    for (int i = 0; i < report.pages.size(); ++i) {
        // The zero-based i equals the number of pages already painted, so a failure at i = 2
        // correctly reads "stopped after page 2".
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return failure(
                QStringLiteral("The printer \"%1\" stopped after page %2.").arg(printer.printerName()).arg(i));
        }
        PagePainter::paint(painter, report.pages.at(i), report.page, s, po);
    }
    painter.end();
    OutputResult done;
    done.printer = printer.printerName();
    done.pages = int(report.pages.size());
    return done;
}

} // namespace ostrel::report
