/*
 * Turns a product map into the field values for a line of another window, and translates the pick
 * mode to and from its short code. The line builders share copy() and differ in the fields they
 * take; delivery and return lines also pass through addLoosePieces(). pickForDelivery() puts the
 * customer check and the duplicate question in front of deliveryLine(). Nothing here writes to the
 * database.
 */
#include "masterdata/ProductPicking.h"

#include "core/Money.h"
#include "data/Database.h"
#include "widgets/Prompter.h"

namespace ostrel {

QString pickModeCode(ProductPickMode mode)
{
    switch (mode) {
    case ProductPickMode::Delivery:
        return QStringLiteral("xz");
    case ProductPickMode::Purchase:
        return QStringLiteral("jhxz");
    case ProductPickMode::Return:
        return QStringLiteral("thxz");
    case ProductPickMode::Edit:
        return QStringLiteral("xg");
    case ProductPickMode::Order:
        return QStringLiteral("ddxz");
    case ProductPickMode::Browse:
        break;
    }
    return {};
}

ProductPickMode pickModeFromCode(const QString& code)
{
    // Searching through pickModeCode() keeps both directions in step, but a new mode must be added
    // to this list too. "thxz" matches at the third entry; an empty or unknown code falls through
    // to Browse.
    for (ProductPickMode m : {ProductPickMode::Delivery, ProductPickMode::Purchase, ProductPickMode::Return,
                              ProductPickMode::Edit, ProductPickMode::Order}) {
        if (pickModeCode(m) == code)
            return m;
    }
    return ProductPickMode::Browse;
}

namespace ProductPicking {

namespace {
QVariantMap copy(const QVariantMap& product, std::initializer_list<const char*> fields)
{
    QVariantMap line;
    for (const char* f : fields) {
        const QString name = QString::fromUtf8(f);
        // A field the product lacks is still inserted, with an invalid value, so it counts as
        // present in the resulting line.
        line.insert(name, product.value(name));
    }
    return line;
}

// The product's pieces per unit and the price of one piece, so loose pieces typed on the
// line are priced and move stock by the one rule.
void addLoosePieces(QVariantMap& line, const QVariantMap& product)
{
    const QVariant count = product.value(QStringLiteral("单位数量"));
    bool ok = false;
    const double pieces = count.toDouble(&ok);
    // Without a count, or with 0, there is no loose-unit price to derive.
    if (!count.isNull() && ok && pieces != 0.0) {
        // With 售价 36 and 单位数量 12 a piece costs 3.00; with 10 and 3 it costs 3.33. A missing price
        // reads as 0 and gives a piece price of 0.
        const double price = product.value(QStringLiteral("售价")).toDouble();
        line.insert(QStringLiteral("散数单价"), round2(price / pieces));
        line.insert(QStringLiteral("单位数量"), pieces);
    }
}
} // namespace

QVariantMap deliveryLine(const QVariantMap& product, qint64 psid)
{
    QVariantMap line = copy(product, {"商品编号", "名称", "类别", "规格型号", "单位", "售价", "产地"});
    line.insert(QStringLiteral("psid"), psid);
    // Adds nothing when the product has no usable count, so the two loose-piece fields are then
    // absent from the map and the caller's line keeps its own values.
    addLoosePieces(line, product);
    line.insert(QStringLiteral("含税单价"), product.value(QStringLiteral("含税单价")));
    return line;
}

QVariantMap purchaseLine(const QVariantMap& product)
{
    return copy(product, {"商品编号", "名称", "类别", "规格型号", "单位", "进价", "折扣", "产地"});
}

QVariantMap returnLine(const QVariantMap& product)
{
    QVariantMap line = copy(product, {"商品编号", "名称", "类别", "规格型号", "单位", "售价", "折扣", "产地"});
    addLoosePieces(line, product);
    return line;
}

QVariantMap orderLine(const QVariantMap& product)
{
    return copy(product, {"商品编号", "名称", "类别", "规格型号", "单位", "售价", "产地"});
}

bool isOnWorkingLines(const Database& db, const QString& productCode, const QString& customerName)
{
    // Working lines are matched by customer name, not by psid, so the name passed in must be
    // written as it is in cust_sp.
    return db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 商品编号 = :spno AND 客户名称 = :kf"),
                     {{QStringLiteral("spno"), productCode}, {QStringLiteral("kf"), customerName}})
               .toInt()
           > 0;
}

QString duplicateQuestion()
{
    return QStringLiteral("送货清单已存在此商品,是否确定输入重复商品?");
}

QString noCustomerText()
{
    return QStringLiteral("请先在客户列表中选择客户！");
}

DeliveryPick pickForDelivery(const Database& db, qint64 psid, const QString& customerName, const QVariantMap& product)
{
    DeliveryPick pick;
    // Both the id and the name are needed: the id goes into the line, the name finds duplicates.
    if (psid <= 0 || customerName.isEmpty()) {
        Prompter::current().refuse(noCustomerText());
        pick.status = DeliveryPick::Status::NoCustomer;
        return pick;
    }
    const QString code = product.value(QStringLiteral("商品编号")).toString();
    // The question is asked only when the product is already there, since && stops at the first
    // false. A yes falls through and picks it a second time.
    if (isOnWorkingLines(db, code, customerName) && !Prompter::current().confirm(duplicateQuestion())) {
        pick.status = DeliveryPick::Status::Declined;
        return pick;
    }
    pick.status = DeliveryPick::Status::Picked;
    pick.line = deliveryLine(product, psid);
    return pick;
}

} // namespace ProductPicking

} // namespace ostrel
