#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace ostrel {

class Database;

// What a customer was charged for a product on the notes saved for them, the
// latest first: the figures shown beside the line being entered.
class PriceHistory {
public:
    struct Entry {
        QDate date;     // the note's delivery date
        QString number; // 送货单号
        QVariant price; // 售价 (may be empty)
        QVariant discount;
        QVariant quantity;
    };

    // How many of the customer's latest notes are looked through before all their lines
    // of the product are.
    static constexpr int RecentNotes = 50;

    explicit PriceHistory(Database& db) : m_db(db) {}

    // The customer's last `count` lines of the product, by delivery date and then note
    // number, newest first. Voided notes and lines without a quantity charged nothing
    // and are left out.
    QList<Entry> latest(const QString& customerName, const QString& productCode, int count = 5) const;

private:
    Database& m_db;
};

} // namespace ostrel
