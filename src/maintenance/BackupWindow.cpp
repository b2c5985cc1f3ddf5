#include "maintenance/BackupWindow.h"

#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
const QString Info = QStringLiteral("信息");
}

BackupWindow::BackupWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_backup(db), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("Tsjbk_form"));
    setWindowTitle(QStringLiteral("数据备份"));
    setModal(true);

    m_serverNote = new QLabel(DataBackup::serverBackupNote(), this);
    m_serverNote->setObjectName(QStringLiteral("serverNote"));
    m_serverNote->setWordWrap(true);
    m_serverNote->setStyleSheet(QStringLiteral("color: #a0522d;"));
    m_serverNote->hide();

    m_lastTime = new QLabel(this);
    m_lastTime->setObjectName(QStringLiteral("bk_lab"));
    m_lastFolder = new QPlainTextEdit(this);
    m_lastFolder->setObjectName(QStringLiteral("pthm"));
    m_lastFolder->setReadOnly(true);
    m_lastFolder->setFixedHeight(48);
    m_lastFolder->setFocusPolicy(Qt::NoFocus);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("fpth_edit"));
    m_folder->setReadOnly(true);
    auto* choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("SpeedButton3"));
    choose->setText(QStringLiteral("…"));
    choose->setToolTip(QStringLiteral("选择保存路径"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    auto* run = namedButton(this, "BitBtn1", QStringLiteral("备份 F2"));
    run->setShortcut(QKeySequence(Qt::Key_F2));
    auto* close = namedButton(this, "BitBtn2", QStringLiteral("关闭 Esc"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("上次备份时间："), this), 0, 0);
    grid->addWidget(m_lastTime, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("上次保存路径："), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_lastFolder, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据备份保存路径:"), this), 2, 0);
    grid->addWidget(m_folder, 2, 1);
    grid->addWidget(choose, 2, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_serverNote);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(520, 0);

    connect(choose, &QToolButton::clicked, this, &BackupWindow::chooseFolder);
    connect(run, &QPushButton::clicked, this, &BackupWindow::backup);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupWindow::showEvent(QShowEvent* event)
{
    prepare();
    QDialog::showEvent(event);
}

void BackupWindow::prepare()
{
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_serverNote->setVisible(!m_backup.copiesFiles());
    m_folder->setText(QDir::toNativeSeparators(DataBackup::ensureDayFolder(m_dataFolder, QDate::currentDate())));
    showLastBackup();
}

void BackupWindow::showLastBackup()
{
    const BackupRecord last = m_backup.lastBackup();
    m_lastTime->setText(last.hasTime ? DataBackup::timeWithWeekday(last.time) : QString());
    m_lastFolder->setPlainText(last.hasFolder ? last.folder : QString());
}

void BackupWindow::chooseFolder()
{
    m_folder->setText(
        QDir::toNativeSeparators(Prompter::current().chooseFolder(QStringLiteral("选择保存路径"), m_folder->text())));
}

void BackupWindow::backup()
{
    if (m_folder->text().isEmpty()) {
        Prompter::current().refuse(QStringLiteral("数据备份保存路径不能为空!"));
        return;
    }
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    const QString problem =
        m_backup.backupInto(QDir::fromNativeSeparators(m_folder->text()), [this](int done, int total) {
            m_progress->setRange(0, total); // 0: a check with no measure, shown as busy
            m_progress->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    if (!problem.isEmpty()) {
        m_progress->setValue(0);
        Prompter::current().message(Info, QStringLiteral("数据备份没有完成，没有记录这次备份。\n%1").arg(problem),
                                    Prompter::Icon::Warning);
        return;
    }
    showLastBackup();
    Prompter::current().succeed(QStringLiteral("数据备份完毕!"));
}

} // namespace ostrel
