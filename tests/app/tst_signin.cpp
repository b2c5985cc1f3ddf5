/*
 * Checks sign-in on two levels: the rules through SignIn directly, and their effect on screen
 * through LoginWindow. A test makes its own TestDatabase, writes the users it needs straight into
 * usertable and then signs in against that database, so tests share no rows. The rules table feeds
 * one test body with the stored user, the typed text and the expected result, while the window
 * tests drive the widgets by object name. UID, upass and BitBtn1 must therefore stay the names of
 * the name box, password box and login button.
 */
#include "app/LoginWindow.h"
#include "app/PasswordHash.h"
#include "app/SignIn.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Takes the password as a QVariant so that a caller can store a hash, plain text or a null value;
// nothing is hashed here.
void addUser(Database& db, const QString& name, const QVariant& password, const QString& right)
{
    db.insert(QStringLiteral("usertable"),
              {{QStringLiteral("用户"), name}, {QStringLiteral("密码"), password}, {QStringLiteral("权限"), right}},
              QStringLiteral("rid"));
}
// In Qt 6 a QVariant holding an empty or null QString isn't itself null, so the null is built from
// the type alone.
const QVariant NullText = QVariant(QMetaType::fromType<QString>());
} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QVariant>("storedPassword"); // as written to the table
        QTest::addColumn<bool>("hashIt");             // store its hash instead of the text
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        const int ok = int(SignIn::Outcome::Success);
        const QString badUser = QStringLiteral("用户或密码不正确,请重新输入!");
        const QString badPassword = QStringLiteral("密码不正确,请重新输入!");
        QTest::newRow("null password, empty box") << "李四" << NullText << false << "李四"
                                                  << "" << ok << "";
        // A null password matches only the empty box: typed text is refused, with the same message
        // as for an unknown user.
        QTest::newRow("null password, text typed") << "李四" << NullText << false << "李四"
                                                   << "x" << int(SignIn::Outcome::PasswordNotExpected) << badUser;
        QTest::newRow("name in other letter case") << "Clerk" << QVariant("abc") << true << "cLERK"
                                                   << "abc" << ok << "";
        // The hash is made from "abc " with its space, and typing "abc" must still match, so a
        // trailing space may not decide the comparison.
        QTest::newRow("stored trailing space") << "Clerk" << QVariant("abc ") << true << "Clerk"
                                               << "abc" << ok << "";
        QTest::newRow("imported plain text with trailing space") << "Clerk" << QVariant("abc ") << false << "Clerk"
                                                                 << "abc" << ok << "";
        QTest::newRow("password is case-sensitive") << "Clerk" << QVariant("abc") << true << "Clerk"
                                                    << "ABC" << int(SignIn::Outcome::WrongPassword) << badPassword;
        QTest::newRow("wrong password") << "Clerk" << QVariant("abc") << true << "Clerk"
                                        << "abd" << int(SignIn::Outcome::WrongPassword) << badPassword;
        QTest::newRow("empty password where one is stored") << "Clerk" << QVariant("abc") << true << "Clerk"
                                                            << "" << int(SignIn::Outcome::WrongPassword) << badPassword;
        QTest::newRow("unknown user") << "Clerk" << QVariant("abc") << true << "Nobody"
                                      << "abc" << int(SignIn::Outcome::UnknownUser) << badUser;
        QTest::newRow("empty name") << "Clerk" << QVariant("abc") << true << ""
                                    << "abc" << int(SignIn::Outcome::EmptyName)
                                    << QStringLiteral("请先选择或者输入用户ID!");
    }
    void rules()
    {
        QFETCH(QString, storedName);
        QFETCH(QVariant, storedPassword);
        QFETCH(bool, hashIt);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TestDatabase t;
        // The null rows have hashIt false, so the null value itself is written; hashing would
        // replace it by the hash of an empty text.
        const QVariant stored = hashIt ? QVariant(PasswordHash::hash(storedPassword.toString())) : storedPassword;
        addUser(t.db(), storedName, stored, QStringLiteral("财务"));
        SignIn signIn(t.db());
        const SignIn::Result r = signIn.attempt(typedName, typedPassword);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        if (r.outcome == SignIn::Outcome::Success) {
            // For the row typed as cLERK the session must hold cLERK, not the stored Clerk.
            QCOMPARE(r.session.enteredName, typedName); // written as 录入人员
            QCOMPARE(r.session.right, QStringLiteral("财务"));
        }
    }

    void plainTextIsReplacedByItsHashOnSuccess()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Old"), QStringLiteral("secret"), QStringLiteral("操作"));
        SignIn signIn(t.db());
        // A refused attempt must leave the stored text as it was; the hash may appear only after
        // the right password.
        QCOMPARE(signIn.attempt(QStringLiteral("Old"), QStringLiteral("wrong")).outcome,
                 SignIn::Outcome::WrongPassword);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 密码 FROM usertable WHERE 用户 = 'Old'")).toString(),
                 QStringLiteral("secret"));
        QCOMPARE(signIn.attempt(QStringLiteral("Old"), QStringLiteral("secret")).outcome, SignIn::Outcome::Success);
        const QString stored = t->scalar(QStringLiteral("SELECT 密码 FROM usertable WHERE 用户 = 'Old'")).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("secret")));
        // By now the table holds the hash, so this second sign-in is checked against it and proves
        // that the replaced value still fits the password.
        QCOMPARE(signIn.attempt(QStringLiteral("Old"), QStringLiteral("secret")).outcome, SignIn::Outcome::Success);
    }

    void newDataFileSignsInAsAdminWithoutPassword()
    {
        // No user is added here: Admin must come with the new database itself.
        TestDatabase t;
        SignIn signIn(t.db());
        QVERIFY(signIn.userNames().contains(QStringLiteral("Admin")));
        const auto r = signIn.attempt(QStringLiteral("Admin"), QString());
        QCOMPARE(r.outcome, SignIn::Outcome::Success);
        QVERIFY(r.session.isManager());
    }

    void loginWindowRefusesAndFocusesThePassword()
    {
        TestDatabase t;
        addUser(t.db(), QStringLiteral("Clerk"), PasswordHash::hash(QStringLiteral("pw")), QStringLiteral("操作"));
        // Must exist before the click, since the refusal is read back from it instead of from a
        // message box on screen.
        ScriptedPrompter prompter;
        LoginWindow w(t.db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* user = w.findChild<QComboBox*>(QStringLiteral("UID"));
        auto* password = w.findChild<QLineEdit*>(QStringLiteral("upass"));
        QCOMPARE(user->currentText(), QStringLiteral("Admin"));
        QVERIFY(user->findText(QStringLiteral("Clerk")) >= 0);

        user->setEditText(QStringLiteral("Clerk"));
        password->setText(QStringLiteral("nope"));
        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown()[0].title, QStringLiteral("信息"));
        QCOMPARE(prompter.shown()[0].icon, Prompter::Icon::Warning);
        QCOMPARE(prompter.lastText(), QStringLiteral("密码不正确,请重新输入!"));
        QVERIFY(w.isVisible());
        QVERIFY(password->hasFocus());

        // The refused dialog stays usable: the name is still in the box, so only the password is
        // entered again.
        password->setText(QStringLiteral("pw"));
        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.session().enteredName, QStringLiteral("Clerk"));
    }

    void enterMovesFromNameToPasswordToLogin()
    {
        TestDatabase t;
        LoginWindow w(t.db());
        w.show();
        // hasFocus() can be true only in the active window, so being exposed isn't enough here.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* user = w.findChild<QComboBox*>(QStringLiteral("UID"));
        auto* password = w.findChild<QLineEdit*>(QStringLiteral("upass"));
        user->setFocus();
        QTest::keyClick(user->lineEdit(), Qt::Key_Return);
        QVERIFY(password->hasFocus());
        // Return in the password box moves on to the button without pressing it, so the window is
        // still open afterwards.
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->hasFocus());
        QVERIFY(w.isVisible());
    }
};

// The class is declared in a .cpp file, so its moc file has to be included below for the test
// slots to be found.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
