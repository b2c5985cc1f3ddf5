/*
 * Watches show events through one filter on the whole application and stretches the popup of a
 * combo box that is too narrow for its entries, keeping it within the screen.
 */
#include "widgets/ComboPopupWidth.h"

#include "widgets/OnScreen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>

namespace ostrel {

// Does nothing before the application object exists or when already installed. The application
// owns the filter.
void ComboPopupWidth::install()
{
    static ComboPopupWidth* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ComboPopupWidth(qApp);
    qApp->installEventFilter(filter);
}

// The scroll bar counts only when there are more entries than fit. A text hint of 200 with a frame
// of 1 and no scroll bar gives 200 + 2 + 12 = 214.
int ComboPopupWidth::neededWidth(const QComboBox* combo)
{
    const QAbstractItemView* view = combo->view();
    int width = view->sizeHintForColumn(combo->modelColumn());
    if (combo->count() > combo->maxVisibleItems())
        width += view->verticalScrollBar()->sizeHint().width();
    // The list's own frame and margins around the text.
    return width + 2 * view->frameWidth() + 12;
}

void ComboPopupWidth::widen(QWidget* popup, const QComboBox* combo)
{
    const int needed = neededWidth(combo);
    if (popup->width() >= needed)
        return;
    QRect r = popup->geometry();
    r.setWidth(needed);
    if (const QScreen* screen = combo->screen())
        r = OnScreen::fitted(r, screen->availableGeometry());
    popup->setGeometry(r);
}

// Hands the event on to the base class, so the popup still gets its show event.
bool ComboPopupWidth::eventFilter(QObject* watched, QEvent* event)
{
    // The list of a combo box lives in a popup frame whose parent is the box.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* popup = static_cast<QWidget*>(watched);
        if (popup->isWindow() && (popup->windowFlags() & Qt::Popup) == Qt::Popup) {
            if (const auto* combo = qobject_cast<const QComboBox*>(popup->parentWidget()))
                widen(popup, combo);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
