#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

class Database;

// Copies a saved note with its lines into a new 未打印 note. The new number is
// claimed from the counter in the same transaction as the copy, so two notes
// never share a number, and a failed copy leaves neither a half note nor a gap.
class NoteCopier {
public:
    explicit NoteCopier(Database& db) : m_db(db) {}

    // Returns the new note's number; empty, with nothing written, when the note
    // is no longer there (deleted meanwhile, e.g. on another workstation).
    QString copy(qint64 noteKey, const QDate& today = QDate::currentDate());

    static QString question() { return QStringLiteral("您是否确定要复制当前送货单吗?"); }
    static QString doneText() { return QStringLiteral("送货单记录已复制"); }
    static QString goneText() { return QStringLiteral("送货单记录已被删除，不能复制!"); }

private:
    Database& m_db;
};

} // namespace ostrel
