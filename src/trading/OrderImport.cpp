/*
 * Loads order lines from a sheet into ddd for one order. Both entry points first pass the same
 * refusal check, then hand the same request to the shared importer; they differ only in whether a
 * folder or a file path is given. The request maps sheet headers to fields and carries a callback
 * that fills in a missing 金额.
 */
#include "trading/OrderImport.h"

#include "core/Money.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "widgets/Prompter.h"

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}

// 金额 from 数量 × 售价 when the sheet leaves it empty and gives both.
void completeAmount(QVariantMap& values)
{
    // Works on the presence of the key, not its value: a 金额 already in the row is kept even when
    // it differs from the product. With 数量 3 and 售价 2.5 and no 金额, the row gets 7.5; with either
    // factor missing it stays without one.
    const QString amount = col("金额");
    const QVariant quantity = values.value(col("数量"));
    const QVariant price = values.value(col("售价"));
    if (values.contains(amount) || quantity.isNull() || price.isNull())
        return;
    values.insert(amount, round2(quantity.toDouble() * price.toDouble()));
}
} // namespace

OrderImport::OrderImport(Database& db, QObject* parent) : QObject(parent), m_db(db), m_import(db)
{
}

ImportRequest OrderImport::request(const QString& orderNumber)
{
    ImportRequest r;
    r.table = QStringLiteral("ddd");
    // Every header must be there, as the order's sheet layout has them all;
    // an empty cell leaves its field empty.
    for (const auto& [field, header] : std::initializer_list<std::pair<const char*, const char*>>{{"订单日期", ""},
                                                                                                  {"送货日期", ""},
                                                                                                  {"合同货号", ""},
                                                                                                  {"商品编号", ""},
                                                                                                  {"名称", ""},
                                                                                                  {"规格型号", ""},
                                                                                                  {"单位", ""},
                                                                                                  {"数量", "订单数量"},
                                                                                                  {"售价", "单价"},
                                                                                                  {"金额", ""},
                                                                                                  {"备注", ""}}) {
        // The pair's first name is the ddd field, the second its header in the sheet where that
        // differs: 订单数量 is stored as 数量, 单价 as 售价.
        ImportColumn c;
        c.field = col(field);
        c.header = col(header);
        c.skipEmpty = true;
        r.columns.append(c);
    }
    // The order number comes from the caller and not from the sheet; it ties the imported lines to
    // their order.
    r.fixedValues = {{col("单据编号"), orderNumber}};
    r.successMessage = successText();
    r.wholeFile = true;
    r.completeRow = completeAmount;
    return r;
}

// True means the import must stop and the user has already been told why, so callers return
// without a message of their own.
bool OrderImport::refuse(const QString& orderNumber, const QString& customerName) const
{
    // The order number is tested first, so when both are blank only the missing order is reported.
    // Names made of spaces count as blank.
    const QString why = orderNumber.trimmed().isEmpty()    ? noOrderText()
                        : customerName.trimmed().isEmpty() ? noCustomerText()
                                                           : QString();
    if (!why.isEmpty()) {
        Prompter::current().message(QStringLiteral("信息"), why, Prompter::Icon::Critical);
        return true;
    }
    // An approved order is changed by nobody, this import included.
    const DocumentKind& order = DocumentKind::order();
    // The state is read from the database at this moment, so an approval made elsewhere since the
    // order was opened here still counts.
    if (order.isDone(m_db.scalar(QStringLiteral("SELECT 状态 FROM ddm WHERE 单据编号 = :n"),
                                 {{QStringLiteral("n"), orderNumber.trimmed()}})
                         .toString())) {
        Prompter::current().refuse(order.addRefusedText);
        return true;
    }
    return false;
}

ImportOutcome OrderImport::run(const QString& orderNumber, const QString& customerName, const QString& folder)
{
    // Checked before the importer is started; a refused run returns a default outcome.
    if (refuse(orderNumber, customerName))
        return {};
    ImportRequest r = request(orderNumber);
    r.folder = folder;
    return m_import.run(r);
}

ImportOutcome OrderImport::importFile(const QString& filePath, const QString& orderNumber, const QString& customerName)
{
    if (refuse(orderNumber, customerName))
        return {};
    return m_import.importFile(filePath, request(orderNumber));
}

} // namespace ostrel
