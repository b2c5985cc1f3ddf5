#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

class Database;

// Delivery-note numbers: a prefix by rule and a counter of at least four
// digits kept in djno. The shown number is provisional; the number a note is
// saved under is taken from the counter inside the saving transaction.
class NoteNumbering {
public:
    explicit NoteNumbering(Database& db) : m_db(db) {}

    // The next number to show (automatic numbering): restarts the counter when
    // the period changed, and moves it past the notes already saved today.
    QString showNext(const QDate& today);
    // The counter correction of the settings window: the next note takes highest + 1.
    void setHighestUsed(qint64 highest);
    // Adds one to the counter (after a note was saved with automatic numbering).
    void advance();

    // Inside a transaction: the number a note is saved under. Typed numbers are
    // kept as typed; an automatic one follows the counter when another
    // workstation took the shown number, and never repeats a saved one.
    QString numberToSave(const QString& shown, bool typedNumbers);

    qint64 counter() const;

private:
    void moveCounterPastTodaysNotes(const QDate& today);
    Database& m_db;
};

} // namespace ostrel
