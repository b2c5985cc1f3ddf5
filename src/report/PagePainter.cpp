#include "report/ReportOutput.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

namespace ostrel::report {

namespace {

// Space between a text and its frame, left and right.
constexpr double textInsetMm = 0.5;

QTextOption textOption(HAlign h, VAlign v, bool wrap)
{
    Qt::Alignment a;
    switch (h) {
    case HAlign::Left:
        a = Qt::AlignLeft;
        break;
    case HAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a = Qt::AlignRight;
        break;
    case HAlign::Justify:
        a = Qt::AlignJustify;
        break;
    }
    switch (v) {
    case VAlign::Top:
        a |= Qt::AlignTop;
        break;
    case VAlign::Center:
        a |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        a |= Qt::AlignBottom;
        break;
    }
    QTextOption o(a);
    o.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return o;
}

// One character centred in each of `cells` equal cells across r: right-aligned texts fill
// the cells from the right (an amount into its digit boxes), others from the left.
void drawInCells(QPainter& p, const QRectF& r, const PlacedItem& it)
{
    const QList<uint> chars = it.text.toUcs4();
    const int n = it.cells;
    const double w = r.width() / n;
    const int shown = std::min<int>(n, int(chars.size()));
    const bool fromRight = it.hAlign == HAlign::Right;
    const int firstCell = fromRight ? n - shown : 0;
    const int firstChar = fromRight ? int(chars.size()) - shown : 0;
    const QTextOption option(textOption(HAlign::Center, it.vAlign, false));
    for (int k = 0; k < shown; ++k) {
        const char32_t c = chars.at(firstChar + k);
        const QRectF cell(r.x() + (firstCell + k) * w, r.y(), w, r.height());
        p.drawText(cell, QString::fromUcs4(&c, 1), option);
    }
}

// A font whose glyphs come out `spec.sizePt` points tall on paper whatever the device's
// logical resolution and however pages are scaled (pixelsPerMm).
QFont deviceFont(const FontSpec& spec, double pixelsPerMm, const QPaintDevice* device)
{
    QFont f = toQFont(spec);
    const double dpi = device ? device->logicalDpiY() : 96.0;
    f.setPointSizeF(spec.sizePt * 25.4 * pixelsPerMm / dpi);
    return f;
}

QImage& referenceDevice()
{
    // Text is measured at a fixed high resolution so layout does not depend on the screen.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(1200 / 0.0254));
        i.setDotsPerMeterY(int(1200 / 0.0254));
        return i;
    }();
    return img;
}

QColor opaqueOr(const QColor& c, const QColor& def)
{
    return c.isValid() ? c : def;
}

void drawFrame(QPainter& p, const QRectF& r, const Frame& f, double s)
{
    if (!f.any())
        return;
    QPen pen(opaqueOr(f.color, Qt::black), std::max(0.0, f.widthMm * s));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (f.left)
        p.drawLine(QLineF(r.topLeft(), r.bottomLeft()));
    if (f.top)
        p.drawLine(QLineF(r.topLeft(), r.topRight()));
    if (f.right)
        p.drawLine(QLineF(r.topRight(), r.bottomRight()));
    if (f.bottom)
        p.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
}

} // namespace

QFont toQFont(const FontSpec& spec)
{
    QFont f(spec.family);
    f.setFamilies({spec.family, QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(spec.sizePt);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Unhinted glyphs keep the same advance at every resolution, so a text measured for the
    // layout wraps the same way on screen, on paper and in a PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    // CJK fonts shape digits that follow Latin letters (A0001) with alternate glyphs the PDF
    // writer cannot map back to characters, so such text could not be searched or copied out
    // of a PDF. Our scripts need no shaping to be legible.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

// Without a GUI application there are no fonts to ask (logic tests run that way): estimate
// from the character widths of CJK and Latin text so a report still lays out the same way
// every time, only less tightly.
double estimatedTextHeightMm(const QString& text, const FontSpec& spec, double widthMm)
{
    const double em = spec.sizePt * 25.4 / 72.0;
    const double width = std::max(em, widthMm - 2 * textInsetMm);
    int lines = 0;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        double x = 0;
        int n = 1;
        for (const QChar c : para) {
            const double w = c.unicode() >= 0x2E80 ? em : 0.55 * em;
            if (x + w > width && x > 0) {
                ++n;
                x = 0;
            }
            x += w;
        }
        lines += n;
    }
    return lines * em * 1.45;
}

} // namespace

namespace {

// The lines a word-wrapped text breaks into at the reference resolution, and their height
// there (mm). Measuring and painting both follow these breaks, so a text the layout made
// room for never gains a line on a device whose glyph advances round differently.
QStringList referenceLines(const QString& text, const FontSpec& spec, double widthMm, double* heightMm = nullptr)
{
    QImage& dev = referenceDevice();
    const double pxPerMm = 1200 / 25.4;
    const QFont font = deviceFont(spec, pxPerMm, &dev);
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font, &dev);
    layout.setTextOption(textOption(HAlign::Left, VAlign::Top, true));
    const double width = std::max(1.0, (widthMm - 2 * textInsetMm) * pxPerMm);
    QStringList lines;
    double h = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += line.height();
        QString part = t.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace()))
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    if (heightMm)
        *heightMm = h / pxPerMm;
    return lines;
}

// A word-wrapped text drawn on the lines it was measured with; a line that comes out wider
// on this device than on the reference one is narrowed to the room it was measured for.
void drawWrapped(QPainter& p, const QRectF& r, const PlacedItem& it)
{
    const QStringList lines = referenceLines(it.text, it.font, it.rect.width());
    const QString joined = lines.join(QChar::LineSeparator);
    const QFontMetricsF metrics(p.font(), p.device());
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QTextOption option = textOption(it.hAlign, it.vAlign, false);
    if (widest <= r.width() || widest <= 0) {
        p.drawText(r, joined, option);
        return;
    }
    const double squeeze = r.width() / widest;
    p.save();
    p.translate(r.left(), 0);
    p.scale(squeeze, 1);
    p.drawText(QRectF(0, r.top(), widest, r.height()), joined, option);
    p.restore();
}

// A text on its own lines; one that comes out wider on this device than where it was fitted
// is narrowed to its box rather than cut.
void drawUnwrapped(QPainter& p, const QRectF& r, const QString& text, const PlacedItem& it)
{
    const QTextOption option = textOption(it.hAlign, it.vAlign, false);
    const QFontMetricsF metrics(p.font(), p.device());
    double widest = 0;
    for (const QString& line : text.split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= r.width() || widest <= 0) {
        p.drawText(r, text, option);
        return;
    }
    const double squeeze = r.width() / widest;
    p.save();
    p.translate(r.left(), 0);
    p.scale(squeeze, 1);
    p.drawText(QRectF(0, r.top(), widest, r.height()), text, option);
    p.restore();
}

} // namespace

double wrappedTextHeightMm(const QString& text, const FontSpec& spec, double widthMm)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return estimatedTextHeightMm(text, spec, widthMm);
    double h = 0;
    referenceLines(text, spec, widthMm, &h);
    return h;
}

namespace {

bool haveFonts()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double emMm(const FontSpec& spec)
{
    return spec.sizePt * 25.4 / 72.0;
}

// Without fonts to ask (see estimatedTextHeightMm): CJK characters one em wide, others 0.55 em.
double estimatedWidthMm(const QString& text, const FontSpec& spec)
{
    const double em = emMm(spec);
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? em : 0.55 * em;
    return w;
}

QStringList estimatedLines(const QString& text, const FontSpec& spec, double widthMm)
{
    const double em = emMm(spec);
    const double width = std::max(em, widthMm - 2 * textInsetMm);
    QStringList lines;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QString line;
        double x = 0;
        for (const QChar c : para) {
            const double w = c.unicode() >= 0x2E80 ? em : 0.55 * em;
            if (x + w > width && x > 0) {
                lines << line;
                line.clear();
                x = 0;
            }
            line += c;
            x += w;
        }
        lines << line;
    }
    return lines;
}

struct ReferenceMetrics {
    QFontMetricsF metrics;
    double pxPerMm;
};

ReferenceMetrics referenceMetrics(const FontSpec& spec)
{
    QImage& dev = referenceDevice();
    const double pxPerMm = 1200 / 25.4;
    return {QFontMetricsF(deviceFont(spec, pxPerMm, &dev), &dev), pxPerMm};
}

// The lines a text item is drawn on.
QStringList drawnLines(const PlacedItem& it)
{
    if (it.wordWrap)
        return haveFonts() ? referenceLines(it.text, it.font, it.rect.width())
                           : estimatedLines(it.text, it.font, it.rect.width());
    return it.text.split(QLatin1Char('\n'));
}

double lineSpacingMm(const FontSpec& spec)
{
    if (!haveFonts())
        return emMm(spec) * 1.45;
    const ReferenceMetrics m = referenceMetrics(spec);
    return m.metrics.lineSpacing() / m.pxPerMm;
}

// Height the glyphs of n lines take: the line pitch between them and the glyph body of the last
// (the body of CJK glyphs is about one em, with a little room for descenders).
double linesHeightMm(int n, const FontSpec& spec)
{
    return std::max(0, n - 1) * lineSpacingMm(spec) + 1.2 * emMm(spec);
}

} // namespace

QSizeF drawnTextSizeMm(const PlacedItem& it)
{
    if (it.text.isEmpty())
        return {};
    const QStringList lines = drawnLines(it);
    double widest = 0;
    if (haveFonts()) {
        const ReferenceMetrics m = referenceMetrics(it.font);
        for (const QString& line : lines)
            widest = std::max(widest, m.metrics.horizontalAdvance(line) / m.pxPerMm);
    } else {
        for (const QString& line : lines)
            widest = std::max(widest, estimatedWidthMm(line, it.font));
    }
    return {widest + 2 * textInsetMm, linesHeightMm(int(lines.size()), it.font)};
}

bool textFitsBox(const PlacedItem& it)
{
    constexpr double tolerance = 0.01;
    const QSizeF need = drawnTextSizeMm(it);
    return need.width() <= it.rect.width() + tolerance && need.height() <= it.rect.height() + tolerance;
}

bool looksLikeNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?\\s*[￥¥$]?\\s*[-+]?\\d[\\d,，]*(\\.\\d+)?\\s*[%％]?\\s*$"));
    return number.match(text).hasMatch();
}

void fitTextToBox(PlacedItem& it)
{
    if (it.kind != PlacedItem::Kind::Text || it.text.isEmpty() || it.cells > 0 || it.rect.width() <= 0
        || it.rect.height() <= 0 || textFitsBox(it))
        return;
    // A figure is read whole on one line; a word may move to the next line.
    const bool number = looksLikeNumber(it.text);
    PlacedItem trial = it;
    const double designed = it.font.sizePt;
    constexpr double smallest = 2.0;
    for (double size = designed; size >= smallest - 1e-9; size -= std::max(0.25, size * 0.03)) {
        trial.font.sizePt = size;
        trial.wordWrap = false;
        if (!number && !it.wordWrap) {
            if (textFitsBox(trial))
                break;
            // Wrapping only where the box holds a second line at this size.
            trial.wordWrap = it.rect.height() + 0.01 >= linesHeightMm(2, trial.font);
        } else {
            trial.wordWrap = it.wordWrap && !number;
        }
        if (textFitsBox(trial))
            break;
        if (size - std::max(0.25, size * 0.03) < smallest - 1e-9) {
            trial.font.sizePt = smallest;
            break;
        }
    }
    // Lines added here sit in the middle of the box, so none leaves it at the top or bottom.
    if (trial.wordWrap && !it.wordWrap)
        trial.vAlign = VAlign::Center;
    it.font = trial.font;
    it.wordWrap = trial.wordWrap;
    it.vAlign = trial.vAlign;
}

void PagePainter::paint(QPainter& p, const PreparedPage& page, const PageSetup& setup, double s,
                        const PaintOptions& options)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (options.drawBackground && !setup.background.isEmpty()) {
        const QImage bg = QImage::fromData(setup.background);
        if (!bg.isNull())
            p.drawImage(QRectF(0, 0, page.widthMm * s, page.heightMm * s), bg);
    }
    p.translate(options.offsetMm.x() * s, options.offsetMm.y() * s);

    for (const PlacedItem& it : page.items) {
        if (!it.printable && !options.includeNonPrintable)
            continue;
        const QRectF r(it.rect.x() * s, it.rect.y() * s, it.rect.width() * s, it.rect.height() * s);
        if (it.kind != PlacedItem::Kind::Line && it.background.isValid() && it.background.alpha() > 0)
            p.fillRect(r, it.background);

        switch (it.kind) {
        case PlacedItem::Kind::Text: {
            if (it.text.isEmpty())
                break;
            p.setFont(deviceFont(it.font, s, p.device()));
            p.setPen(opaqueOr(it.color, Qt::black));
            const QRectF tr = r.adjusted(textInsetMm * s, 0, -textInsetMm * s, 0);
            QString text = it.text;
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            p.save();
            p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), Qt::IntersectClip);
            if (it.cells > 0)
                drawInCells(p, r, it);
            else if (it.wordWrap)
                drawWrapped(p, tr, it);
            else
                drawUnwrapped(p, tr, text, it);
            p.restore();
            break;
        }
        case PlacedItem::Kind::Picture: {
            if (it.image.isNull())
                break;
            QRectF target = r;
            if (it.keepAspect) {
                const QSizeF sz = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.x() + (r.width() - sz.width()) / 2, r.y() + (r.height() - sz.height()) / 2,
                                sz.width(), sz.height());
            }
            p.drawImage(target, it.image);
            break;
        }
        case PlacedItem::Kind::Barcode: {
            const QColor ink = opaqueOr(it.color, Qt::black);
            p.save();
            p.translate(r.topLeft());
            // Bars several device pixels wide are drawn crisp, edges on whole pixels, as scanners
            // like them. Narrower bars (a long number at 150 dpi) would come out one or two pixels
            // wide at random after rounding, which no scanner reads: their edges are shaded instead.
            double narrowest = 0;
            for (const QRectF& b : it.barcode.bars)
                if (narrowest == 0 || b.width() < narrowest)
                    narrowest = b.width();
            p.setRenderHint(QPainter::Antialiasing, narrowest * s * p.transform().m11() < 3.0);
            for (const QRectF& b : it.barcode.bars)
                p.fillRect(QRectF(b.x() * s, b.y() * s, b.width() * s, b.height() * s), ink);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            for (const QPolygonF& h : it.barcode.hexagons) {
                QPolygonF scaled;
                for (const QPointF& pt : h)
                    scaled << pt * s;
                p.drawPolygon(scaled);
            }
            for (const QRectF& d : it.barcode.discs)
                p.drawEllipse(QRectF(d.x() * s, d.y() * s, d.width() * s, d.height() * s));
            p.setPen(ink);
            for (const BarcodeShapes::Text& t : it.barcode.texts) {
                FontSpec fs;
                fs.family = QStringLiteral("Noto Sans Mono CJK SC");
                fs.sizePt = std::max(1.0, t.sizeMm * 72.0 / 25.4);
                const QFont f = deviceFont(fs, s, p.device());
                p.setFont(f);
                const QFontMetricsF fm(f, p.device());
                const double w = fm.horizontalAdvance(t.text);
                double x = t.base.x() * s;
                if (t.align == 0)
                    x -= w / 2;
                else if (t.align == 2)
                    x -= w;
                p.drawText(QPointF(x, t.base.y() * s), t.text);
            }
            p.restore();
            break;
        }
        case PlacedItem::Kind::Line: {
            QPen pen(opaqueOr(it.color, Qt::black), std::max(0.0, it.lineWidthMm * s));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QLineF(it.line.p1() * s, it.line.p2() * s));
            break;
        }
        case PlacedItem::Kind::Rectangle: {
            QPen pen(opaqueOr(it.color, Qt::black), std::max(0.0, it.lineWidthMm * s));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        }
        }
        if (it.kind != PlacedItem::Kind::Line)
            drawFrame(p, r, it.frame, s);
    }
    p.restore();
}

} // namespace ostrel::report
