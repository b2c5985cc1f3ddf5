/*
 * Keeps windows and drop-downs inside the usable area of a screen. The rectangle arithmetic is
 * separate from the screen lookup, and an invalid area, as when there is no screen, leaves the
 * rectangle unchanged.
 */
#include "widgets/OnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ostrel::OnScreen {

QRect fitted(QRect frame, const QRect& available)
{
    if (!available.isValid())
        return frame;
    // Size is cut before position, because std::clamp needs its lower bound not to exceed the
    // upper. For an area from 0 to 1919 and a width of 400, left may be at most 1520.
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

QRect popupFor(const QRect& anchor, const QSize& size, const QRect& available)
{
    QRect popup(QPoint(anchor.left(), anchor.bottom() + 1), size);
    // For a box from y 700 to 719, a 200-high popup would end at 919; if the area ends at 767, it
    // opens at 500 to 699 instead.
    if (available.isValid() && popup.bottom() > available.bottom() && anchor.top() - size.height() >= available.top())
        popup.moveBottom(anchor.top() - 1);
    return fitted(popup, available);
}

QRect availableAt(const QPoint& globalPoint)
{
    QScreen* screen = QGuiApplication::screenAt(globalPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void moveWithin(QWidget* window, const QPoint& topLeft)
{
    // The frame (title bar and borders) is what has to fit; before the first showing the
    // window system has not added it yet and the plain geometry stands in.
    const QRect frame = window->frameGeometry();
    // move() positions the frame but resize() sets the size without it, so the borders are
    // subtracted again below.
    const QSize extra = frame.size() - window->size();
    const QRect wanted(topLeft, frame.size());
    const QRect placed = fitted(wanted, availableAt(topLeft));
    window->move(placed.topLeft());
    if (placed.size() != wanted.size())
        window->resize(placed.size() - extra);
}

} // namespace ostrel::OnScreen
