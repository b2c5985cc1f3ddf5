#pragma once
#include <QWidget>

class QTableView;

namespace ostrel {

class GridFooterValues;

// Paints the footer row under a table view, one cell under each shown column,
// following the columns' widths, order and horizontal scrolling.
class GridFooterBar : public QWidget {
    Q_OBJECT
public:
    GridFooterBar(const QTableView* view, const GridFooterValues& values, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The footer cell of a column, in this widget's coordinates.
    QRect cellRect(int column) const;
    // The whole text of the footer cell at a point when the cell shows it cut short
    // (sums grow with the years; the column stays as wide as the user left it).
    QString cutText(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    int viewportLeft() const;
    static QRect textRect(const QRect& cell) { return cell.adjusted(4, 1, -4, 0); }

    const QTableView* m_view;
    const GridFooterValues& m_values;
};

} // namespace ostrel
