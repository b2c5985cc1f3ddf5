#pragma once
#include <QString>
#include <QStringList>

namespace ostrel {

class Database;

// The basic choice lists (zllb names a list, zlmc holds its entries) that
// fill the drop-down boxes of the note header and of the trading documents.
// A list is found by its exact name; an entry that occurs twice is shown once.
class BasicLists {
public:
    explicit BasicLists(const Database& db) : m_db(db) {}

    // The entries of the list with this name, in order of their text.
    QStringList entries(const QString& listName) const;

    QStringList warehouses() const { return entries(QStringLiteral("仓库")); }
    QStringList vehiclePlates() const { return entries(QStringLiteral("送货车牌")); }
    QStringList invoicingMethods() const { return entries(QStringLiteral("开票方式")); }
    QStringList shippingMethods() const { return entries(QStringLiteral("发货方式")); }
    QStringList paymentMethods() const { return entries(QStringLiteral("付款方式")); }
    QStringList salespeople() const { return entries(QStringLiteral("业务员")); }
    QStringList units() const { return entries(QStringLiteral("单位")); }
    QStringList colours() const { return entries(QStringLiteral("颜色")); }

    static QStringList listNames(); // the names the program reads

private:
    const Database& m_db;
};

} // namespace ostrel
