#pragma once

#include <QPushButton>
#include <QString>

namespace ostrel {

// A push button found by its object name (tests and settings look buttons up that way).
// Enter in a window's boxes never presses it by accident: it is not an auto-default button.
inline QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace ostrel
