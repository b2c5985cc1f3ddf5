#pragma once
#include <QList>
#include <QWidget>

class QAbstractButton;

namespace ostrel {

// The work-flow picture of the first page, with nine click spots over its
// boxes in three rows of three (object names SpeedButton1 … SpeedButton10).
class FlowChartPage : public QWidget {
    Q_OBJECT
public:
    explicit FlowChartPage(QWidget* parent = nullptr);

    QAbstractButton* spot(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Box {
        QString title;
        QString note;
        QColor colour;
    };
    QRectF chartRect() const; // the chart's drawing area in widget pixels
    QRectF boxRect(int row, int column) const;

    QList<Box> m_boxes;              // row by row
    QList<QAbstractButton*> m_spots; // row by row
};

} // namespace ostrel
