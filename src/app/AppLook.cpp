/*
 * Switches the whole program between the platform's own style and a blue Fusion look, and paints
 * the program icon, toolbar badges and banner in code, so none of them needs a picture file.
 * apply() keeps the platform style's name and the current choice in two file-level variables;
 * isStandard() reads the choice back. The palette highlight, icon and banner share one brand
 * colour, and the banner paints the program icon into itself. A QApplication must exist before any
 * of this is used.
 */
#include "app/AppLook.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace ostrel::AppLook {

namespace {
QString g_platformStyle;
// True until the first apply(), which fits a program still running in the platform style.
bool g_standard = true;

const QColor brand(0x1f, 0x5f, 0xa8);
} // namespace

void apply(bool standardLook)
{
    // Only the first call may record the name, and it must do so before setStyle: later the active
    // style can be Fusion, and the way back to the platform style would be lost.
    if (g_platformStyle.isEmpty())
        g_platformStyle = QApplication::style()->name();
    g_standard = standardLook;
    if (standardLook) {
        QApplication::setStyle(QStyleFactory::create(g_platformStyle));
        // Read after setStyle, so the palette belongs to the new style. Palette and style sheet
        // must both be reset, or colours of the styled look would stay behind.
        QApplication::setPalette(QApplication::style()->standardPalette());
        qApp->setStyleSheet(QString());
        return;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, QColor(0xee, 0xf3, 0xf9));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf8, 0xff));
    p.setColor(QPalette::Button, QColor(0xe3, 0xec, 0xf7));
    p.setColor(QPalette::Highlight, brand);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe8));
    QApplication::setPalette(p);
    // The toolbar rules match by object name, so a toolbar not called mainToolBar keeps the plain
    // Fusion look.
    qApp->setStyleSheet(QStringLiteral(
        "QToolBar#mainToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7faff, stop:1 #dbe7f5);"
        " border-bottom: 1px solid #b7c9e0; spacing: 2px; padding: 2px; }"
        "QToolBar#mainToolBar QToolButton { padding: 3px 6px; border-radius: 4px; }"
        "QToolBar#mainToolBar QToolButton:hover { background: #cfe0f5; }"
        "QTabWidget::pane { border: 1px solid #b7c9e0; }"
        "QTabBar::tab { padding: 6px 16px; }"
        "QStatusBar { background: #e3ecf7; }"));
}

bool isStandard()
{
    return g_standard;
}

QIcon programIcon()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, brand.lighter(130));
    g.setColorAt(1, brand);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont f = p.font();
    f.setPixelSize(38);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("送"));
    return QIcon(pm);
}

QIcon badge(const QString& glyph, const QColor& colour)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The light centre (18, 16) lies up and left of the circle's centre (24, 24), which makes the
    // badge look lit from the upper left.
    QRadialGradient g(QPointF(18, 16), 30);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(QPen(colour.darker(130), 1.5));
    p.drawEllipse(QRectF(3, 3, 42, 42));
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QPixmap banner(const QSize& size, const QString& subtitle)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, brand.darker(115));
    g.setColorAt(1, QColor(0x3d, 0x8b, 0xd9));
    p.fillRect(pm.rect(), g);
    // A row of parcels along the bottom edge.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // Parcels run from right to left, 38 px apart, with widths 26, 32, 38 in turn and heights
        // 20 and 30. The first starts at width − 40 with opacity 30, the seventh at width − 268
        // with opacity 78.
        const qreal w = 26 + (i % 3) * 6;
        const qreal x = size.width() - 40 - i * 38;
        const qreal h = 20 + (i % 2) * 10;
        p.setBrush(QColor(255, 255, 255, 30 + i * 8));
        p.drawRoundedRect(QRectF(x, size.height() - h - 8, w, h), 3, 3);
    }
    programIcon().paint(&p, QRect(18, (size.height() - 56) / 2, 56, 56));
    QFont f = p.font();
    // Text grows with the banner but has a lower limit: a height of 100 gives 20 px, a height of
    // 60 would give 12 and is raised to 16.
    f.setPixelSize(qMax(16, size.height() / 5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRect text(88, 0, size.width() - 96, size.height());
    // Cutting a fifth off the bottom moves the centred title up, and the subtitle's rectangle
    // loses its top quarter instead. At height 100 their centres lie near 40 and 62, so the two
    // lines stay apart.
    p.drawText(text.adjusted(0, 0, 0, -size.height() / 5), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ostrel送货单打印管理软件"));
    f.setPixelSize(qMax(11, size.height() / 9));
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0xdd, 0xea, 0xfb));
    p.drawText(text.adjusted(0, size.height() / 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    return pm;
}

} // namespace ostrel::AppLook
