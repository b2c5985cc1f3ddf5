#pragma once

// The scrolling page area of the preview: one prepared page on a grey desk, painted by the
// engine's PagePainter at the current scale.

#include "report/Prepared.h"

#include <QAbstractScrollArea>

namespace ostrel::report::ui {

class PageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreparedPage* page, const PageSetup* setup);
    // Pixels per millimetre on screen.
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }

    // Scale at which the page fills the visible width, or fits whole in the visible area.
    double fitWidthScale() const;
    double fitPageScale() const;
    // Pixels per millimetre at 100 % on this screen.
    double actualSizeScale() const;

    // The page's rectangle in viewport coordinates.
    QRectF pageRect() const;

    static constexpr int Desk = 18; // grey border around the page, pixels

signals:
    void zoomStep(int steps); // Ctrl + wheel
    void resized();
    void scrolledPast(int direction); // wheel past the top (-1) or bottom (+1) of the page

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateScrollBars();
    QSizeF pageSizeMm() const;

    const PreparedPage* m_page = nullptr;
    const PageSetup* m_setup = nullptr;
    double m_scale = 3.78;
};

} // namespace ostrel::report::ui
