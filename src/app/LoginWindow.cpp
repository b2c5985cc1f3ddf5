/*
 * Lays out the sign-in dialog, checks what is typed into it and keeps the resulting session for
 * the caller to read once the dialog is accepted. Each showing rereads the user names and empties
 * the password; Enter then walks from the user box to the password and on to the login button,
 * whose click runs the check. A success stores the session before closing with Accepted. A refusal
 * shows its message and leaves the dialog open for another try, while the exit button closes it
 * with Rejected.
 */
#include "app/LoginWindow.h"

#include "app/AppLook.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ostrel {

// CustomizeWindowHint with only the title hint leaves the title bar without a close box, so the
// two buttons are the ways out offered to the user.
LoginWindow::LoginWindow(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_signIn(db)
{
    setObjectName(QStringLiteral("TloginForm"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowIcon(AppLook::programIcon());
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(AppLook::banner(QSize(440, 120), QStringLiteral("送货单 · 进货 · 库存 · 对账")));

    auto* edition = new QLabel(QStringLiteral("专业版"), this);
    edition->setObjectName(QStringLiteral("Label3"));
    auto* version = new QLabel(QStringLiteral(" V3.2"), this);
    version->setObjectName(QStringLiteral("Label4"));
    QFont ef = edition->font();
    ef.setBold(true);
    ef.setPointSizeF(ef.pointSizeF() * 1.2);
    edition->setFont(ef);
    version->setFont(ef);
    auto* editionRow = new QHBoxLayout;
    editionRow->addStretch();
    editionRow->addWidget(edition);
    editionRow->addWidget(version);

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("UID"));
    m_user->setEditable(true);
    m_user->setEditText(QStringLiteral("Admin"));
    m_user->setMinimumWidth(200);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("upass"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(new QLabel(QStringLiteral("用 户:"), this), m_user);
    form->addRow(new QLabel(QStringLiteral("密 码:"), this), m_password);

    m_login = new QPushButton(QStringLiteral("&L 登录"), this);
    m_login->setObjectName(QStringLiteral("BitBtn1"));
    m_login->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("&X 退出"), this);
    exit->setObjectName(QStringLiteral("BitBtn2"));
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(exit);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("请输入用户名和密码"), status), 1);
    auto* hint = new QLabel(QStringLiteral("初始密码为空"), status);
    hint->setObjectName(QStringLiteral("initialPasswordHint"));
    status->addPermanentWidget(hint);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 8);
    body->addLayout(editionRow);
    body->addLayout(form);
    body->addSpacing(8);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture);
    layout->addLayout(body);
    layout->addWidget(status);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::signIn);
    connect(exit, &QPushButton::clicked, this, &LoginWindow::quit);
    // An editable combo box takes its typing in an inner line edit, so the filter watches both;
    // with only the box watched, Enter typed in the name could pass unseen.
    m_user->installEventFilter(this);
    m_user->lineEdit()->installEventFilter(this);
    m_password->installEventFilter(this);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    // Refilling changes the text: clear() empties it and adding items to an empty box selects the
    // first. The typed name is saved before and put back after, so "Admin" from the constructor
    // survives the first showing.
    const QString typed = m_user->currentText();
    m_user->clear();
    m_user->addItems(m_signIn.userNames());
    m_user->setEditText(typed);
    m_password->clear();
    m_password->setFocus();
    QDialog::showEvent(event);
}

// Return and Enter move the focus one step. Returning true keeps the key from the dialog's default
// button, so Enter in the password only reaches the login button and a second Enter presses it.
bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_password) {
                m_login->setFocus();
                return true;
            }
            if (watched == m_user || watched == m_user->lineEdit()) {
                m_password->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    // No close box: Esc does not leave the window either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::signIn()
{
    const SignIn::Result r = m_signIn.attempt(m_user->currentText(), m_password->text());
    if (r.outcome == SignIn::Outcome::Success) {
        m_session = r.session;
        accept();
        return;
    }
    // When the password is to be corrected it has the focus before the message appears; otherwise
    // the user box gets it after the message call returns.
    if (r.focusPassword())
        m_password->setFocus();
    Prompter::current().refuse(r.message);
    if (!r.focusPassword())
        m_user->setFocus();
}

void LoginWindow::quit()
{
    done(QDialog::Rejected);
}

} // namespace ostrel
