#pragma once
#include "core/Session.h"

#include <QList>
#include <QString>
#include <optional>

namespace ostrel {

class Database;

// The user-management list: its own copy of usertable rows, edited in memory
// and written together by save(). A user without 管理 sees and edits only
// their own row, and only its name and password.
class UserList {
public:
    struct Row {
        qint64 key = 0;                  // usertable.rid; 0 for a row not yet written
        QString name;
        QString job;
        QString right;
        bool hasPassword = false;        // a password is stored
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
    int append();                        // index of the new row, or -1
    bool setName(int i, const QString& name);
    bool setJob(int i, const QString& job);
    bool setRight(int i, const QString& right);
    bool setPassword(int i, const QString& password);
    bool remove(int i);

    // Writes every pending change in one transaction. Returns an empty text on
    // success, otherwise the reason nothing was written.
    QString save();

    static QStringList rightChoices();

private:
    Database& m_db;
    Session m_session;
    QList<Row> m_rows;
    QList<qint64> m_removed;
};

} // namespace ostrel
