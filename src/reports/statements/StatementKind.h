#pragma once
#include <QString>
#include <QStringList>

namespace ostrel {

// What sets the purchase statement apart from the returns statement: the
// tables and fields it reads, how documents without lines count, and the names
// its layout, export and print data go by. Table and field names reach
// statement text from these constants only, never from input.
struct StatementKind {
    enum class Id { Purchase, Returns };
    Id id = Id::Purchase;

    QString headerTable; // purm
    QString lineTable;   // purd
    QString partyField;  // 供应商 or 客户名称
    QString priceField;  // 进价 or 售价
    // A left join lists a document without lines as one row of its own; an
    // inner join lists only documents that have lines.
    bool documentsWithoutLines = true;
    QStringList orderFields; // header fields the rows are ordered by, then the line order

    QString layoutName;  // the program-folder layout ("jhdzd")
    QString sourceName;  // the data set the layout reads the rows through ("jhbdst")
    QString exportTitle; // row 1 of the Excel export ("进货对账表")
    QString title;       // the window's caption and the file name of exports ("进货对账单")

    // Where the printed header finds the telephone and fax of the party named in the filter.
    QString contactTable;      // gys or cust
    QString contactNameField;  // 名称 or 客户名称
    QString contactPhoneField; // 电话 or 联系电话
    QString contactKey;        // the first of several records of one name is taken

    static const StatementKind& purchase();
    static const StatementKind& returns();

    // The columns of the statement, in order.
    QStringList fields() const;
};

} // namespace ostrel
