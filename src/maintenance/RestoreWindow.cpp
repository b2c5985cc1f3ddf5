/*
 * Runs the restore dialog: it offers the latest backup, lets the user pick another file, and hands
 * the chosen path to m_backup, which checks it and replaces the data. prepare refills the fields
 * at each show event, so an earlier choice gives way to the latest backup. restore goes through
 * check, question and replacement in that order, leaving at the first one that fails or is
 * declined. restored() is emitted once the data has been replaced, even when a later step reported
 * a problem.
 */
#include "maintenance/RestoreWindow.h"

#include "maintenance/ChineseReasons.h"
#include "maintenance/CopyWindowParts.h"

#include "data/DataLocation.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace ostrel {

namespace {
const QString Notice = QStringLiteral("提示信息");
}

RestoreWindow::RestoreWindow(Database& db, QWidget* parent) : QDialog(parent), m_backup(db)
{
    setObjectName(QStringLiteral("Tsjhf_form"));
    setWindowTitle(QStringLiteral("数据恢复"));
    setModal(true);

    m_serverNote = copywindow::serverNote(this);

    m_lastTime = new QLabel(this);
    m_lastTime->setObjectName(QStringLiteral("lbk_time"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("fbk_edit"));
    // Read-only, so the path comes from prepare or chooseFile and restore never meets hand-typed
    // text.
    m_file->setReadOnly(true);
    auto* choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("SpeedButton1"));
    choose->setText(QStringLiteral("…"));
    choose->setToolTip(QStringLiteral("选择备份文件"));
    m_progress = copywindow::progressBar(this);

    auto* run = namedButton(this, "BitBtn1", QStringLiteral("恢复 F2"));
    auto* close = namedButton(this, "BitBtn2", QStringLiteral("关闭 Esc"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("上次备份时间："), this), 0, 0);
    grid->addWidget(m_lastTime, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据保存路径："), this), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(choose, 1, 2);
    copywindow::arrange(this, m_serverNote, grid, m_progress, run, close);

    connect(choose, &QToolButton::clicked, this, &RestoreWindow::chooseFile);
    connect(run, &QPushButton::clicked, this, &RestoreWindow::restore);
}

void RestoreWindow::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the dialog does not appear with the
    // values of its last showing.
    prepare();
    QDialog::showEvent(event);
}

void RestoreWindow::prepare()
{
    copywindow::reset(m_progress);
    m_serverNote->setVisible(!m_backup.copiesFiles());
    const BackupRecord last = m_backup.lastBackup();
    // A record without a time leaves the label blank instead of formatting a time that was never
    // set.
    m_lastTime->setText(last.hasTime ? DataBackup::timeWithWeekday(last.time) : QString());
    m_file->setText(m_backup.latestBackupFile());
}

void RestoreWindow::chooseFile()
{
    const QString current = QDir::fromNativeSeparators(m_file->text());
    // The chooser starts beside the current file: on Windows "D:\bak\a.db" gives "D:/bak". An
    // empty path needs its own case, because absolutePath() would turn it into the working
    // directory.
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    m_file->setText(QDir::toNativeSeparators(Prompter::current().openFile(
        QStringLiteral("选择备份文件"), folder,
        QStringLiteral("数据文件 (%1 *.db);;所有文件 (*)").arg(DataLocation::dataFileName()))));
}

void RestoreWindow::restore()
{
    Prompter& prompter = Prompter::current();
    if (m_file->text().isEmpty()) {
        prompter.message(Notice, QStringLiteral("数据保存路径不能为空!"), Prompter::Icon::Warning);
        return;
    }
    // A file that cannot be restored is refused before the question. Reading a large
    // file through takes a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString refused = m_backup.checkBackupFile(m_file->text(), copywindow::follow(m_progress));
    copywindow::reset(m_progress);
    // Qt stacks override cursors, so this pairs with the one set above, and it comes before any
    // message or question is shown.
    QApplication::restoreOverrideCursor();
    if (const QString& problem = refused; !problem.isEmpty()) {
        prompter.refuse(QStringLiteral("不能用这个文件恢复，数据没有改变。\n%1").arg(inChinese(problem)));
        return;
    }
    if (!prompter.question(Notice, QStringLiteral("您是否确定恢复备份资料吗?"), Prompter::Icon::Warning))
        return;
    copywindow::reset(m_progress);
    const DataBackup::RestoreResult result = m_backup.restoreFrom(m_file->text(), copywindow::follow(m_progress));
    // A problem alone does not mean failure: only with dataChanged false is the old data still in
    // use, so the dialog stays open for another try.
    if (!result.problem.isEmpty() && !result.dataChanged) {
        m_progress->setValue(0);
        prompter.refuse(QStringLiteral("数据恢复没有完成，数据没有改变。\n%1").arg(inChinese(result.problem)));
        return;
    }
    if (!result.problem.isEmpty()) {
        // The data is the backup's now: every window must read it afresh all the same.
        prompter.message(QStringLiteral("信息"),
                         QStringLiteral("数据已经恢复，但之后有一步没有完成。\n%1\n恢复前的数据另存为“%2”。\n"
                                        "程序将重新启动，读入恢复后的数据。")
                             .arg(inChinese(result.problem), result.safetyCopy),
                         Prompter::Icon::Warning);
        accept();
        emit restored();
        return;
    }
    prompter.succeed(QStringLiteral("数据恢复完毕!\n恢复前的数据另存为“%1”。\n程序将重新启动，读入恢复后的数据。")
                         .arg(result.safetyCopy));
    // Closing first means the modal dialog is already hidden when the slots connected to
    // restored() run.
    accept();
    emit restored();
}

} // namespace ostrel
