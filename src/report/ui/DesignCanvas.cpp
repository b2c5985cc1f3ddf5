/*
 * Draws a report layout on a scrollable sheet and turns mouse, keyboard and drop input into edits
 * of it. The layout and selection live in the DesignDocument: handlers change a copy of the Layout
 * and hand it back through edit or live, and the document's signals repaint the canvas and both
 * rulers. Positions come in three forms: millimetres within a band, millimetres on the sheet, and
 * viewport pixels, with origin() and scale() linking the last two. A drag runs from a press
 * (hitTest, then beginLive) through moves (live) to a release (endLive) or Escape (cancelLive).
 * Insertions and field drops are emitted as signals with a band index and a snapped position.
 */
#include "report/ui/DesignCanvas.h"

#include "report/Barcode.h"
#include "report/ReportOutput.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace ostrel::report::ui {

namespace {

const QColor SelectionBlue(0x1e, 0x88, 0xe5);
// Lower limit for band heights and for the sides of objects other than lines, applied both while
// dragging and in nudge().
const double MinSizeMm = 1.0;

// One base colour per band kind, from which the sheet tint, the dashed separator and the band bar
// are derived by changing alpha or darkness. The grey after the switch is reached just by a value
// outside the enumerators.
QColor bandColour(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle:
        return QColor(0xd1, 0xc4, 0xe9);
    case BandKind::PageHeader:
        return QColor(0xbb, 0xde, 0xfb);
    case BandKind::ColumnHeader:
        return QColor(0xb2, 0xeb, 0xf2);
    case BandKind::MasterData:
        return QColor(0xc8, 0xe6, 0xc9);
    case BandKind::MasterFooter:
        return QColor(0xf0, 0xf4, 0xc3);
    case BandKind::Summary:
        return QColor(0xff, 0xe0, 0xb2);
    case BandKind::PageFooter:
        return QColor(0xbb, 0xde, 0xfb);
    case BandKind::Overlay:
        return QColor(0xf8, 0xbb, 0xd0);
    }
    return Qt::lightGray;
}

// The designer has no data to encode, so each symbology gets a fixed value it can represent.
// EAN-13 gets twelve digits, since the thirteenth is a check digit computed from them; Code 39
// gets capitals and digits, which its basic character set covers.
QString sampleBarcodeValue(BarcodeType t)
{
    switch (t) {
    case BarcodeType::Ean13:
        return QStringLiteral("690123456789");
    case BarcodeType::Code39:
        return QStringLiteral("ABC123");
    case BarcodeType::QrCode:
        return QStringLiteral("https://example.com/1234");
    case BarcodeType::Code128:
        break;
    }
    return QStringLiteral("12345678");
}

} // namespace

// The switch has no default label, so compilers that check enum switches can warn when a new kind
// is added without a caption. A value outside the enum gives an empty string.
QString bandKindCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("列标题");
    case BandKind::MasterData:
        return QStringLiteral("明细数据");
    case BandKind::MasterFooter:
        return QStringLiteral("明细合计");
    case BandKind::Summary:
        return QStringLiteral("报表汇总");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::Overlay:
        return QStringLiteral("覆盖层");
    }
    return {};
}

QString objectKindCaption(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("文本");
    case ObjectKind::Picture:
        return QStringLiteral("图片");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    case ObjectKind::Line:
        return QStringLiteral("直线");
    case ObjectKind::Rectangle:
        return QStringLiteral("矩形");
    }
    return {};
}

DesignCanvas::DesignCanvas(DesignDocument* doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFrameShape(QFrame::NoFrame);
    // Reserves a strip above and to the left of the viewport. resizeEvent() places the rulers in
    // it, so they do not cover the sheet.
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0xcf, 0xd8, 0xdc));
    viewport()->setPalette(pal);
    // Without tracking, move events arrive only while a button is held, and the hover cursor, the
    // cursorMoved signal and the ruler markers would stand still in between.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_top = new Ruler(this, Qt::Horizontal);
    m_left = new Ruler(this, Qt::Vertical);
    // Scroll ranges are computed from the page width and sheet height, so they are refreshed
    // before the repaint whenever the layout changes.
    connect(doc, &DesignDocument::layoutChanged, this, [this] {
        updateScrollBars();
        viewport()->update();
        m_top->update();
        m_left->update();
    });
    // The rulers repaint as well because they shade the extent of the selected object.
    connect(doc, &DesignDocument::selectionChanged, this, [this] {
        viewport()->update();
        m_top->update();
        m_left->update();
    });
    updateScrollBars();
}

// Pixels per millimetre: dots per inch over 25.4 mm per inch, times the zoom. At 96 dpi and zoom 1
// this is about 3.78, so a 210 mm page is about 794 px wide.
double DesignCanvas::scale() const
{
    return m_zoom * logicalDpiX() / 25.4;
}

void DesignCanvas::setZoom(double zoom)
{
    // The lower bound also keeps scale() above zero, which toMm() divides by. No signal is sent
    // from here; wheelEvent() emits zoomed() itself after calling this.
    m_zoom = std::clamp(zoom, 0.25, 6.0);
    updateScrollBars();
    viewport()->update();
    m_top->update();
    m_left->update();
}

void DesignCanvas::setGridShown(bool on)
{
    m_grid = on;
    viewport()->update();
}

void DesignCanvas::setGridStepMm(double step)
{
    // snap() divides by the step, so it must never reach zero.
    m_gridStep = std::max(0.1, step);
    viewport()->update();
}

void DesignCanvas::armInsert(std::optional<ObjectKind> kind)
{
    // An empty optional disarms. While a kind is armed, mousePressEvent() uses a left click to
    // place an object instead of selecting, and updateCursor() holds the cross cursor.
    m_insertKind = kind;
    viewport()->setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Viewport pixel of the sheet's top left corner. It moves left and up as the scroll bars advance,
// so whatever is placed through it follows scrolling without further work.
QPointF DesignCanvas::origin() const
{
    return QPointF(BandBarWidth + Desk - horizontalScrollBar()->value(), Desk - verticalScrollBar()->value());
}

QPointF DesignCanvas::toPixels(const QPointF& mm) const
{
    return origin() + mm * scale();
}

QPointF DesignCanvas::toMm(const QPointF& px) const
{
    return (px - origin()) / scale();
}

// Object rectangles are stored relative to their band, whose left edge is the page margin. With a
// left margin of 10 and a band top at 30, an object at (5, 2) lies at (15, 32) on the sheet. Both
// indexes must be valid, as neither is checked.
QRectF DesignCanvas::objectSheetRect(int band, int object) const
{
    const Layout& l = m_doc->layout();
    const QRectF r = l.bands[band].objects[object].rect;
    return r.translated(l.page.marginLeftMm, m_doc->bandTopMm(band));
}

QRectF DesignCanvas::objectPixelRect(int band, int object) const
{
    const QRectF mm = objectSheetRect(band, object);
    return QRectF(toPixels(mm.topLeft()), toPixels(mm.bottomRight()));
}

// Bands are stacked without gaps from the top margin down. Each owns its top edge but not its
// bottom one: with a margin of 10 and heights of 20 and 30, y = 30 belongs to band 1. Above the
// first band, below the last or with no bands the result is -1. The x position plays no part.
int DesignCanvas::bandAt(double yMm) const
{
    const Layout& l = m_doc->layout();
    double y = l.page.marginTopMm;
    for (int i = 0; i < l.bands.size(); ++i) {
        if (yMm >= y && yMm < y + l.bands[i].heightMm)
            return i;
        y += l.bands[i].heightMm;
    }
    return -1;
}

// Rounds to the nearest grid step while the grid is shown, and to 0.1 mm otherwise. With a step of
// 5, 12.4 becomes 10 and 12.6 becomes 15; with the grid off, 12.44 becomes 12.4.
double DesignCanvas::snap(double mm) const
{
    if (!m_grid)
        return std::round(mm * 10.0) / 10.0;
    return std::round(mm / m_gridStep) * m_gridStep;
}

void DesignCanvas::updateScrollBars()
{
    const double s = scale();
    // The content is wider than the paper by the band bar and by a strip of desk on either side,
    // matching the offset in origin(). Height has no bar to add.
    const int w = int(std::ceil(m_doc->layout().page.pageWidthMm() * s)) + BandBarWidth + 2 * Desk;
    const int h = int(std::ceil(m_doc->sheetHeightMm() * s)) + 2 * Desk;
    // A range of zero when the content fits keeps the scroll value at 0, so the sheet stays at its
    // starting position in a large window.
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void DesignCanvas::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    const QRect vp = viewport()->geometry();
    // The rulers are children of the canvas, not of the viewport, so they stay put when the sheet
    // scrolls. They share the viewport's edges, which lets Ruler use viewport coordinates along
    // its length unchanged.
    m_top->setGeometry(vp.left(), vp.top() - RulerSize, vp.width(), RulerSize);
    m_left->setGeometry(vp.left() - RulerSize, vp.top(), RulerSize, vp.height());
    updateScrollBars();
}

// Nothing is shifted on screen; the next paint reads the new scroll values through origin(). The
// rulers must be repainted too because their zero point comes from the same place.
void DesignCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
    m_top->update();
    m_left->update();
}

// ---- painting ----

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const Layout& l = m_doc->layout();
    const double s = scale();
    // The paper is as tall as sheetHeightMm(), whereas the background scan below is stretched to
    // the page's own height, so the two need not end at the same place.
    const QRectF paper(origin(), QSizeF(l.page.pageWidthMm() * s, m_doc->sheetHeightMm() * s));
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(paper, Qt::white);

    // The form scan, then the grid, then the objects.
    if (!l.page.background.isEmpty()) {
        const QImage bg = QImage::fromData(l.page.background);
        if (!bg.isNull()) {
            // The scan is faded so that objects drawn over it stand out. Opacity must go back to
            // 1.0 before the grid and objects are painted with the same painter.
            p.setOpacity(0.6);
            p.drawImage(QRectF(paper.topLeft(), QSizeF(l.page.pageWidthMm() * s, l.page.pageHeightMm() * s)), bg);
            p.setOpacity(1.0);
        }
    }
    if (m_grid)
        paintGrid(p, paper);

    // Band areas: a faint tint, a separator at each bottom edge, and the margins.
    for (int i = 0; i < l.bands.size(); ++i) {
        const Band& b = l.bands[i];
        const double top = m_doc->bandTopMm(i);
        const QRectF area(toPixels(QPointF(l.page.marginLeftMm, top)),
                          toPixels(QPointF(l.page.pageWidthMm() - l.page.marginRightMm, top + b.heightMm)));
        QColor tint = bandColour(b.kind);
        // The stronger tint marks a band that is itself selected. When one of its objects is
        // selected, the band keeps the faint tint and paintSelection() shows the object instead.
        tint.setAlpha(m_doc->selection().band == i && m_doc->selection().object < 0 ? 70 : 28);
        p.fillRect(area, tint);
        p.setPen(QPen(bandColour(b.kind).darker(140), 1, Qt::DashLine));
        p.drawLine(QPointF(paper.left(), area.bottom()), QPointF(paper.right(), area.bottom()));
    }
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(toPixels(QPointF(l.page.marginLeftMm, l.page.marginTopMm)),
                      toPixels(QPointF(l.page.pageWidthMm() - l.page.marginRightMm,
                                       m_doc->sheetHeightMm() - l.page.marginBottomMm))));
    p.setPen(QColor(0x78, 0x90, 0x9c));
    p.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));

    // Later calls cover earlier ones: handles must lie over the objects, and the band bar over
    // whatever extends left of the paper.
    paintObjects(p);
    paintSelection(p);
    paintBandBar(p);
}

void DesignCanvas::paintGrid(QPainter& p, const QRectF& paper)
{
    const double s = scale();
    double step = 5.0; // drawn every 5 mm (or 10 when zoomed far out); snapping uses the grid step
    // Keeps lines at least 8 px apart where 5 mm would be closer. At 96 dpi and zoom 0.25, 5 mm is
    // about 4.7 px, so lines are drawn every 10 mm.
    if (step * s < 8)
        step = 10.0;
    const QColor minor(0xec, 0xef, 0xf1);
    const QColor major(0xcf, 0xd8, 0xdc);
    const QRectF visible = paper.intersected(QRectF(viewport()->rect()));
    // The small tolerance keeps the line on the far edge when dividing the pixel width by the
    // scale lands just under a whole step.
    for (double x = 0; x <= paper.width() / s + 1e-6; x += step) {
        const double px = paper.left() + x * s;
        if (px < visible.left() || px > visible.right())
            continue;
        // Multiples of 10 mm get the darker colour. The added 1e-6 stops a value just below a
        // multiple from leaving a remainder near 10: x = 20 leaves 0.000001 and is major, x = 15
        // leaves about 5 and is minor.
        p.setPen(std::fmod(x + 1e-6, 10.0) < 1e-3 ? major : minor);
        p.drawLine(QPointF(px, visible.top()), QPointF(px, visible.bottom()));
    }
    for (double y = 0; y <= paper.height() / s + 1e-6; y += step) {
        const double py = paper.top() + y * s;
        if (py < visible.top() || py > visible.bottom())
            continue;
        p.setPen(std::fmod(y + 1e-6, 10.0) < 1e-3 ? major : minor);
        p.drawLine(QPointF(visible.left(), py), QPointF(visible.right(), py));
    }
}

// Copies the layout objects into a PreparedPage in sheet millimetres and lets PagePainter draw it,
// then adds marks that exist just in the designer. Text is taken as stored in the layout, and
// barcodes use sample values. The rectangles gathered in the loop drive the marks, which go on top
// in a second pass.
void DesignCanvas::paintObjects(QPainter& p)
{
    const Layout& l = m_doc->layout();
    const double s = scale();
    PreparedPage page;
    page.widthMm = l.page.pageWidthMm();
    page.heightMm = m_doc->sheetHeightMm();
    QList<QRectF> outlines;
    QList<QRectF> hidden;
    QList<QRectF> emptyPictures;
    QList<QRectF> marked;
    for (int bi = 0; bi < l.bands.size(); ++bi) {
        const Band& b = l.bands[bi];
        for (int oi = 0; oi < b.objects.size(); ++oi) {
            const LayoutObject& o = b.objects[oi];
            const QRectF r = objectSheetRect(bi, oi);
            PlacedItem it;
            it.objectName = o.name;
            it.rect = r;
            it.text = o.text;
            it.font = o.font;
            it.color = o.color;
            it.background = o.background;
            it.frame = o.frame;
            it.hAlign = o.hAlign;
            it.vAlign = o.vAlign;
            it.wordWrap = o.wordWrap;
            it.cells = o.cells;
            it.lineWidthMm = o.lineWidthMm;
            switch (o.kind) {
            case ObjectKind::Text:
                it.kind = PlacedItem::Kind::Text;
                break;
            case ObjectKind::Picture:
                it.kind = PlacedItem::Kind::Picture;
                it.image = QImage::fromData(o.picture);
                it.keepAspect = o.keepAspect;
                // Empty or undecodable picture data gives a null image. The rectangle is
                // remembered so that a labelled placeholder can be painted there.
                if (it.image.isNull())
                    emptyPictures << r;
                break;
            case ObjectKind::Barcode: {
                it.kind = PlacedItem::Kind::Barcode;
                it.barcodeValue = sampleBarcodeValue(o.barcodeType);
                it.barcode = makeBarcode(o.barcodeType, it.barcodeValue, r.size(), o.barcodeShowText).shapes;
                break;
            }
            case ObjectKind::Line:
                it.kind = PlacedItem::Kind::Line;
                it.line = QLineF(r.topLeft(), r.bottomRight());
                break;
            case ObjectKind::Rectangle:
                it.kind = PlacedItem::Kind::Rectangle;
                break;
            }
            // A hidden object is still added to the page, so it can be seen and selected here; the
            // hatching is what tells it apart.
            if (!o.visible)
                hidden << r;
            if (o.kind != ObjectKind::Line)
                outlines << r;
            // Marks are matched by name, so unnamed objects are skipped and objects sharing a name
            // are marked together.
            if (!o.name.isEmpty() && m_marked.contains(o.name))
                marked << r;
            page.items.append(std::move(it));
        }
    }
    const QPointF o = origin();
    p.save();
    // PagePainter receives sheet coordinates and the scale, so the painter is moved to the paper's
    // corner first. After restore() the marks below must add the origin themselves.
    p.translate(o);
    PaintOptions options;
    options.includeNonPrintable = true;
    PagePainter::paint(p, page, l.page, s, options);
    p.restore();

    // Outlines so empty text boxes can be found, and marks for pictures without an image
    // and hidden objects.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xb0, 0xbe, 0xc5), 1, Qt::DotLine));
    for (const QRectF& r : outlines)
        p.drawRect(QRectF(o + r.topLeft() * s, o + r.bottomRight() * s));
    for (const QRectF& r : emptyPictures) {
        const QRectF px(o + r.topLeft() * s, o + r.bottomRight() * s);
        p.fillRect(px, QColor(0xe3, 0xf2, 0xfd));
        p.setPen(QColor(0x78, 0x90, 0x9c));
        p.drawText(px, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("图片"));
    }
    for (const QRectF& r : hidden) {
        const QRectF px(o + r.topLeft() * s, o + r.bottomRight() * s);
        p.fillRect(px, QBrush(QColor(0x90, 0x90, 0x90, 90), Qt::BDiagPattern));
    }
    // Objects a long value does not fit (the warnings list says why).
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe5, 0x39, 0x35), 2, Qt::DashLine));
    for (const QRectF& r : marked)
        p.drawRect(QRectF(o + r.topLeft() * s, o + r.bottomRight() * s).adjusted(-1, -1, 1, 1));
}

void DesignCanvas::setMarkedObjects(const QSet<QString>& names)
{
    // An unchanged set returns early and costs no repaint.
    if (names == m_marked)
        return;
    m_marked = names;
    viewport()->update();
}

// Eight squares clockwise from the top left: 0 top left, 1 top, 2 top right, 3 right, 4 bottom
// right, 5 bottom, 6 bottom left, 7 left. The cursor table in updateCursor() and the edge tests in
// mouseMoveEvent() depend on this order. Squares are 6 px at any zoom.
QList<QRectF> DesignCanvas::handleRects(const QRectF& r) const
{
    const double h = 6;
    const QList<QPointF> points = {
        r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
        r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
    QList<QRectF> out;
    for (const QPointF& pt : points)
        out << QRectF(pt.x() - h / 2, pt.y() - h / 2, h, h);
    return out;
}

void DesignCanvas::paintSelection(QPainter& p)
{
    const DesignSelection sel = m_doc->selection();
    if (!sel.isObject())
        return;
    const QRectF r = objectPixelRect(sel.band, sel.object);
    p.setPen(QPen(SelectionBlue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setPen(QPen(SelectionBlue, 1));
    p.setBrush(Qt::white);
    for (const QRectF& h : handleRects(r))
        p.drawRect(h);
}

void DesignCanvas::paintBandBar(QPainter& p)
{
    const Layout& l = m_doc->layout();
    // The same offset is used in hitTest() to decide how far left a band edge can be grabbed;
    // change both together.
    const double left = origin().x() - BandBarWidth - 6;
    QFont f = font();
    // The floor keeps captions legible and also covers a font sized in pixels, for which Qt
    // reports a point size of -1.
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 0.5));
    p.setFont(f);
    for (int i = 0; i < l.bands.size(); ++i) {
        const Band& b = l.bands[i];
        const double top = toPixels(QPointF(0, m_doc->bandTopMm(i))).y();
        const double h = b.heightMm * scale();
        const QRectF bar(left, top, BandBarWidth, h);
        const bool selected = m_doc->selection().band == i && m_doc->selection().object < 0;
        p.setPen(QPen(bandColour(b.kind).darker(selected ? 170 : 130), selected ? 2 : 1));
        p.setBrush(bandColour(b.kind));
        p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
        QString caption = bandKindCaption(b.kind);
        if (b.kind == BandKind::MasterData && !b.source.isEmpty())
            caption += QStringLiteral("：") + b.source;
        const QString second = b.name.isEmpty() ? QString() : b.name;
        p.setPen(QColor(0x26, 0x32, 0x38));
        const QRectF text = bar.adjusted(6, 1, -4, -1);
        const QFontMetricsF fm(f);
        // The band name gets a second line just when two text lines plus 2 px fit. With a line
        // height of 15 px the bar must be at least 32 px tall; otherwise the caption stands alone.
        if (!second.isEmpty() && h >= 2 * fm.height() + 2)
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(caption, Qt::ElideRight, text.width()) + QLatin1Char('\n')
                           + fm.elidedText(second, Qt::ElideRight, text.width()));
        else
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(caption, Qt::ElideRight, text.width()));
    }
    if (l.bands.isEmpty()) {
        p.setPen(QColor(0x60, 0x7d, 0x8b));
        p.drawText(QRectF(toPixels(QPointF(0, 0)), QSizeF(l.page.pageWidthMm() * scale(), 40 * scale())),
                   Qt::AlignCenter, QStringLiteral("点击工具栏上的“添加区域”开始设计"));
    }
}

// ---- mouse and keyboard ----

DesignCanvas::Hit DesignCanvas::hitTest(const QPointF& px) const
{
    const Layout& l = m_doc->layout();
    const DesignSelection sel = m_doc->selection();
    Hit hit;
    if (sel.isObject()) {
        const QList<QRectF> handles = handleRects(objectPixelRect(sel.band, sel.object));
        for (int i = 0; i < handles.size(); ++i) {
            // Each 6 px handle reacts over 10 px, which makes it easier to catch than it looks.
            if (handles[i].adjusted(-2, -2, 2, 2).contains(px)) {
                hit.band = sel.band;
                hit.object = sel.object;
                hit.handle = i;
                return hit;
            }
        }
    }
    // Band bottom edges (resize the band's height), in the bar or across the paper.
    for (int i = 0; i < l.bands.size(); ++i) {
        const double bottom = toPixels(QPointF(0, m_doc->bandTopMm(i) + l.bands[i].heightMm)).y();
        if (std::abs(px.y() - bottom) <= 3 && px.x() >= origin().x() - BandBarWidth - 6
            && px.x() <= origin().x() + l.page.pageWidthMm() * scale()) {
            // On the paper, an object of this band lying over the edge takes precedence, so
            // objects that touch the band's bottom can still be picked. Left of the paper, in the
            // band bar, the edge wins regardless.
            const bool onObject = [&] {
                for (int oi = 0; oi < l.bands[i].objects.size(); ++oi)
                    if (objectPixelRect(i, oi).normalized().adjusted(-1, -1, 1, 1).contains(px))
                        return true;
                return false;
            }();
            if (!onObject || px.x() < origin().x()) {
                hit.band = i;
                hit.bandEdge = true;
                return hit;
            }
        }
    }
    // Topmost object: the selected one first (so overlapped objects can still be dragged), then last drawn.
    if (sel.isObject() && objectPixelRect(sel.band, sel.object).normalized().adjusted(-3, -3, 3, 3).contains(px)) {
        hit.band = sel.band;
        hit.object = sel.object;
        return hit;
    }
    for (int bi = int(l.bands.size()) - 1; bi >= 0; --bi) {
        for (int oi = int(l.bands[bi].objects.size()) - 1; oi >= 0; --oi) {
            // The rectangle is normalized first because padding one with negative width would
            // shrink it. The 3 px padding gives a perfectly horizontal or vertical line, which has
            // no thickness, an area that can be clicked.
            if (objectPixelRect(bi, oi).normalized().adjusted(-3, -3, 3, 3).contains(px)) {
                hit.band = bi;
                hit.object = oi;
                return hit;
            }
        }
    }
    const QPointF mm = toMm(px);
    hit.band = bandAt(mm.y());
    return hit;
}

void DesignCanvas::updateCursor(const QPointF& px)
{
    if (m_insertKind) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    const Hit hit = hitTest(px);
    // Indexed by the handle numbers of handleRects(). Opposite handles share a shape, so the
    // second four repeat the first four.
    static const Qt::CursorShape handleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                                    Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                    Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (hit.handle >= 0)
        viewport()->setCursor(handleCursors[hit.handle]);
    else if (hit.bandEdge)
        viewport()->setCursor(Qt::SplitVCursor);
    else if (hit.object >= 0)
        viewport()->setCursor(Qt::SizeAllCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void DesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF px = e->position();
    const QPointF mm = toMm(px);
    if (m_insertKind) {
        const int band = bandAt(mm.y());
        // A click outside the bands is swallowed and leaves the kind armed, so the user can try
        // again.
        if (band >= 0) {
            // Copied before disarming, because armInsert() clears the optional it is read from.
            const ObjectKind kind = *m_insertKind;
            armInsert(std::nullopt);
            // Snapping is done on the position within the band, not on the sheet. With a left
            // margin of 10, a band top at 30 and a step of 5, a click at (32.4, 41) gives (22.4,
            // 11) and snaps to (20, 10).
            const QPointF rel(snap(mm.x() - m_doc->layout().page.marginLeftMm), snap(mm.y() - m_doc->bandTopMm(band)));
            emit insertRequested(kind, band, QPointF(std::max(0.0, rel.x()), std::max(0.0, rel.y())));
        }
        return;
    }
    const Hit hit = hitTest(px);
    m_pressMm = mm;
    m_handle = hit.handle;
    if (hit.bandEdge) {
        m_doc->select({hit.band, -1});
        m_drag = Drag::BandHeight;
        // For a band drag the starting height is kept in the rectangle's width; mouseMoveEvent()
        // reads it back with width().
        m_startRect = QRectF(0, 0, m_doc->layout().bands[hit.band].heightMm, 0);
        m_dragTarget = {hit.band, -1};
        m_doc->beginLive();
        return;
    }
    if (hit.object >= 0) {
        m_doc->select({hit.band, hit.object});
        m_drag = hit.handle >= 0 ? Drag::Resize : Drag::Move;
        m_dragTarget = {hit.band, hit.object};
        m_startRect = m_doc->layout().bands[hit.band].objects[hit.object].rect;
        // Every beginLive() is to be closed by endLive() on release or by cancelLive() on Escape.
        // A click without movement also passes through here, so endLive() may follow with no
        // live() call in between.
        m_doc->beginLive();
        return;
    }
    // Below or above the bands the index is -1, which leaves neither a band nor an object
    // selected.
    m_doc->select({hit.band, -1});
    m_drag = Drag::None;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF px = e->position();
    const QPointF mm = toMm(px);
    m_cursorMm = mm;
    const int band = bandAt(mm.y());
    // Listeners get the sheet position and the position relative to the band under the cursor.
    // Outside the bands the index is -1 and the second point is (0, 0), which then carries no
    // meaning.
    emit cursorMoved(mm, band,
                     band >= 0 ? QPointF(mm.x() - m_doc->layout().page.marginLeftMm, mm.y() - m_doc->bandTopMm(band))
                               : QPointF());
    m_top->update();
    m_left->update();

    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton)) {
        updateCursor(px);
        return;
    }
    // The offset is measured from the press, and the result is computed from the starting
    // rectangle rather than the last one. Rounding in snap() therefore does not build up over many
    // moves.
    const QPointF d = mm - m_pressMm;
    Layout l = m_doc->layout();
    if (m_drag == Drag::BandHeight) {
        l.bands[m_dragTarget.band].heightMm = std::max(MinSizeMm, snap(m_startRect.width() + d.y()));
        m_doc->live(l);
        return;
    }
    LayoutObject& o = l.bands[m_dragTarget.band].objects[m_dragTarget.object];
    QRectF r = m_startRect;
    if (m_drag == Drag::Move) {
        // The snapped corner is held at or right of the margin and at or below the band top, while
        // the size stays the same.
        r.moveTo(std::max(0.0, snap(m_startRect.x() + d.x())), std::max(0.0, snap(m_startRect.y() + d.y())));
    } else {
        const bool isLine = o.kind == ObjectKind::Line;
        // A line may shrink to zero in one direction, since that is what makes it exactly
        // horizontal or vertical.
        const double minSize = isLine ? 0.0 : MinSizeMm;
        double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
        const int h = m_handle;
        if (h == 0 || h == 6 || h == 7)
            left = std::min(snap(r.left() + d.x()), right - minSize);
        if (h == 2 || h == 3 || h == 4)
            right = std::max(snap(r.right() + d.x()), left + minSize);
        if (h == 0 || h == 1 || h == 2)
            top = std::min(snap(r.top() + d.y()), bottom - minSize);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::max(snap(r.bottom() + d.y()), top + minSize);
        r = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    o.rect = r;
    m_doc->live(l);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    // After Escape m_drag is already None, so the release ends here and a cancelled drag is not
    // committed.
    if (e->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_doc->endLive(drag == Drag::Move     ? QStringLiteral("移动")
                   : drag == Drag::Resize ? QStringLiteral("改变大小")
                                          : QStringLiteral("改变区域高度"));
    updateCursor(e->position());
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    QAbstractScrollArea::mouseDoubleClickEvent(e);
}

// Arrow keys ignore the grid: they move by 1 mm, or by 0.1 mm with Ctrl. Shift resizes instead of
// moving. Unlike a drag, each key press is handed over at once as a complete edit.
void DesignCanvas::nudge(int key, Qt::KeyboardModifiers mods)
{
    const DesignSelection sel = m_doc->selection();
    const double step = (mods & Qt::ControlModifier) ? 0.1 : 1.0;
    Layout l = m_doc->layout();
    if (sel.isBand()) {
        // Up/Down with Shift change the band's height.
        if (!(mods & Qt::ShiftModifier) || (key != Qt::Key_Up && key != Qt::Key_Down))
            return;
        double& h = l.bands[sel.band].heightMm;
        // Down grows the band and Up shrinks it, as the bottom edge would move. Rounding to 0.1 mm
        // removes floating-point residue from repeated steps: 10.0 with Ctrl+Shift+Down becomes
        // 10.1.
        h = std::max(MinSizeMm, std::round((h + (key == Qt::Key_Down ? step : -step)) * 10.0) / 10.0);
        m_doc->edit(l, QStringLiteral("改变区域高度"));
        return;
    }
    if (!sel.isObject())
        return;
    QRectF& r = l.bands[sel.band].objects[sel.object].rect;
    const bool isLine = l.bands[sel.band].objects[sel.object].kind == ObjectKind::Line;
    auto round1 = [](double v) { return std::round(v * 10.0) / 10.0; };
    double dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        return;
    }
    if (mods & Qt::ShiftModifier) {
        const double min = isLine ? 0.0 : MinSizeMm;
        // Right and Down enlarge, Left and Up reduce, with the top left corner fixed. Both sides
        // are rounded and limited even though one key changes one of them.
        r.setWidth(std::max(min, round1(r.width() + dx)));
        r.setHeight(std::max(min, round1(r.height() + dy)));
        m_doc->edit(l, QStringLiteral("改变大小"));
    } else {
        r.moveTo(std::max(0.0, round1(r.x() + dx)), std::max(0.0, round1(r.y() + dy)));
        m_doc->edit(l, QStringLiteral("移动"));
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        nudge(e->key(), e->modifiers());
        return;
    case Qt::Key_Escape:
        // Escape undoes one thing at a time: first an armed insert, then a running drag, then an
        // object selection, which falls back to the object's band.
        if (m_insertKind) {
            armInsert(std::nullopt);
        } else if (m_drag != Drag::None) {
            // Clearing the drag state makes further moves with the button still down count as
            // plain hovering.
            m_drag = Drag::None;
            m_doc->cancelLive();
        } else if (m_doc->selection().isObject()) {
            m_doc->select({m_doc->selection().band, -1});
        }
        return;
    case Qt::Key_Tab: {
        // Walk through the objects of the layout.
        const Layout& l = m_doc->layout();
        DesignSelection s = m_doc->selection();
        QList<DesignSelection> all;
        for (int bi = 0; bi < l.bands.size(); ++bi)
            for (int oi = 0; oi < l.bands[bi].objects.size(); ++oi)
                all.append({bi, oi});
        if (all.isEmpty())
            return;
        // indexOf() gives -1 when a band or nothing is selected, so the next index is 0 and the
        // walk starts at the first object. From the last of three objects, (2 + 1) % 3 returns to
        // 0.
        const int at = int(all.indexOf(s));
        m_doc->select(all[(at + 1) % all.size()]);
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(e);
    }
}

bool DesignCanvas::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    // QWidget offers Tab to this function before keyPressEvent(); returning false is what lets the
    // key reach the Tab case there.
    return false; // Tab walks through objects instead of leaving the canvas
}

void DesignCanvas::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // A standard wheel notch is 120 units, and the integer division drops any remainder. A
        // delta of 240 gives two steps and multiplies the zoom by 1.5625; one smaller than 120
        // gives zero steps and leaves it as it is.
        const int steps = e->angleDelta().y() / 120;
        setZoom(m_zoom * std::pow(1.25, steps));
        emit zoomed();
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

// ---- fields dropped from the field list ----

void DesignCanvas::dragEnterEvent(QDragEnterEvent* e)
{
    // Any text is accepted on entry; whether the position is suitable is decided in
    // dragMoveEvent().
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* e)
{
    const QPointF mm = toMm(e->position());
    if (e->mimeData()->hasText() && bandAt(mm.y()) >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* e)
{
    const QPointF px = e->position();
    const QPointF mm = toMm(px);
    const Hit hit = hitTest(px);
    // An object under the cursor decides the band, even if it extends beyond its band and the
    // cursor is over the next one. The position is then measured from the object's own band.
    const int band = hit.object >= 0 ? hit.band : bandAt(mm.y());
    if (band < 0)
        return;
    const QPointF rel(std::max(0.0, snap(mm.x() - m_doc->layout().page.marginLeftMm)),
                      std::max(0.0, snap(mm.y() - m_doc->bandTopMm(band))));
    emit fieldDropped(e->mimeData()->text(), band, hit.object, rel);
    e->acceptProposedAction();
}

// ---- rulers ----

Ruler::Ruler(DesignCanvas* canvas, Qt::Orientation orientation)
    : QWidget(canvas), m_canvas(canvas), m_orientation(orientation)
{
}

// Draws ticks, labels, the selection's extent and the cursor marker from the canvas's own origin
// and scale, so they line up with the sheet under scrolling and zooming. The canvas has to call
// update() on the ruler whenever one of these changes.
void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf5, 0xf5, 0xf5));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double s = m_canvas->scale();
    const QPointF origin = m_canvas->origin();
    const double zero = horizontal ? origin.x() : origin.y();
    const Layout& l = m_canvas->m_doc->layout();
    const double lengthMm = horizontal ? l.page.pageWidthMm() : m_canvas->m_doc->sheetHeightMm();
    const int size = DesignCanvas::RulerSize;

    // Selected object's extent.
    const DesignSelection sel = m_canvas->m_doc->selection();
    if (sel.isObject()) {
        const QRectF r = m_canvas->objectPixelRect(sel.band, sel.object).normalized();
        // A line can have no width or height, so its mark is kept at least 1 px thick to remain
        // visible.
        const QRectF mark = horizontal ? QRectF(r.left(), 0, std::max(1.0, r.width()), size)
                                       : QRectF(0, r.top(), size, std::max(1.0, r.height()));
        p.fillRect(mark, QColor(0xbb, 0xde, 0xfb));
    }

    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor(0x54, 0x6e, 0x7a));
    int minorEvery = 1;
    // Ticks and labels thin out as millimetres get narrower. At 96 dpi, zoom 1 gives about 3.78 px
    // per mm: a tick every 1 mm, a label every 10. Zoom 0.5 gives 1.89: every 5 and 20. Zoom 0.25
    // gives 0.94: every 5 and 50.
    if (s < 2.5)
        minorEvery = 5;
    int labelEvery = 10;
    if (s < 1.6)
        labelEvery = 50;
    else if (s < 3.2)
        labelEvery = 20;
    for (int mm = 0; mm <= int(lengthMm); mm += minorEvery) {
        const double at = zero + mm * s;
        // Ticks slightly outside the ruler are still processed because their label may reach into
        // view.
        if (at < -20 || at > (horizontal ? width() : height()) + 20)
            continue;
        // Three tick lengths: longest at multiples of 10 mm, half the ruler at the other multiples
        // of 5, a quarter elsewhere.
        const int len = mm % 10 == 0 ? size - 6 : mm % 5 == 0 ? size / 2 : size / 4;
        if (horizontal)
            p.drawLine(QPointF(at, size - len), QPointF(at, size));
        else
            p.drawLine(QPointF(size - len, at), QPointF(size, at));
        if (mm % labelEvery == 0 && mm > 0) {
            const QString t = QString::number(mm);
            if (horizontal) {
                p.drawText(QPointF(at + 2, 10), t);
            } else {
                // The vertical ruler turns each label to read upwards. The save and restore keep
                // the translation and rotation from affecting later ticks.
                p.save();
                p.translate(10, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), t);
                p.restore();
            }
        }
    }
    // Cursor position.
    if (m_canvas->m_cursorMm.x() >= 0) {
        p.setPen(QColor(0xe5, 0x39, 0x35));
        const double at = horizontal ? zero + m_canvas->m_cursorMm.x() * s : zero + m_canvas->m_cursorMm.y() * s;
        if (horizontal)
            p.drawLine(QPointF(at, 0), QPointF(at, size));
        else
            p.drawLine(QPointF(0, at), QPointF(size, at));
    }
    p.setPen(QColor(0xb0, 0xbe, 0xc5));
    if (horizontal)
        p.drawLine(0, size - 1, width(), size - 1);
    else
        p.drawLine(size - 1, 0, size - 1, height());
}

} // namespace ostrel::report::ui
