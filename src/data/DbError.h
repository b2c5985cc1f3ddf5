#pragma once
#include <QString>
#include <stdexcept>

namespace ostrel {

// A statement or connection failure, carrying the database's own message.
// Thrown by the data layer; windows show it and the transaction guard rolls back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statement = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
    {
    }
    const QString& message() const { return m_message; }
    const QString& statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

} // namespace ostrel
