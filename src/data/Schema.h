#pragma once
#include "data/ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

enum class FieldType { Text, Memo, Double, Currency, Integer, AutoNumber, YesNo, DateTime, Picture };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;         // text(n); 0 = up to 255 / unlimited for memo
    QString defaultValue; // SQL literal valid on both engines, or empty
};

// What "系统初始化" does with a table's rows. Every table says it: the reset empties the
// tables that say Emptied and no other, so a table added later cannot be forgotten (a test
// fails for one that says nothing).
enum class OnReset {
    Undeclared,
    Emptied, // business data: documents, customers, products, prices, their logs and lists
    Kept,    // configuration: the company record, users, lists, layouts, labels, counters' row
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QStringList indexed;      // fields with an index of their own
    OnReset onReset = OnReset::Undeclared;
    QString keyField() const; // the autonumber field
    bool hasField(const QString& field) const;
};

struct ViewDef {
    QString name;
    QString select; // same text for both engines
};

// The whole data model: one description that makes the statements of both engines.
namespace Schema {
const QList<TableDef>& tables();
const QList<ViewDef>& views();
const TableDef* table(const QString& name);

QString columnType(const FieldDef& field, Dialect dialect);
QStringList createStatements(const TableDef& table, Dialect dialect);
QString createViewStatement(const ViewDef& view);

// Tables whose single row every reader expects to find.
QStringList singleRowTables();
// The tables "系统初始化" empties (every table declared OnReset::Emptied), in the order
// they are emptied: the first schema's tables in their long-standing order, then the later ones.
QStringList resetTables();
// Tables outside tables() that triggers keep from them (summaries, search indexes, name
// lists): emptied, restored and moved with their sources, never on their own.
QStringList derivedTables();

// Which notes and returns count, the one rule every total follows (the summaries and
// statements, the customer accounts of the queries zje and thk, the payments window, the
// balance printed on a note, the profit). Conditions over shd's 状态 are named
// `qualifier` + 状态. A note without a status counts as one in any other status that is
// not named: only void notes (and for what is owed, notes not yet printed) are left out.
//
// The notes the summaries and statements count: all but the void ones.
QString countedNotesCondition(const QString& qualifier = {});
// The notes a customer owes for: neither void nor waiting to be printed.
QString owedNotesCondition(const QString& qualifier = {});
// The same rule for one note's status already read (empty or null: owed).
bool isOwedStatus(const QString& status);
// The returns taken off what is owed and off the profit: the posted ones (over thm).
QString countedReturnsCondition();
} // namespace Schema

} // namespace ostrel
