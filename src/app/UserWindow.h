#pragma once
#include "app/UserList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ostrel {

// "增加用户、设置权限、密码": user management. Managers see every user;
// everyone else only their own row, without job title and right.
class UserWindow : public QDialog {
    Q_OBJECT
public:
    UserWindow(Database& db, const Session& session, QWidget* parent = nullptr);

    UserList& list() { return m_list; }

public slots:
    void addUser();    // "&A增加"
    void editUser();   // "&E修改"
    void saveUsers();  // "&S保存"
    void deleteUser(); // "&D删除"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid();
    void showCurrent();
    void setEditing(bool editing);
    int current() const;

    UserList m_list;
    bool m_loaded = false;
    bool m_filling = false;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_job;
    QComboBox* m_right;
    QLabel* m_jobLabel;
    QLabel* m_rightLabel;
    QPushButton* m_add;
    QPushButton* m_delete;
    QTableWidget* m_grid;
};

} // namespace ostrel
