/*
 * Lets the user copy the database into a folder and shows when and where the last backup went.
 * Each showing runs prepare(), which puts the day's folder into the path box; chooseFolder() may
 * replace it, and backup() reads its target from that box. The copying and the record of it are
 * left to DataBackup, the bar and the layout to copywindow.
 */
#include "maintenance/BackupWindow.h"

#include "maintenance/ChineseReasons.h"
#include "maintenance/CopyWindowParts.h"

#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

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

    m_serverNote = copywindow::serverNote(this);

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
    // Made before arrange() runs, because arrange() looks up the bar's waiting note among this
    // window's children and places it only if it is there.
    m_progress = copywindow::progressBar(this);

    auto* run = namedButton(this, "BitBtn1", QStringLiteral("备份 F2"));
    auto* close = namedButton(this, "BitBtn2", QStringLiteral("关闭 Esc"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("上次备份时间："), this), 0, 0);
    grid->addWidget(m_lastTime, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("上次保存路径："), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_lastFolder, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据备份保存路径:"), this), 2, 0);
    grid->addWidget(m_folder, 2, 1);
    grid->addWidget(choose, 2, 2);
    copywindow::arrange(this, m_serverNote, grid, m_progress, run, close);

    connect(choose, &QToolButton::clicked, this, &BackupWindow::chooseFolder);
    connect(run, &QPushButton::clicked, this, &BackupWindow::backup);
}

void BackupWindow::showEvent(QShowEvent* event)
{
    // Runs ahead of the base class so the window appears with current values; a folder picked at
    // an earlier showing gives way to the day's.
    prepare();
    QDialog::showEvent(event);
}

void BackupWindow::prepare()
{
    copywindow::reset(m_progress);
    m_serverNote->setVisible(!m_backup.copiesFiles());
    // The folder is created on disk here. If that fails the box stays empty, and backup() refuses
    // to run until a folder is picked.
    m_folder->setText(QDir::toNativeSeparators(DataBackup::ensureDayFolder(m_dataFolder, QDate::currentDate())));
    showLastBackup();
}

void BackupWindow::showLastBackup()
{
    const BackupRecord last = m_backup.lastBackup();
    // A time that cannot be parsed is shown as stored, without a weekday.
    m_lastTime->setText(last.hasTime ? DataBackup::timeWithWeekday(last.time) : QString());
    m_lastFolder->setPlainText(last.hasFolder ? last.folder : QString());
}

void BackupWindow::chooseFolder()
{
    // An empty answer from the chooser also replaces the text, and backup() then refuses it.
    m_folder->setText(
        QDir::toNativeSeparators(Prompter::current().chooseFolder(QStringLiteral("选择保存路径"), m_folder->text())));
}

void BackupWindow::backup()
{
    if (m_folder->text().isEmpty()) {
        Prompter::current().refuse(QStringLiteral("数据备份保存路径不能为空!"));
        return;
    }
    copywindow::reset(m_progress);
    const QString problem =
        m_backup.backupInto(QDir::fromNativeSeparators(m_folder->text()), copywindow::follow(m_progress));
    if (!problem.isEmpty()) {
        m_progress->setValue(0);
        Prompter::current().message(Info, QStringLiteral("数据备份没有完成，没有记录这次备份。\n%1").arg(inChinese(problem)),
                                    Prompter::Icon::Warning);
        return;
    }
    // backupInto() has already written the new time and folder to bktime, so they are read back
    // from there.
    showLastBackup();
    Prompter::current().succeed(QStringLiteral("数据备份完毕!"));
}

} // namespace ostrel
