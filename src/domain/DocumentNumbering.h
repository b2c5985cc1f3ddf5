#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

class Database;
struct DocumentKind;

// Numbers of purchases, returns and customer orders: the kind's prefix, the
// month ("yyyyMM") and a sequence of at least four digits that starts at 1 each
// calendar month, kept in the kind's two djno fields. A number is claimed with
// the counter row locked, inside the transaction that stores the document, so
// two workstations never take the same one and a save that fails takes none.
class DocumentNumbering {
public:
    DocumentNumbering(Database& db, const DocumentKind& kind) : m_db(db), m_kind(kind) {}

    // Claims the next number for a document dated today and advances the counter
    // to it. Runs in the caller's transaction, or in one of its own.
    QString claim(const QDate& today);
    // The number claim() would give now, claiming nothing (shown on a new document).
    QString peek(const QDate& today);

    static QString text(const QString& prefix, const QDate& today, qint64 sequence);

private:
    bool taken(const QString& number) const;
    qint64 highestOfDay(const QDate& day, const QString& numberPrefix) const;
    Database& m_db;
    const DocumentKind& m_kind;
};

} // namespace ostrel
