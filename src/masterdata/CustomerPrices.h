#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace ostrel {

class Database;

// The prices customers have agreed or were last charged (khdj), found by
// product code and customer name. A product and customer may have several
// rows; every rule here treats them alike.
class CustomerPrices {
public:
    struct PricedLine {
        QString productCode; // 商品编号
        QVariant price;      // 售价 charged (may be empty)
    };

    explicit CustomerPrices(Database& db) : m_db(db) {}

    // After a note is printed and stored: each line's price becomes the
    // customer's price for its product (a new row when there is none). Lines
    // are taken in order, so a product on two lines keeps the later price.
    // Runs inside the caller's transaction when there is one.
    void learn(const QString& customerCode, const QString& customerName, const QList<PricedLine>& lines);
    // The same for the working lines (cust_sp) of the customer with this psid, in line order.
    void learnFromWorkingLines(qint64 psid, const QString& customerCode, const QString& customerName);

    // After the pick list (xzcp) has been filled with list prices: the
    // customer's own prices replace them and mark the entries with the
    // customer's name. A price row without a price empties the entry's price.
    // Of several rows for one product the one written last counts.
    void applyToPickList(const QString& customerName);

    // The price for one product, or an invalid QVariant when the customer has none.
    QVariant priceOf(const QString& productCode, const QString& customerName) const;

private:
    Database& m_db;
};

} // namespace ostrel
