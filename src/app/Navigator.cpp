#include "app/Navigator.h"

#include "widgets/OnScreen.h"
#include "widgets/Prompter.h"

#include <QDialog>

namespace ostrel {

namespace {
// A window of its own (not a dialog, which Qt centres itself) opens for the first time
// over the middle of the window that owns it, inside the screen, rather than wherever
// the window manager puts a window without a place.
void placeOverOwner(QWidget* w, const QWidget* owner)
{
    if (qobject_cast<QDialog*>(w) || !owner || w->isVisible() || w->testAttribute(Qt::WA_Moved)
        || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect over = owner->window()->frameGeometry();
    QRect frame(QPoint(), w->size());
    frame.moveCenter(over.center());
    w->move(OnScreen::fitted(frame, OnScreen::availableAt(over.center())).topLeft());
}
} // namespace

void Navigator::registerWindow(WindowId id, Factory factory, Prepare prepare)
{
    m_factories.insert(id, Entry{std::move(factory), std::move(prepare)});
}

QWidget* Navigator::instance(WindowId id)
{
    QPointer<QWidget>& slot = m_instances[id];
    if (!slot) {
        const auto it = m_factories.constFind(id);
        if (it == m_factories.constEnd())
            return nullptr;
        slot = it->factory(m_owner);
    }
    return slot;
}

QWidget* Navigator::open(WindowId id, Mode mode, const Prepare& extraPrepare)
{
    QWidget* w = instance(id);
    if (!w) {
        Prompter::current().message(QStringLiteral("信息"), QStringLiteral("此功能暂未开放。"),
                                    Prompter::Icon::Information);
        return nullptr;
    }
    const Entry& entry = m_factories[id];
    if (entry.prepare)
        entry.prepare(w);
    if (extraPrepare)
        extraPrepare(w);
    auto* dialog = qobject_cast<QDialog*>(w);
    placeOverOwner(w, m_owner);
    if (mode == Mode::Modal && dialog) {
        dialog->exec();
    } else if (mode == Mode::Modal) {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
        w->activateWindow();
    } else {
        if (dialog)
            dialog->setModal(false);
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}

} // namespace ostrel
