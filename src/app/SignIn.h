#pragma once
#include "core/Session.h"

#include <QStringList>

namespace ostrel {

class Database;

// The sign-in rules against usertable.
class SignIn {
public:
    enum class Outcome { Success, EmptyName, UnknownUser, WrongPassword, PasswordNotExpected };
    struct Result {
        Outcome outcome = Outcome::UnknownUser;
        QString message; // what the login window shows; empty on success
        Session session; // filled on success
        bool focusPassword() const { return outcome != Outcome::EmptyName && outcome != Outcome::Success; }
    };

    explicit SignIn(Database& db) : m_db(db) {}

    QStringList userNames() const;
    Result attempt(const QString& name, const QString& password);

    // Re-reads a user's row (the start-up notes window writes 提示).
    void setHideStartupNotes(qint64 userKey, bool hide);

private:
    Database& m_db;
};

} // namespace ostrel
