#pragma once
#include <QString>
#include <stdexcept>

namespace ostrel {

// A statement or connection failure, carrying the database's own message.
// Thrown by the data layer; windows show it and the transaction guard rolls back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statement = {}, const QString& nativeCode = {})
        : std::runtime_error(message.toStdString()),
          m_message(message),
          m_statement(statement),
          m_nativeCode(nativeCode)
    {
    }
    const QString& message() const { return m_message; }
    const QString& statement() const { return m_statement; }
    // The engine's own error code (SQLite's extended result code, PostgreSQL's SQLSTATE).
    const QString& nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_statement;
    QString m_nativeCode;
};

} // namespace ostrel
