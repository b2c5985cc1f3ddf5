#pragma once
#include "core/Session.h"

#include <QDateTime>
#include <QString>

namespace ostrel {

class Database;

// Status marking and deletion of saved notes with their stock moves. Each call
// is one transaction: the status, the stock and the payment fields commit
// together or not at all.
//
// Stock follows the status: a note's goods are out of stock exactly while its
// status is one of 已打印, 已签回, 已收款, 已过账, 外发单. A change that takes
// the note out of those statuses puts its goods back; a change into them from
// 未打印 or 已作废 counts them out. So no note is ever counted in or out twice.
class NoteStatusChange {
public:
    struct Outcome {
        bool done = false;
        QString refusal; // for the user, when nothing was changed
    };

    NoteStatusChange(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // Marks the note (by its key in shd) with a status.
    Outcome mark(qint64 noteKey, const QString& status, const QDateTime& now = QDateTime::currentDateTime());
    // Marks these notes, all in one transaction.
    Outcome markMany(const QList<qint64>& noteKeys, const QString& status,
                     const QDateTime& now = QDateTime::currentDateTime());

    struct Count {
        int changed = 0;
        int unchanged = 0; // already in the status
    };
    // The batch window's marking: like markMany, but notes already in the status are
    // left as they are (a signed-back note keeps who signed it and when).
    Count markChanging(const QList<qint64>& noteKeys, const QString& status,
                       const QDateTime& now = QDateTime::currentDateTime());

    // A signed copy scanned back ("扫描签回"): the note with this number is marked 已签回 when
    // it is 已打印, under the sign-back right; any other note, or a number no note has,
    // changes nothing and says why.
    struct SignBack {
        bool signedBack = false;
        QString number;  // as stored, when a note has it
        qint64 key = 0;  // its shd.rid
        QString message; // for the user, either way
    };
    SignBack signBackScanned(const QString& scanned, const QDateTime& now = QDateTime::currentDateTime());
    // Deletes a 未打印 note with its lines.
    Outcome remove(qint64 noteKey);
    // Deletes the 未打印 notes among these with their lines; the others stay. Returns how many went.
    int removeUnprinted(const QList<qint64>& noteKeys);

    // Stock of the products on the note's lines, by the line stock quantity.
    void deductNoteStock(const QString& number);
    void restoreNoteStock(const QString& number);

    static QString notUnprintedDeleteText() { return QStringLiteral("送货单不是未打印状态，不能删除送货单!"); }
    static QString deleteQuestion() { return QStringLiteral("您是否真的要删除这笔送货单记录吗?"); }

private:
    enum class Applied { Changed, Unchanged, Gone };
    Applied apply(qint64 noteKey, const QString& status, const QDateTime& now, bool skipSame);

    Database& m_db;
    Session m_session;
};

} // namespace ostrel
