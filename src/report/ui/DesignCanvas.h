#pragma once

// The designer's drawing area: the paper to scale with its bands stacked from the top margin,
// band captions at the left, millimetre rulers, a snap grid, and the objects painted by the
// engine's page painter. Objects are selected, moved and resized with the mouse (eight handles)
// or the keyboard; every finished gesture is one undo step in the DesignDocument.

#include "report/ui/DesignDocument.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <optional>

namespace ostrel::report::ui {

class Ruler;

class DesignCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit DesignCanvas(DesignDocument* doc, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double scale() const; // pixels per mm

    bool gridShown() const { return m_grid; }
    void setGridShown(bool on); // the grid also snaps while shown
    double gridStepMm() const { return m_gridStep; }
    void setGridStepMm(double step);

    // Objects drawn with a red outline (a long value does not fit them), by name.
    void setMarkedObjects(const QSet<QString>& names);
    const QSet<QString>& markedObjects() const { return m_marked; }

    // Arms placing a new object: the next click in a band puts it there.
    void armInsert(std::optional<ObjectKind> kind);
    std::optional<ObjectKind> armedKind() const { return m_insertKind; }

    // Viewport pixel <-> millimetres on the sheet (paper coordinates).
    QPointF toPixels(const QPointF& mm) const;
    QPointF toMm(const QPointF& px) const;
    // An object's rectangle on the sheet in mm, and in viewport pixels.
    QRectF objectSheetRect(int band, int object) const;
    QRectF objectPixelRect(int band, int object) const;
    // Which band lies under a sheet position (-1: none).
    int bandAt(double yMm) const;

    static constexpr int RulerSize = 22;
    static constexpr int BandBarWidth = 118;
    static constexpr int Desk = 16;

signals:
    void insertRequested(ObjectKind kind, int band, QPointF posMm);
    void fieldDropped(const QString& expression, int band, int object, QPointF posMm);
    void cursorMoved(QPointF sheetMm, int band, QPointF bandMm); // band -1 when outside
    void zoomed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    friend class Ruler;
    enum class Drag { None, Move, Resize, BandHeight };
    struct Hit {
        int band = -1;
        int object = -1;
        int handle = -1;
        bool bandEdge = false;
    };

    Hit hitTest(const QPointF& px) const;
    QList<QRectF> handleRects(const QRectF& pixelRect) const;
    double snap(double mm) const;
    void updateScrollBars();
    void updateCursor(const QPointF& px);
    void paintBandBar(QPainter& p);
    void paintGrid(QPainter& p, const QRectF& paper);
    void paintObjects(QPainter& p);
    void paintSelection(QPainter& p);
    QPointF origin() const; // paper's top-left in viewport pixels
    void nudge(int key, Qt::KeyboardModifiers mods);

    DesignDocument* m_doc;
    Ruler* m_top = nullptr;
    Ruler* m_left = nullptr;
    double m_zoom = 1.0;
    bool m_grid = true;
    double m_gridStep = 1.0;
    QSet<QString> m_marked;
    std::optional<ObjectKind> m_insertKind;

    Drag m_drag = Drag::None;
    QPointF m_pressMm;
    QRectF m_startRect; // object rect (band-relative) or band height in width
    int m_handle = -1;
    DesignSelection m_dragTarget;
    QPointF m_cursorMm{-1, -1};
};

// A millimetre ruler along the top or left of the canvas, zero at the paper's edge.
class Ruler : public QWidget {
public:
    Ruler(DesignCanvas* canvas, Qt::Orientation orientation);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DesignCanvas* m_canvas;
    Qt::Orientation m_orientation;
};

// Caption of a band kind as the user sees it.
QString bandKindCaption(BandKind kind);
QString objectKindCaption(ObjectKind kind);

} // namespace ostrel::report::ui
