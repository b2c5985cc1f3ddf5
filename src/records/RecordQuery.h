#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The texts of the query box over the record list; an empty box sets no condition.
struct RecordFilters {
    QString smart;       // locedit: any of twelve fields contains it
    QString customer;    // khedit
    QString dateFrom;    // rqedit
    QString dateTo;      // TqEdit
    QString plate;       // cpedit
    QString status;      // ztedit
    QString issuer;      // kdedit
    QString salesperson; // ywedit
    QString payment;     // skedit
    QString signedBy;    // qhedit
};

// One statement over the saved notes: "FROM … WHERE …" with its parameters, the
// order and an optional cap on the rows. The record list adds the select list
// and reads it page by page.
struct RecordStatement {
    QString from; // "FROM shd …" including WHERE; fixed text with named parameters
    QVariantMap params;
    QString orderBy;    // without "ORDER BY"
    QString tieBreak;   // keeps equal keys in one order, so pages never overlap
    QString totalsFrom; // the same rows by a quicker road when ordering does not matter (the sums); empty: from
    QVariantMap totalsParams;
    int limit = 0; // 0: every matching row
    // A text no index can answer (too short, or wildcards only): finding the rows may
    // read every note, so the list reads them beside the window.
    bool mayScan = false;
    QString error; // why the statement lists nothing (an unreadable date)
    bool failed() const { return !error.isEmpty(); }
};

// The searches of the records page. Every user text is a bound parameter; the
// filter boxes are contains-matches where "%" and "_" typed by the user stay wildcards.
namespace RecordQuery {
// The list when the page first comes up: the 200 newest notes.
RecordStatement firstList();
// The query box: a smart query over twelve fields and one condition per filled box.
RecordStatement build(const Database& db, const RecordFilters& filters);
// Notes by the goods on them: each note with a matching line, once. An empty
// text is no product search: the caller lists by the query box instead.
RecordStatement productSearch(const Database& db, const QString& text);
// The notes of a customer clicked in the tree or chosen in the customer search.
RecordStatement customer(const QString& name);
// The notes of customers matching the tree's search box.
RecordStatement customerLike(const Database& db, const QString& pattern);
// The same statement ordered by a column of the list (client sort of the title click).
RecordStatement sorted(const RecordStatement& statement, const QString& field, Qt::SortOrder order);

// The distinct values of a field for a filter box's drop-down (fields of shd only).
QStringList distinctValues(const Database& db, const QString& field);
// The values of several drop-downs in one statement, for a read beside the window: rows of
// (list number, place, value). Empty when a field is not one the list may show.
QString choiceListsStatement(const Database& db, const QStringList& fields);
// Those rows as one list of values per field, in order.
QList<QStringList> choiceListsOf(const QList<QVariantList>& rows, int lists);

QString unreadableDateText(const QString& text);
} // namespace RecordQuery

} // namespace ostrel
