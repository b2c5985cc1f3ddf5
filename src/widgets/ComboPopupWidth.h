#pragma once
#include <QObject>

class QComboBox;
class QWidget;

namespace ostrel {

// Drop-down lists open as wide as their longest entry, however narrow their box:
// a customer name cut after eight characters cannot be told from its neighbours.
// Installed once on the application; it widens every combo box's list as it opens
// (editable boxes included, which the styles keep as narrow as the box), and keeps
// the widened list on the screen.
class ComboPopupWidth : public QObject {
    Q_OBJECT
public:
    static void install(); // on the running application, once

    // The width the list of `combo` needs to show its longest entry whole.
    static int neededWidth(const QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void widen(QWidget* popup, const QComboBox* combo);
};

} // namespace ostrel
