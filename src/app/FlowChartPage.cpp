/*
 * Paints a flow chart of nine boxes and lays a transparent button over each, so the picture itself
 * can be clicked. chartRect() fits the design canvas into the widget and boxRect() places a box in
 * it; painting and button placement both go through boxRect(), which keeps them aligned at every
 * size. Boxes and buttons are two parallel lists indexed by row * 3 + column. Clicks are not
 * handled here: callers fetch a button with spot().
 */
#include "app/FlowChartPage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace ostrel {

namespace {
// The chart is designed on a 900 × 560 canvas and scaled to the page.
constexpr qreal CanvasW = 900;
constexpr qreal CanvasH = 560;
constexpr qreal BoxW = 210;
constexpr qreal BoxH = 100;
// Columns are 210 wide with gaps of 80 (55 + 210 + 80 = 345), and rows are 100 high with gaps of
// 90; the arrows run in these gaps. The last row ends at 520, leaving 40 units for the caption.
const qreal ColumnX[3] = {55, 345, 635};
const qreal RowY[3] = {40, 230, 420};

// Draws a line with a filled head at its end. The head takes the colour of the current pen, so the
// caller must set the pen first.
void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // Runs from the tip back to the start, so its angle points backwards along the arrow. For an
    // arrow to the right that is 180°, and the two barbs lie at 205° and 155°, about 11 px behind
    // the tip and 5 px to either side.
    const QLineF line(to, from);
    const qreal angle = line.angle();
    QLineF a = QLineF::fromPolar(12, angle + 25).translated(to);
    QLineF b = QLineF::fromPolar(12, angle - 25).translated(to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(a.p2());
    head.lineTo(b.p2());
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}
} // namespace

FlowChartPage::FlowChartPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flowChart"));
    setAutoFillBackground(false);
    // The order counts: position gives row, column and the painted step number, and the object
    // names below follow the same order.
    m_boxes = {
        {QStringLiteral("产品资料"), QStringLiteral("产品、条码、拼音码、客户价格"), QColor(0x3b, 0x82, 0xc4)},
        {QStringLiteral("打印送货单"), QStringLiteral("选客户、录产品、自动计价打印"), QColor(0xd9, 0x6c, 0x1e)},
        {QStringLiteral("客户订单"), QStringLiteral("订单录入、审核、转送货单"), QColor(0x3b, 0x82, 0xc4)},
        {QStringLiteral("送货退货"), QStringLiteral("客户退货入库"), QColor(0x5a, 0x8f, 0x3c)},
        {QStringLiteral("送货单记录"), QStringLiteral("查询、签回、收款、作废"), QColor(0xd9, 0x6c, 0x1e)},
        {QStringLiteral("送货对账单"), QStringLiteral("按客户、日期对账打印"), QColor(0x8a, 0x4f, 0xb8)},
        {QStringLiteral("统计报表"), QStringLiteral("汇总、利润、库存报警"), QColor(0x8a, 0x4f, 0xb8)},
        {QStringLiteral("收款管理"), QStringLiteral("记录客户付款"), QColor(0x5a, 0x8f, 0x3c)},
        {QStringLiteral("客户应收款"), QStringLiteral("送货、收款、退货一览"), QColor(0x8a, 0x4f, 0xb8)},
    };
    // The numbering skips SpeedButton3, so a name cannot be worked out from the index: index 2 is
    // SpeedButton4, while its box shows step 3.
    const char* names[9] = {"SpeedButton1", "SpeedButton2", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                            "SpeedButton7", "SpeedButton8", "SpeedButton9", "SpeedButton10"};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(m_boxes[i].title);
        b->setAutoRaise(true);
        // Invisible over the drawn box; a soft glow shows where the mouse is.
        b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                        "QToolButton:hover { background: rgba(255,255,255,60);"
                                        " border: 2px solid rgba(255,255,255,170); border-radius: 10px; }"));
        m_spots.append(b);
    }
    // Comes after the lists are filled, since resizeEvent indexes all nine buttons without a
    // check.
    setMinimumSize(600, 380);
}

// An index outside the list gives a null pointer. The column must still be 0 to 2, since (0, 3) is
// index 3, the first box of the second row.
QAbstractButton* FlowChartPage::spot(int row, int column) const
{
    return m_spots.value(row * 3 + column);
}

QRectF FlowChartPage::chartRect() const
{
    // The smaller ratio keeps the proportions and lets the whole chart fit; the rest is split
    // evenly on both sides. A 1200 × 560 widget gives min(1.33, 1) = 1, so the chart is 900 wide
    // and starts at x = 150.
    const qreal scale = qMin(width() / CanvasW, height() / CanvasH);
    const QSizeF size(CanvasW * scale, CanvasH * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF FlowChartPage::boxRect(int row, int column) const
{
    const QRectF c = chartRect();
    // Width alone gives the scale because chartRect() scales both directions alike. In a 1200 ×
    // 560 widget the middle box starts at 150 + 345 = 495, 230.
    const qreal s = c.width() / CanvasW;
    return QRectF(c.left() + ColumnX[column] * s, c.top() + RowY[row] * s, BoxW * s, BoxH * s);
}

void FlowChartPage::resizeEvent(QResizeEvent* event)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m_spots[r * 3 + c]->setGeometry(boxRect(r, c).toAlignedRect());
    }
    QWidget::resizeEvent(event);
}

void FlowChartPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    bg.setColorAt(1, QColor(0xe4, 0xee, 0xf8));
    p.fillRect(rect(), bg);

    const QRectF c = chartRect();
    const qreal s = c.width() / CanvasW;

    // The road of a note: products and orders feed the note; the note becomes a
    // record; records lead to returns, statements, statistics and payments.
    QPen flow(QColor(0x6b, 0x7f, 0x99), 3 * s);
    p.setPen(flow);
    // Gives the middle of one side of a box, where arrows start and end. The return after the
    // switch covers an edge value outside the four cases.
    auto mid = [this](int r, int col, Qt::Edge edge) {
        const QRectF b = boxRect(r, col);
        switch (edge) {
        case Qt::LeftEdge:
            return QPointF(b.left(), b.center().y());
        case Qt::RightEdge:
            return QPointF(b.right(), b.center().y());
        case Qt::TopEdge:
            return QPointF(b.center().x(), b.top());
        case Qt::BottomEdge:
            return QPointF(b.center().x(), b.bottom());
        }
        return b.center();
    };
    arrow(p, mid(0, 0, Qt::RightEdge), mid(0, 1, Qt::LeftEdge));
    arrow(p, mid(0, 2, Qt::LeftEdge), mid(0, 1, Qt::RightEdge));
    arrow(p, mid(0, 1, Qt::BottomEdge), mid(1, 1, Qt::TopEdge));
    arrow(p, mid(1, 1, Qt::LeftEdge), mid(1, 0, Qt::RightEdge));
    arrow(p, mid(1, 1, Qt::RightEdge), mid(1, 2, Qt::LeftEdge));
    arrow(p, mid(1, 1, Qt::BottomEdge), mid(2, 1, Qt::TopEdge));
    arrow(p, mid(2, 1, Qt::LeftEdge), mid(2, 0, Qt::RightEdge));
    arrow(p, mid(2, 1, Qt::RightEdge), mid(2, 2, Qt::LeftEdge));
    arrow(p, mid(1, 2, Qt::BottomEdge), mid(2, 2, Qt::TopEdge));

    QFont titleFont = font();
    // The lower limits keep text readable in small windows. At 600 × 380 the scale is 0.667: the
    // title gets 14 px, while the note's 13 * 0.667 comes to 8 and is raised to 9.
    titleFont.setPixelSize(qMax(12, int(22 * s)));
    titleFont.setBold(true);
    QFont noteFont = font();
    noteFont.setPixelSize(qMax(9, int(13 * s)));

    // Boxes are painted after the arrows, so they and their shadows lie over the arrow ends.
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            const Box& box = m_boxes[r * 3 + col];
            const QRectF b = boxRect(r, col);
            // Shadow, then the box.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 35));
            p.drawRoundedRect(b.translated(4 * s, 5 * s), 12 * s, 12 * s);
            QLinearGradient g(b.topLeft(), b.bottomLeft());
            g.setColorAt(0, box.colour.lighter(125));
            g.setColorAt(1, box.colour);
            p.setBrush(g);
            p.setPen(QPen(box.colour.darker(125), 1.5));
            p.drawRoundedRect(b, 12 * s, 12 * s);
            // Step number in a circle.
            const QRectF num(b.left() + 10 * s, b.top() + 10 * s, 26 * s, 26 * s);
            p.setBrush(QColor(255, 255, 255, 210));
            p.setPen(Qt::NoPen);
            p.drawEllipse(num);
            QFont nf = noteFont;
            nf.setBold(true);
            p.setFont(nf);
            p.setPen(box.colour.darker(130));
            p.drawText(num, Qt::AlignCenter, QString::number(r * 3 + col + 1));

            p.setPen(Qt::white);
            p.setFont(titleFont);
            // At scale 1 the title is centred between 8 and 65 of the box's 100 units, and the
            // note starts at 55. The areas overlap, but the title sits in the middle of its own
            // and the note at the top of its own.
            p.drawText(b.adjusted(0, 8 * s, 0, -b.height() * 0.35), Qt::AlignCenter, box.title);
            p.setFont(noteFont);
            p.setPen(QColor(255, 255, 255, 225));
            p.drawText(b.adjusted(8 * s, b.height() * 0.55, -8 * s, -6 * s), Qt::AlignHCenter | Qt::AlignTop, box.note);
        }
    }

    QFont caption = font();
    caption.setPixelSize(qMax(10, int(14 * s)));
    p.setFont(caption);
    p.setPen(QColor(0x6b, 0x7f, 0x99));
    // Uses the strip below the last row: 536 to 558 on the canvas, where the boxes end at 520.
    p.drawText(QRectF(c.left(), c.bottom() - 24 * s, c.width(), 22 * s), Qt::AlignCenter,
               QStringLiteral("点击流程图中的方框，进入相应功能"));
}

} // namespace ostrel
