#pragma once
#include "data/RecordBatch.h"

#include <QByteArray>
#include <QObject>

namespace ostrel {

class Database;
struct ImportRequest;

// The product list with the customer and supplier prices of its current
// product. Products are read a page at a time (there may be 100,000 of them);
// memo and picture are read for the current product only. Edits wait in
// memory until save() or saveOnClose().
class ProductList : public QObject {
    Q_OBJECT
public:
    explicit ProductList(Database& db, QObject* parent = nullptr);

    // The grid's columns, in order.
    static QStringList fields();
    static QStringList numberFields();
    static constexpr int PageSize = 200;

    RecordBatch* model() { return &m_products; }
    RecordBatch* customerPrices() { return &m_customerPrices; }
    RecordBatch* supplierPrices() { return &m_supplierPrices; }

    // --- listing
    void loadAll(); // by 商品编号
    // Contains-matches of the text as typed on code, name, category,
    // specification, unit, phonetic and shape codes; by 编号.
    void search(const QString& text);
    // The drill-down: each level narrows by containment of the chosen texts.
    void filterByCategory(const QString& category, const QString& subcategory = {}, const QString& name = {});
    // Fill lists of the drill-down boxes: exact matches, empty values left out.
    QStringList categories() const;
    QStringList subcategories(const QString& category) const;
    QStringList names(const QString& category, const QString& subcategory) const;

    // --- the current product's prices
    // Shows the prices of the product in this row (none for a row without a code).
    // Price edits not yet written are written first, never dropped.
    void showPricesOf(int row);
    QString pricesProductCode() const { return m_pricesCode; }
    // Writes pending price edits; false when the database refused (rolled back).
    bool writeCustomerPrices();
    bool writeSupplierPrices();
    // The customer-price row's delete, written at once.
    void removeCustomerPrice(int row);
    // Every customer price of the current product, at once.
    int removeAllCustomerPrices();

    // --- products
    int addProduct();            // an empty row at the end
    void removeProduct(int row); // written by the next save; its prices stay
    int removeAllProducts();     // at once
    QByteArray picture(int row) const;
    void setPicture(int row, const QByteArray& image);
    void clearPicture(int row);
    QString remark(int row) const;
    void setRemark(int row, const QString& text);
    QVariantMap product(int row) const; // every column and the deferred fields

    struct SaveOutcome {
        bool pricesFailed = false; // "数据保存不成功！"
        QString productError;      // the database's reason when the products were not written
    };
    // "&S保存": the customer prices, then the products.
    SaveOutcome save();
    // Closing: the supplier prices, the customer prices, then the products.
    SaveOutcome saveOnClose();
    bool hasPendingChanges() const;
    // The cells being typed into in the three grids are written to their rows.
    void commitTyping();

    // What "&I导入商品" reads: headers are the field names; a code already
    // in the table (or earlier in the sheet) is skipped.
    static ImportRequest importRequest(const QString& folder);
    // After an import into the products: the stock it wrote goes into the ledger (调整 rows).
    void settleImportedStock();

private:
    static Keyset byKey(); // the product's key: a search's order
    bool writePrices(RecordBatch& prices);
    void fillInputCodes();
    QString writeProducts();

    Database& m_db;
    RecordBatch m_products;
    RecordBatch m_customerPrices;
    RecordBatch m_supplierPrices;
    QString m_pricesCode;
};

} // namespace ostrel
