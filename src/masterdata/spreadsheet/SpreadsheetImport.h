#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace ostrel {

class Database;
struct Sheet;

// One sheet column copied into one field of the target table.
struct ImportColumn {
    QString field;          // field of the target table
    QString header = {};    // sheet header; empty means the same as the field
    bool skipEmpty = false; // an empty cell leaves the field at its default instead of ""
    bool optional = false;  // the sheet may lack this column; its field then keeps its default
    // Not empty: a row with no text in this column is refused with this
    // text, as the window that keeps the table refuses such a row.
    QString emptyRefusal = {};

    QString sheetHeader() const { return header.isEmpty() ? field : header; }
};

// What a window's import reads and where it writes.
struct ImportRequest {
    QString table;               // target table
    QList<ImportColumn> columns; // headers the sheet must have, unless optional
    QVariantMap fixedValues;     // the same value for every row (e.g. the order number)
    // A row is skipped when its value for this field already exists in the
    // table or came earlier in the same sheet (compared ignoring ASCII case,
    // as the database compares text). Empty: every row is added.
    QString keyField;
    // Shown after the last row (title "操作提示"); %1 becomes the number of
    // rows added and %2 the number skipped. Empty: no message.
    QString successMessage;
    // Every row or none: a refused row undoes the rows before it, and the
    // message says that nothing was imported.
    bool wholeFile = false;
    // Called with each row's values (field → value) before it is written;
    // may add or change values (a value the others imply, e.g. an amount).
    std::function<void(QVariantMap& values)> completeRow;
    QString fileFilter = defaultFilter();
    QString folder; // where the open-file dialog starts

    static QString defaultFilter();
};

struct ImportOutcome {
    enum class Status { Cancelled, Done, Failed };
    Status status = Status::Cancelled;
    int added = 0;
    int skipped = 0;
    QString file;
    QString error;  // what went wrong, for the log
    QString reason; // what the user is told below failureText(): the missing columns or the refused row
    int row = 0;    // the spreadsheet row the import stopped at (as the spreadsheet numbers it); 0 for none
};

// Appends the rows of a worksheet to a table: asks for the file, reads the
// sheet named like it, adds the rows that pass the duplicate rule, and tells
// the user. Each row is written whole or not at all. A refused row (text in
// a number column, a required cell empty, a write the database refuses)
// stops the import there: the rows before it stay (none with wholeFile), and
// the message names the row, the column and its text, and how many rows were
// added before it.
// Windows connect the progress signals to their progress bar.
class SpreadsheetImport : public QObject {
    Q_OBJECT
public:
    explicit SpreadsheetImport(Database& db, QObject* parent = nullptr);

    // The open-file dialog, then importFile(); a cancelled dialog does nothing.
    ImportOutcome run(const ImportRequest& request);
    // Imports a known file and shows the success or failure message.
    ImportOutcome importFile(const QString& filePath, const ImportRequest& request);

    static QString successTitle() { return QStringLiteral("操作提示"); }
    static QString failureTitle() { return QStringLiteral("错误提示"); }
    static QString failureText();
    // The whole failure message: the general text, then the outcome's reason.
    static QString failureMessage(const ImportOutcome& outcome);

signals:
    void progressStarted(int rowCount); // show the bar with this maximum
    void progressed(int rowsDone);
    void progressFinished(); // hide and reset the bar

private:
    ImportOutcome append(const Sheet& sheet, const ImportRequest& request);

    Database& m_db;
};

} // namespace ostrel
