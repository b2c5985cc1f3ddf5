#pragma once
#include "app/SignIn.h"
#include "core/Session.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ostrel {

class Database;

// "登录": the sign-in window shown before the main window is used.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(Database& db, QWidget* parent = nullptr);

    const Session& session() const { return m_session; }

public slots:
    void signIn(); // "&L 登录"
    void quit();   // "&X 退出"

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SignIn m_signIn;
    Session m_session;
    QComboBox* m_user;
    QLineEdit* m_password;
    QPushButton* m_login;
};

} // namespace ostrel
