#pragma once
#include "core/Session.h"

#include <QList>
#include <QString>
#include <optional>

namespace ostrel {

class Database;

// The user-management list: its own copy of usertable rows, edited in memory
// and written together by save(). A user without 管理 sees and edits only
// their own row, and only its name and password. The last user who signs in
// with 管理 can be neither deleted nor given another right: everything behind
// the 管理 gate, this list included, would be out of reach for good.
class UserList {
public:
    struct Row {
        qint64 key = 0; // usertable.rid; 0 for a row not yet written
        QString name;
        QString job;
        QString right;
        bool hasPassword = false;           // a password is stored
        std::optional<QString> newPassword; // set when the password was changed here; "" clears it
        bool changed = false;
    };

    UserList(Database& db, const Session& session);

    void load();
    bool managing() const { return m_session.isManager(); }
    int count() const { return int(m_rows.size()); }
    const Row& row(int i) const { return m_rows.at(i); }
    bool hasPendingChanges() const;

    // Each returns false (and changes nothing) when this user may not do it.
    int append(); // index of the new row, or -1
    bool setName(int i, const QString& name);
    bool setJob(int i, const QString& job);
    bool setRight(int i, const QString& right);
    bool setPassword(int i, const QString& password);
    bool remove(int i);

    // Why row i may not be deleted, or given this right: it is the last user
    // with 管理. Empty when nothing stands in the way.
    QString removeRefusal(int i) const;
    QString rightRefusal(int i, const QString& right) const;

    // Writes every pending change in one transaction. Returns an empty text on
    // success, otherwise the reason nothing was written.
    QString save();

    static QStringList rightChoices();

    static QString lastManagerDeleteText() { return QStringLiteral("这是最后一个管理权限用户，不能删除!"); }
    static QString lastManagerRightText() { return QStringLiteral("这是最后一个管理权限用户，不能取消管理权限!"); }
    static QString noManagerLeftText() { return QStringLiteral("保存后将没有管理权限用户，资料没有保存!"); }

    // Users who sign in with 管理. A name signs in as its oldest row, matched
    // regardless of letter case and surrounding spaces, and passes the 管理 gate
    // only when that row's right is exactly "管理". `rows` are (name, right)
    // pairs, oldest first.
    static int signInManagers(const QList<std::pair<QString, QString>>& rows);

private:
    // The list's rows as (name, right), oldest first; row `skip` left out, row
    // `changed` with the right `rightOf`.
    QList<std::pair<QString, QString>> asSignIn(int skip = -1, int changed = -1, const QString& rightOf = {}) const;
    int managersInDatabase(bool lock) const;

    Database& m_db;
    Session m_session;
    QList<Row> m_rows;
    QList<qint64> m_removed;
};

} // namespace ostrel
