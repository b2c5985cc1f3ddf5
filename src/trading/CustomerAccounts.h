#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel {

class Database;

// What a customer still owes: the delivered total of its notes that are
// neither voided nor waiting to be printed, less the payments received, less
// the value of its posted returns. The payments window and the receivables
// list both ask here, so they always show the same figure.
struct CustomerAccount {
    QString customer;
    QVariant delivered; // null: nothing delivered
    QVariant received;  // null: nothing received
    QVariant returned;  // null: nothing returned
    double owed = 0;    // each missing part counted as 0, rounded to cents
};

namespace CustomerAccounts {
// The customers whose name matches `pattern` as typed (LIKE, ASCII letter case
// ignored; "%" and "_" are wildcards), by name. An empty pattern lists all.
QList<CustomerAccount> matching(const Database& db, const QString& pattern);
// The same as one statement, for a read beside the window, and its rows as accounts.
QString matchingStatement(const Database& db, const QString& pattern, QVariantMap* params);
QList<CustomerAccount> fromRows(const QList<QVariantList>& rows);
// The customer of exactly this name (ASCII letter case ignored). A name that is
// no customer's owes 0.
CustomerAccount of(const Database& db, const QString& name);
// The customer names the lists offer (every customer, by name).
QStringList names(const Database& db);
} // namespace CustomerAccounts

} // namespace ostrel
