/*
 * Makes the widgets that copy dialogs share and links a progress bar to a running copy. A window
 * creates the note and the bar here, passes both to arrange with its own rows and buttons, and
 * gives the callback from follow to the copy routine.
 */
#include "maintenance/CopyWindowParts.h"

#include "maintenance/DataBackup.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel::copywindow {

QLabel* serverNote(QWidget* parent)
{
    auto* note = new QLabel(DataBackup::serverBackupNote(), parent);
    note->setObjectName(QStringLiteral("serverNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a0522d;"));
    // Starts hidden, so the window has to show it when it applies.
    note->hide();
    return note;
}

QProgressBar* progressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    reset(bar);
    return bar;
}

void reset(QProgressBar* bar)
{
    // Not 0 to 0, which Qt would draw as a busy bar.
    bar->setRange(0, 1);
    bar->setValue(0);
}

// The callback holds the bare pointer, so the bar must outlive the copy.
CopyProgress follow(QProgressBar* bar)
{
    return [bar](int done, int total) {
        bar->setRange(0, total); // 0: a check with no measure, shown as busy
        bar->setValue(done);
        // Repaints happen here while the copy holds up the event loop; clicks and keys stay
        // queued, so no button acts halfway through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void arrange(QDialog* window, QLabel* note, QGridLayout* rows, QProgressBar* bar, QPushButton* run,
             QPushButton* close)
{
    run->setShortcut(QKeySequence(Qt::Key_F2));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    rows->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(note);
    layout->addLayout(rows);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    window->resize(520, 0);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
}

} // namespace ostrel::copywindow
