#pragma once
#include "core/Session.h"
#include "data/RecordBatch.h"
#include "domain/TradingDocuments.h"
#include "masterdata/ProductPicking.h"
#include "trading/DocumentLinesModel.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;

namespace ostrel {

class Database;
class DataGrid;
class DateBox;
struct DocumentKind;
class PurchasePickWindow;
class ReturnPickWindow;

// What one kind's window calls its parts. Everything else — tables, fields,
// messages — comes from its DocumentKind.
struct DocumentWindowLook {
    QString formName;       // TJhForm
    QString caption;        // the window title
    QString entryPage;      // "录入进货"
    QString browsePage;     // "进货浏览"
    QString title;          // the entry page's banner; empty: none
    QString numberName;     // jcdno
    QString numberLabel;    // "进货单号"
    QString partyLabel;     // "供应商"
    QString partyComboName; // sgys
    QString partyEditName;  // gysedit
    QString gridName;       // jhgrid
    QString gridHint;
    QString searchName; // jhloc
    QString browseHeaderGridName;
    QString browseLineGridName;
    QString pickItem;        // the popup's first item ("选择产品&S")
    QString printCaption;    // "打印入库单&P"
    QString layoutName;      // the stored layout printed ("入库单")
    bool quickEntry = false; // the `sp` box
    QStringList gridFields;  // the line columns, in order
    QStringList hiddenFields;
    ProductPickMode pickMode = ProductPickMode::Purchase;
    // Where lines are picked from besides the product window: the products
    // offered by the document's supplier (popup, double click and the code's
    // button open it beside the window), or the customer's delivery notes
    // (popup and a "选择送货产品" button on the header, modal).
    enum class LinePicker { ProductWindow, SupplierProducts, DeliveredLines };
    LinePicker linePicker = LinePicker::ProductWindow;

    static DocumentWindowLook purchase();
    static DocumentWindowLook returns();
};

// The window of one kind of trading document: the entry page with its header
// and lines, the browse page with "智能查询", and the buttons that save, copy,
// delete and post through TradingDocuments. The document on screen is kept in
// memory and written whole: by "保存 &S", and before posting, copying, starting
// another document or closing.
class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    DocumentWindow(Database& db, const Session& session, const DocumentKind& kind, const DocumentWindowLook& look,
                   QWidget* parent = nullptr);
    ~DocumentWindow() override;

    const DocumentKind& kind() const { return m_docs.kind(); }
    QString currentNumber() const { return m_number; } // empty while the document on screen is new
    DocumentLinesModel* lines() { return &m_lines; }
    // The date new documents are given (tests fix it; today by default).
    void setToday(const QDate& today);
    // 不显示单价 for a user who is not 管理: the price and 金额 columns of the lines are hidden.
    void setPricesHidden(bool hidden);

public slots:
    void newDocument();    // "增加 &A"
    void copyDocument();   // "复制 &C"
    void editDocument();   // "修改 &E"
    void deleteDocument(); // "删除 &D"
    bool saveDocument();   // "保存 &S"
    void postDocument();   // "更新库存&U"
    void openDocument(const QString& number);
    void enterProduct(const QString& text); // the quick entry
    // A product chosen in the product window: its values into the current line
    // (a new line when there is none).
    void takeProduct(const QVariantMap& product);
    void addLine();
    void deleteLine();
    void search(const QString& text);
    void print(); // "打印入库单&P": the stored layout in the preview

signals:
    // The product window should open in `mode`; its pick comes back through takeProduct().
    void productPickRequested(ProductPickMode mode, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildEntryPage(QWidget* page);
    void buildBrowsePage(QWidget* page);
    void refillChoices();
    DocumentHeader headerOnScreen() const;
    void showHeader(const DocumentHeader& header);
    void setLocked(bool locked);
    bool isChanged() const;
    // Writes the document on screen when it has changes; false when the save was refused.
    bool writePending();
    void browseRowChanged(int row);
    // The pickers of the look's LinePicker; the picked lines are added to the
    // document on screen, which is then written.
    void wireLinePicker(QAction* pickItem);
    void openLinePicker();
    bool addPickedLines(const QList<QVariantMap>& picked, const QString& addedText);

    Database& m_db;
    Session m_session;
    TradingDocuments m_docs;
    DocumentWindowLook m_look;
    QDate m_today;
    QString m_number;
    QString m_state;
    bool m_headerChanged = false;
    bool m_showingHeader = false;

    DocumentLinesModel m_lines;
    DocumentLinesModel m_browseLines;
    std::unique_ptr<RecordBatch> m_browse;

    QTabWidget* m_pages = nullptr;
    QLineEdit* m_stateBox = nullptr;
    QLineEdit* m_quick = nullptr;
    QWidget* m_headerPanel = nullptr;
    QLineEdit* m_numberBox = nullptr;
    QComboBox* m_warehouseCombo = nullptr;
    QLineEdit* m_warehouseEdit = nullptr;
    QLineEdit* m_operatorEdit = nullptr;
    QDateEdit* m_datePicker = nullptr;
    DateBox* m_dateEdit = nullptr;
    QComboBox* m_partyCombo = nullptr;
    QLineEdit* m_partyEdit = nullptr;
    DataGrid* m_grid = nullptr;
    QMenu* m_lineMenu = nullptr;
    QLineEdit* m_search = nullptr;
    DataGrid* m_browseGrid = nullptr;
    DataGrid* m_browseLineGrid = nullptr;
    PurchasePickWindow* m_purchasePicker = nullptr;
    ReturnPickWindow* m_returnPicker = nullptr;
};

} // namespace ostrel
