#pragma once
#include "reports/statements/StatementKind.h"
#include "widgets/DateRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ostrel {

class Database;

// The texts of the filter boxes; an empty box sets no condition.
struct StatementFilters {
    QString dateFrom; // fedit
    QString dateTo;   // tedit
    QString party;    // gyedit (supplier) or khedit (customer)
    QString product;  // hpedit
};

// The lines of a statement, one row per document line (per document, for a
// purchase without lines), the columns in StatementKind::fields() order.
struct StatementRows {
    QStringList fields;
    QList<QVariantList> rows;
    QString error;   // why nothing is listed (an unreadable date, a start after the end)
    DateRange dates; // the date boxes as read, with the box(es) the error is about
    bool failed() const { return !error.isEmpty(); }
    QVariant value(int row, const QString& field) const;
};

// The telephone and fax of a party, for the printed header; null where the
// record has none (or there is no such party).
struct StatementContact {
    bool found = false;
    QVariant phone;
    QVariant fax;
};

// The purchase statement over purm/purd and the returns statement over
// thm/thd. The party and product boxes are LIKE patterns taken as typed (no
// wildcards added, letter case ignored), so "华%" lists every supplier whose
// name starts with 华 and "华" only the one named exactly so. Both dates must
// be filled for a date range, which includes both end days; a box that is not
// a date, or a start after the end, lists nothing and says why.
class Statement {
public:
    Statement(const Database& db, const StatementKind& kind) : m_db(db), m_kind(kind) {}

    const StatementKind& kind() const { return m_kind; }

    StatementRows run(const StatementFilters& filters) const;

    // The drop-downs of the party and product boxes: every name the documents use.
    QStringList parties() const;
    QStringList products() const;

    StatementContact contactOf(const QString& party) const;

private:
    const Database& m_db;
    const StatementKind& m_kind;
};

} // namespace ostrel
