#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

class Database;

// Two documents never share a number: 送货单号 of shd and 单据编号 of purm, thm
// and ddm carry a unique index on both engines, so a number typed or claimed on
// two workstations at once is saved once and refused the second time. A typed
// note number held for a print (note_claims) is held once in the same way.
//
// An older data file may already hold repeated numbers. It is upgraded without
// losing a row: the index of that table is left out, the repeats are reported,
// and the index is made at a later start once they are resolved.
class UniqueNumbers {
public:
    struct Repeats {
        QString table;
        QString column;
        QStringList numbers; // the numbers more than one row carries
    };

    // Makes every missing unique index that the data allows; returns where it could not.
    static QList<Repeats> ensure(Database& db);
    // The message that tells the user which numbers repeat (empty when none).
    static QString describe(const QList<Repeats>& repeats);
    static QString indexName(const QString& table, const QString& column);
};

} // namespace ostrel
