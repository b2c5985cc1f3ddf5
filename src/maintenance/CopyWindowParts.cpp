/*
 * Builds the widgets the copy windows share and drives the bar while a copy runs. The waiting note
 * is tied to its bar only by the object name "copyNote" under the same parent, so a window calls
 * progressBar() before arrange() and holds one bar.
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
    // Hidden explicitly so that showing the window does not show it too; the window decides when
    // it applies.
    note->hide();
    return note;
}

QProgressBar* progressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    // Says what a copy waits for when the bar cannot tell.
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("copyNote"));
    note->setWordWrap(true);
    // Comes after the note is made, since reset() finds the note by name and hides it.
    reset(bar);
    return bar;
}

void reset(QProgressBar* bar)
{
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would draw a busy one.
    bar->setRange(0, 1);
    bar->setValue(0);
    if (QLabel* note =
            bar->parentWidget() ? bar->parentWidget()->findChild<QLabel*>(QStringLiteral("copyNote")) : nullptr)
        note->hide();
}

CopyProgress follow(QProgressBar* bar)
{
    // The callback keeps a plain pointer, so the bar must outlive the copy.
    return [bar](int done, int total) {
        QLabel* note =
            bar->parentWidget() ? bar->parentWidget()->findChild<QLabel*>(QStringLiteral("copyNote")) : nullptr;
        if (total == SQLiteCopy::WaitingForOthers) {
            // Other workstations keep writing: the rest is copied in one step, with no measure.
            if (note) {
                note->setText(SQLiteCopy::waitingText());
                note->show();
            }
            total = 0;
            done = 0;
        }
        bar->setRange(0, total); // 0: a check with no measure, shown as busy
        bar->setValue(done);
        // The copy runs on the window's own thread, so painting happens only here. Clicks and keys
        // are held back, which keeps a second copy from being started inside the first.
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
    if (QLabel* waiting = window->findChild<QLabel*>(QStringLiteral("copyNote")))
        layout->addWidget(waiting);
    layout->addLayout(buttons);
    // Height 0 leaves the height to the layout's minimum.
    window->resize(520, 0);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
}

} // namespace ostrel::copywindow
