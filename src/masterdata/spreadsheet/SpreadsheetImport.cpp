/*
 * Appends a worksheet to one database table: each row is tested for required cells and duplicates,
 * its text is converted to the types the schema gives, and it is written in its own savepoint.
 * run() asks for the file and passes it to importFile(), which reads the sheet, calls append() and
 * shows the messages; append() reports only through its ImportOutcome and the progress signals.
 * Mistakes in the request throw std::logic_error out to the caller, while unreadable sheets and
 * refused rows end up in the outcome. Rows are committed in batches, or all together under
 * wholeFile.
 */
#include "masterdata/spreadsheet/SpreadsheetImport.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "widgets/Prompter.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace ostrel {

namespace {

// Rows committed together; a crash loses at most this many, and a long
// import does not pay for one disk flush per row.
constexpr int rowsPerCommit = 500;

// Text equality as the database sees it for text fields (NOCASE / citext).
QString keyOf(const QString& text)
{
    // Only characters below 128 are folded: "Ab12" and "aB12" give one key, while "É" and "é" stay
    // two.
    QString key = text;
    for (QChar& ch : key) {
        if (ch.unicode() < 128)
            ch = ch.toLower();
    }
    return key;
}

// A cell whose text the field cannot hold; `expected` says what it should be.
struct CellError {
    // Only the end of a sentence: append() puts row, column and cell text before it, as in
    // 第5行“数量”列的“abc”不是数字。
    QString expected;
};

// A sheet's text turned into the value the target field holds.
class FieldConverter {
public:
    explicit FieldConverter(FieldType type) : m_type(type) {}

    // Text fields can hold "", so append() may pass them an empty cell; for other types it leaves
    // the cell out, because convert() would refuse it.
    bool isText() const { return m_type == FieldType::Text || m_type == FieldType::Memo; }

    QVariant convert(const QString& text) const
    {
        const QString t = text.trimmed();
        switch (m_type) {
        case FieldType::Text:
        case FieldType::Memo:
            // Stored untrimmed, so blanks around the text survive; t serves the other types.
            return text;
        case FieldType::Double:
        case FieldType::Currency: {
            bool ok = false;
            // The C locale keeps "." as the decimal point whatever the machine's settings. Commas
            // are dropped first as thousands separators: "1,234.50" gives 1234.5.
            double v = QLocale::c().toDouble(QString(t).remove(QLatin1Char(',')), &ok);
            if (!ok)
                throw CellError{QStringLiteral("不是数字")};
            return v;
        }
        case FieldType::Integer:
        case FieldType::AutoNumber: {
            bool ok = false;
            qlonglong v = t.toLongLong(&ok);
            // Whole numbers written as "12.0" or "1e3" fail toLongLong() and get a second try as a
            // double. "12.5" is refused, since the cast gives 12 and the comparison fails.
            if (!ok) {
                const double d = QLocale::c().toDouble(t, &ok);
                ok = ok && d == double(qlonglong(d));
                v = qlonglong(d);
            }
            if (!ok)
                throw CellError{QStringLiteral("不是整数")};
            return v;
        }
        case FieldType::YesNo: {
            static const QStringList yes{QStringLiteral("1"),   QStringLiteral("-1"), QStringLiteral("true"),
                                         QStringLiteral("yes"), QStringLiteral("y"),  QStringLiteral("是"),
                                         QStringLiteral("√"),   QStringLiteral("✓")};
            static const QStringList no{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                        QStringLiteral("n"), QStringLiteral("否"),    QStringLiteral("×")};
            // The whole cell has to equal a list item, in any case. Text found in neither list is
            // refused rather than taken as no.
            if (yes.contains(t, Qt::CaseInsensitive))
                return true;
            if (no.contains(t, Qt::CaseInsensitive))
                return false;
            throw CellError{QStringLiteral("不是“是”或“否”")};
        }
        case FieldType::DateTime: {
            // fromString() has to match the whole text, so a cell with a time fits none of the
            // date-only formats further down, and a bare date fits none of these.
            for (const char* format :
                 {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"}) {
                const QDateTime when = QDateTime::fromString(t, QString::fromLatin1(format));
                if (when.isValid())
                    return when;
            }
            // A bare date becomes midnight of that day: 2024.5.7 and 20240507 both give 2024-05-07
            // 00:00.
            for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
                const QDate day = QDate::fromString(t, QString::fromLatin1(format));
                if (day.isValid())
                    return QDateTime(day, QTime(0, 0));
            }
            throw CellError{QStringLiteral("不是日期")};
        }
        case FieldType::Picture:
            throw CellError{QStringLiteral("不能导入为图片")};
        }
        return text;
    }

private:
    FieldType m_type;
};

} // namespace

QString ImportRequest::defaultFilter()
{
    return QStringLiteral("表格文件 (*.xls *.xlsx *.csv);;Excel 97-2003 (*.xls);;Excel (*.xlsx);;CSV (*.csv)");
}

SpreadsheetImport::SpreadsheetImport(Database& db, QObject* parent) : QObject(parent), m_db(db)
{
}

QString SpreadsheetImport::failureText()
{
    return QStringLiteral("无效的数据文件,\n请检查EXCEL数据格式是否正确\n是否跟要求一致");
}

QString SpreadsheetImport::failureMessage(const ImportOutcome& outcome)
{
    // A failure without a reason, such as an unreadable file, shows the general text alone; its
    // detail stays in outcome.error.
    if (outcome.reason.isEmpty())
        return failureText();
    return failureText() + QStringLiteral("\n\n") + outcome.reason;
}

ImportOutcome SpreadsheetImport::run(const ImportRequest& request)
{
    const QString file = Prompter::current().openFile(QStringLiteral("打开"), request.folder, request.fileFilter);
    // A default ImportOutcome has the status Cancelled, so callers can tell a closed dialog from a
    // failure.
    if (file.isEmpty())
        return {};
    return importFile(file, request);
}

ImportOutcome SpreadsheetImport::importFile(const QString& filePath, const ImportRequest& request)
{
    ImportOutcome outcome;
    // Only SheetError is turned into an outcome here; a std::logic_error from append() passes
    // through and no message is shown.
    try {
        const Sheet sheet = SheetReader::read(filePath);
        outcome = append(sheet, request);
    } catch (const SheetError& e) {
        outcome.status = ImportOutcome::Status::Failed;
        outcome.error = e.message();
    }
    // Set after append(), whose returned outcome replaces the whole object.
    outcome.file = filePath;
    if (outcome.status == ImportOutcome::Status::Failed) {
        Prompter::current().message(failureTitle(), failureMessage(outcome), Prompter::Icon::Critical);
    } else if (!request.successMessage.isEmpty()) {
        QString text = request.successMessage;
        // A message may leave out either mark. With arg(), a text holding only %2 would get the
        // added count, because arg() fills the lowest mark present.
        text.replace(QLatin1String("%1"), QString::number(outcome.added))
            .replace(QLatin1String("%2"), QString::number(outcome.skipped));
        Prompter::current().message(successTitle(), text, Prompter::Icon::Information);
    }
    return outcome;
}

ImportOutcome SpreadsheetImport::append(const Sheet& sheet, const ImportRequest& request)
{
    ImportOutcome outcome;
    // Stays Failed until the last commit has gone through, so early returns and caught errors need
    // not set it.
    outcome.status = ImportOutcome::Status::Failed;

    // The request comes from code, never from the sheet: a field the table
    // lacks is a programming error, and only known names reach the statement.
    const TableDef* table = Schema::table(request.table);
    if (!table)
        throw std::logic_error("import into a table the schema does not know");
    // Also serves as the check that a field belongs to the table: some calls below drop the
    // converter and want only the throw. Names must match exactly, case included.
    auto converterFor = [table](const QString& field) {
        for (const FieldDef& f : table->fields) {
            if (f.name == field)
                return FieldConverter(f.type);
        }
        throw std::logic_error("import into a field the table does not have");
    };

    struct Source {
        QString field;
        QString header; // as the sheet writes it, for messages
        int column;
        bool skipEmpty;
        QString emptyRefusal;
        FieldConverter converter;
    };
    QList<Source> sources;
    // Collected over all columns, so that one message names every missing one.
    QStringList missing;
    int keyColumn = -1;
    for (const ImportColumn& c : request.columns) {
        const FieldConverter converter = converterFor(c.field);
        // Refused whatever the sheet holds; otherwise the same request could work with one sheet
        // and throw further down for another that lacks the column.
        if (c.field == request.keyField && c.optional)
            throw std::logic_error("the duplicate key column cannot be optional");
        const int column = sheet.column(c.sheetHeader());
        if (column < 0) {
            if (!c.optional)
                missing << c.sheetHeader();
            continue;
        }
        sources.append({c.field, sheet.headers.at(column), column, c.skipEmpty, c.emptyRefusal, converter});
        if (c.field == request.keyField)
            keyColumn = column;
    }
    if (!missing.isEmpty()) {
        outcome.error = QStringLiteral("表中缺少列 %1").arg(missing.join(QStringLiteral(", ")));
        outcome.reason = QStringLiteral("表格中缺少“%1”列。").arg(missing.join(QStringLiteral("”、“")));
        return outcome;
    }
    QVariantMap fixed;
    for (auto it = request.fixedValues.cbegin(); it != request.fixedValues.cend(); ++it) {
        // Only the field name is checked; the value itself is bound as given, without conversion.
        converterFor(it.key());
        fixed.insert(it.key(), it.value());
    }
    // Without either source each row would get the key "", and every row after the first would be
    // skipped as a duplicate.
    if (!request.keyField.isEmpty() && keyColumn < 0 && !fixed.contains(request.keyField))
        throw std::logic_error("the duplicate key is neither a copied column nor a fixed value");

    const int total = int(sheet.rows.size());
    emit progressStarted(total);
    // Emits progressFinished() on every way out from here, exceptions included. Being declared
    // before the transactions, it is destroyed after them.
    struct Finish {
        SpreadsheetImport* self;
        ~Finish() { emit self->progressFinished(); }
    } finish{this};

    // A row the import cannot take: it stops there, and the user is told why.
    struct RowRefused {
        int row;
        QString why;
    };

    // With wholeFile every row goes into this one transaction, kept only when
    // the last row is written.
    std::optional<Transaction> whole;
    if (request.wholeFile)
        whole.emplace(m_db);
    // Declared after `whole`, so that when an exception leaves the function the inner transaction
    // is undone before the outer one.
    std::optional<Transaction> batch;
    int inBatch = 0;
    QString refusal;
    try {
        // One read of the keys already there instead of one query per row.
        QSet<QString> seen;
        if (!request.keyField.isEmpty()) {
            // Both names have passed the schema checks by now. NULLs are left out because
            // toString() would make them "", and a row with an empty key would then count as a
            // duplicate.
            QSqlQuery q = m_db.query(
                QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(request.keyField, request.table));
            while (q.next())
                seen.insert(keyOf(q.value(0).toString()));
        }

        // Statements by the set of fields a row fills (empty cells may leave
        // some at their defaults); each prepared once.
        QHash<QString, QSqlQuery> statements;
        // The callers' field list comes from a sorted map, so equal sets give equal signatures:
        // fields a and b give "INSERT INTO t (a,b) VALUES (:v0, :v1)". Use the returned reference
        // at once, as a later insertion may move the statements.
        auto statementFor = [&](const QStringList& fields) -> QSqlQuery& {
            const QString signature = fields.join(QLatin1Char(','));
            auto it = statements.find(signature);
            if (it == statements.end()) {
                QStringList params;
                for (int i = 0; i < fields.size(); ++i)
                    params << QStringLiteral(":v%1").arg(i);
                it = statements.insert(
                    signature, m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(request.table, signature, params.join(QStringLiteral(", ")))));
            }
            return *it;
        };

        for (int r = 0; r < total; ++r) {
            const QStringList& cells = sheet.rows.at(r);
            const int sheetRow = sheet.rowNumber(r);
            // Runs before the duplicate test, so a row with an empty required cell stops the
            // import even if its key is already known. value() gives "" for a row too short to
            // have the column.
            for (const Source& s : sources) {
                if (!s.emptyRefusal.isEmpty() && cells.value(s.column).trimmed().isEmpty())
                    throw RowRefused{sheetRow, QStringLiteral("第%1行：%2").arg(sheetRow).arg(s.emptyRefusal)};
            }
            if (!request.keyField.isEmpty()) {
                // The sheet's column goes before a fixed value. With a fixed key all rows share
                // one key, so at most one of them is added.
                const QString key =
                    keyOf(keyColumn >= 0 ? cells.value(keyColumn) : fixed.value(request.keyField).toString());
                if (seen.contains(key)) {
                    ++outcome.skipped;
                    emit progressed(r + 1);
                    continue;
                }
                // Noting the key before the write does no harm: if the write is refused the import
                // ends, and no later row is compared with it.
                seen.insert(key);
            }

            // Starting from the fixed values lets a filled cell for the same field replace them.
            QVariantMap byField = fixed;
            for (const Source& s : sources) {
                const QString text = cells.value(s.column);
                // A field left out here keeps its default or its fixed value. Only a text field
                // without skipEmpty takes the blank text.
                if (text.trimmed().isEmpty() && (s.skipEmpty || !s.converter.isText()))
                    continue;
                QVariant value;
                try {
                    value = s.converter.convert(text);
                } catch (const CellError& e) {
                    throw RowRefused{sheetRow, QStringLiteral("第%1行“%2”列的“%3”%4。")
                                                   .arg(sheetRow)
                                                   .arg(s.header, text.trimmed(), e.expected)};
                }
                byField.insert(s.field, value);
            }
            // Not called for a row without values, so the callback cannot make a record out of a
            // blank row. Its result is checked again because it may add fields.
            if (request.completeRow && !byField.isEmpty()) {
                request.completeRow(byField);
                for (auto it = byField.cbegin(); it != byField.cend(); ++it)
                    converterFor(it.key()); // only the table's own fields reach the statement
            }
            QStringList fields;
            QVariantMap values;
            // The position in the map ties name to value: the field at index 2 is bound as v2,
            // which matches the :v2 that statementFor() writes.
            for (auto it = byField.cbegin(); it != byField.cend(); ++it) {
                values.insert(QStringLiteral("v%1").arg(fields.size()), it.value());
                fields << it.key();
            }
            // An INSERT needs at least one field. A blank row gets here when there are no fixed
            // values to fill it.
            if (fields.isEmpty())
                throw RowRefused{sheetRow, QStringLiteral("第%1行没有可导入的内容。").arg(sheetRow)};

            // Opened only when a row is about to be written, so a sheet of nothing but duplicates
            // opens no batch.
            if (!batch)
                batch.emplace(m_db);
            {
                // A savepoint per row: a refused row leaves the transaction
                // usable (PostgreSQL) so the rows before it can be kept.
                Transaction row(m_db);
                try {
                    m_db.exec(statementFor(fields), values);
                } catch (const DbError& e) {
                    throw RowRefused{sheetRow, QStringLiteral("第%1行没有写入：%2").arg(sheetRow).arg(e.message())};
                }
                row.commit();
            }
            ++outcome.added;
            // 1200 added rows are committed at 500, at 1000 and, for the last 200, after the loop.
            // Under wholeFile the first batch stays open to the end.
            if (++inBatch == rowsPerCommit && !whole) {
                batch->commit();
                batch.reset();
                inBatch = 0;
            }
            emit progressed(r + 1);
        }
        // The batch is nested in `whole`, so it has to be committed first.
        if (batch) {
            batch->commit();
            batch.reset();
        }
        if (whole) {
            whole->commit();
            whole.reset();
        }
        outcome.status = ImportOutcome::Status::Done;
    } catch (const RowRefused& e) {
        // The text is also kept in `refusal`, because only a refused row gives the user a reason;
        // a DbError outside a row leaves that empty and the row at 0.
        outcome.row = e.row;
        outcome.error = e.why;
        refusal = e.why;
    } catch (const DbError& e) {
        outcome.error = e.message();
    }
    // Success has reset `whole`, so it is still set only after a failure.
    if (whole) {
        // Nothing of a failed whole-file import is kept.
        batch.reset();
        whole.reset();
        outcome.added = 0;
        if (!refusal.isEmpty())
            outcome.reason = refusal + QStringLiteral("\n整个文件都没有导入，请改正后重新导入。");
        return outcome;
    }
    // After a failure the rows before it stay: the refused row's savepoint is
    // already undone, so what the open batch holds is whole rows only.
    if (batch) {
        try {
            batch->commit();
        } catch (const DbError& e) {
            // These rows were counted but not kept: with 1200 added and 200 in the open batch,
            // 1000 remain.
            outcome.added -= inBatch;
            outcome.error += QLatin1Char('\n') + e.message();
        }
    }
    // Built after the last commit, so the number shown already leaves out rows lost with a failed
    // batch.
    if (!refusal.isEmpty()) {
        const QString before =
            outcome.skipped > 0
                ? QStringLiteral("此行之前已导入 %1 行（跳过已有的 %2 行）").arg(outcome.added).arg(outcome.skipped)
                : QStringLiteral("此行之前已导入 %1 行").arg(outcome.added);
        outcome.reason = refusal + QLatin1Char('\n') + before + QStringLiteral("；此行和后面的行没有导入。");
    }
    return outcome;
}

} // namespace ostrel
