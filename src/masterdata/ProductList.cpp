/*
 * Keeps the product table and two price lists for one current product, each in its own RecordBatch
 * over the same database. load() calls fill the products from a search or a drill-down;
 * showPricesOf() then ties both price lists to the code held in m_pricesCode. Edits collect in the
 * batches until save(), saveOnClose() or a change of product writes them. Products go through
 * writeProducts(), which checks codes, fills input codes and settles stock in one transaction. The
 * whole-table deletes and the single price delete go straight to the database.
 */
#include "masterdata/ProductList.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "domain/ProductCodes.h"
#include "domain/StockMoves.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"

namespace ostrel {

namespace {
// Builds a QStringList from UTF-8 literals, so the Chinese column names can be written as plain
// char lists and still reach the SQL as proper text.
QStringList utf8List(std::initializer_list<const char*> names)
{
    QStringList r;
    for (const char* n : names)
        r << QString::fromUtf8(n);
    return r;
}
const QString kCode = QStringLiteral("商品编号");
const QString kCodeRequired = QStringLiteral("商品编号不能为空！");
const QString kRemark = QStringLiteral("备注");
const QString kPicture = QStringLiteral("商品图标");
} // namespace

// Products are keyed by 编号, not by the visible 商品编号, so a code can be edited without losing the
// row it belongs to. The price tables use rid for the same purpose.
ProductList::ProductList(Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_products(db, QStringLiteral("sp"), QStringLiteral("编号"), fields(), this),
      m_customerPrices(db, QStringLiteral("khdj"), QStringLiteral("rid"),
                       utf8List({"商品编号", "客户编号", "客户名称", "客户价格", "备注"}), this),
      m_supplierPrices(db, QStringLiteral("gysdj"), QStringLiteral("rid"),
                       utf8List({"商品编号", "供应商编号", "供应商名称", "供应商价格", "备注"}), this)
{
    m_products.setPageSize(PageSize);
    // Remark and picture are left out of the page reads, which keeps 200 rows small even when
    // products carry large images. Reading them through value() is what remark(), picture() and
    // product() rely on.
    m_products.setDeferredFields({kRemark, kPicture});
}

QStringList ProductList::fields()
{
    return utf8List({"选择", "类别", "类别2", "商品编号", "名称", "规格型号", "单位", "单位数量", "进价", "售价",
                     "库存", "折扣", "含税单价", "库存下限", "库存上限", "产地", "拼音码", "五笔码"});
}

QStringList ProductList::numberFields()
{
    return utf8List({"单位数量", "进价", "售价", "库存", "折扣", "含税单价", "库存下限", "库存上限"});
}

Keyset ProductList::byKey()
{
    return {{QStringLiteral("编号")}};
}

void ProductList::loadAll()
{
    // 编号 breaks ties so that the pages of a lazy read follow one fixed order.
    m_products.load(QString(), {{QStringLiteral("商品编号")}, {QStringLiteral("编号")}});
}

void ProductList::search(const QString& text)
{
    // Three characters or more without wildcards: the trigram index finds the
    // products containing the text without reading the whole table.
    const bool wildcards = text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
    // Text shorter than three characters has no trigram to look up, and % or _ would be taken
    // literally inside a quoted phrase. So "A12" uses the index, while "A1" and "A%2" go to the
    // pattern match over the columns below.
    if (m_db.sql().trigramTables() && text.size() >= 3 && !wildcards) {
        m_products.load(QStringLiteral("WHERE 编号 IN (SELECT rowid FROM sp_search WHERE sp_search MATCH :q)"), byKey(),
                        {{QStringLiteral("q"), Database::ftsPhrase(text)}});
        return;
    }
    QStringList any;
    // The seven conditions share the one parameter :t and are joined with OR, so a match in any
    // single column is enough.
    for (const char* f : {"商品编号", "名称", "类别", "规格型号", "单位", "拼音码", "五笔码"})
        any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
    m_products.load(QStringLiteral("WHERE ") + any.join(QStringLiteral(" OR ")), byKey(),
                    {{QStringLiteral("t"), Database::containsPattern(text)}});
}

void ProductList::filterByCategory(const QString& category, const QString& subcategory, const QString& name)
{
    QStringList where{m_db.likeIgnoringCase(QStringLiteral("类别"), QStringLiteral("lb1"))};
    QVariantMap params{{QStringLiteral("lb1"), Database::containsPattern(category)}};
    // Null, not empty, means that a level was not given. The name is looked at only inside the
    // subcategory branch, so a name without a subcategory has no effect.
    if (!subcategory.isNull()) {
        where << m_db.likeIgnoringCase(QStringLiteral("类别2"), QStringLiteral("lb2"));
        params.insert(QStringLiteral("lb2"), Database::containsPattern(subcategory));
        if (!name.isNull()) {
            where << m_db.likeIgnoringCase(QStringLiteral("名称"), QStringLiteral("mc"));
            params.insert(QStringLiteral("mc"), Database::containsPattern(name));
        }
    }
    // Each condition gets its own parentheses so that AND cannot regroup whatever
    // likeIgnoringCase() returns. With two levels the clause reads WHERE (first) AND (second).
    m_products.load(QStringLiteral("WHERE (") + where.join(QStringLiteral(") AND (")) + QLatin1Char(')'), byKey(),
                    params);
}

QStringList ProductList::categories() const
{
    return m_db.texts(
        QStringLiteral("SELECT DISTINCT 类别 FROM sp WHERE 类别 IS NOT NULL AND 类别 <> '' ORDER BY 类别"));
}

QStringList ProductList::subcategories(const QString& category) const
{
    return m_db.texts(QStringLiteral("SELECT DISTINCT 类别2 FROM sp WHERE 类别 = :lb1 "
                                     "AND 类别2 IS NOT NULL AND 类别2 <> '' ORDER BY 类别2"),
                      {{QStringLiteral("lb1"), category}});
}

QStringList ProductList::names(const QString& category, const QString& subcategory) const
{
    return m_db.texts(QStringLiteral("SELECT DISTINCT 名称 FROM sp WHERE 类别 = :lb1 AND 类别2 = :lb2 "
                                     "AND 名称 IS NOT NULL AND 名称 <> '' ORDER BY 名称"),
                      {{QStringLiteral("lb1"), category}, {QStringLiteral("lb2"), subcategory}});
}

// --- prices ------------------------------------------------------------------

void ProductList::showPricesOf(int row)
{
    // Moving to another cell of the same product ends here, leaving its price lists and their
    // unsaved edits alone. An empty code is never treated as unchanged, because two different new
    // rows can both lack one.
    const QString code = m_products.value(row, kCode).toString();
    if (code == m_pricesCode && !code.isEmpty())
        return;
    // Both writes must come before m_pricesCode changes and the lists are loaded again, since the
    // pending rows belong to the previous product.
    writeSupplierPrices();
    writeCustomerPrices();
    m_pricesCode = code;
    const QVariantMap params{{QStringLiteral("spno"), code}};
    // A product without a code has no prices; the impossible key keeps the lists empty.
    const QString noRows = code.isEmpty() ? QStringLiteral("AND 1 = 0 ") : QString();
    // Rows appended later take the product code from these defaults. The code column is hidden in
    // the price grids, so nobody could type it there.
    m_customerPrices.setInsertDefaults({{kCode, code}});
    m_supplierPrices.setInsertDefaults({{kCode, code}});
    m_customerPrices.load(QStringLiteral("WHERE 商品编号 = :spno ") + noRows + QStringLiteral("ORDER BY 客户编号, rid"),
                          params);
    m_supplierPrices.load(
        QStringLiteral("WHERE 商品编号 = :spno ") + noRows + QStringLiteral("ORDER BY 供应商编号, rid"), params);
}

bool ProductList::writePrices(RecordBatch& prices)
{
    // The cell still being typed into must reach its row first, or hasPendingChanges() could
    // answer no and the last entry would be missed.
    prices.commitTyping();
    if (!prices.hasPendingChanges())
        return true;
    try {
        prices.save(); // one transaction; rolled back when refused
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool ProductList::writeCustomerPrices()
{
    return writePrices(m_customerPrices);
}

bool ProductList::writeSupplierPrices()
{
    return writePrices(m_supplierPrices);
}

void ProductList::removeCustomerPrice(int row)
{
    m_customerPrices.removeRowNow(row);
}

int ProductList::removeAllCustomerPrices()
{
    // The delete goes by product code instead of by listed rows, so without a current code there
    // is nothing it could apply to. The list is read again afterwards because the batch did not do
    // the deleting.
    if (m_pricesCode.isEmpty())
        return 0;
    const int n = m_db.execute(QStringLiteral("DELETE FROM khdj WHERE 商品编号 = :spno"),
                               {{QStringLiteral("spno"), m_pricesCode}});
    m_customerPrices.reload();
    return n;
}

// --- products ----------------------------------------------------------------

int ProductList::addProduct()
{
    return m_products.appendRow();
}

void ProductList::removeProduct(int row)
{
    m_products.removeRowLater(row);
}

int ProductList::removeAllProducts()
{
    // Runs at once, without waiting for a save, and names only the product table; khdj and gysdj
    // are not touched by this statement. loadAll() also replaces any search that was active.
    const int n = m_db.execute(QStringLiteral("DELETE FROM sp"));
    loadAll();
    return n;
}

QByteArray ProductList::picture(int row) const
{
    return m_products.value(row, kPicture).toByteArray();
}

void ProductList::setPicture(int row, const QByteArray& image)
{
    m_products.setValue(row, kPicture, image);
}

void ProductList::clearPicture(int row)
{
    // Sets a null of byte-array type instead of an empty array, so the field ends up without a
    // value.
    m_products.setValue(row, kPicture, QVariant(QMetaType(QMetaType::QByteArray)));
}

QString ProductList::remark(int row) const
{
    return m_products.value(row, kRemark).toString();
}

void ProductList::setRemark(int row, const QString& text)
{
    // Skipping equal text keeps an untouched row from becoming a pending change. Qt treats a null
    // and an empty string as equal here, so an empty box does not mark a product that never had a
    // remark.
    if (remark(row) != text)
        m_products.setValue(row, kRemark, text);
}

QVariantMap ProductList::product(int row) const
{
    QVariantMap r;
    // A row outside the list gives an empty map, so callers may pass -1 when no product is
    // current.
    if (row < 0 || row >= m_products.rowCount())
        return r;
    for (const QString& f : m_products.fields())
        r.insert(f, m_products.value(row, f));
    return r;
}

void ProductList::fillInputCodes()
{
    // Codes made from the name where nobody typed one; a name changed takes its codes
    // along unless they were typed by hand.
    const InputCodes& codes = InputCodes::installed();
    const QString name = QStringLiteral("名称");
    for (int r = 0; r < m_products.rowCount(); ++r) {
        // Untouched rows are left out, so saving one product does not rewrite the codes of the
        // others on the page.
        if (!m_products.isNew(r) && !m_products.isChanged(r))
            continue;
        for (const auto& [field, kind] : {std::pair{ProductCodes::pinyinField(), InputCodes::Kind::Pinyin},
                                          std::pair{ProductCodes::wubiField(), InputCodes::Kind::Wubi}}) {
            // refreshed() gets the name and code as they are now and as they were read. Comparing
            // the two pairs is how a code typed by hand can be told from one that was made from
            // the old name.
            const QString now = m_products.value(r, field).toString();
            const QString made = codes.refreshed(kind, m_products.value(r, name).toString(), now,
                                                 m_products.originalValue(r, name).toString(),
                                                 m_products.originalValue(r, field).toString());
            if (made != now)
                m_products.setValue(r, field, made);
        }
    }
}

QString ProductList::writeProducts()
{
    // The code and name checked and the input codes made below are the ones on screen.
    m_products.commitTyping();
    if (!m_products.hasPendingChanges())
        return {};
    // A product is known by its code everywhere; a row without one is not written.
    for (int r = 0; r < m_products.rowCount(); ++r) {
        // A code of blanks only counts as missing. The first such row stops the whole write before
        // anything reaches the database, and rows that were not edited are not checked.
        if ((m_products.isNew(r) || m_products.isChanged(r))
            && m_products.value(r, kCode).toString().trimmed().isEmpty())
            return kCodeRequired;
    }
    fillInputCodes();
    // Stock typed here is written as a value; the ledger gets the difference in the same transaction.
    QStringList codes;
    for (int r = 0; r < m_products.rowCount(); ++r) {
        // The codes are gathered before save(), while the rows can still be told apart as new or
        // changed.
        if (m_products.isNew(r) || m_products.isChanged(r))
            codes << m_products.value(r, kCode).toString().trimmed();
    }
    try {
        Transaction tx(m_db);
        m_products.save();
        // When only deletions are pending the list is empty and no stock is settled. The overload
        // without a list is the one used after an import, so an empty list is not passed on.
        if (!codes.isEmpty())
            StockMoves(m_db).settleTypedStock(codes);
        tx.commit();
        return {};
    } catch (const DbError& e) {
        // A refusal by either step skips commit(), so products and ledger do not part ways. The
        // message is returned as text; an empty string means success.
        return e.message();
    }
}

ProductList::SaveOutcome ProductList::save()
{
    SaveOutcome o;
    // A refused price write does not hold back the products; both results are reported separately.
    // Supplier prices are not part of this path and wait for saveOnClose() or the next
    // showPricesOf().
    o.pricesFailed = !writeCustomerPrices();
    o.productError = writeProducts();
    return o;
}

ProductList::SaveOutcome ProductList::saveOnClose()
{
    SaveOutcome o;
    o.pricesFailed = !writeSupplierPrices();
    // The write stands to the left of || on purpose: swapped, a supplier failure would
    // short-circuit and the customer prices would not be written at all.
    o.pricesFailed = !writeCustomerPrices() || o.pricesFailed;
    o.productError = writeProducts();
    return o;
}

void ProductList::commitTyping()
{
    m_products.commitTyping();
    m_customerPrices.commitTyping();
    m_supplierPrices.commitTyping();
}

bool ProductList::hasPendingChanges() const
{
    return m_products.hasPendingChanges() || m_customerPrices.hasPendingChanges()
           || m_supplierPrices.hasPendingChanges();
}

void ProductList::settleImportedStock()
{
    // Called without codes, because an import leaves no list of edited rows to name.
    StockMoves(m_db).settleTypedStock();
}

ImportRequest ProductList::importRequest(const QString& folder)
{
    ImportRequest r;
    r.table = QStringLiteral("sp");
    // The code is what a product needs, as in the window; any other column
    // the sheet lacks leaves its field empty.
    for (const QString& f : fields()) {
        // The tick column belongs to the grid and is not expected in a sheet.
        if (f == QStringLiteral("选择"))
            continue;
        ImportColumn c{f};
        if (f == kCode)
            c.emptyRefusal = kCodeRequired;
        else
            c.optional = true;
        r.columns.append(c);
    }
    // The key field decides which rows are skipped as already present; completeRow then works on a
    // row's values through ProductCodes. The %1 and %2 in the message stand for the added and the
    // skipped count.
    r.keyField = kCode;
    r.completeRow = [](QVariantMap& values) { ProductCodes::complete(values); };
    r.successMessage = QStringLiteral("导入商品操作成功！\n新增 %1 个商品，跳过 %2 个已存在的商品编号。");
    r.folder = folder;
    return r;
}

} // namespace ostrel
