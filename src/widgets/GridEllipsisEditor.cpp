#include "widgets/GridEllipsisEditor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace ostrel {

GridEllipsisEditor::GridEllipsisEditor(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ellipsisEdit"));
    m_edit->setFrame(false);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ellipsisButton"));
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
}

// The inner line edit holds the focus, but the view and its delegate watch this
// container: pass on the keys that end editing and the loss of focus. (The view
// stops watching before it moves the focus away, so closing does not commit twice.)
bool GridEllipsisEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab
            || key == Qt::Key_Escape)
            return QCoreApplication::sendEvent(this, event) && event->isAccepted() && event->type() == QEvent::KeyPress;
        return false;
    }
    case QEvent::FocusOut: {
        QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent*>(event)->reason());
        QCoreApplication::sendEvent(this, &out);
        return false;
    }
    default:
        return false;
    }
}

} // namespace ostrel
