#pragma once
// What the trading-window tests do as a user would: find a control, press a
// button, type into the quick entry or a cell.
#include "core/Session.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace ostrel::test {

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

inline Session user(const QString& right)
{
    Session s;
    s.storedName = u("张三");
    s.right = right;
    return s;
}

template <typename T> T* child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

inline void click(QWidget& w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(button)), Qt::LeftButton);
}

// The button that reads `caption`.
inline void press(QWidget& w, const QString& caption)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    qFatal("no button %s", qPrintable(caption));
}

// Text typed into a box and Enter (key clicks carry ASCII only, so the text is inserted).
inline void enter(QWidget& w, const QString& box, const QString& text)
{
    auto* edit = child<QLineEdit>(w, box);
    edit->setFocus();
    edit->insert(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A value typed into a cell of the grid, as its editor hands it over.
inline void type(DataGrid* grid, int row, const QString& field, const QString& text)
{
    QVERIFY(grid->model()->setData(grid->model()->index(row, grid->columnOf(field)), text));
}

} // namespace ostrel::test
