/*
 * Turns a customer's working lines in cust_sp into a stored note: one row in shd and its lines in
 * shdsp. The save repeats its checks inside the transaction, settles the number, writes note and
 * lines, runs the caller's extra step, and only then learns prices and clears the working list,
 * because those earlier steps still read it. Expected obstacles come back as a refusal text; other
 * database errors are thrown. Nothing counts as saved until the commit at the end.
 */
#include "entry/NoteSaver.h"

#include "domain/ProductCodes.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"
#include "domain/NoteFields.h"
#include "masterdata/CustomerPrices.h"

#include <QSqlQuery>

#include <algorithm>

namespace ostrel {

namespace {
// These names serve both as keys of the draft's header and as column names of shd, so a new entry
// must exist in both.
const char* const HeaderFields[] = {"客户编号", "送货地址", "联系电话", "手机",     "传真",     "联系人", "备注",
                                    "订单号码", "送货车牌", "开票方式", "发货方式", "收款方式", "业务员"};
// Shared by the check, the total and the copying of lines, so all of them see the same lines. Each
// query using it must bind :kmc.
const QString NoteLines = LineHasQuantitySql + QStringLiteral(" AND 客户名称 = :kmc");
} // namespace

bool NoteSaver::hasLinesWithQuantity(const QString& customer) const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE ") + NoteLines,
                       {{QStringLiteral("kmc"), customer}})
               .toInt()
           > 0;
}

bool NoteSaver::linesAsShown(const NoteDraft& draft) const
{
    // A restore on the server replaces the working lists too: lines entered before it are gone,
    // and a note of only the lines entered after it would be saved as if whole.
    if (!draft.shownLines)
        return true;
    QList<qint64> shown = *draft.shownLines;
    QList<qint64> stored;
    for (const QString& id : m_db.texts(QStringLiteral("SELECT id FROM cust_sp WHERE ") + NoteLines,
                                        {{QStringLiteral("kmc"), draft.customerName}}))
        stored << id.toLongLong();
    // Sorted because only membership matters: 7, 3 equals 3, 7, but 3 alone does not. Only ids are
    // compared, so a changed price or a different non-zero quantity goes unnoticed.
    std::sort(shown.begin(), shown.end());
    std::sort(stored.begin(), stored.end());
    return shown == stored;
}

NoteSaver::Result NoteSaver::save(const NoteDraft& draft, const QString& status, const Extra& extra,
                                  const QDateTime& now)
{
    Result result;
    // A draft that brings its claim needs no shown number, as the claim's number is used.
    if (!draft.claimed && draft.shownNumber.trimmed().isEmpty()) {
        result.refusal = noNumberText();
        return result;
    }
    const CompanySettings options = CompanySettings::load(m_db);
    const QVariantMap who{{QStringLiteral("kmc"), draft.customerName}};

    Transaction tx(m_db);
    // Checked again although the print flow did so before claiming: printing may lie between, and
    // the list can change in that time.
    if (!hasLinesWithQuantity(draft.customerName)) {
        result.refusal = noQuantityText();
        return result;
    }
    if (!linesAsShown(draft)) {
        result.refusal = linesChangedText();
        return result;
    }
    // The number claimed before printing, or claimed now with the counter advanced.
    const NoteNumbering::Claim claim =
        draft.claimed ? *draft.claimed : NoteNumbering(m_db).claim(draft.shownNumber, draft.shownPrefix);
    if (!claim.claimed()) {
        result.refusal = claim.refusal;
        return result;
    }
    const QString number = claim.number;

    if (options.addNewProducts)
        addNewProducts(draft.customerName);

    // 日期 is the delivery date as text, while 日期2 is the day of saving. A note for 2024年05月01日
    // saved the day before has 30 April in 日期2, and the price history sorts by that.
    QVariantMap note{{QStringLiteral("送货单号"), number},
                     {QStringLiteral("客户名称"), draft.customerName},
                     {QStringLiteral("日期"), draft.dateText},
                     {QStringLiteral("日期2"), now.date()},
                     {QStringLiteral("录入人员"), m_session.enteredName},
                     {QStringLiteral("录入时间"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                     {QStringLiteral("大写金额"), draft.amountInWords},
                     {QStringLiteral("状态"), status}};
    // A field the draft does not hold is left out of the insert rather than written as empty.
    for (const char* f : HeaderFields) {
        const QString field = QString::fromUtf8(f);
        if (draft.header.contains(field))
            note.insert(field, draft.header.value(field));
    }
    // The total of the lines the note keeps, so the saved lines add up to it.
    note.insert(QStringLiteral("总金额"),
                m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM cust_sp WHERE ") + NoteLines, who));
    // An empty box leaves its column out, so an amount not entered stays distinct from a typed 0.
    if (draft.received)
        note.insert(QStringLiteral("已收金额"), *draft.received);
    if (draft.owed)
        note.insert(QStringLiteral("欠款金额"), *draft.owed);
    try {
        m_db.insert(QStringLiteral("shd"), note, QStringLiteral("rid"));
    } catch (const DbError& e) {
        // Another workstation saved a note under this number meanwhile.
        if (!m_db.sql().isUniqueViolation(e))
            throw;
        result.refusal = takenNumberText(number);
        return result;
    }
    // Reached only once the row is in shd, so a number refused as taken is not reported to the
    // numbering.
    if (!claim.sequence)
        NoteNumbering(m_db).noteSaved(number);

    // One list fills both the insert and the select, which keeps the columns paired. Each name
    // must exist in both shdsp and cust_sp.
    const QString columns =
        QStringLiteral("id, 商品编号, 名称, 规格型号, 产地, 单位, 数量, 售价, 折扣, 金额, 备注, 散数, "
                       "散数单价, 税率, 含税单价, 税额, 单位数量, 散数单位, 采购单号, 客户名称, 类别, 单据编号");
    m_db.execute(QStringLiteral("INSERT INTO shdsp (%1, 送货单号) SELECT %1, :no FROM cust_sp WHERE %2 ORDER BY id")
                     .arg(columns, NoteLines),
                 {{QStringLiteral("no"), number}, {QStringLiteral("kmc"), draft.customerName}});

    // Note and lines can already be read by number here, and the working list is still whole. An
    // exception from this step undoes the note.
    if (extra)
        extra(m_db, number);
    // Must come before the clearing, which may delete the lines the prices are read from.
    rememberPrices(draft.customerName, draft.header.value(QStringLiteral("客户编号")).toString());
    clearWorkingState(draft.customerName, options.clearListAfterSave);
    tx.commit();
    // Set after the commit, so saved() is true only for a note that is really stored.
    result.number = number;
    return result;
}

// Goes through all the customer's lines that have a code, with or without a quantity. The lookup
// is repeated for each line, so when two lines carry the same new code, the first adds the product
// and the second finds it.
void NoteSaver::addNewProducts(const QString& customer)
{
    const auto lines =
        m_db.rows(QStringLiteral("SELECT 商品编号, 名称, 规格型号, 单位, 售价, 类别, 产地, 备注 FROM cust_sp "
                                 "WHERE 客户名称 = :c AND 商品编号 IS NOT NULL ORDER BY id"),
                  {{QStringLiteral("c"), customer}});
    QSqlQuery known = m_db.prepare(QStringLiteral("SELECT count(*) FROM sp WHERE 商品编号 = :c"));
    for (const QVariantMap& line : lines) {
        m_db.exec(known, {{QStringLiteral("c"), line.value(QStringLiteral("商品编号")).toString().trimmed()}});
        if (known.next() && known.value(0).toInt() > 0)
            continue;
        QVariantMap product = line;
        product.insert(QStringLiteral("客户名称"), customer);
        ProductCodes::complete(product);
        m_db.insert(QStringLiteral("sp"), product, QStringLiteral("编号"));
    }
}

void NoteSaver::rememberPrices(const QString& customer, const QString& customerCode)
{
    // Every line of the customer's list, as the last price charged.
    QList<CustomerPrices::PricedLine> lines;
    for (const QVariantMap& line :
         m_db.rows(QStringLiteral("SELECT 商品编号, 售价 FROM cust_sp WHERE 客户名称 = :c ORDER BY id"),
                   {{QStringLiteral("c"), customer}}))
        lines.append({line.value(QStringLiteral("商品编号")).toString(), line.value(QStringLiteral("售价"))});
    CustomerPrices(m_db).learn(customerCode, customer, lines);
}

// The amounts and quantities are emptied in either case. Without deleteLines the products and
// prices stay listed for the next note; with it every line of the customer goes, including those
// that had no quantity and were not saved.
void NoteSaver::clearWorkingState(const QString& customer, bool deleteLines)
{
    const QVariantMap c{{QStringLiteral("kfmc"), customer}};
    m_db.execute(QStringLiteral("UPDATE cust SET 已收金额 = NULL, 欠款金额 = NULL WHERE 客户名称 = :kfmc"), c);
    m_db.execute(
        QStringLiteral("UPDATE cust_sp SET 数量 = NULL, 散数 = NULL, 税额 = NULL, 金额 = NULL WHERE 客户名称 = :kfmc"),
        c);
    if (deleteLines)
        m_db.execute(QStringLiteral("DELETE FROM cust_sp WHERE 客户名称 = :kfmc"), c);
}

} // namespace ostrel
