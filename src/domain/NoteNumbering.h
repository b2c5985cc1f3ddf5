#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace ostrel {

class Database;
struct CompanySettings;

// Delivery-note numbers: a prefix by rule and a counter of at least four digits
// kept in djno. The shown number is provisional; a note's number is claimed from
// the counter when it is about to be printed or saved, and given back when
// nothing came of it and no later number was claimed since.
class NoteNumbering {
public:
    // A number as prefix and sequence ("202405" + 10000).
    struct Parts {
        QString prefix;
        qint64 sequence = 0;
        QString text() const;
    };

    // A claimed number. sequence is the counter value taken (automatic numbers),
    // or nullopt for a typed number, which leaves the counter alone.
    struct Claim {
        QString number;
        std::optional<qint64> sequence;
        QString refusal; // why no number was claimed, for the user
        bool claimed() const { return !number.isEmpty(); }
    };

    explicit NoteNumbering(Database& db) : m_db(db) {}

    // The next number to show (automatic numbering): restarts the counter when
    // the period changed, and moves it past the notes already saved today.
    Parts next(const QDate& today);
    QString showNext(const QDate& today) { return next(today).text(); }
    // The counter correction of the settings window: the next note takes highest + 1.
    void setHighestUsed(qint64 highest);

    // Claims the number a note is saved under, in the caller's transaction (or a
    // transaction of its own). Automatic numbers follow the counter when another
    // workstation took the shown one, never repeat a saved one, and advance the
    // counter past themselves; shownPrefix is the prefix the number was shown
    // with (empty when unknown). A typed number is refused when a note has it or
    // another open workstation holds it; it is held for this connection until
    // its note is saved or it is given back.
    Claim claim(const QString& shown, const QString& shownPrefix = {});
    // The number claim() would give now, claiming nothing: a preview shows the
    // number the note would be saved under without numbering anything.
    Claim peek(const QString& shown, const QString& shownPrefix = {});
    // Claims the next automatic number for today (a copied note).
    Claim claimNext(const QDate& today);
    // Gives a claimed number back: an automatic one when the counter still stands
    // right after it (nobody claimed a later one), a typed one by letting it go.
    // Returns whether it did.
    bool giveBack(const Claim& claim);
    // In the save's transaction: the note has its number now, nobody need hold it.
    void noteSaved(const QString& number);
    // In the caller's transaction, with the counter locked as a claim locks it: the
    // workstation whose open connection holds `number` for a print, or nullopt. A saved
    // note given a new number asks first, so a print elsewhere is not refused after its paper.
    std::optional<QString> printingElsewhere(const QString& number);

    // Splits a shown automatic number into prefix and sequence: by the prefix it
    // was shown with, else by a prefix of the numbering rule, else its last four
    // characters. nullopt when its sequence part is not all digits.
    std::optional<Parts> split(const QString& shown, const QString& shownPrefix) const;

    qint64 counter() const;
    bool numberTaken(const QString& number) const;

    static QString noNumberText() { return QStringLiteral("送货单号不能为空!"); }
    static QString takenNumberText(const QString& number)
    {
        return QStringLiteral("送货单号“%1”已经存在，请输入其他单号。").arg(number);
    }
    static QString heldNumberText(const QString& number, const QString& workstation)
    {
        return QStringLiteral("送货单号“%1”正在工作站“%2”上打印，请输入其他单号。").arg(number, workstation);
    }

private:
    static std::optional<Parts> splitBy(const QString& shown, const QString& shownPrefix,
                                        const CompanySettings& settings, const QString& storedPrefix);
    // Inside a transaction: the first free number from this one on, the counter advanced past it.
    Claim takeFrom(Parts number);
    void moveCounterPastTodaysNotes(const QDate& today, const QString& prefix);
    Database& m_db;
};

} // namespace ostrel
