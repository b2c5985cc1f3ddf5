#pragma once
#include "core/Session.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ostrel {
class Database;
}

namespace ostrel::reliability {

// One line the operator puts on a note: a product code, its 数量 and its loose pieces.
struct LineEntry {
    QString code;
    double quantity = 0;
    std::optional<double> loose;
};

// What one workstation does to the shared data, through the program's own
// classes. Every call into the entry and records libraries that the
// reliability worker makes is in this one place, so a change of those
// classes' interfaces is met here and nowhere else.
class NoteActions {
public:
    struct Saved {
        QString number;  // empty when nothing was saved
        QString refusal; // the text the operator would have been shown
    };

    NoteActions(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // The number the entry page shows for the next note (automatic numbering).
    QString showNextNumber(const QDate& today);

    // Empties the customer's working list and enters the lines as an operator
    // would: the code in the quick-entry box, then 数量 and 散数 in the grid.
    // Returns why a line could not be entered, or nothing.
    QString enterLines(qint64 customerKey, const QString& customerName, const QList<LineEntry>& lines);

    // "送货单直接打印": saves the working lines as a 已打印 note under the shown
    // (or typed) number, counting the goods out of stock in the same transaction.
    // `paper` hears the number of every note the printer accepted.
    Saved printDirect(const QString& customerName, const QString& shownNumber, const QDate& today,
                      const std::function<void(const QString& number)>& paper = {});

    // The records page's status menu on one note (shd.rid). Returns the refusal, or nothing.
    QString mark(qint64 noteKey, const QString& status);

private:
    Database& m_db;
    Session m_session;
    QList<qint64> m_entered; // the lines the last enterLines put on the list, as the page shows them
};

} // namespace ostrel::reliability
