#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ostrel::OnScreen {

// The frame moved (and, when larger than the screen, cut down) so that all of it lies
// within `available`, the usable part of a screen.
QRect fitted(QRect frame, const QRect& available);

// Where a drop-down of `size` opens for a box at `anchor` (global): below the box, above
// it when there is no room below, and kept within `available` either way.
QRect popupFor(const QRect& anchor, const QSize& size, const QRect& available);

// The usable part of the screen showing `globalPoint` (the primary screen's when none does).
QRect availableAt(const QPoint& globalPoint);

// Moves the window so that it opens at `topLeft` as far as the screen allows.
void moveWithin(QWidget* window, const QPoint& topLeft);

} // namespace ostrel::OnScreen
