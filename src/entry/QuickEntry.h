#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

namespace ostrel {

class Database;

// The quick-entry box: a typed or scanned code, barcode, part of a name or an
// input code becomes a working line of the current customer.
class QuickEntry {
public:
    enum class Outcome {
        Nothing,     // empty text
        Added,       // a new line for the one product found (or for an unknown code)
        AddedOne,    // one more of a line already on the list
        SeveralMatch // more than one product matches: the product window picks
    };
    struct Result {
        Outcome outcome = Outcome::Nothing;
        qint64 lineId = 0; // the line added or counted up
    };

    explicit QuickEntry(Database& db) : m_db(db) {}

    Result enter(const QString& text, qint64 customerPsid, const QString& customerName);

    // Products whose code, name or input codes contain the text, with the
    // customer's remembered price in place of the list price; at most `limit`.
    QList<QVariantMap> matches(const QString& text, const QString& customerName, int limit = 2) const;

    // Adds one to every line of this code and customer (codes and names compared trimmed).
    void addOne(const QString& code, const QString& customerName);

private:
    qint64 lineOf(const QString& code, const QString& customerName) const;
    Database& m_db;
};

} // namespace ostrel
