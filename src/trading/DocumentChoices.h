#pragma once
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;
struct DocumentKind;

// What the header drop-downs and the quick entry of a trading document offer.
class DocumentChoices {
public:
    DocumentChoices(const Database& db, const DocumentKind& kind) : m_db(db), m_kind(kind) {}

    QStringList warehouses() const;
    // Supplier names for purchases, customer names for returns and orders.
    QStringList parties() const;
    // Products whose code, name or input codes contain the text; at most `limit`.
    QList<QVariantMap> products(const QString& text, int limit = 2) const;

private:
    const Database& m_db;
    const DocumentKind& m_kind;
};

} // namespace ostrel
