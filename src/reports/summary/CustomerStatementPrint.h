#pragma once
#include "reports/summary/SummaryQuery.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace ostrel {

class Database;
namespace report {
class Report;
}

// The customer statement on its stored layout "客户对账单": the statement rows
// as the layout's source dzdbdst, the company in the heading (gsmc, dzdh), the
// date range (yf) and the customer with telephone and fax (kfmc, dh, cz).
class CustomerStatementPrint {
public:
    static QString layoutName() { return QStringLiteral("客户对账单"); }
    static QString sourceName() { return QStringLiteral("dzdbdst"); }

    explicit CustomerStatementPrint(Database& db) : m_db(db) {}

    // Whether the stored layout holds anything to print on.
    bool hasLayout() const;

    // False, with nothing loaded, when the layout holds nothing (the print then
    // stops without a word) or cannot be read (`error` says why).
    bool load(report::Report& report, const QList<QVariantMap>& rows, const SummaryFilters& filters,
              QString* error = nullptr) const;

private:
    Database& m_db;
};

} // namespace ostrel
