#pragma once
#include "masterdata/spreadsheet/SpreadsheetImport.h"

#include <QObject>
#include <QString>

namespace ostrel {

class Database;

// "导入客户订单产品": the rows of a worksheet (.xls, .xlsx or .csv) become lines
// of one order. The sheet's first row names the columns 订单日期, 送货日期,
// 合同货号, 商品编号, 名称, 规格型号, 单位, 订单数量 (→ 数量), 单价 (→ 售价), 金额
// and 备注; an empty cell leaves its field empty. There is no duplicate test.
//
// The whole file is one transaction: a row the order cannot take (text in a
// number or date column) or a sheet without one of the columns stops the
// import with a message naming the row and column, and no line of that file
// is kept. A line with a quantity and a price but no amount gets the amount
// by the order's rule (rounded to the cent, halves to even).
//
// The caller writes the order's header first; the progress signals of
// importer() drive the window's progress bar.
class OrderImport : public QObject {
    Q_OBJECT
public:
    explicit OrderImport(Database& db, QObject* parent = nullptr);

    // What the import reads for this order.
    static ImportRequest request(const QString& orderNumber);

    // Refuses without an order number or a customer (message "信息", error
    // icon) and for an approved order (nothing imported, a Cancelled outcome),
    // else asks for the file and imports it.
    ImportOutcome run(const QString& orderNumber, const QString& customerName, const QString& folder = {});
    // The same with a known file.
    ImportOutcome importFile(const QString& filePath, const QString& orderNumber, const QString& customerName);

    SpreadsheetImport& importer() { return m_import; }

    static QString noOrderText() { return QStringLiteral("订单号不能为空，请先按增加按钮！"); }
    static QString noCustomerText() { return QStringLiteral("客户名称不能为空！"); }
    static QString successText() { return QStringLiteral("客户订单产品已导入！"); }

private:
    bool refuse(const QString& orderNumber, const QString& customerName) const;

    Database& m_db;
    SpreadsheetImport m_import;
};

} // namespace ostrel
