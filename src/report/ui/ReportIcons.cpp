/*
 * Paints toolbar glyphs as vector shapes in a square of 24 by 24 units and packs them into a
 * QIcon, with pixmaps for normal and double pixel density and a faded copy of both for disabled
 * buttons. glyphIcon prepares a painter on a transparent pixmap, draw picks the shapes for the
 * requested glyph, and the helpers above it paint parts that several glyphs share. They all work
 * on the same painter, whose pen, brush and font carry over from one call to the next, so the
 * order of calls decides both the colours and what covers what.
 */
#include "report/ui/ReportIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ostrel::report::ui {

namespace {

const QColor Ink(0x37, 0x47, 0x4f);
const QColor Blue(0x1e, 0x88, 0xe5);
const QColor Green(0x43, 0xa0, 0x47);
const QColor Red(0xe5, 0x39, 0x35);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Amber(0xf9, 0xa8, 0x25);

// Leaves the Ink pen and the Paper brush set on the painter, so a caller that wants other colours
// for its next shape must set them afterwards.
void sheet(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Ink, 1.4));
    p.setBrush(Paper);
    p.drawRect(r);
}

void magnifier(QPainter& p, const QString& sign)
{
    p.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens so that the lens hides its inner end: (14.5, 14.5) lies
    // about 6.4 units from the centre (10, 10), inside the radius of 7.
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(QPen(Ink, 1.8));
    p.setBrush(QColor(0xe3, 0xf2, 0xfd));
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(QPen(Blue, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    // The horizontal bar is already there for both signs, so plus adds just the upright stroke and
    // any other text reads as minus.
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

// x is the left edge of the triangle in both directions, not its tip: with x = 1 a left arrow has
// its tip at 1 and its base at 7, while with x = 17 a right arrow has its tip at 23. The pen is
// switched off on return, so lines drawn afterwards need a new one.
void arrowHead(QPainter& p, double x, bool left)
{
    QPainterPath path;
    if (left) {
        path.moveTo(x + 6, 5);
        path.lineTo(x, 12);
        path.lineTo(x + 6, 19);
    } else {
        path.moveTo(x, 5);
        path.lineTo(x + 6, 12);
        path.lineTo(x, 19);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(path);
}

// The two directions mirror each other about x = 12, so paired x values add up to 24 (6 and 18, 10
// and 14, 21 and 3). Change both branches together to keep undo and redo symmetrical.
void curvedArrow(QPainter& p, bool back)
{
    p.setPen(QPen(Blue, 2.2, Qt::SolidLine, Qt::RoundCap));
    // drawPath also fills an open path, so a brush left over from an earlier shape would turn the
    // arc into a solid wedge.
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    if (back) {
        arc.moveTo(6, 10);
        arc.cubicTo(10, 4, 21, 6, 19, 16);
    } else {
        arc.moveTo(18, 10);
        arc.cubicTo(14, 4, 3, 6, 5, 16);
    }
    p.drawPath(arc);
    QPainterPath head;
    const double x = back ? 6 : 18;
    head.moveTo(x, 5);
    head.lineTo(x, 12);
    head.lineTo(back ? x + 7 : x - 7, 11);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(head);
}

void draw(QPainter& p, Glyph g)
{
    // There is no default case, which lets compilers warn when a new Glyph value is not handled
    // here. Such a value would paint nothing and give a blank icon.
    switch (g) {
    case Glyph::ZoomIn:
        magnifier(p, QStringLiteral("+"));
        break;
    case Glyph::ZoomOut:
        magnifier(p, QStringLiteral("-"));
        break;
    case Glyph::FitWidth:
        sheet(p, QRectF(4, 3, 16, 18));
        p.setPen(QPen(Blue, 1.8));
        // The line has to come before the arrow heads, because arrowHead removes the pen.
        p.drawLine(QPointF(1.5, 12), QPointF(22.5, 12));
        arrowHead(p, 1, true);
        arrowHead(p, 17, false);
        break;
    case Glyph::FitPage:
        sheet(p, QRectF(6, 2, 12, 20));
        p.setPen(QPen(Blue, 1.6));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        // The tips are drawn by hand, as arrowHead can point left or right but not up or down.
        p.drawLine(QPointF(9, 7.5), QPointF(12, 4.5));
        p.drawLine(QPointF(15, 7.5), QPointF(12, 4.5));
        p.drawLine(QPointF(9, 16.5), QPointF(12, 19.5));
        p.drawLine(QPointF(15, 16.5), QPointF(12, 19.5));
        break;
    case Glyph::ActualSize: {
        sheet(p, QRectF(3, 3, 18, 18));
        QFont f(QStringLiteral("Sans"));
        // A pixel size is measured in the 24 unit square, so the text grows with the pixmap's
        // scale and does not depend on the screen's DPI as a point size would.
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Blue);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case Glyph::First:
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRect(QRectF(5, 5, 2.5, 14));
        // The heads span 9 to 15 and 14 to 20, overlapping by one unit so that they read as one
        // double arrow.
        arrowHead(p, 9, true);
        arrowHead(p, 14, true);
        break;
    case Glyph::Previous:
        arrowHead(p, 8, true);
        break;
    case Glyph::Next:
        arrowHead(p, 10, false);
        break;
    case Glyph::Last:
        arrowHead(p, 5, false);
        arrowHead(p, 10, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRect(QRectF(16.5, 5, 2.5, 14));
        break;
    case Glyph::Print:
        sheet(p, QRectF(7, 2, 10, 8));
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(QColor(0x90, 0xa4, 0xae));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 8), 2, 2);
        // The lower sheet is painted after the printer body and starts at y = 14, above the body's
        // bottom edge at 17, so the paper seems to come out of it.
        sheet(p, QRectF(6.5, 14, 11, 7.5));
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
        p.drawLine(QPointF(8.5, 19.3), QPointF(13.5, 19.3));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(18.5, 11.5), 1.2, 1.2);
        break;
    case Glyph::PageSetup:
        sheet(p, QRectF(4, 2, 14, 19));
        p.setPen(QPen(Blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6.5, 4.5, 9, 14));
        p.setPen(QPen(Ink, 1.6));
        p.setBrush(Amber);
        p.drawEllipse(QPointF(17.5, 17.5), 4, 4);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(17.5, 17.5), 1.4, 1.4);
        break;
    case Glyph::Export:
        sheet(p, QRectF(3, 2, 13, 18));
        p.setPen(QPen(Green, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 12), QPointF(20, 12));
        p.drawLine(QPointF(16.5, 8.5), QPointF(20.5, 12));
        p.drawLine(QPointF(16.5, 15.5), QPointF(20.5, 12));
        break;
    case Glyph::Close:
        p.setPen(QPen(Red, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::Save:
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        p.setBrush(QColor(0xe3, 0xf2, 0xfd));
        p.drawRect(QRectF(6, 13, 12, 7.5));
        break;
    case Glyph::Undo:
        curvedArrow(p, true);
        break;
    case Glyph::Redo:
        curvedArrow(p, false);
        break;
    case Glyph::Delete:
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(QColor(0xef, 0xeb, 0xe9));
        p.drawRect(QRectF(6, 7, 12, 14));
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawRect(QRectF(9.5, 3, 5, 3));
        p.setPen(QPen(Red, 1.4));
        p.drawLine(QPointF(10, 10), QPointF(10, 18));
        p.drawLine(QPointF(14, 10), QPointF(14, 18));
        break;
    case Glyph::Preview:
        sheet(p, QRectF(3, 2, 13, 18));
        p.setPen(QPen(Ink, 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5.5, 6 + i * 3), QPointF(13.5, 6 + i * 3));
        p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 17), QPointF(21.5, 21.5));
        p.setPen(QPen(Blue, 1.6));
        // With an alpha of 200 out of 255, the text lines stay faintly visible through the lens.
        p.setBrush(QColor(0xe3, 0xf2, 0xfd, 200));
        p.drawEllipse(QPointF(14.5, 14.5), 4.5, 4.5);
        break;
    case Glyph::Grid:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Blue, 1));
        // The three positions split the 18 unit frame, from 3 to 21, into four cells of 4.5 units
        // each way.
        for (double v : {7.5, 12.0, 16.5}) {
            p.drawLine(QPointF(v, 3), QPointF(v, 21));
            p.drawLine(QPointF(3, v), QPointF(21, v));
        }
        break;
    case Glyph::Text: {
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 4, 19, 16));
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Blue);
        p.drawText(QRectF(2.5, 4, 19, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Glyph::Picture:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xe3, 0xf2, 0xfd));
        p.drawRect(QRectF(2.5, 4, 19, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        {
            QPolygonF hill;
            // The hill stays half a unit inside the frame at the sides and bottom, so its fill
            // does not cover the outline.
            hill << QPointF(3, 19.5) << QPointF(10, 11) << QPointF(14, 15.5) << QPointF(16.5, 13) << QPointF(21, 19.5);
            p.drawPolygon(hill);
        }
        p.setBrush(Amber);
        p.drawEllipse(QPointF(16.5, 8.5), 2.2, 2.2);
        break;
    case Glyph::Barcode: {
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        const double widths[] = {1.5, 0.8, 2.2, 0.8, 1.5, 0.8, 0.8, 2.2, 1.5, 0.8, 1.5};
        double x = 3;
        // Even entries are painted as bars and odd ones just move x on. With the extra 0.9 per
        // step, the first bar spans 3 to 4.5 and the second starts at 7.1.
        for (int i = 0; i < 11; ++i) {
            if (i % 2 == 0)
                p.drawRect(QRectF(x, 4, widths[i], 16));
            x += widths[i] + 0.9;
        }
        break;
    }
    case Glyph::Line:
        p.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(4, 20), 2, 2);
        p.drawEllipse(QPointF(20, 4), 2, 2);
        break;
    case Glyph::Rectangle:
        p.setPen(QPen(Ink, 2));
        p.setBrush(QColor(0xe3, 0xf2, 0xfd));
        p.drawRect(QRectF(3.5, 6, 17, 12));
        break;
    case Glyph::AddBand:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xec, 0xef, 0xf1));
        p.drawRect(QRectF(2.5, 3, 19, 5));
        p.drawRect(QRectF(2.5, 10, 19, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(17, 18), 5, 5);
        p.setPen(QPen(Paper, 1.8));
        p.drawLine(QPointF(14, 18), QPointF(20, 18));
        p.drawLine(QPointF(17, 15), QPointF(17, 21));
        break;
    case Glyph::Fields:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Amber);
        p.drawRect(QRectF(3, 3, 18, 5));
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 8, 18, 13));
        p.setPen(QPen(Blue, 1.2));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6, 11.5 + i * 3.5), QPointF(18, 11.5 + i * 3.5));
        break;
    case Glyph::Properties:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Blue, 1.6));
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(6, 7.5 + i * 4.5), QPointF(10, 7.5 + i * 4.5));
            p.drawLine(QPointF(12, 7.5 + i * 4.5), QPointF(18, 7.5 + i * 4.5));
        }
        break;
    case Glyph::Warning: {
        QPolygonF tri;
        tri << QPointF(12, 3) << QPointF(22, 20.5) << QPointF(2, 20.5);
        p.setPen(QPen(QColor(0xe6, 0x8a, 0x00), 1.2));
        p.setBrush(Amber);
        p.drawPolygon(tri);
        p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14.5));
        // A single point takes its shape from the pen, so the round cap and width of 2 make it the
        // dot of the exclamation mark.
        p.drawPoint(QPointF(12, 17.8));
        break;
    }
    }
}

} // namespace

// Needs a running GUI application, as QPixmap does. The icon is painted anew on each call, so keep
// the result where it is used often.
QIcon glyphIcon(Glyph glyph)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(24 * scale, 24 * scale);
        // With the ratio set before painting starts, draw can use coordinates from 0 to 24 on both
        // the 24 and the 48 pixel pixmap.
        pm.setDevicePixelRatio(scale);
        // A new QPixmap holds undefined pixels, so it must be cleared before painting with
        // transparency.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, glyph);
        // Painting has to end before the pixmap is added to the icon or used as a source below.
        p.end();
        icon.addPixmap(pm);
        QPixmap disabled(pm.size());
        // The same ratio as the source makes the copy match it pixel for pixel, without rescaling.
        disabled.setDevicePixelRatio(scale);
        disabled.fill(Qt::transparent);
        QPainter d(&disabled);
        d.setOpacity(0.35);
        d.drawPixmap(0, 0, pm);
        d.end();
        // Without this pixmap Qt would derive its own disabled look from the normal one.
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

} // namespace ostrel::report::ui
