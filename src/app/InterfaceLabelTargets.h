#pragma once
#include <QStringList>

class QWidget;

namespace ostrel {

class InterfaceLabels;

// Where the interface labels go: every label, grid column and check box that
// carries one of the renamed customer fields or line columns, in one table,
// with the text each shows when no new name is set. The places are the pages
// and windows by object name, so a window made later is dressed the same way.
namespace InterfaceLabelTargets {

// The object names of the pages and windows that carry labels.
QStringList places();

// Carries the labels onto one page or window (ApplyInterfaceLabels for that
// place); nothing happens to a widget that is no such place. Returns the
// targets it could not find there, as "control/column", so a renamed control
// shows up in the tests rather than as a label that silently keeps its text.
QStringList apply(const InterfaceLabels& labels, QWidget* place);

} // namespace InterfaceLabelTargets

} // namespace ostrel
