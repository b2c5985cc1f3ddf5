/*
 * Exercises user administration twice over: through UserList directly, and through the widgets of
 * UserWindow. A test body starts from its own TestDatabase, which already holds Admin with the
 * right 管理 and no password, and may add rows to usertable before signing in. The session from that
 * sign-in decides which rows the list shows and which edits it accepts. Edits wait in the list
 * until save(), which returns an empty string on success and the message for the user otherwise.
 * The outcome is then checked outside the list, by SQL on usertable or by signing in again.
 */
#include "app/PasswordHash.h"
#include "app/SignIn.h"
#include "app/UserList.h"
#include "app/UserWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// The default password is a null string, which fits Admin and the rows made by addUser, since none
// of them has a password.
Session signIn(Database& db, const QString& name, const QString& password = {})
{
    const auto r = SignIn(db).attempt(name, password);
    Q_ASSERT(r.outcome == SignIn::Outcome::Success);
    return r.session;
}
// Inserts straight into the table and so bypasses the checks in UserList. That lets a test plant
// rows such as the right "管理 " or a second " boss". 密码 is left out, so the new user signs in with
// an empty password.
void addUser(Database& db, const QString& name, const QString& right)
{
    db.insert(QStringLiteral("usertable"), {{QStringLiteral("用户"), name}, {QStringLiteral("权限"), right}},
              QStringLiteral("rid"));
}
int users(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM usertable")).toInt();
}
// Compares names exactly, case and spaces included, so " boss" is not found as "Boss". Returns -1
// when no row matches, which callers must rule out before using the index.
int rowOf(const UserList& list, const QString& name)
{
    for (int r = 0; r < list.count(); ++r)
        if (list.row(r).name == name)
            return r;
    return -1;
}
// Reads the table and not a UserList, so pending edits don't show up here.
QString storedRight(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT 权限 FROM usertable WHERE 用户 = :n"), {{QStringLiteral("n"), name}})
        .toString();
}
using UserRows = QList<std::pair<QString, QString>>;
} // namespace

class TestUsers : public QObject {
    Q_OBJECT
private slots:
    void managerAddsEditsAndDeletes()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Clerk"), QStringLiteral("操作"));
        // The stored name is Admin; sign-in ignores case.
        const Session admin = signIn(t.db(), QStringLiteral("admin"));
        UserList list(t.db(), admin);
        list.load();
        QCOMPARE(list.count(), 2);

        const int i = list.append();
        QVERIFY(i >= 0);
        list.setName(i, QStringLiteral("Cashier"));
        list.setRight(i, QStringLiteral("财务"));
        // The surrounding spaces don't count: the sign-in further down succeeds with plain
        // "s3cret".
        list.setPassword(i, QStringLiteral(" s3cret "));
        QVERIFY(list.hasPendingChanges());
        QCOMPARE(users(t.db()), 2); // nothing written before save
        QCOMPARE(list.save(), QString());
        QCOMPARE(users(t.db()), 3);
        const QString stored =
            t->scalar(QStringLiteral("SELECT 密码 FROM usertable WHERE 用户 = 'Cashier'")).toString();
        // The column must hold a hash and not the typed text.
        QVERIFY(PasswordHash::isHash(stored));
        // Comparing the right of the new session covers three things at once: the name, the
        // password and the right all reached the same row.
        QCOMPARE(SignIn(t.db()).attempt(QStringLiteral("Cashier"), QStringLiteral("s3cret")).session.right,
                 QStringLiteral("财务"));

        // A deletion waits for the next save.
        int clerk = -1;
        for (int r = 0; r < list.count(); ++r)
            if (list.row(r).name == QStringLiteral("Clerk"))
                clerk = r;
        QVERIFY(list.remove(clerk));
        // The row has left the list, but the table keeps its three users until save() runs.
        QCOMPARE(users(t.db()), 3);
        QCOMPARE(list.save(), QString());
        QCOMPARE(users(t.db()), 2);
    }

    void saveRefusesEmptyAndDuplicateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        // Two spaces are refused like an empty name, so blanks don't make a name valid. QTest
        // turns the plain literal into a QString because the column has that type.
        QTest::newRow("empty") << "  " << QStringLiteral("用户名不能为空!");
        // "ADMIN " clashes with the stored Admin although case and trailing space differ, and the
        // message quotes the name without that space.
        QTest::newRow("same name other case") << "ADMIN " << QStringLiteral("用户“ADMIN”已经存在!");
    }
    void saveRefusesEmptyAndDuplicateNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        TestDatabase t;
        UserList list(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        list.load();
        list.setName(list.append(), name);
        QCOMPARE(list.save(), problem);
        // Only Admin is left in the table: the appended row was not written.
        QCOMPARE(users(t.db()), 1);
    }

    // Without 管理 the list loads just the session's own row. append() then answers -1, and
    // setRight(), setJob() and remove() answer false, while the name and password stay editable.
    void otherUsersSeeAndChangeOnlyTheirOwnNameAndPassword()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Clerk"), QStringLiteral("操作"));
        addUser(t.db(), QStringLiteral("Boss"), QStringLiteral("管理"));
        const Session clerk = signIn(t.db(), QStringLiteral("Clerk"));
        UserList list(t.db(), clerk);
        list.load();
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.row(0).name, QStringLiteral("Clerk"));
        QCOMPARE(list.append(), -1);
        QVERIFY(!list.setRight(0, QStringLiteral("管理")));
        QVERIFY(!list.setJob(0, QStringLiteral("经理")));
        QVERIFY(!list.remove(0));

        // Boss is not among the rows this list loaded, yet the name is refused. The duplicate
        // check therefore has to look at the whole table, again ignoring case.
        list.setName(0, QStringLiteral("boss"));
        QCOMPARE(list.save(), QStringLiteral("用户“boss”已经存在!"));

        // The own name is put back so that the next save can pass; a row doesn't count as a
        // duplicate of itself.
        list.setName(0, QStringLiteral("Clerk"));
        list.setPassword(0, QStringLiteral("mine"));
        QCOMPARE(list.save(), QString());
        // Saving a password as a non-manager must leave the stored right as it was.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 权限 FROM usertable WHERE 用户 = 'Clerk'")).toString(),
                 QStringLiteral("操作"));
        QCOMPARE(SignIn(t.db()).attempt(QStringLiteral("Clerk"), QStringLiteral("mine")).outcome,
                 SignIn::Outcome::Success);
    }

    // Whoever else is there decides whether Admin is the last user who signs in with 管理.
    void lastManagerIsNeitherDeletedNorDemoted_data()
    {
        // A data row describes the users next to Admin and one action on target. It is refused
        // when nobody would be left who signs in with 管理.
        QTest::addColumn<UserRows>("others");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("newRight"); // when not deleting
        QTest::addColumn<bool>("refused");
        const QString manage = QStringLiteral("管理");
        const QString clerk = QStringLiteral("操作");
        const UserRows onlyClerk{{QStringLiteral("Clerk"), clerk}};
        QTest::newRow("delete the only manager") << onlyClerk << "Admin" << true << QString() << true;
        QTest::newRow("demote the only manager to 财务") << onlyClerk << "Admin" << false << "财务" << true;
        QTest::newRow("demote the only manager to no right") << onlyClerk << "Admin" << false << QString() << true;
        // Allowed because Admin keeps 管理; the rule protects the last manager, not every row.
        QTest::newRow("delete a clerk") << onlyClerk << "Clerk" << true << QString() << false;
        // Boss has exactly 管理 and no older namesake, so Boss can take over when Admin goes.
        QTest::newRow("delete with a second manager")
            << UserRows{{QStringLiteral("Boss"), manage}} << "Admin" << true << QString() << false;
        QTest::newRow("demote with a second manager")
            << UserRows{{QStringLiteral("Boss"), manage}} << "Admin" << false << "操作" << false;
        // "管理 " fails the 管理 gate, which compares the stored text exactly.
        QTest::newRow("a right with a trailing space is no manager")
            << UserRows{{QStringLiteral("Boss"), manage + QLatin1Char(' ')}} << "Admin" << true << QString() << true;
        // " boss" signs in as the older row "Boss", whose right is 操作.
        QTest::newRow("a manager row hidden behind an older row of the same name")
            << UserRows{{QStringLiteral("Boss"), clerk}, {QStringLiteral(" boss"), manage}} << "Admin" << true
            << QString() << true;
    }
    void lastManagerIsNeitherDeletedNorDemoted()
    {
        QFETCH(UserRows, others);
        QFETCH(QString, target);
        QFETCH(bool, deleting);
        QFETCH(QString, newRight);
        QFETCH(bool, refused);
        TestDatabase t;
        for (const auto& [name, right] : others)
            addUser(t.db(), name, right);
        // The other users are inserted before this list loads, so it knows about them when it
        // judges the action.
        UserList list(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        list.load();
        const int i = rowOf(list, target);
        QVERIFY(i >= 0);
        const QString before = list.row(i).right;
        // The refusal text is asked for first, while index i still points at the target; after a
        // successful remove() it would not. The text and the result of the action must agree:
        // empty text goes with true, any other text with false.
        if (deleting) {
            QCOMPARE(list.removeRefusal(i), refused ? UserList::lastManagerDeleteText() : QString());
            QCOMPARE(list.remove(i), !refused);
        } else {
            QCOMPARE(list.rightRefusal(i, newRight), refused ? UserList::lastManagerRightText() : QString());
            QCOMPARE(list.setRight(i, newRight), !refused);
        }
        // A refused action must leave nothing to save, while an accepted one, deletion included,
        // counts as a pending change.
        QCOMPARE(list.hasPendingChanges(), !refused);
        if (refused) {
            // The others plus Admin, so no row has disappeared.
            QCOMPARE(list.count(), others.size() + 1);
            QCOMPARE(list.row(i).right, before);
        } else {
            QCOMPARE(list.save(), QString());
        }
        // Counts Admin rows that still have 管理. Refused gives 1. Accepted gives 0 when Admin was
        // the target, deleted or demoted, and 1 when Clerk was, since int(true) is 1.
        QCOMPARE(
            t->scalar(QStringLiteral("SELECT count(*) FROM usertable WHERE 用户 = 'Admin' AND 权限 = '管理'")).toInt(),
            refused ? 1 : int(target != u"Admin"));
    }

    // Two workstations each take away one of the last two managers: the second save is refused whole.
    void saveRefusesToLeaveNoManager()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Boss"), QStringLiteral("管理"));
        addUser(t.db(), QStringLiteral("Clerk"), QStringLiteral("操作"));
        UserList first(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        UserList second(t.db(), signIn(t.db(), QStringLiteral("Boss")));
        // Both lists load before either saves. Each therefore sees two managers and accepts its
        // own step, which the refusal on single actions can't prevent; only the check inside
        // save() can.
        first.load();
        second.load();
        QVERIFY(first.remove(rowOf(first, QStringLiteral("Boss"))));
        QVERIFY(second.setRight(rowOf(second, QStringLiteral("Admin")), QStringLiteral("操作")));
        // An unrelated change in the same save, used below to show that a refused save writes
        // nothing at all.
        QVERIFY(second.setPassword(rowOf(second, QStringLiteral("Clerk")), QStringLiteral("pw")));
        QCOMPARE(first.save(), QString());
        // Boss is already gone from the table by now, so demoting Admin would leave no manager.
        // save() has to judge by the current table and not by the rows loaded earlier.
        QCOMPARE(second.save(), UserList::noManagerLeftText());
        QCOMPARE(storedRight(t.db(), QStringLiteral("Admin")), QStringLiteral("管理"));
        QVERIFY(t->scalar(QStringLiteral("SELECT 密码 FROM usertable WHERE 用户 = 'Clerk'")).isNull());
        // The edits stay pending after the refusal, so the user doesn't lose them.
        QVERIFY(second.hasPendingChanges());
    }

    void windowRefusesToTakeTheLastManager()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Clerk"), QStringLiteral("操作"));
        // The prompter is not handed to the window, yet it records the window's messages, so it
        // must exist before the first click.
        ScriptedPrompter prompter;
        UserWindow w(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        grid->setCurrentCell(0, 0);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Admin"));

        // Refused before the question is asked.
        w.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        // Exactly one entry, a plain message: no question came before or after it.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, QStringLiteral("message"));
        QCOMPARE(prompter.shown().last().title, QStringLiteral("信息"));
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
        QCOMPARE(prompter.lastText(), UserList::lastManagerDeleteText());
        QCOMPARE(grid->rowCount(), 2);

        w.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); // 修改
        auto* right = w.findChild<QComboBox*>(QStringLiteral("qxedit"));
        right->setCurrentIndex(right->findText(QStringLiteral("操作")));
        // setCurrentIndex() doesn't emit activated(), which Qt reserves for a choice made by the
        // user, so the test emits it by hand.
        emit right->activated(right->currentIndex());
        QCOMPARE(prompter.lastText(), UserList::lastManagerRightText());
        QCOMPARE(prompter.shown().last().icon, Prompter::Icon::Warning);
        // After the refusal both the combo box and the grid show the old right again.
        QCOMPARE(right->currentText(), QStringLiteral("管理"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("管理"));

        // A refused demotion must not block saving, nor slip into what is saved.
        w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click(); // 保存
        QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存!"));
        QCOMPARE(storedRight(t.db(), QStringLiteral("Admin")), QStringLiteral("管理"));
        QCOMPARE(users(t.db()), 2);
    }

    void emptyPasswordIsStoredAsNull()
    {
        TestDatabase t;
        UserList list(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        list.load();
        list.setPassword(0, QStringLiteral("pw"));
        QCOMPARE(list.save(), QString());
        // Shows that a password was really set, so that clearing it below is a true change.
        QVERIFY(list.row(0).hasPassword);
        list.setPassword(0, QString());
        QCOMPARE(list.save(), QString());
        // No WHERE is needed because Admin is the only user here.
        QVERIFY(t->scalar(QStringLiteral("SELECT 密码 FROM usertable")).isNull());
        QCOMPARE(SignIn(t.db()).attempt(QStringLiteral("Admin"), QString()).outcome, SignIn::Outcome::Success);
    }

    void windowFollowsTheRight_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("managing");
        QTest::newRow("管理") << "管理" << true;
        QTest::newRow("财务") << "财务" << false;
        QTest::newRow("操作") << "操作" << false;
    }
    void windowFollowsTheRight()
    {
        QFETCH(QString, right);
        QFETCH(bool, managing);
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Someone"), right);
        // Signs in with a lower-case name, so the window has to find its own row despite the
        // different case.
        UserWindow w(t.db(), signIn(t.db(), QStringLiteral("someone")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("增加用户、设置权限、密码"));
        // These controls are for managers only; for the others they must exist but stay hidden.
        for (const char* name : {"zwedit", "zwlab", "qxedit", "qxlab", "BitBtn1", "BitBtn4"}) {
            auto* widget = w.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            // isVisible() is true only if the parents are visible too, which is why the window is
            // shown first.
            QCOMPARE(widget->isVisible(), managing);
        }
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        // A manager sees Admin and Someone; anyone else sees a single row, their own.
        QCOMPARE(grid->rowCount(), managing ? 2 : 1);
    }

    void windowDeletesOnlyAfterYesAndSave()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Clerk"), QStringLiteral("操作"));
        ScriptedPrompter prompter;
        UserWindow w(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        grid->setCurrentCell(1, 0);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Clerk"));

        // The answer has to be set before the click, because the question is asked and answered
        // while the click is handled.
        prompter.answerQuestion(false);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("您是否真的要删除这笔用户记录吗?"));
        QCOMPARE(prompter.shown().last().kind, QStringLiteral("question"));
        QCOMPARE(grid->rowCount(), 2);

        prompter.answerQuestion(true);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        // Yes takes the row out of the grid at once, but the table still holds both users until 保存
        // is clicked.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(users(t.db()), 2);
        w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存!"));
        QCOMPARE(users(t.db()), 1);
    }

    void windowEditsTypedIntoTheList()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        UserWindow w(t.db(), signIn(t.db(), QStringLiteral("Admin")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click(); // 增加
        auto* name = w.findChild<QLineEdit*>(QStringLiteral("yhedit"));
        // 增加 moves the focus to the name field, so typing can start right away.
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, QStringLiteral("Li"));
        QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("mmedit")), QStringLiteral("pw"));
        auto* right = w.findChild<QComboBox*>(QStringLiteral("qxedit"));
        right->setCurrentIndex(right->findText(QStringLiteral("财务")));
        emit right->activated(right->currentIndex());
        w.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("资料已保存!"));
        // Signing in with the typed values shows that the separate edits ended up in one stored
        // user.
        const auto r = SignIn(t.db()).attempt(QStringLiteral("Li"), QStringLiteral("pw"));
        QCOMPARE(r.outcome, SignIn::Outcome::Success);
        QCOMPARE(r.session.right, QStringLiteral("财务"));
    }
};

// The window tests need widgets, so this main creates a QApplication.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
