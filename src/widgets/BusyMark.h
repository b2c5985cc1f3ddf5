#pragma once

#include <QLabel>
#include <QString>

namespace ostrel {

// The quiet mark a window shows while a read runs beside it ("正在查找…", "正在统计…"):
// grey text, hidden until the read starts.
inline QLabel* busyMark(QWidget* parent, const char* name, const QString& text)
{
    auto* mark = new QLabel(text, parent);
    mark->setObjectName(QString::fromLatin1(name));
    mark->setStyleSheet(QStringLiteral("color: #707070;"));
    mark->hide();
    return mark;
}

} // namespace ostrel
