/*
 * Drives the backup, restore and chooser windows through their controls, found by object name, and
 * checks what they show, ask and do to the data. A scripted prompter stands in for the message
 * boxes and file dialogs: a test queues an answer, clicks or presses a key, and then reads what
 * was shown. The prompter's list counts file choosers as well as messages and questions, which
 * explains the expected sizes. Tests build their own database, and some skip or expect something
 * else depending on whether it is a data file or a PostgreSQL server.
 */
#include "data/DataLocation.h"
#include "maintenance/BackupChooser.h"
#include "maintenance/BackupWindow.h"
#include "maintenance/CopyWindowParts.h"
#include "maintenance/DataBackup.h"
#include "maintenance/RestoreWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "support/TidyUpRefused.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

// Finds a control at any depth by its object name and type. A wrong name or type ends the whole
// test program with the name printed, so callers need no null check, and renaming a control breaks
// the tests here.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Runs the button's handler before returning, including dialogs it opens, so answers for the
// prompter must be queued before the call. A disabled button ignores it.
void click(QWidget* w, const char* name)
{
    child<QAbstractButton>(w, name)->click();
}

int customersNamed(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n"), {{QStringLiteral("n"), name}})
        .toInt();
}

void addCustomer(Database& db, const QString& name)
{
    db.execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES (:n)"), {{QStringLiteral("n"), name}});
}

// Key tests need this: focus and shortcuts work in the active window, and activation by the window
// system takes a moment.
void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A key as the user presses it, to the control that has the focus. A button's shortcut
// clicks it a moment later (as the button is shown pressed): checks after it wait.
void press(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
}

} // namespace

// Holds no members: each test slot sets up its own database, prompter and windows, so the tests do
// not depend on their order.
class TestBackupWindows : public QObject {
    Q_OBJECT
private slots:
    // Day names come from the default locale. Fixing it makes 2011-03-05, a Saturday, read 周六 on
    // any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void showingFillsTheLastBackupAndTheDayFolder()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        DataBackup(t.db()).recordBackup(QStringLiteral("2011-03-05 10:00:00"), QStringLiteral("/old/20110305"));
        BackupWindow backup(t.db(), t.folder());
        backup.show();
        const QString day = DataLocation(t.folder()).dayBackupFolder(QDate::currentDate());
        // Showing the window has already created today's folder, not only written its name in the
        // box.
        QVERIFY(QFileInfo(day).isDir());
        QCOMPARE(child<QLineEdit>(&backup, "fpth_edit")->text(), QDir::toNativeSeparators(day));
        QCOMPARE(child<QLabel>(&backup, "bk_lab")->text(), QStringLiteral("2011-03-05 10:00:00 周六"));
        QCOMPARE(child<QPlainTextEdit>(&backup, "pthm")->toPlainText(), QStringLiteral("/old/20110305"));

        RestoreWindow restore(t.db());
        restore.show();
        QCOMPARE(child<QLabel>(&restore, "lbk_time")->text(), QStringLiteral("2011-03-05 10:00:00 周六"));
        // A record is enough here: the restore window adds trfp.db to the recorded folder,
        // /old/20110305, to propose the file.
        QCOMPARE(child<QLineEdit>(&restore, "fbk_edit")->text(),
                 QDir::toNativeSeparators(QStringLiteral("/old/20110305/trfp.db")));
    }

    void f2BacksUpAndShowsTheNewRecord()
    {
        TestDatabase t;
        // Without a record the label stays empty, so what appears later comes from this backup.
        t->execute(QStringLiteral("DELETE FROM bktime"));
        ScriptedPrompter prompter;
        BackupWindow w(t.db(), t.folder());
        showActive(&w);
        QCOMPARE(child<QLabel>(&w, "bk_lab")->text(), QString());
        const QString chosen = t.folder() + QStringLiteral("/chosen");
        // Queued before the click, which opens the chooser and takes this answer.
        prompter.answerFile(chosen);
        click(&w, "SpeedButton3");
        QCOMPARE(child<QLineEdit>(&w, "fpth_edit")->text(), QDir::toNativeSeparators(chosen));
        press(&w, Qt::Key_F2);
        QTRY_COMPARE(prompter.lastText(), QStringLiteral("数据备份完毕!"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Information);
        QVERIFY(QFileInfo::exists(chosen + QStringLiteral("/trfp.db")));
        QCOMPARE(child<QPlainTextEdit>(&w, "pthm")->toPlainText(), QDir::toNativeSeparators(chosen));
        // Compares just the day name, as the time of the backup is not known in advance.
        QVERIFY(child<QLabel>(&w, "bk_lab")->text().endsWith(QLocale().dayName(QDate::currentDate().dayOfWeek(),
                                                                              QLocale::ShortFormat)));
    }

    // The data folder chosen as the backup folder: refused with the reason, the data untouched.
    void backupIntoTheDataFolderIsRefused()
    {
        if (TestDatabase::onPostgres())
            QSKIP("a server has no data file");
        TestDatabase t;
        t->execute(QStringLiteral("DELETE FROM bktime"));
        ScriptedPrompter prompter;
        BackupWindow w(t.db(), t.folder());
        w.show();
        // Leads back to the data folder by way of a subfolder, so the path text differs from the
        // folder's while the place is the same.
        prompter.answerFile(t.folder() + QStringLiteral("/数据备份/.."));
        click(&w, "SpeedButton3");
        click(&w, "BitBtn1");
        QVERIFY2(prompter.lastText().contains(QStringLiteral("正在使用的数据文件")), qPrintable(prompter.lastText()));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        QCOMPARE(child<QPlainTextEdit>(&w, "pthm")->toPlainText(), QString());
        addCustomer(t.db(), QStringLiteral("after"));
        // Read through a second connection: the write reached the data that others open too, so
        // the refused backup did not cut the first connection off from its file.
        QCOMPARE(customersNamed(*t.openSecond(), QStringLiteral("after")), 1);
    }

    // While a copy waits for other workstations the bar cannot move: the window says so, and
    // the next copy starts without the note.
    void copyHeldUpByOtherWorkstationsSaysSo()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        for (QDialog* w :
             std::initializer_list<QDialog*>{new BackupWindow(t.db(), t.folder()), new RestoreWindow(t.db())}) {
            // Takes over the window made with new in the list, so it is deleted at the end of its
            // turn.
            std::unique_ptr<QDialog> owned(w);
            w->show();
            auto* bar = child<QProgressBar>(w, "ProgressBar1");
            auto* note = child<QLabel>(w, "copyNote");
            QVERIFY(!note->isVisible());
            // Calls the progress callback by hand, as a copy would when others hold it up, so no
            // second workstation is needed.
            copywindow::follow(bar)(0, SQLiteCopy::WaitingForOthers);
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("其他工作站正在写入数据，正在一次复制全部数据，请稍候…"));
            // With a minimum of 0 as well, a maximum of 0 makes a QProgressBar show a busy
            // indicator instead of a percentage.
            QCOMPARE(bar->maximum(), 0);
            copywindow::reset(bar);
            QVERIFY(!note->isVisible());
        }
    }

    void failedBackupSaysWhyAndRecordsNothing()
    {
        TestDatabase t;
        t->execute(QStringLiteral("DELETE FROM bktime"));
        ScriptedPrompter prompter;
        BackupWindow w(t.db(), t.folder());
        w.show();
        // A plain file stands where a folder would have to be, so creating day below it must fail.
        QFile blocker(t.folder() + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        prompter.answerFile(blocker.fileName() + QStringLiteral("/day"));
        click(&w, "SpeedButton3");
        click(&w, "BitBtn1");
        QCOMPARE(prompter.shown().size(), 2);
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        QVERIFY(prompter.lastText().contains(QStringLiteral("没有完成")));
        QVERIFY(!prompter.texts().contains(QStringLiteral("数据备份完毕!")));
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM bktime")).toInt(), 0);
    }

    void cancelledChooserLeavesAnEmptyPathThatIsRefused_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("backup") << false << "信息" << "数据备份保存路径不能为空!";
        QTest::newRow("restore") << true << "提示信息" << "数据保存路径不能为空!";
    }
    void cancelledChooserLeavesAnEmptyPathThatIsRefused()
    {
        QFETCH(bool, restore);
        QFETCH(QString, title);
        QFETCH(QString, refusal);
        TestDatabase t;
        ScriptedPrompter prompter;
        // Gives the restore window a path to propose; otherwise its box would be empty before the
        // chooser is cancelled and the test would show nothing.
        DataBackup(t.db()).recordBackup(QStringLiteral("2011-03-05 10:00:00"), t.folder());
        std::unique_ptr<QDialog> w;
        if (restore)
            w = std::make_unique<RestoreWindow>(t.db());
        else
            w = std::make_unique<BackupWindow>(t.db(), t.folder());
        showActive(w.get());
        QLineEdit* box = child<QLineEdit>(w.get(), restore ? "fbk_edit" : "fpth_edit");
        QVERIFY(!box->text().isEmpty());
        // No answer is queued, which the prompter treats as a cancelled chooser.
        click(w.get(), restore ? "SpeedButton1" : "SpeedButton3");
        QCOMPARE(box->text(), QString());
        const QString before = t->scalar(QStringLiteral("SELECT bk_time FROM bktime")).toString();
        press(w.get(), Qt::Key_F2);
        QTRY_COMPARE(prompter.shown().size(), 2);
        QCOMPARE(prompter.shown().constLast().title, title);
        QCOMPARE(prompter.shown().constLast().text, refusal);
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        QCOMPARE(t->scalar(QStringLiteral("SELECT bk_time FROM bktime")).toString(), before);
        press(w.get(), Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
    }

    void restoreAsksFirstAndNoChangesNothing_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    // The customer exists in the backup but no longer in the data, so its count afterwards tells
    // whether the restore ran: 1 after yes, 0 after no. The same answer decides the signal, the
    // kept copy and the number of messages.
    void restoreAsksFirstAndNoChangesNothing()
    {
        QFETCH(bool, yes);
        TestDatabase t;
        ScriptedPrompter prompter;
        addCustomer(t.db(), QStringLiteral("in the backup"));
        // An empty result stands for success.
        QCOMPARE(DataBackup(t.db()).backupInto(t.folder() + QStringLiteral("/old")), QString());
        t->execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = 'in the backup'"));

        RestoreWindow w(t.db());
        QSignalSpy restored(&w, &RestoreWindow::restored);
        w.show();
        prompter.answerQuestion(yes);
        // No file is chosen: the window proposes the last backup, the one just made.
        click(&w, "BitBtn1");
        QCOMPARE(prompter.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(prompter.shown().first().title, QStringLiteral("提示信息"));
        QCOMPARE(prompter.shown().first().text, QStringLiteral("您是否确定恢复备份资料吗?"));
        QCOMPARE(customersNamed(t.db(), QStringLiteral("in the backup")), yes ? 1 : 0);
        QCOMPARE(restored.size(), yes ? 1 : 0);
        // What the restore replaced is kept beside the data file, or, for a server, beside the backup.
        const QString kept = TestDatabase::onPostgres() ? t.folder() + QStringLiteral("/old") : t.folder();
        QCOMPARE(QDir(kept).entryList({QStringLiteral("*恢复前*")}, QDir::Files).size(), yes ? 1 : 0);
        if (yes) {
            // After yes the list holds the question and the closing report; after no the question
            // alone, and the window stays open.
            QCOMPARE(prompter.shown().size(), 2);
            QVERIFY(prompter.lastText().startsWith(QStringLiteral("数据恢复完毕!\n")));
            QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Information);
        } else {
            QCOMPARE(prompter.shown().size(), 1);
            QVERIFY(w.isVisible());
        }
    }

    // The server's tidy-up fails once the backup is loaded: the window says the data is the
    // backup's, never that nothing changed, and the program starts again on it.
    void failureAfterTheDataChangedSaysSoAndRestarts()
    {
        if (!TestDatabase::onPostgres())
            QSKIP("the server's tidy-up after a load (a data file's failed upgrade: tst_databackup)");
        TestDatabase t;
        ScriptedPrompter prompter;
        addCustomer(t.db(), QStringLiteral("in the backup"));
        QCOMPARE(DataBackup(t.db()).backupInto(t.folder() + QStringLiteral("/old")), QString());
        t->execute(QStringLiteral("DELETE FROM cust WHERE 客户名称 = 'in the backup'"));
        const ostrel::test::TidyUpRefused trap(t.settings());

        RestoreWindow w(t.db());
        QSignalSpy restored(&w, &RestoreWindow::restored);
        w.show();
        prompter.answerQuestion(true);
        click(&w, "BitBtn1");
        QCOMPARE(customersNamed(t.db(), QStringLiteral("in the backup")), 1);
        // The signal is sent although a step failed, because the loaded data has already replaced
        // the old.
        QCOMPARE(restored.size(), 1);
        QVERIFY2(prompter.lastText().startsWith(QStringLiteral("数据已经恢复，但之后有一步没有完成。")),
                 qPrintable(prompter.lastText()));
        QVERIFY(!prompter.lastText().contains(QStringLiteral("数据没有改变")));
        QVERIFY(prompter.lastText().contains(QStringLiteral("程序将重新启动")));
    }

    // The file is checked before the user is asked, so the list holds the chooser and a message
    // but no question.
    void unsoundFileIsRefusedBeforeTheQuestion()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        RestoreWindow w(t.db());
        w.show();
        const QString text = t.folder() + QStringLiteral("/notes.txt");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        prompter.answerFile(text);
        click(&w, "SpeedButton1");
        addCustomer(t.db(), QStringLiteral("kept"));
        click(&w, "BitBtn1");
        QCOMPARE(prompter.shown().size(), 2);
        QCOMPARE(prompter.shown().constLast().kind, QStringLiteral("message"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        QVERIFY(prompter.lastText().contains(QStringLiteral("数据没有改变")));
        // The reason is in Chinese too: no word of the engine's English is left beside the file's name.
        const QString reason = QString(prompter.lastText()).remove(QDir::toNativeSeparators(text));
        // The file's name has Latin letters of its own, which is why it was taken out first, in
        // the form in which it is shown. The pattern rejects two or more such letters in a row.
        QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(reason));
        QCOMPARE(customersNamed(t.db(), QStringLiteral("kept")), 1);
    }

    void restoreNeedsTheManageRight_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        // Only 管理 opens the restore window; an empty right is refused like the others.
        QTest::newRow("管理") << "管理" << true;
        QTest::newRow("财务") << "财务" << false;
        QTest::newRow("操作") << "操作" << false;
        QTest::newRow("none") << "" << false;
    }
    void restoreNeedsTheManageRight()
    {
        QFETCH(QString, right);
        QFETCH(bool, opens);
        TestDatabase t;
        ScriptedPrompter prompter;
        Session session;
        session.right = right;
        BackupChooser chooser(t.db(), session, t.folder());
        QCOMPARE(chooser.windowTitle(), QStringLiteral("数据备份及恢复"));
        chooser.show();
        bool restoreShown = false;
        // The click does not return while a modal window is open, so the closing is queued first
        // and runs inside that window's event loop. When the right is refused no window opens, and
        // this call can run later, while the backup window is open; the check of the object name
        // keeps it from closing that one.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == QLatin1String("Tsjhf_form")) {
                restoreShown = true;
                m->close();
            }
        });
        click(&chooser, "BitBtn2");
        QCOMPARE(restoreShown, opens);
        if (opens) {
            QVERIFY(prompter.shown().isEmpty());
        } else {
            QCOMPARE(prompter.shown().size(), 1);
            QCOMPARE(prompter.shown().constLast().title, QStringLiteral("信息"));
            QCOMPARE(prompter.shown().constLast().text, QStringLiteral("您没有权限使用此功能！"));
            QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Warning);
        }
        // 数据备份 asks for no right.
        bool backupShown = false;
        // Without this the click on BitBtn1 would wait for ever in the open window.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == QLatin1String("Tsjbk_form")) {
                backupShown = true;
                m->close();
            }
        });
        click(&chooser, "BitBtn1");
        QVERIFY(backupShown);
        click(&chooser, "BitBtn3");
        QVERIFY(!chooser.isVisible());
    }

    void serverNoteSaysWhatBackupMeans_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    // The note must show exactly when the tests run on a server. A control counts as visible only
    // once its window is shown, hence the show before the check.
    void serverNoteSaysWhatBackupMeans()
    {
        QFETCH(bool, restore);
        TestDatabase t;
        std::unique_ptr<QDialog> w;
        if (restore)
            w = std::make_unique<RestoreWindow>(t.db());
        else
            w = std::make_unique<BackupWindow>(t.db(), t.folder());
        w->show();
        QCOMPARE(child<QLabel>(w.get(), "serverNote")->isVisible(), TestDatabase::onPostgres());
    }
};

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
