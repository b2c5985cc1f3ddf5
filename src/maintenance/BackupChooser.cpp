/*
 * Offers backup, restore and close as three buttons and runs the chosen window modally on top of
 * itself. Both windows are created once with the dialog and reused, and a completed restore closes
 * the dialog and is passed on as its own signal.
 */
#include "maintenance/BackupChooser.h"

#include "maintenance/BackupWindow.h"
#include "maintenance/RestoreWindow.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QVBoxLayout>

namespace ostrel {

// The session is kept by reference and must outlive the dialog; the two windows are children and
// are deleted with it.
BackupChooser::BackupChooser(Database& db, const Session& session, const QString& dataFolder, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_backupWindow(new BackupWindow(db, dataFolder, this)),
      m_restoreWindow(new RestoreWindow(db, this))
{
    setObjectName(QStringLiteral("TsjbfForm"));
    setWindowTitle(QStringLiteral("数据备份及恢复"));
    setModal(true);

    auto* backup = namedButton(this, "BitBtn1", QStringLiteral("数据备份"));
    auto* restore = namedButton(this, "BitBtn2", QStringLiteral("数据恢复"));
    auto* close = namedButton(this, "BitBtn3", QStringLiteral("关闭&X"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    for (QPushButton* b : {backup, restore, close}) {
        b->setMinimumSize(180, 36);
        layout->addWidget(b);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(backup, &QPushButton::clicked, this, &BackupChooser::openBackup);
    connect(restore, &QPushButton::clicked, this, &BackupChooser::openRestore);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is accepted before the signal goes out, so listeners run when it has already
    // closed.
    connect(m_restoreWindow, &RestoreWindow::restored, this, [this] {
        accept();
        emit restored();
    });
}

void BackupChooser::openBackup()
{
    m_backupWindow->exec();
}

void BackupChooser::openRestore()
{
    // The right is checked at each click, so the button itself stays enabled for everyone.
    if (!m_session.passes(Gate::Manage)) {
        Prompter::current().refuse(QStringLiteral("您没有权限使用此功能！"));
        return;
    }
    m_restoreWindow->exec();
}

} // namespace ostrel
