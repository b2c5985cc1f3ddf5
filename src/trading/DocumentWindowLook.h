#pragma once
#include "masterdata/ProductPicking.h"
#include "widgets/DataGrid.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

struct DocumentKind;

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

// The grid columns of `fields` for the kind: ticks, sums, number formats and titles.
QList<GridColumn> documentColumns(const DocumentKind& kind, const DocumentWindowLook& look, const QStringList& fields,
                                  bool ellipsis);

} // namespace ostrel
