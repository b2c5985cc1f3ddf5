/*
 * Turns a grid into a one-sheet .xlsx workbook and hands the file to a spreadsheet program. An
 * ExportGrid is built first from a model or a table view, as column titles plus functions that
 * fetch a cell when asked. The public export methods differ only in layout, target and title and
 * meet in run(), which picks a file name, calls write() and then the opener. write() drives one
 * Writer in a fixed order: sheet, titles, records, close. Failures travel as ExportError; run()
 * turns them into a message, while a direct caller of write() must catch them.
 */
#include "masterdata/spreadsheet/GridExport.h"

#include "widgets/GridValue.h"
#include "widgets/Prompter.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <system_error>

#include <xlsxwriter.h>

namespace ostrel {

namespace {

// Longest text a cell may hold.
constexpr int maxCellText = 32767;

QString withoutBlanks(const QString& title)
{
    // isSpace() also covers tabs, line breaks and the full-width space, so a title spread out as
    // "单 价" or broken over two lines becomes "单价".
    QString out;
    out.reserve(title.size());
    for (QChar ch : title) {
        if (!ch.isSpace())
            out += ch;
    }
    return out;
}

// Width in spreadsheet character units: a CJK character takes two.
int displayWidth(const QString& text)
{
    // "单价A" gives 2 + 2 + 1 = 5.
    int width = 0;
    for (QChar ch : text)
        width += ch.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

lxw_datetime toLxw(const QDateTime& when)
{
    // Milliseconds become a fraction of the second: 30 s and 250 ms are passed as 30.25.
    const QDate d = when.date();
    const QTime t = when.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// One workbook being written; every libxlsxwriter call goes through here.
class Writer {
public:
    explicit Writer(const QString& file) : m_file(file)
    {
        m_book = workbook_new(QFile::encodeName(file).constData());
        if (!m_book)
            throw ExportError(QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(file)));
        // The workbook owns its formats and frees them in workbook_close(), so they are held here
        // as plain pointers and never freed.
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    }
    ~Writer()
    {
        if (m_book)
            workbook_close(m_book); // only after an error: the file is discarded anyway
    }
    // A copy would close the same workbook a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void addSheet(const QString& name)
    {
        // libxlsxwriter returns null for a sheet name it refuses, such as one over 31 characters,
        // so write() passes the name through sheetNameFor() first.
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!m_sheet)
            throw ExportError(QStringLiteral("无法添加工作表"));
    }

    void text(int row, int column, const QString& value)
    {
        if (value.isEmpty())
            return;
        // A string cell is never evaluated, whatever character it starts with.
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                     value.left(maxCellText).toUtf8().constData(), nullptr));
        // Measured on the uncut text; close() caps the column width anyway.
        widen(column, displayWidth(value));
    }

    void value(int row, int column, const QVariant& v)
    {
        // An empty value writes no cell at all, so the column keeps the width its other cells
        // need.
        if (!v.isValid() || v.isNull())
            return;
        if (v.typeId() == QMetaType::Bool) {
            check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), v.toBool(), nullptr));
        } else if (GridValue::isNumeric(v)) {
            const double d = v.toDouble();
            // A workbook cell cannot hold infinity or NaN as a number; the cell stays blank.
            if (!std::isfinite(d))
                return;
            check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), d, nullptr));
            // Fifteen significant digits hide binary noise: 0.1 + 0.2 is measured as "0.3", three
            // characters.
            widen(column, int(QString::number(d, 'g', 15).size()));
        } else if (v.typeId() == QMetaType::QDate) {
            if (!v.toDate().isValid())
                return;
            lxw_datetime when = toLxw(v.toDate().startOfDay());
            check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when, m_date));
            widen(column, 10);
        } else if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return;
            lxw_datetime when = toLxw(dt);
            // A time of exactly 00:00 counts as a plain date: it shows as 2024-05-07 with width
            // 10, while one second later the full form needs 19.
            const bool midnight = dt.time() == QTime(0, 0);
            check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when,
                                           midnight ? m_date : m_dateTime));
            widen(column, midnight ? 10 : 19);
        } else {
            text(row, column, v.toString());
        }
    }

    void close()
    {
        // The widths are complete only after the last cell and must be set before
        // workbook_close(), which writes the file. Two units of padding are added within 8 to 60:
        // a date column gets 10 + 2 = 12, a one-digit column 8, a very long text 60.
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
            worksheet_set_column(m_sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), qBound(8, it.value() + 2, 60),
                                 nullptr);
        lxw_workbook* book = m_book;
        // workbook_close() frees the workbook even when it fails, so the pointer is cleared first;
        // otherwise the destructor would close it again after the throw below.
        m_book = nullptr;
        const lxw_error rc = workbook_close(book);
        if (rc != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("写入 %1 失败：%2")
                                  .arg(QDir::toNativeSeparators(m_file), QString::fromUtf8(lxw_strerror(rc))));
    }

private:
    // One refused cell gives up the whole workbook, so an export is never reported as written with
    // cells dropped by an error.
    void check(lxw_error rc)
    {
        if (rc != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("写入单元格失败：%1").arg(QString::fromUtf8(lxw_strerror(rc))));
    }
    void widen(int column, int width)
    {
        // value() gives 0 for a column not seen yet, so its first non-empty cell sets the width.
        if (width > m_widths.value(column))
            m_widths[column] = width;
    }

    QString m_file;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    QHash<int, int> m_widths;
};

QVariant cellValue(const QAbstractItemModel* model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    // The edit value comes first because it usually keeps its type, so a number stays a number;
    // the display role is often formatted text.
    QVariant v = index.data(Qt::EditRole);
    if (!v.isValid())
        v = index.data(Qt::DisplayRole);
    if (!v.isValid()) {
        // A tick column shows only a check box.
        const QVariant check = index.data(Qt::CheckStateRole);
        // A partly checked box is exported as false, since only Qt::Checked compares equal.
        if (check.isValid())
            v = check.toInt() == Qt::Checked;
    }
    return v;
}

} // namespace

ExportGrid ExportGrid::fromModel(QAbstractItemModel* model, const QList<int>& columns)
{
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    ExportGrid grid;
    // Taken after the fetch loop, because rowCount() covers only the rows a lazy model has loaded
    // so far.
    grid.rowCount = model->rowCount();
    for (int column : columns) {
        // The function keeps the model pointer and reads the cell only during the export. The
        // model must therefore outlive the grid, and its rows must not change in between, as
        // rowCount was fixed above.
        grid.columns.append({model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                             [model, column](int row) { return cellValue(model, row, column); }});
    }
    return grid;
}

ExportGrid ExportGrid::fromView(const QTableView& view)
{
    QList<int> columns;
    const QHeaderView* header = view.horizontalHeader();
    // Walking visual positions keeps columns the user has dragged in their new places: with column
    // 2 moved to the front of 0 and 1, the list is 2, 0, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && !view.isColumnHidden(logical))
            columns << logical;
    }
    return fromModel(view.model(), columns);
}

GridExport::GridExport(const QString& exportsFolder) : m_folder(exportsFolder), m_opener(desktopOpener())
{
}

// No value and an empty function differ: without a value the desktop opener is used, while an
// empty function is kept and makes run() skip opening.
GridExport::GridExport(const QString& exportsFolder, const std::optional<Opener>& opener)
    : m_folder(exportsFolder), m_opener(opener ? *opener : desktopOpener())
{
}

GridExport::Result GridExport::toExcel(const ExportGrid& grid, const QString& name)
{
    return run(grid, Layout::Excel, {}, name, Target::Excel);
}

GridExport::Result GridExport::toExcelWithTitle(const ExportGrid& grid, const QString& title, const QString& name)
{
    return run(grid, Layout::Statistics, title, name, Target::Excel);
}

GridExport::Result GridExport::toWps(const ExportGrid& grid, const QString& name)
{
    return run(grid, Layout::Wps, {}, name, Target::Wps);
}

GridExport::Result GridExport::run(const ExportGrid& grid, Layout layout, const QString& title, const QString& name,
                                   Target target)
{
    Result result;
    if (layout == Layout::Wps && grid.rowCount == 0) {
        // An empty list still brings up the spreadsheet program, with nothing in it.
        if (m_opener)
            m_opener(QString(), target);
        // `written` stays false and `file` empty, so the caller can tell that no workbook was
        // made.
        return result;
    }
    try {
        if (!QDir().mkpath(m_folder))
            throw ExportError(QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(m_folder)));
        result.file = uniqueFileName(m_folder, name);
        write(result.file, grid, layout, title, name);
    } catch (const ExportError& e) {
        Prompter::current().message(QStringLiteral("错误提示"), QStringLiteral("导出失败：\n") + e.message(),
                                    Prompter::Icon::Critical);
        // A fresh Result, because result.file may already hold a name under which nothing was
        // saved.
        return Result{};
    }
    // From here the export counts as written, even when no program can open the file.
    result.written = true;
    if (m_opener) {
        result.opened = m_opener(result.file, target);
        if (!result.opened) {
            Prompter::current().message(QStringLiteral("信息"),
                                        QStringLiteral("没有找到可以打开表格文件的程序。\n导出的文件保存在：\n")
                                            + QDir::toNativeSeparators(result.file),
                                        Prompter::Icon::Information);
        }
    }
    return result;
}

QString GridExport::sheetNameFor(const QString& name)
{
    static const QRegularExpression refused(QStringLiteral("[:\\\\/?*\\[\\]\\x00-\\x1f]"));
    QString sheet = QString(name).replace(refused, QStringLiteral("_")).trimmed();
    while (sheet.startsWith(QLatin1Char('\'')))
        sheet.remove(0, 1);
    // Cut before the trailing apostrophes are removed, since the cut itself can leave one at the
    // end; a sheet name may neither start nor end with one.
    sheet.truncate(31);
    while (sheet.endsWith(QLatin1Char('\'')))
        sheet.chop(1);
    return sheet.isEmpty() ? QStringLiteral("数据导出") : sheet;
}

void GridExport::write(const QString& file, const ExportGrid& grid, Layout layout, const QString& title,
                       const QString& sheetName)
{
    const QFileInfo target(file);
    // The workbook is written beside its final place and renamed into it, so a
    // full disk or a crash never leaves a cut-off file under the real name.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temp.open())
        throw ExportError(QStringLiteral("无法在 %1 写入文件：%2")
                              .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()));
    // Only the handle is released. The file and its name remain, and libxlsxwriter writes to it by
    // name.
    temp.close();
    {
        // The inner block ends the Writer before the rename. After an error it also closes the
        // workbook before `temp` deletes the file.
        Writer writer(temp.fileName());
        writer.addSheet(sheetNameFor(sheetName));
        int titleRow = 0;
        if (layout == Layout::Statistics) {
            // Cell C1; like any text, the title also widens its column.
            writer.text(0, 2, title);
            titleRow = 1;
        }
        for (int c = 0; c < grid.columns.size(); ++c) {
            const QString& t = grid.columns.at(c).title;
            writer.text(titleRow, c, layout == Layout::Wps ? t : withoutBlanks(t));
        }
        // Rows count from 0 here: with a title above, titleRow is 1 and the first record goes to
        // index 2, the spreadsheet's row 3.
        for (int r = 0; r < grid.rowCount; ++r) {
            for (int c = 0; c < grid.columns.size(); ++c)
                writer.value(titleRow + 1 + r, c, grid.columns.at(c).value(r));
        }
        writer.close();
    }
    // This rename replaces an existing target, which QFile::rename() would refuse. The UTF-16
    // paths keep Chinese names intact.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw ExportError(QStringLiteral("无法保存 %1：%2")
                              .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(error.message())));
    // Until this point every throw leaves auto-removal on, so the temporary file is deleted. Now
    // the workbook lives under its final name and there is nothing left to remove.
    temp.setAutoRemove(false);
}

QString GridExport::uniqueFileName(const QString& folder, const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = QString(name).replace(unsafe, QStringLiteral("_")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("数据导出");
    base += QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
    const QDir dir(folder);
    QString candidate = dir.filePath(base + QStringLiteral(".xlsx"));
    // The time stamp is exact only to the second; a second export of 供应商 within it becomes
    // 供应商_20240507_093000_2.xlsx.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    return candidate;
}

GridExport::Opener GridExport::desktopOpener()
{
    return [](const QString& file, Target target) {
        if (target == Target::Wps) {
            // The first program found decides the result, even if it fails to start. With neither
            // installed, a written file falls through to the desktop's handler.
            for (const QString& program : {QStringLiteral("et"), QStringLiteral("wps")}) {
                const QString path = QStandardPaths::findExecutable(program);
                if (!path.isEmpty())
                    return QProcess::startDetached(path, file.isEmpty() ? QStringList() : QStringList{file});
            }
        }
        // Without a file there is nothing to hand to the desktop.
        if (file.isEmpty())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
}

} // namespace ostrel
