#include "data/SchemaSteps.h"

#include "data/Database.h"
#include "data/DbError.h"

#include <QFile>
#include <QSet>

// The layouts live in the printing library's resources, linked into this one.
static void loadFixedLayoutResources()
{
    Q_INIT_RESOURCE(default_layouts);
}

namespace ostrel::SchemaSteps {

namespace {
struct FixedLayout {
    const char* name; // 报表名称, the name the program looks the layout up by
    const char* file; // in the default layouts
};

// In the order the format list shows them, after the general layout (001).
constexpr FixedLayout fixedLayouts[] = {
    {"Corvane格式(套打)", "form_a.json"},
    {"Mirtel格式(套打)", "form_b.json"},
    {"Tolvane送货格式", "form_c_delivery.json"},
    {"Tolvane收据格式", "form_c_receipt.json"},
    {"Quenby格式", "quenby.json"},
    {"Quenby格式(不打单价)", "quenby_no_price.json"},
    {"Palvick格式", "palvick.json"},
    {"入库单", "stock_in.json"},
    {"退货单", "returns.json"},
    {"客户对账单", "customer_statement.json"},
    {"客户订单", "customer_order.json"},
};
} // namespace

// Adds each fixed-name layout the store lacks. A row of that name the user already has
// (perhaps edited in the designer) is kept as it is; names compare exactly, as the store
// looks them up.
void seedFixedLayouts(Database& db)
{
    loadFixedLayoutResources();
    QSet<QString> present;
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT 报表名称 FROM bbmc")))
        present.insert(row.value(QStringLiteral("报表名称")).toString());

    int sortKey = 1;
    for (const FixedLayout& l : fixedLayouts) {
        ++sortKey;
        const QString name = QString::fromUtf8(l.name);
        if (present.contains(name))
            continue;
        QFile file(QStringLiteral(":/default-layouts/") + QString::fromLatin1(l.file));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("程序缺少默认报表格式“%1”。").arg(name));
        db.insert(QStringLiteral("bbmc"),
                  {{QStringLiteral("报表名称"), name},
                   {QStringLiteral("排序"), QStringLiteral("%1").arg(sortKey, 3, 10, QLatin1Char('0'))},
                   {QStringLiteral("bc"), file.readAll()}},
                  QStringLiteral("编号"));
    }
}

namespace {
QByteArray layoutResource(const QString& file, const QString& name)
{
    QFile f(QStringLiteral(":/default-layouts/") + file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("程序缺少默认报表格式“%1”。").arg(name));
    return f.readAll();
}
} // namespace

namespace {
struct Renewal {
    const char* name;
    const char* file;
    const char* shipped; // the layout as the earlier version seeded it
};

// Rows still holding the layout as shipped get the new one; a row the user
// edited is theirs and stays as it is.
void renewAsShipped(Database& db, std::initializer_list<Renewal> renewals)
{
    loadFixedLayoutResources();
    // Names compare exactly here (the engine's text equality ignores letter case).
    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT 编号, 报表名称, bc FROM bbmc"));
    for (const Renewal& r : renewals) {
        const QString name = QString::fromUtf8(r.name);
        const QByteArray shipped = layoutResource(QString::fromLatin1(r.shipped), name);
        for (const QVariantMap& row : rows) {
            if (row.value(QStringLiteral("报表名称")).toString() != name
                || row.value(QStringLiteral("bc")).toByteArray() != shipped)
                continue;
            db.execute(QStringLiteral("UPDATE bbmc SET bc = :bc WHERE 编号 = :k"),
                       {{QStringLiteral("bc"), layoutResource(QString::fromLatin1(r.file), name)},
                        {QStringLiteral("k"), row.value(QStringLiteral("编号"))}});
        }
    }
}
} // namespace

// The amounts of the digit-box forms are written one digit per box.
void renewDigitBoxForms(Database& db)
{
    renewAsShipped(db, {{"Corvane格式(套打)", "form_a.json", "superseded/form_a_1.json"},
                        {"Tolvane送货格式", "form_c_delivery.json", "superseded/form_c_delivery_1.json"},
                        {"Tolvane收据格式", "form_c_receipt.json", "superseded/form_c_receipt_1.json"}});
}

// The order's product code column takes a thirteen-digit barcode number on one line.
void renewOrderLayout(Database& db)
{
    renewAsShipped(db, {{"客户订单", "customer_order.json", "superseded/customer_order_1.json"}});
}

// The statement's product code column takes a thirteen-digit barcode number on one line.
void renewStatementLayout(Database& db)
{
    renewAsShipped(db, {{"客户对账单", "customer_statement.json", "superseded/customer_statement_1.json"}});
}

// The fixed-row forms carry the continuation mark and the sheet number of a note that takes
// several sheets.
void renewContinuedForms(Database& db)
{
    renewAsShipped(db, {{"Corvane格式(套打)", "form_a.json", "superseded/form_a_2.json"},
                        {"Mirtel格式(套打)", "form_b.json", "superseded/form_b_1.json"},
                        {"Tolvane送货格式", "form_c_delivery.json", "superseded/form_c_delivery_2.json"},
                        {"Tolvane收据格式", "form_c_receipt.json", "superseded/form_c_receipt_2.json"}});
}

// Every delivery layout carries the reprint mark and the customer's balance; the general
// layouts show 散数, 散数单价 and 折扣 where a note has them.
void renewReprintAndBalanceLayouts(Database& db)
{
    renewAsShipped(db, {{"通用格式", "general.json", "superseded/general_2.json"},
                        {"Corvane格式(套打)", "form_a.json", "superseded/form_a_3.json"},
                        {"Mirtel格式(套打)", "form_b.json", "superseded/form_b_2.json"},
                        {"Tolvane送货格式", "form_c_delivery.json", "superseded/form_c_delivery_3.json"},
                        {"Tolvane收据格式", "form_c_receipt.json", "superseded/form_c_receipt_3.json"},
                        {"Quenby格式", "quenby.json", "superseded/quenby_1.json"},
                        {"Quenby格式(不打单价)", "quenby_no_price.json", "superseded/quenby_no_price_1.json"},
                        {"Palvick格式", "palvick.json", "superseded/palvick_1.json"}});
}

void renewGeneralLayout(Database& db)
{
    renewAsShipped(db, {{"通用格式", "general.json", "superseded/general_1.json"}});
}

} // namespace ostrel::SchemaSteps
