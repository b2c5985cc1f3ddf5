/*
 * Builds a scrolling page of clickable picture tiles, grouped under headings, and paints every
 * tile with vector drawing. The page constructor turns a local table of names, captions, pictures
 * and colours into StatisticsTile buttons, lays them out in rows of up to five and keeps pointers
 * to them so tile() can find one by its object name. Each tile paints its card first, then its
 * picture through drawPicture() and the helpers bars(), sheet() and badge(), then its caption. The
 * helpers share one QPainter and leave its state changed, so each drawing step sets the pen, brush
 * or font it needs.
 */
#include "app/StatisticsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The literals hold UTF-8 text, so the Chinese captions must be decoded as such; a Latin-1
// conversion would garble them.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Tile size in pixels. Many offsets in paintEvent() and drawPicture() are plain pixels that do not
// scale with it, so after a change here the pictures and the caption space need checking.
constexpr int TileW = 150;
constexpr int TileH = 138;

// A small bar chart on a card, the columns in the tile's colour.
void bars(QPainter& p, const QRectF& r, const QColor& c, bool withCalendar)
{
    const qreal base = r.bottom() - 4;
    // The width is cut in sevenths: column i starts at 0.9 + i units and is 0.8 wide, so the first
    // clears the axis at 0.6 and the last ends at 5.7. Heights are fractions of the area less 10
    // pixels, which keeps the tallest, 0.85, below the top.
    const qreal w = r.width() / 7;
    const qreal heights[] = {0.35, 0.6, 0.45, 0.85, 0.7};
    for (int i = 0; i < 5; ++i) {
        const QRectF bar(r.left() + w * (i + 1) - w * 0.1, base - (r.height() - 10) * heights[i], w * 0.8,
                         (r.height() - 10) * heights[i]);
        // The gradient lies in painter coordinates, so each column needs its own; with a shared
        // one the short columns would miss the light end.
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, c.lighter(135));
        g.setColorAt(1, c);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(bar, 2, 2);
    }
    p.setPen(QPen(QColor(0x55, 0x66, 0x77), 1.6));
    p.drawLine(QPointF(r.left() + w * 0.6, r.top() + 4), QPointF(r.left() + w * 0.6, base));
    p.drawLine(QPointF(r.left() + w * 0.6, base), QPointF(r.right() - 4, base));
    // Painted last because the calendar overlaps the fifth column: in an area 64 high it reaches
    // down to 26, while that column starts at about 22.
    if (withCalendar) {
        const QRectF cal(r.right() - 30, r.top() + 2, 26, 24);
        p.setPen(QPen(QColor(0x9a, 0x2b, 0x2b), 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(cal, 3, 3);
        p.setBrush(QColor(0xd0, 0x3a, 0x3a));
        p.drawRect(QRectF(cal.left(), cal.top(), cal.width(), 7));
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x9a, 0x2b, 0x2b));
        p.drawText(cal.adjusted(0, 7, 0, 0), Qt::AlignCenter, QStringLiteral("月"));
    }
}

// A sheet of paper with ruled lines; `mark` draws on its lower right.
QRectF sheet(QPainter& p, const QRectF& r, const QColor& c)
{
    // The width follows from the height alone, and the page is centred: an area 64 high gives a
    // page 60 tall and about 46 wide.
    const QRectF page(r.center().x() - r.height() * 0.36, r.top() + 2, r.height() * 0.72, r.height() - 4);
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - 10, page.top());
    path.lineTo(page.right(), page.top() + 10);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(c.darker(130), 1.4));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setPen(QPen(c, 2));
    for (int i = 0; i < 5; ++i) {
        // On a page 60 tall the lines start 12 down and lie 8 apart. The first stops 14 short of
        // the right edge instead of 7, to keep left of the cut corner.
        const qreal y = page.top() + 12 + i * (page.height() - 20) / 5;
        p.drawLine(QPointF(page.left() + 7, y), QPointF(page.right() - (i == 0 ? 14 : 7), y));
    }
    return page;
}

// Draws a disc with a white glyph centred on it. The font size follows the radius and is cut to
// whole pixels: radius 11 gives 13.
void badge(QPainter& p, const QPointF& centre, qreal radius, const QColor& c, const QString& glyph)
{
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    QFont f = p.font();
    f.setPixelSize(int(radius * 1.25));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), Qt::AlignCenter, glyph);
}

} // namespace

StatisticsTile::StatisticsTile(Picture picture, const QString& caption, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_picture(picture), m_colour(colour)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    // replace() changes the string in place, hence the copy: the tooltip loses the line break,
    // while the caption keeps it for painting.
    setToolTip(QString(caption).replace(QLatin1Char('\n'), QString()));
    // Tab reaches the tile but a click does not give it focus, so the focus outline in
    // paintEvent() marks keyboard use.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// With the Fixed size policy a layout neither stretches nor shrinks the tile from this size.
QSize StatisticsTile::sizeHint() const
{
    return QSize(TileW, TileH);
}

void StatisticsTile::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StatisticsTile::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StatisticsTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The right and bottom margins are larger because the shadow is the card moved by 2 and 3; it
    // must still fit inside the widget.
    const QRectF card = QRectF(rect()).adjusted(4, 4, -5, -6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, m_hover ? 45 : 25));
    p.drawRoundedRect(card.translated(2, 3), 10, 10);
    p.setBrush(isDown() ? QColor(0xe8, 0xf0, 0xfa) : Qt::white);
    p.setPen(QPen(m_hover || hasFocus() ? m_colour : QColor(0xc8, 0xd4, 0xe2), m_hover ? 2 : 1.2));
    p.drawRoundedRect(card, 10, 10);

    // For a 150 by 138 tile the card is 141 by 128 and this area 93 by 64, which is what
    // drawPicture() gets.
    const QRectF art(card.left() + 24, card.top() + 12, card.width() - 48, card.height() * 0.5);
    drawPicture(p, art);

    // Starts from the widget's font, not the painter's, since the picture may have left a badge or
    // calendar font there.
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(m_hover ? m_colour.darker(120) : QColor(0x2b, 0x3a, 0x4d));
    // Runs from 6 below the picture to 4 above the card's edge, 42 pixels here, to hold a caption
    // of two lines.
    const QRectF caption(card.left() + 4, art.bottom() + 6, card.width() - 8, card.bottom() - art.bottom() - 10);
    p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

// Draws inside r in the tile's colour, over the card already painted. There is no default case, so
// a picture value without its own case leaves the area empty.
void StatisticsTile::drawPicture(QPainter& p, const QRectF& r) const
{
    switch (m_picture) {
    case Picture::Bars:
        bars(p, r, m_colour, false);
        break;
    case Picture::MonthBars:
        bars(p, r, m_colour, true);
        break;
    case Picture::Statement: {
        const QRectF page = sheet(p, r, m_colour);
        // Centred on the page's right edge, so half of the disc hangs over it; this is why sheet()
        // returns the page rectangle.
        badge(p, QPointF(page.right(), page.bottom() - 4), 11, QColor(0xd0, 0x3a, 0x3a), QStringLiteral("账"));
        break;
    }
    case Picture::Purchase: {
        const QRectF page = sheet(p, r, m_colour);
        badge(p, QPointF(page.right(), page.bottom() - 4), 11, QColor(0x3f, 0x8f, 0x4a), QStringLiteral("进"));
        break;
    }
    case Picture::Returns: {
        const QRectF page = sheet(p, r, m_colour);
        badge(p, QPointF(page.right(), page.bottom() - 4), 11, QColor(0xd0, 0x70, 0x20), QStringLiteral("退"));
        break;
    }
    case Picture::Profit: {
        p.setPen(QPen(QColor(0x55, 0x66, 0x77), 1.6));
        p.drawLine(r.bottomLeft() + QPointF(8, -4), r.bottomRight() + QPointF(-4, -4));
        p.drawLine(r.bottomLeft() + QPointF(8, -4), r.topLeft() + QPointF(8, 4));
        QPainterPath rise;
        rise.moveTo(r.left() + 12, r.bottom() - 10);
        rise.lineTo(r.left() + r.width() * 0.35, r.bottom() - r.height() * 0.4);
        rise.lineTo(r.left() + r.width() * 0.55, r.bottom() - r.height() * 0.3);
        rise.lineTo(r.right() - 10, r.top() + 8);
        p.setPen(QPen(m_colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath() also fills an open path, so without this the card's brush would fill the area
        // under the curve.
        p.setBrush(Qt::NoBrush);
        p.drawPath(rise);
        badge(p, QPointF(r.right() - 10, r.top() + 8), 11, m_colour.darker(110), QStringLiteral("¥"));
        break;
    }
    case Picture::Receivables: {
        // A stack of coins beside an open ledger.
        for (int i = 0; i < 4; ++i) {
            // Coins are 12 high but step up by 9, so each one drawn later covers the back edge of
            // the coin below.
            const QRectF coin(r.left() + 10, r.bottom() - 14 - i * 9, 34, 12);
            p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 1.2));
            p.setBrush(QColor(0xf3, 0xc6, 0x3f));
            p.drawEllipse(coin);
        }
        const QRectF book(r.left() + 52, r.top() + 6, r.width() - 60, r.height() - 10);
        p.setPen(QPen(m_colour.darker(130), 1.4));
        p.setBrush(Qt::white);
        p.drawRoundedRect(book, 3, 3);
        p.setPen(QPen(m_colour, 2));
        for (int i = 0; i < 4; ++i) {
            const qreal y = book.top() + 10 + i * (book.height() - 16) / 3.5;
            p.drawLine(QPointF(book.left() + 6, y), QPointF(book.right() - 6, y));
        }
        break;
    }
    case Picture::StockAlarm: {
        const QRectF box(r.left() + 10, r.top() + r.height() * 0.3, r.width() * 0.55, r.height() * 0.65);
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x2a), 1.4));
        p.setBrush(QColor(0xd9, 0xa8, 0x6c));
        p.drawRect(box);
        p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.top() + box.height() * 0.35));
        QPainterPath warn;
        const QPointF top(r.right() - 22, r.top() + 2);
        // Drawn after the box because the sign's left corner overlaps it: in an area 93 wide the
        // box ends at about 61 and the triangle begins at 51.
        warn.moveTo(top);
        warn.lineTo(r.right() - 2, r.top() + 36);
        warn.lineTo(r.right() - 42, r.top() + 36);
        warn.closeSubpath();
        p.setPen(QPen(QColor(0x9a, 0x2b, 0x2b), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xf5, 0xc2, 0x1b));
        p.drawPath(warn);
        QFont f = p.font();
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x9a, 0x2b, 0x2b));
        p.drawText(QRectF(r.right() - 42, r.top() + 10, 40, 26), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    }
}

StatisticsPage::StatisticsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(u("statisticsPage"));
    const QColor blue(0x2f, 0x6f, 0xb8), purple(0x7a, 0x4f, 0xb0), green(0x3f, 0x8f, 0x4a), orange(0xd0, 0x70, 0x20),
        red(0xc0, 0x39, 0x2b), teal(0x1f, 0x8a, 0x8a);
    using P = StatisticsTile::Picture;
    // One tile: name becomes the object name that tile() looks up, so renaming an entry breaks
    // callers that use the old name.
    struct Entry {
        const char* name;
        const char* caption;
        P picture;
        QColor colour;
    };
    struct Group {
        const char* title;
        QList<Entry> entries;
    };
    // Order matters: the first group gets rows of its own and the later ones stand side by side
    // below. Summaries of one subject share a colour, with or without the month.
    const QList<Group> groups = {
        {"送货汇总",
         {
             {"summaryCustomerMonth", "送货汇总表\n(客户/月份)", P::MonthBars, blue},
             {"customerStatement", "客户对账单", P::Statement, purple},
             {"summaryCustomer", "送货汇总表(客户)", P::Bars, blue},
             {"summaryPlateMonth", "送货汇总表\n(车牌/月份)", P::MonthBars, teal},
             {"summaryPlate", "送货汇总表(车牌)", P::Bars, teal},
             {"summarySalesperson", "送货汇总表\n(业务员)", P::Bars, orange},
             {"summarySalespersonMonth", "送货汇总表\n(业务员/月份)", P::MonthBars, orange},
             {"summaryMonth", "送货汇总表(月份)", P::MonthBars, red},
             {"summaryProduct", "送货汇总表\n(产品)", P::Bars, green},
         }},
        {"利润、账款与库存",
         {
             {"profit", "利润统计", P::Profit, green},
             {"receivables", "客户账款统计", P::Receivables, orange},
             {"stockAlarm", "库存报警查询", P::StockAlarm, red},
             {"stockCard", "库存明细账", P::Statement, teal},
         }},
        {"进货与退货",
         {
             {"purchaseStatement", "进货对账单", P::Purchase, green},
             {"returnsStatement", "退货对账单", P::Returns, orange},
         }},
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width; scroll bars appear once the fixed tiles no
    // longer fit.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 12, 28, 12);
    layout->setSpacing(6);
    // The summaries fill the first rows; the two smaller groups share the last one.
    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(36);
    for (int gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* title = new QLabel(u(g.title), content);
        QFont f = title->font();
        f.setPixelSize(17);
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(u("color: #2b4a6f; padding-top: 6px;"));
        column->addWidget(title);
        auto* rule = new QFrame(content);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(u("color: #b8c8dc;"));
        column->addWidget(rule);
        auto* row = new QGridLayout;
        row->setHorizontalSpacing(14);
        row->setVerticalSpacing(10);
        const int perRow = 5;
        for (int i = 0; i < g.entries.size(); ++i) {
            const Entry& e = g.entries[i];
            auto* t = new StatisticsTile(e.picture, u(e.caption), e.colour, content);
            t->setObjectName(u(e.name));
            // Fills row by row: the eighth summary, i = 7, lands in row 1, column 2.
            row->addWidget(t, i / perRow, i % perRow);
            m_tiles << t;
        }
        // The empty column after the fifth takes the spare width, so the tiles stay together on
        // the left.
        row->setColumnStretch(perRow, 1);
        column->addLayout(row);
        if (gi == 0) {
            layout->addLayout(column);
        } else {
            lastRow->addLayout(column);
        }
    }
    lastRow->addStretch();
    layout->addLayout(lastRow);
    layout->addStretch();
}

// Returns the first tile with exactly this object name, or null when none matches, so callers must
// check. The tile stays owned by the page's widgets.
StatisticsTile* StatisticsPage::tile(const QString& name) const
{
    for (StatisticsTile* t : m_tiles)
        if (t->objectName() == name)
            return t;
    return nullptr;
}

void StatisticsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Spans the current height, so the gradient is built anew at each paint and follows a resize.
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    bg.setColorAt(1, QColor(0xe4, 0xee, 0xf8));
    p.fillRect(rect(), bg);
}

} // namespace ostrel
