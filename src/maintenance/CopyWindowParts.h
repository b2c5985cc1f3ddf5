#pragma once
#include "maintenance/SQLiteCopy.h"

class QDialog;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ostrel::copywindow {

// What the backup and restore windows share: the note shown on a server, the bar that
// follows a copy, and the way the window is laid out around its own rows.
QLabel* serverNote(QWidget* parent);
QProgressBar* progressBar(QWidget* parent);
// Empty again, ready for the next copy.
void reset(QProgressBar* bar);
// Moves the bar as a copy reports (a total of 0 shows it busy) and keeps the window painting.
CopyProgress follow(QProgressBar* bar);
// The note, the window's own rows, the bar and the two buttons (F2 runs, Esc closes) below.
void arrange(QDialog* window, QLabel* note, QGridLayout* rows, QProgressBar* bar, QPushButton* run,
             QPushButton* close);

} // namespace ostrel::copywindow
