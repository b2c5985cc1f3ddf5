#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace ostrel {

// One worksheet as text: the first row gives the column names, every further
// non-blank row is a record with one text per column (empty where the cell is).
struct Sheet {
    QStringList headers;
    QList<QStringList> rows;
    // The row number the spreadsheet shows (from 1) of each of `rows`, which
    // leave out blank rows; empty for a sheet made in code.
    QList<int> rowNumbers;

    // Row number of record `row` as the user sees it in the spreadsheet.
    int rowNumber(int row) const { return row < rowNumbers.size() ? rowNumbers.at(row) : row + 2; }

    // Index of the column with this header (ignoring ASCII case, as the old
    // spreadsheet driver did), or -1.
    int column(const QString& header) const;
    // The cell of a record under a header; empty when either is missing.
    QString cell(int row, const QString& header) const;
};

// The file cannot be read as a workbook, or lacks the sheet asked for.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Reads one worksheet of an .xls (BIFF, through FreeXL), .xlsx or .csv file.
// Numbers come back as the shortest text that shows them (no ".0", no binary
// noise), cells formatted as dates as yyyy-MM-dd, times as HH:mm:ss.
class SheetReader {
public:
    // The sheet a file is read from: its name without folder and extension,
    // so 客户资料.xls is read from the sheet 客户资料.
    static QString sheetNameFor(const QString& filePath);

    // The sheet named like the file (for .csv: the file itself). Throws SheetError.
    static Sheet read(const QString& filePath);
    // A named sheet (matched ignoring ASCII case). Throws SheetError.
    static Sheet read(const QString& filePath, const QString& sheetName);
    // Every row of a named sheet as it lies, from row 1, blank rows included
    // and no row taken as headers (each row as wide as its last cell). Throws SheetError.
    static QList<QStringList> readRows(const QString& filePath, const QString& sheetName);
    // Names of the workbook's sheets in workbook order. Throws SheetError.
    static QStringList sheetNames(const QString& filePath);

    // The text a spreadsheet number is read as: 3 → "3", 0.1 + 0.2 → "0.3".
    static QString numberText(double value);
    // A spreadsheet date serial (days since the workbook's epoch) as a date or date-time text.
    enum class DateKind { Date, Time, DateTime };
    static QString serialText(double serial, DateKind kind, bool epoch1904 = false);
};

} // namespace ostrel
