#pragma once

// Forward steps of the schema that live in files of their own.

#include <QString>
#include <QStringList>

namespace ostrel {

class Database;

namespace SchemaSteps {
// A trigram index (SQLite FTS5) named `index` over text columns of a table, with the
// table's integer key as rowid, kept in step by triggers and filled at once.
void createTrigramIndex(Database& db, const QString& index, const QString& table, const QString& key,
                        const QStringList& columns);
// Indexes that answer the contains-searches of the saved-notes list.
void addRecordSearchIndex(Database& db);
// The fixed-name layouts (pre-printed forms, stock-in, returns, statement, order) a data file starts with.
void seedFixedLayouts(Database& db);
// The digit-box forms as shipped before get their amounts written one digit per box;
// rows the user changed are left alone.
void renewDigitBoxForms(Database& db);
void renewOrderLayout(Database& db);
// Covering indexes for what customers owe, the profit list and its sums.
void addAccountIndexes(Database& db);
void renewStatementLayout(Database& db);
// Each note's line totals and the orders the delivery summaries read the notes and lines in.
void addSummaryIndexes(Database& db);
// Larger statistics samples for the trigram indexes of a server, so rare texts are planned as rare.
void sharpenTrigramStatistics(Database& db);
// The customer names of the saved notes, kept by triggers, for the records page's drop-down.
void addNoteCustomerList(Database& db);
// Partial indexes of the products below their minimum and above their maximum stock.
void addStockAlarmIndexes(Database& db);
// A customer's lines of a product, for the last prices they were charged.
void addPriceHistoryIndex(Database& db);
// The table every print of a delivery note is logged in.
void addPrintLog(Database& db);
// The company option that prints the customer's balance on its notes (off).
void addBalanceSetting(Database& db);
// Each saved note keeps the balance it was first counted out with (上次欠款, 累计欠款).
void addNoteBalanceColumns(Database& db);
// The fixed-row forms as shipped gain the continuation mark (xy) and the sheet number (ym).
void renewContinuedForms(Database& db);
// The general layout as shipped gains the note-number barcode, the reprint mark and the balance row.
void renewGeneralLayout(Database& db);
// The delivery layouts print the reprint mark and the balance; the general ones the loose
// pieces and the discount.
void renewReprintAndBalanceLayouts(Database& db);
// A customer's notes by delivery date, for the prices of their latest notes.
void addCustomerNoteOrderIndex(Database& db);
// A server's trigram index over the smart-search fields of the notes joined into one text.
void addNoteSearchTextIndex(Database& db);
// The order a saved line was drawn from (shdsp.单据编号) and the loose pieces of a return line (thd).
void addOrderAndLoosePieceFields(Database& db);
// The customer accounts' queries (zje, thk) made again by the rule of what counts, so a
// note without a status is owed for as everywhere else.
void renewAccountViews(Database& db);
// The table that holds a typed note number while a workstation prints it.
void addNoteClaims(Database& db);
// The stock ledger (stock_moves) with one opening row (期初) per product, the products' moving-average
// cost (sp.平均进价, from 进价) and the unit cost a delivery line left stock at (shdsp.成本价).
void addStockLedger(Database& db);
} // namespace SchemaSteps

} // namespace ostrel
