#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel {

class Database;

// How the product list is opened: as the plain list, or as the picker of
// another window whose current line receives the product on a double click.
enum class ProductPickMode {
    Browse,   // the plain product list (main window's product entries)
    Delivery, // "xz": the delivery entry's current working line
    Purchase, // "jhxz": the purchase window's current line
    Return,   // "thxz": the returns window's current line
    Edit,     // "xg": browsing and editing only
    Order,    // "ddxz": the order window; a double click does nothing
};

QString pickModeCode(ProductPickMode mode); // "xz", "jhxz", … ; empty for Browse
ProductPickMode pickModeFromCode(const QString& code);

// What a picked product puts into the caller's line. The maps hold the line's
// field names; fields not in the map are left as they are.
namespace ProductPicking {

// Delivery line (cust_sp): code, name, category, specification, unit, price,
// origin and tax-inclusive price; with a loose-unit count (not empty, not 0)
// also the loose-unit price, 售价 / 单位数量 rounded to the cent (halves to
// even), and the count itself.
QVariantMap deliveryLine(const QVariantMap& product, qint64 psid);
QVariantMap purchaseLine(const QVariantMap& product); // purD
QVariantMap returnLine(const QVariantMap& product);   // thD
// ddd, for the order's quick entry: priced at 售价 (the order's unit price).
QVariantMap orderLine(const QVariantMap& product);

// Whether the customer's working lines already hold this product.
bool isOnWorkingLines(const Database& db, const QString& productCode, const QString& customerName);

struct DeliveryPick {
    enum class Status { Picked, Declined, NoCustomer };
    Status status = Status::Declined;
    QVariantMap line; // the values for the current line when Picked
};
// The "xz" double click: refuses without a customer, asks before a product
// the customer's lines already hold, and gives the line's values.
DeliveryPick pickForDelivery(const Database& db, qint64 psid, const QString& customerName, const QVariantMap& product);

QString duplicateQuestion(); // "送货清单已存在此商品,是否确定输入重复商品?"
QString noCustomerText();

} // namespace ProductPicking

} // namespace ostrel
