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

} // namespace ostrel::SchemaSteps
