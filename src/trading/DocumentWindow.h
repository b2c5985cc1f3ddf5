#pragma once
#include "core/Session.h"
#include "data/RecordBatch.h"
#include "domain/TradingDocuments.h"
#include "masterdata/ProductPicking.h"
#include "trading/DocumentLinesModel.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ostrel {

class Database;
class DataGrid;
class DateBox;
struct DocumentKind;
class ProductTickWindow;
class ReturnPickWindow;

// What the buttons under the pages do.
enum class DocumentAction { Add, Copy, Edit, Delete, Save, Post, Undo, DeleteTicked, Print, Close };

struct DocumentButton {
    DocumentAction action;
    QString caption;
    QString hint;
};

// What one kind's window calls its parts and which of the shared parts it has.
// Everything else — tables, fields, messages — comes from its DocumentKind.
struct DocumentWindowLook {
    QString formName;       // TJhForm
    QString caption;        // the window title
    QString entryPage;      // "录入进货"
    QString browsePage;     // "进货浏览"
    QString title;          // the entry page's banner; empty: none
    QString numberName;     // jcdno
    QString numberLabel;    // "进货单号"
    QString warehouseLabel = QStringLiteral("仓库");
    QString warehouseComboName = QStringLiteral("sck");
    QString warehouseEditName = QStringLiteral("ckedit"); // empty: the drop-down is typed into
    QString operatorLabel = QStringLiteral("操作员");
    QString dateLabel = QStringLiteral("日期");
    QString partyLabel;     // "供应商"
    QString partyComboName; // sgys
    QString partyEditName;  // gysedit; empty: the drop-down is typed into
    QString gridName;       // jhgrid
    QString gridHint;
    QString searchName; // jhloc
    QString browseHeaderGridName;
    QString browseLineGridName;
    QString pickItem;   // the popup's first item ("选择产品&S"); empty: none
    QString layoutName; // the stored layout printed ("入库单")
    QString quickLabel; // the quick entry's label; empty: no quick entry (the `sp` box)
    QStringList gridFields; // the line columns, in order
    QStringList hiddenFields;
    QStringList browseLineFields; // the browse page's line columns
    QHash<QString, QString> titles; // column titles that differ from the field names
    QString totalLabelField = QStringLiteral("单位"); // the column whose footer reads totalLabel
    QString totalLabel = QStringLiteral("合计：");
    QList<DocumentButton> buttons; // BitBtn1, BitBtn2, … in this order
    bool stateInButtonBar = false; // the status display beside the buttons, not on the entry page
    ProductPickMode pickMode = ProductPickMode::Purchase;
    // Where lines are picked from besides the product window: the products
    // offered by the document's supplier (popup, double click and the code's
    // button open it beside the window), or the customer's delivery notes
    // (popup and a "选择送货产品" button on the header, modal), or every product
    // with ticks (the code's button, and the quick entry when several match; modal).
    enum class LinePicker { ProductWindow, SupplierProducts, DeliveredLines, OrderProducts };
    LinePicker linePicker = LinePicker::ProductWindow;

    // Customer orders
    QString tickAllName;        // "全选"/"反选" of the lines (ddqx)
    QString remainingName;      // "只显示有剩余数量的订单" (kc)
    QString importName;         // "导入客户订单产品" (BitBtn11)
    bool editOnRequest = false; // header and lines stay disabled until 增加, 复制 or 修改
    bool sortable = false;      // title clicks sort the line and browse grids
    bool appendPastEnd = false; // Enter/Tab past the last cell appends a line
    bool browseLineMenu = false; // the browse page's lines have the line popup too

    static DocumentWindowLook purchase();
    static DocumentWindowLook returns();
    static DocumentWindowLook order();
};

// The window of one kind of trading document: the entry page with its header
// and lines, the browse page with "智能查询", and the buttons that save, copy,
// delete and post (or approve) through TradingDocuments. The document on screen
// is kept in memory and written whole: by "保存 &S", and before posting,
// copying, starting another document, printing or closing.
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
    void postDocument();   // "更新库存&U" / "审核 &U"
    void undoDocument();   // "反审核 &R"
    void deleteTickedLines(); // "删除所选产品&Q"
    void toggleAllTicks();    // "全选" / "反选"
    void importLines();       // "导入客户订单产品"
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
    void addButtons(QHBoxLayout* bar);
    // Opens the browse page's current document on the entry page, on the line
    // shown in the browse page's row `lineRow` (-1: none); false when nothing opened.
    bool openFromBrowse(int lineRow);
    void openEditing();
    void pickOrderProducts(const QString& text);
    bool orderNeedsCustomer();
    // The pickers of the look's LinePicker; the picked lines are added to the
    // document on screen, which is then written.
    void wireLinePicker(QAction* pickItem);
    void openLinePicker();
    // The purchase picker lists the header's supplier; afresh: also when it already does
    // (search, ticks and "全选" start over).
    void followSupplier(bool afresh);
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
    bool m_editing = true; // false while editOnRequest waits for 增加, 复制 or 修改
    QString m_browseSort;
    Qt::SortOrder m_browseOrder = Qt::AscendingOrder;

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
    QCheckBox* m_remaining = nullptr;
    QPushButton* m_tickAll = nullptr;
    QProgressBar* m_importBar = nullptr;
    DataGrid* m_browseGrid = nullptr;
    DataGrid* m_browseLineGrid = nullptr;
    ProductTickWindow* m_purchasePicker = nullptr;
    ReturnPickWindow* m_returnPicker = nullptr;
};

} // namespace ostrel
