/*
 * Shows one page on a scrollable desk and turns wheel, key and resize input into signals or events
 * for its owner. The page size in millimetres times m_scale gives the pixel size, from which
 * updateScrollBars() derives the scroll ranges and pageRect() the place to paint. Whatever changes
 * page, scale or viewport size therefore has to call updateScrollBars() before the scroll
 * positions are used. Zooming and page turning are only announced: the view changes neither its
 * scale nor its page by itself.
 */
#include "report/ui/PageView.h"

#include "report/ReportOutput.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace ostrel::report::ui {

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0x8a, 0x93, 0x9b));
    viewport()->setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    m_scale = actualSizeScale();
}

void PageView::setPage(const PreparedPage* page, const PageSetup* setup)
{
    // Only the pointers are kept, so both objects must stay alive until they are replaced here.
    // The scroll position is not reset, merely limited to the new page's range.
    m_page = page;
    m_setup = setup;
    updateScrollBars();
    viewport()->update();
}

void PageView::setScale(double pixelsPerMm)
{
    // Clamping first means that a request beyond a limit already reached ends at the equality test
    // below, without a repaint.
    pixelsPerMm = std::clamp(pixelsPerMm, 0.2, 40.0);
    if (std::abs(pixelsPerMm - m_scale) < 1e-9)
        return;
    // Keep the point at the centre of the view where it is; a view showing the top of
    // the page (as every page opens) keeps showing it, so a preview opens on its heading.
    const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    // The centre in millimetres at the old scale, so it must be taken before m_scale changes. With
    // scale 4, scroll value 400 and a viewport 600 high, cy is 175 mm; at scale 8 the new value is
    // 175 × 8 - 300 = 1100.
    const double cx = (horizontalScrollBar()->value() + viewport()->width() / 2.0) / m_scale;
    const double cy = (verticalScrollBar()->value() + viewport()->height() / 2.0) / m_scale;
    m_scale = pixelsPerMm;
    // The ranges must grow before the values are set, because a scroll bar cuts a value to its
    // current range.
    updateScrollBars();
    horizontalScrollBar()->setValue(int(cx * m_scale - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(atTop ? verticalScrollBar()->minimum()
                                        : int(cy * m_scale - viewport()->height() / 2.0));
    viewport()->update();
}

double PageView::actualSizeScale() const
{
    // Dots per inch over millimetres per inch: 96 dpi gives about 3.78.
    return logicalDpiX() / 25.4;
}

// The prepared page's own size wins, then the setup's, then A4, so the scale functions always have
// a page to divide by when nothing is set.
QSizeF PageView::pageSizeMm() const
{
    if (m_page)
        return QSizeF(m_page->widthMm, m_page->heightMm);
    if (m_setup)
        return QSizeF(m_setup->pageWidthMm(), m_setup->pageHeightMm());
    return QSizeF(210, 297);
}

double PageView::fitWidthScale() const
{
    // The vertical scroll bar usually shows at this scale: leave room for it.
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With the bar visible the viewport is already narrower; otherwise its width is taken off. A
    // viewport of 1000 px with a hidden 16 px bar leaves 1000 - 16 - 36 = 948 px for the page.
    const double w = viewport()->width() + (verticalScrollBar()->isVisible() ? 0 : -sb) - 2 * Desk;
    return std::max(0.2, w / pageSizeMm().width());
}

double PageView::fitPageScale() const
{
    // The viewport size as if no scroll bars were shown, since none is needed once the whole page
    // fits. Using the current viewport would make the result depend on the bars of the old scale.
    const QSize area = maximumViewportSize();
    const QSizeF mm = pageSizeMm();
    return std::max(0.2,
                    std::min((area.width() - 2.0 * Desk) / mm.width(), (area.height() - 2.0 * Desk) / mm.height()));
}

QRectF PageView::pageRect() const
{
    const QSizeF mm = pageSizeMm();
    const double w = mm.width() * m_scale;
    const double h = mm.height() * m_scale;
    double x = Desk - horizontalScrollBar()->value();
    double y = Desk - verticalScrollBar()->value();
    // When page and desk fit, the scroll range is zero and the page is centred instead: A4 at
    // scale 2 is 420 px wide, so a 1000 px viewport puts it at x = 290.
    if (w + 2 * Desk < viewport()->width())
        x = (viewport()->width() - w) / 2.0;
    if (h + 2 * Desk < viewport()->height())
        y = (viewport()->height() - h) / 2.0;
    return QRectF(std::round(x), std::round(y), w, h);
}

void PageView::updateScrollBars()
{
    const QSizeF mm = pageSizeMm();
    // Rounded up so the last partial pixel can be reached. A4 at 3.78 is 1123 px high, 1159 with
    // the desk, so an 800 px viewport scrolls from 0 to 359.
    const int w = int(std::ceil(mm.width() * m_scale)) + 2 * Desk;
    const int h = int(std::ceil(mm.height() * m_scale)) + 2 * Desk;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRectF r = pageRect();
    // Shadow, then paper.
    p.fillRect(r.translated(4, 4), QColor(0, 0, 0, 70));
    p.fillRect(r, Qt::white);
    p.setPen(QColor(0x60, 0x60, 0x60));
    // Moved out by half a pixel so the outline runs around the paper, not over its content.
    p.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (!m_page || !m_setup) {
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("没有可显示的页面"));
        return;
    }
    // PagePainter gets the page's corner as its origin, and the clip keeps objects that reach past
    // the paper off the desk.
    p.translate(r.topLeft());
    p.setClipRect(QRectF(0, 0, r.width(), r.height()));
    PaintOptions options;
    options.includeNonPrintable = true;
    options.drawBackground = true;
    PagePainter::paint(p, *m_page, *m_setup, m_scale, options);
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    emit resized();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch reports 120, so a delta of 240 gives two steps; the sign gives the
        // direction.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            emit zoomStep(steps);
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int dy = event->angleDelta().y();
    // Tested before scrolling, so the notch that reaches the end still scrolls and only the next
    // one asks for another page. On a page that fits, minimum and maximum are equal and every
    // vertical notch does.
    if (dy < 0 && bar->value() == bar->maximum()) {
        emit scrolledPast(+1);
        event->accept();
        return;
    }
    if (dy > 0 && bar->value() == bar->minimum()) {
        emit scrolledPast(-1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // Page keys turn pages in the preview rather than scroll within one.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // An ignored key event goes on to the parent widget, where it can be handled as a page
        // turn.
        event->ignore();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace ostrel::report::ui
