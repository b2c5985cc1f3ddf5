#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

namespace ostrel {

// One report of the statistics page: a picture drawn in code above its caption,
// the whole card clickable.
class StatisticsTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Picture { Bars, MonthBars, Statement, Profit, Receivables, StockAlarm, Purchase, Returns };

    StatisticsTile(Picture picture, const QString& caption, const QColor& colour, QWidget* parent = nullptr);

    Picture picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawPicture(QPainter& p, const QRectF& area) const;

    Picture m_picture;
    QColor m_colour;
    bool m_hover = false;
};

// The statistics page (统计报表): the summaries, statements, receivables, profit
// and stock alarm as clickable pictures in three groups. The main window decides
// what each one opens and who may open it.
class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget* parent = nullptr);

    // The tiles in page order; each one's object name says which report it is.
    QList<StatisticsTile*> tiles() const { return m_tiles; }
    StatisticsTile* tile(const QString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<StatisticsTile*> m_tiles;
};

} // namespace ostrel
