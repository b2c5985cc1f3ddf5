#include "app/Navigator.h"

#include "widgets/Prompter.h"

#include <QDialog>

namespace ostrel {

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
