#pragma once
#include "masterdata/ProductList.h"
#include "masterdata/ProductPicking.h"
#include "masterdata/spreadsheet/GridExport.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ostrel {

class DataGrid;
class PriceChooserWindow;

// "产品资料": the product list with search and category drill-down, editing,
// pictures and remarks, the customer and supplier prices of the current
// product, import and export. Other windows open it as their product picker
// (setPickMode); a double click then hands the product to their current line.
class ProductWindow : public QWidget {
    Q_OBJECT
public:
    ProductWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    ProductList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }

    // The opener's mode; Browse is the plain product list.
    void setPickMode(ProductPickMode mode);
    ProductPickMode pickMode() const { return m_mode; }
    // The delivery entry's customer (tree selection) for the "xz" pick.
    void setDeliveryCustomer(qint64 psid, const QString& name);
    // Receives the values for the caller's current line (delivery, purchase or
    // return line, by mode) after a pick; the window then closes.
    using LineReceiver = std::function<void(const QVariantMap& line)>;
    void setLineReceiver(LineReceiver receiver) { m_receiver = std::move(receiver); }

    // Opener settings: the plain list shows 单位 and hides the tick column and "选择客户产品&P".
    void setUnitColumnVisible(bool visible);
    // The next showing lists the products this text finds, with the text in the
    // search box, instead of the whole list (the quick entry's several matches).
    void setStartSearch(const QString& text) { m_startSearch = text; }
    void setTickColumnVisible(bool visible);
    void setChooseProductsButtonVisible(bool visible);
    // Columns a user may not see.
    void setColumnHidden(const QString& field, bool hidden);
    // The 不显示单价 option for users without 管理: purchase prices (进价 and
    // the supplier prices) are neither shown nor exported.
    void setPurchasePricesHidden(bool hidden);

    // The barcode label window, which printing provides: it receives the selected product
    // (every field of its row, as shown; an empty map when no product is selected).
    using BarcodeOpener = std::function<void(const QVariantMap& product)>;
    void setBarcodeOpener(BarcodeOpener opener) { m_barcodeOpener = std::move(opener); }
    // Where exported files are opened (tests replace the desktop).
    void setExportOpener(GridExport::Opener opener)
    {
        m_exportOpener = std::move(opener);
    }

public slots:
    void addProduct();        // "&A增加"
    void editProducts();      // "&E修改"
    bool saveProducts();      // "&S保存"
    void deleteProduct();     // "&D删除"
    void deleteAllProducts(); // "&Q全部删除"
    void importProducts();    // "&I导入商品"
    void exportToExcel();     // "&O导出Excel"
    void exportToWps();       // "导出&WPS"
    void printBarcodes();     // "&B打印条码"
    void fillInputCodes();    // "&G生成拼音码/五笔码"
    void choosePicture();     // "商品图片"
    void deletePicture();     // "删除图片"
    void openCustomerChooser();
    void openSupplierChooser();
    void pickRow(int row); // a double click on the list

signals:
    void linePicked(const QVariantMap& line);
    void chooseProductsRequested(); // "选择客户产品&P"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPriceTabs(QTabWidget* tabs);
    void buildRemarkTab(QTabWidget* tabs);
    void search(const QString& text);
    void categoryChosen();
    void subcategoryChosen();
    void nameChosen();
    bool writePendingBeforeReload();
    void currentProductChanged(int row);
    void showPicture();
    void remarkEdited();
    void writeCustomerPrices();
    void writeSupplierPrices();
    void deleteCustomerPrice();
    void deleteAllCustomerPrices();
    void refillCategories();
    void exportGrid(bool wps);

    Database& m_db;
    QString m_dataFolder;
    ProductList m_list;
    ProductPickMode m_mode = ProductPickMode::Browse;
    qint64 m_customerPsid = 0;
    QString m_customerName;
    LineReceiver m_receiver;
    BarcodeOpener m_barcodeOpener;
    std::optional<GridExport::Opener> m_exportOpener; // the desktop\'s own unless set
    bool m_filling = false;
    int m_currentRow = -1; // the product whose prices, remark and picture are shown

    QLabel* m_modeLabel;
    QLineEdit* m_search;
    QString m_startSearch;
    QComboBox* m_category;
    QComboBox* m_subcategory;
    QComboBox* m_name;
    QPushButton* m_chooseProducts;
    DataGrid* m_grid;
    DataGrid* m_customerGrid;
    DataGrid* m_supplierGrid;
    QPlainTextEdit* m_remark;
    QLabel* m_picture;
    QProgressBar* m_progress;
    QPointer<PriceChooserWindow> m_customerChooser;
    QPointer<PriceChooserWindow> m_supplierChooser;
    int m_customerPriceColumn = -1;
    int m_supplierPriceColumn = -1;
};

} // namespace ostrel
