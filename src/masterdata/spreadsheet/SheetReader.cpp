/*
 * Reads .xls, .xlsx and .csv tables into text: either a Sheet with headers and records, or plain
 * rows of cells. Both reading paths go through readGrid, which checks the file, chooses a format
 * and lets that format's reader fill a sparse Grid; the Grid then turns itself into the requested
 * result. Cell values become strings before they enter the Grid, with numbers and date serials
 * formatted by numberText and serialText, so callers get the same notation from both workbook
 * formats. Problems with a file or a sheet name are thrown as SheetError with a message fit for
 * the user.
 */
#include "masterdata/spreadsheet/SheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <map>

#include "masterdata/spreadsheet/ZipReader.h"

#include <freexl.h>

namespace ostrel {

namespace {

// Compares sheet names and headers, ignoring case for ASCII letters only: "Name" equals "NAME",
// while "É" and "é" differ. Spaces count, so callers must trim where that matters.
bool sameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x.unicode() < 128 && y.unicode() < 128) {
            if (x.toLower() != y.toLower())
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Cells as they are found, row and column from 0; turned into a Sheet at the end.
class Grid {
public:
    // Empty text is not stored, so a missing map entry is the one form of an empty cell. Negative
    // positions, which splitReference yields for an incomplete reference, are dropped here too.
    // Text of spaces only is stored, which is why the readers of m_cells still test for blanks.
    void set(int row, int column, const QString& text)
    {
        if (row < 0 || column < 0 || text.isEmpty())
            return;
        m_cells[row][column] = text;
    }

    // Works in three passes: find the header row, fix the width from it, then collect the records
    // below. The ordered map makes rows come out from top to bottom whatever order they were set
    // in. A grid without visible text gives an empty Sheet.
    Sheet toSheet() const
    {
        Sheet sheet;
        auto it = m_cells.begin();
        // Leading blank rows carry no headers; the first row with text does.
        while (it != m_cells.end() && allBlank(it->second))
            ++it;
        if (it == m_cells.end())
            return sheet;
        // The last header with text sets the width. With headers in columns 0, 1 and 3 the width
        // is 4: column 2 gets an empty header to keep positions aligned, and cells from column 4
        // on are left out of every record.
        int width = 0;
        for (const auto& [column, text] : it->second) {
            if (!text.trimmed().isEmpty())
                width = column + 1;
        }
        for (int c = 0; c < width; ++c) {
            auto cell = it->second.find(c);
            sheet.headers << (cell == it->second.end() ? QString() : cell->second.trimmed());
        }
        // Every record is filled up to the full width, so a column index found in headers is valid
        // in each row. Header text is trimmed, but record text keeps its spaces.
        for (++it; it != m_cells.end(); ++it) {
            QStringList record;
            record.reserve(width);
            bool blank = true;
            for (int c = 0; c < width; ++c) {
                auto cell = it->second.find(c);
                const QString text = cell == it->second.end() ? QString() : cell->second;
                if (!text.trimmed().isEmpty())
                    blank = false;
                record << text;
            }
            // Blank rows are skipped, so a position in rows says nothing about the place in the
            // file. rowNumbers grows in step with rows and keeps that place counted from 1: a
            // record at grid row 4 is noted as 5.
            if (!blank) {
                sheet.rows << record;
                sheet.rowNumbers << it->first + 1;
            }
        }
        return sheet;
    }

    // Keeps the grid's own positions, unlike toSheet: no row is taken as a header and gaps become
    // empty entries. Text at row 2, column 3 alone gives three rows, the first two empty and the
    // third with four cells. Rows may differ in length, as each ends at its last stored cell.
    QList<QStringList> toRows() const
    {
        QList<QStringList> rows;
        for (const auto& [row, cells] : m_cells) {
            while (rows.size() <= row)
                rows.append(QStringList());
            QStringList& out = rows[row];
            for (const auto& [column, text] : cells) {
                while (out.size() <= column)
                    out.append(QString());
                out[column] = text;
            }
        }
        return rows;
    }

private:
    static bool allBlank(const std::map<int, QString>& row)
    {
        for (const auto& [column, text] : row) {
            if (!text.trimmed().isEmpty())
                return false;
        }
        return true;
    }

    std::map<int, std::map<int, QString>> m_cells;
};

// Shows the file name without its folder. Since it never returns, callers can go on below the
// check as if it had succeeded.
[[noreturn]] void unreadable(const QString& filePath, const QString& why)
{
    throw SheetError(QStringLiteral("无法读取文件 %1：%2").arg(QFileInfo(filePath).fileName(), why));
}

[[noreturn]] void noSheet(const QString& filePath, const QString& sheetName)
{
    throw SheetError(QStringLiteral("文件 %1 中没有名为 %2 的工作表").arg(QFileInfo(filePath).fileName(), sheetName));
}

// --- .xls through FreeXL --------------------------------------------------

class XlsFile {
public:
    // The object owns the FreeXL handle from here until the destructor closes it. Copying is
    // disabled because two owners would close the same handle twice.
    explicit XlsFile(const QString& path) : m_path(path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK)
            unreadable(path, QStringLiteral("不是可读的 Excel 97-2003 工作簿（%1）").arg(rc));
    }
    ~XlsFile()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    QStringList sheetNames() const
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            unreadable(m_path, QStringLiteral("工作表目录损坏"));
        QStringList names;
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                unreadable(m_path, QStringLiteral("工作表目录损坏"));
            // A sheet without a name still gets an entry, because read() uses the position in this
            // list as FreeXL's worksheet index.
            names << QString::fromUtf8(name ? name : "");
        }
        return names;
    }

    // Looks the sheet up by name, and the first match wins. The result holds its own strings, so
    // it stays usable after the workbook is closed.
    Grid read(const QString& sheetName) const
    {
        const QStringList names = sheetNames();
        int index = -1;
        for (int i = 0; i < names.size() && index < 0; ++i) {
            if (sameName(names.at(i), sheetName))
                index = i;
        }
        if (index < 0)
            noSheet(m_path, sheetName);
        // FreeXL reports dimensions and cell values for the active worksheet, so this selection
        // has to come before both.
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
            unreadable(m_path, QStringLiteral("无法打开工作表"));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            unreadable(m_path, QStringLiteral("无法读取工作表大小"));
        Grid grid;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                // A cell that cannot be fetched is left empty and does not end the import.
                if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                    continue;
                grid.set(int(r), int(c), text(value));
            }
        }
        return grid;
    }

private:
    // Cell types not listed here, such as empty cells, give empty text, which Grid::set then
    // leaves out.
    static QString text(const FreeXL_CellValue& value)
    {
        switch (value.type) {
        case FREEXL_CELL_INT:
            return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return SheetReader::numberText(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            return QString::fromUtf8(value.value.text_value);
        case FREEXL_CELL_DATETIME: {
            // FreeXL gives "yyyy-mm-dd hh:mm:ss"; a midnight is a plain date.
            const QString t = QString::fromUtf8(value.value.text_value);
            // "2024-05-01 00:00:00" becomes "2024-05-01", the same form serialText gives a date
            // without a time.
            return t.endsWith(QLatin1String(" 00:00:00")) ? t.left(10) : t;
        }
        default:
            return {};
        }
    }

    QString m_path;
    const void* m_handle = nullptr;
};

// --- .xlsx: zip members parsed with QXmlStreamReader -------------------------

class XlsxFile {
public:
    // Only the workbook's directory is read here, enough to answer sheetNames(). Shared strings
    // and styles wait until read() needs them for cells.
    explicit XlsxFile(const QString& path) : m_path(path), m_zip(path)
    {
        if (!m_zip.open())
            unreadable(path, QStringLiteral("不是可读的 xlsx 工作簿（%1）").arg(m_zip.error()));
        readWorkbook();
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const auto& s : m_sheets)
            names << s.name;
        return names;
    }

    Grid read(const QString& sheetName)
    {
        const SheetEntry* entry = nullptr;
        for (const auto& s : m_sheets) {
            if (!entry && sameName(s.name, sheetName))
                entry = &s;
        }
        if (!entry)
            noSheet(m_path, sheetName);
        // The workbook lists a sheet by name and relationship id; the zip member that holds its
        // cells is found through that id.
        const QString target = m_targets.value(entry->relationId);
        if (target.isEmpty())
            unreadable(m_path, QStringLiteral("找不到工作表 %1 的内容").arg(sheetName));
        // Cells refer to shared strings and styles by index, so both tables must be filled before
        // readSheet runs.
        readSharedStrings();
        readStyles();
        return readSheet(target);
    }

private:
    struct SheetEntry {
        QString name;
        QString relationId;
    };
    enum class Style { Plain, Date, Time, DateTime };

    // With required false, a missing member gives empty data and the caller goes on without it. A
    // member that is present but cannot be read throws in either case.
    QByteArray part(const QString& name, bool required = true)
    {
        QByteArray data;
        if (!required && !m_zip.contains(name))
            return data;
        if (!m_zip.read(name, data))
            unreadable(m_path, m_zip.error());
        return data;
    }

    // QXmlStreamReader also stops at its end condition on malformed input, so each parse loop is
    // followed by this check. Without it a damaged part would pass for a short one.
    void checkXml(const QXmlStreamReader& xml, const QString& name) const
    {
        if (xml.hasError())
            unreadable(m_path, QStringLiteral("%1 格式错误：%2").arg(name, xml.errorString()));
    }

    static QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
    {
        // Relationship ids come with a namespace prefix; compare local names.
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            // Asking for "id" finds "r:id" on a sheet element but not "sheetId", whose whole local
            // name differs. An absent attribute gives an empty string, which callers using toInt()
            // read as 0.
            if (a.name() == name)
                return a.value().toString();
        }
        return {};
    }

    // Parts named in xl/_rels/workbook.xml.rels are relative to xl/ unless absolute.
    static QString resolve(const QString& target)
    {
        // Zip member names have no leading slash: "/xl/worksheets/sheet1.xml" loses its slash, and
        // "worksheets/sheet1.xml" becomes the same name by the prefix.
        if (target.startsWith(QLatin1Char('/')))
            return target.mid(1);
        return QStringLiteral("xl/") + target;
    }

    // Collects the sheets in workbook order, the date system, and then the relationships that lead
    // from sheet ids to zip members.
    void readWorkbook()
    {
        {
            QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("sheet")) {
                    m_sheets.push_back({attribute(xml, QLatin1String("name")), attribute(xml, QLatin1String("id"))});
                } else if (xml.name() == QLatin1String("workbookPr")) {
                    const QString v = attribute(xml, QLatin1String("date1904"));
                    m_epoch1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                }
            }
            checkXml(xml, QStringLiteral("workbook.xml"));
        }
        QXmlStreamReader xml(part(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const QString type = attribute(xml, QLatin1String("Type"));
            const QString target = resolve(attribute(xml, QLatin1String("Target")));
            m_targets.insert(attribute(xml, QLatin1String("Id")), target);
            // Only the end of the type is compared, so the namespace in front of it may vary.
            // Where no such relationship exists, the default part name set at the field stays in
            // force.
            if (type.endsWith(QLatin1String("/sharedStrings")))
                m_sharedStringsPart = target;
            else if (type.endsWith(QLatin1String("/styles")))
                m_stylesPart = target;
        }
        checkXml(xml, QStringLiteral("workbook.xml.rels"));
    }

    // Text of a string item: its runs joined, phonetic guides left out.
    static QString stringItem(QXmlStreamReader& xml)
    {
        QString text;
        // The reader must stand on the item's start element. Remembering that name lets one loop
        // serve both "si" in the shared table and "is" inside a cell, and it leaves the reader on
        // the matching end element.
        const QString end = xml.name().toString();
        // While this is above zero the text belongs to a phonetic guide. Taking it in would add
        // the reading of a word to the word itself.
        int phonetic = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t") && phonetic == 0)
                    text += xml.readElementText();
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }

    void readSharedStrings()
    {
        const QByteArray data = part(m_sharedStringsPart, false);
        if (data.isEmpty())
            return; // a workbook of inline strings and numbers has no table
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            // Each item adds one entry, even when its text is empty, because cells address the
            // table by position.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                m_strings << stringItem(xml);
        }
        checkXml(xml, QStringLiteral("sharedStrings.xml"));
    }

    // Classifies number format ids for which the workbook carries no format code of its own. An id
    // not listed counts as a plain number.
    static Style builtInStyle(int id)
    {
        switch (id) {
        case 14:
        case 15:
        case 16:
        case 17:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 57:
        case 58:
            return Style::Date;
        case 18:
        case 19:
        case 20:
        case 21:
        case 32:
        case 33:
        case 34:
        case 35:
        case 45:
        case 46:
        case 47:
        case 55:
        case 56:
            return Style::Time;
        case 22:
            return Style::DateTime;
        default:
            return Style::Plain;
        }
    }

    // A custom number format shows a date when, outside quoted text, escapes
    // and [colour/locale] brackets, it uses the letters y or d (or m without
    // any hour or second, as in "mmm"), and a time when it uses h or s.
    static Style customStyle(const QString& code)
    {
        // Some results: "yyyy-mm-dd hh:mm" is DateTime, "mmm" is Date, "[h]:mm" is Time because
        // the m stands beside an hour, and "[Red]0.00" is Plain.
        if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            return Style::Plain;
        bool dayOrYear = false, month = false, time = false, quoted = false;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const QChar ch = code.at(i).toLower();
            if (quoted) {
                quoted = ch != QLatin1Char('"');
            } else if (ch == QLatin1Char('"')) {
                quoted = true;
            } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
                // The character after any of these three is literal or a filler, so it is skipped
                // and cannot count as a date letter.
                ++i;
            } else if (ch == QLatin1Char('[')) {
                // [h], [mm], [ss] are elapsed times; other brackets are colours or locales.
                const qsizetype close = code.indexOf(QLatin1Char(']'), i);
                if (close < 0)
                    break;
                const QString inside = code.mid(i + 1, close - i - 1).toLower();
                // True only when the bracket holds one letter repeated: "mm" has 2 m in 2
                // characters and passes, while "red" has 1 r in 3 and does not.
                if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                    && QStringLiteral("hms").contains(inside.at(0)))
                    time = true;
                i = close;
            } else if (ch == QLatin1Char('y') || ch == QLatin1Char('d')) {
                dayOrYear = true;
            } else if (ch == QLatin1Char('m')) {
                month = true;
            } else if (ch == QLatin1Char('h') || ch == QLatin1Char('s')) {
                time = true;
            }
        }
        // An m means months unless hours or seconds appear as well; then it is taken for minutes.
        // A y or d settles the date in either case.
        const bool date = dayOrYear || (month && !time);
        if (date && time)
            return Style::DateTime;
        if (date)
            return Style::Date;
        return time ? Style::Time : Style::Plain;
    }

    void readStyles()
    {
        const QByteArray data = part(m_stylesPart, false);
        if (data.isEmpty())
            return;
        // Filled from the numFmt elements, which a styles part lists ahead of cellXfs, so the
        // codes are known when the xf entries are classified.
        QHash<int, Style> custom;
        QXmlStreamReader xml(data);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("numFmt")) {
                    custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                                  customStyle(attribute(xml, QLatin1String("formatCode"))));
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    // The xf element also occurs in other lists of this part. Cells index the
                    // cellXfs list alone, so counting entries from elsewhere would shift every
                    // style.
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                    // A format defined in the workbook takes precedence over the built-in meaning
                    // of the same id.
                    m_styles << (custom.contains(id) ? custom.value(id) : builtInStyle(id));
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        checkXml(xml, QStringLiteral("styles.xml"));
    }

    // "BC12" → column 54 (from 0), row 11 (from 0); -1 where missing.
    static void splitReference(const QString& ref, int& row, int& column)
    {
        // Letters are digits in base 26 running from 1 to 26: for "BC", B gives 2 and C gives 2 *
        // 26 + 3 = 55, so the column is 54. Starting from 0 makes a missing part end at -1.
        int c = 0, r = 0;
        qsizetype i = 0;
        for (; i < ref.size() && ref.at(i).isLetter(); ++i)
            c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        for (; i < ref.size() && ref.at(i).isDigit(); ++i)
            r = r * 10 + ref.at(i).digitValue();
        column = c - 1;
        row = r - 1;
    }

    // Turns a cell's raw value into text according to its type attribute. A cell without that
    // attribute is a number, and only there does the style decide whether it is shown as a date or
    // time.
    QString cellText(const QString& type, int style, const QString& value) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // A shared string index that is malformed or outside the table gives an empty cell.
            return ok && index >= 0 && index < m_strings.size() ? m_strings.at(index) : QString();
        }
        if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e"))
            return value;
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("d")) {
            const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
            if (!when.isValid())
                return value;
            return when.time() == QTime(0, 0) ? when.date().toString(QStringLiteral("yyyy-MM-dd"))
                                              : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // An empty value also ends here, so cells that carry only formatting come back as empty
        // text and never enter the grid.
        if (!ok)
            return value;
        const Style s = style >= 0 && style < m_styles.size() ? m_styles.at(style) : Style::Plain;
        switch (s) {
        case Style::Date:
            return SheetReader::serialText(number, SheetReader::DateKind::Date, m_epoch1904);
        case Style::Time:
            return SheetReader::serialText(number, SheetReader::DateKind::Time, m_epoch1904);
        case Style::DateTime:
            return SheetReader::serialText(number, SheetReader::DateKind::DateTime, m_epoch1904);
        case Style::Plain:
            break;
        }
        return SheetReader::numberText(number);
    }

    // Walks the sheet as a stream: the start of a cell sets its position, type and style, the
    // inner elements supply the value, and the end of the cell stores it. Formula text is passed
    // over; a formula cell contributes its saved result.
    Grid readSheet(const QString& partName)
    {
        QXmlStreamReader xml(part(partName));
        Grid grid;
        int row = -1, column = -1;
        QString type, value;
        int style = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto name = xml.name();
                if (name == QLatin1String("row")) {
                    const QString r = attribute(xml, QLatin1String("r"));
                    // Row numbers are optional. A row without one follows the previous row, and
                    // the first one lands on 0 because counting starts at -1.
                    row = r.isEmpty() ? row + 1 : r.toInt() - 1;
                    column = -1;
                } else if (name == QLatin1String("c")) {
                    // The default position is the next column in the current row, used when the
                    // cell has no reference. After "C5", a cell without a reference is taken as
                    // D5.
                    int r = row, c = column + 1;
                    const QString ref = attribute(xml, QLatin1String("r"));
                    if (!ref.isEmpty())
                        splitReference(ref, r, c);
                    row = r;
                    column = c;
                    type = attribute(xml, QLatin1String("t"));
                    style = attribute(xml, QLatin1String("s")).toInt();
                    // Without this reset, a cell that has no value would repeat the text of the
                    // one before it.
                    value.clear();
                } else if (name == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (name == QLatin1String("is")) {
                    value = stringItem(xml);
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
                grid.set(row, column, cellText(type, style, value));
            }
        }
        checkXml(xml, partName);
        return grid;
    }

    QString m_path;
    ZipReader m_zip;
    std::vector<SheetEntry> m_sheets;
    // Relationship id to zip member name, already resolved by resolve().
    QHash<QString, QString> m_targets;
    QString m_sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
    QString m_stylesPart = QStringLiteral("xl/styles.xml");
    QStringList m_strings;
    QList<Style> m_styles;
    // Set from workbook.xml before any cell is read; it selects the day from which serialText
    // counts.
    bool m_epoch1904 = false;
};

// --- .csv -----------------------------------------------------------------

QString decodeCsv(const QByteArray& bytes)
{
    // The Stateless flag makes an incomplete character at the end count as an error too. The whole
    // file is decoded before hasError() is asked, so one bad sequence anywhere sends all of it to
    // GB18030.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Not UTF-8: spreadsheets saved on Chinese Windows write the ANSI code page.
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        throw SheetError(QStringLiteral("本机不支持 GB18030 编码"));
    return gb(bytes);
}

// Splits the text in one pass, with a flag for being inside quotes. Separators and line breaks
// inside quotes belong to the field, so a row here is a record and can span several lines of the
// file.
Grid readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, file.errorString());
    const QString text = decodeCsv(file.readAll());
    // Comma unless the first line shows a tab- or semicolon-separated file.
    const QString firstLine = text.left(text.indexOf(QLatin1Char('\n')));
    // Comma is tried first, then tab, then semicolon: "a;b" selects the semicolon, but "a;b,c"
    // stays with the comma. If the text has no line feed, all of it counts as the first line.
    QChar separator = QLatin1Char(',');
    if (!firstLine.contains(separator)) {
        if (firstLine.contains(QLatin1Char('\t')))
            separator = QLatin1Char('\t');
        else if (firstLine.contains(QLatin1Char(';')))
            separator = QLatin1Char(';');
    }
    Grid grid;
    int row = 0, column = 0;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one: "say ""hi""" is read as say
                // "hi".
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == separator) {
            grid.set(row, column++, field);
            field.clear();
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            grid.set(row, column, field);
            field.clear();
            column = 0;
            ++row;
            // Windows line ends are one break; counting both characters would add an empty row
            // after each record.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            field += ch;
        }
    }
    // An open quote at the end has taken in all the separators and lines after it, so the file is
    // refused and no merged field is returned.
    if (quoted)
        unreadable(path, QStringLiteral("引号没有成对"));
    // Stores the last field of a file that does not end in a line break. After a final line break
    // the field is empty and set() ignores it, so no extra row appears.
    grid.set(row, column, field);
    return grid;
}

enum class Format { Xls, Xlsx, Csv };

Format formatOf(const QString& path)
{
    // Lower case lets "LIST.XLSX" match. The content is examined only for suffixes other than
    // those named here.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        return Format::Xlsx;
    if (suffix == QLatin1String("xls"))
        return Format::Xls;
    // A misnamed file: trust its first bytes (a zip is .xlsx, anything else .xls).
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(2) == "PK")
        return Format::Xlsx;
    return Format::Xls;
}

// Run before formatOf so that a missing file, or a folder, is reported as such and not as a
// damaged workbook.
void requireFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        unreadable(path, QStringLiteral("文件不存在或不可读"));
}

} // namespace

// With duplicate headers the first column wins; -1 means there is none. Headers read from a file
// are trimmed, so a name passed with outer spaces does not match them.
int Sheet::column(const QString& header) const
{
    for (int i = 0; i < headers.size(); ++i) {
        if (sameName(headers.at(i), header))
            return i;
    }
    return -1;
}

// The row is an index into rows, not a number from rowNumbers. An unknown header or a row out of
// range gives empty text, which looks the same as an empty cell; use column() to tell them apart.
QString Sheet::cell(int row, const QString& header) const
{
    const int c = column(header);
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows.at(row).size())
        return {};
    return rows.at(row).at(c);
}

QString SheetReader::sheetNameFor(const QString& filePath)
{
    // Only the last suffix is removed: "a.b.xlsx" gives "a.b". The one-argument read() therefore
    // expects a worksheet named like its file.
    return QFileInfo(filePath).completeBaseName();
}

Sheet SheetReader::read(const QString& filePath)
{
    return read(filePath, sheetNameFor(filePath));
}

namespace {
// The sheet name is ignored for .csv, which holds a single table. For workbooks an unknown name
// throws.
Grid readGrid(const QString& filePath, const QString& sheetName)
{
    requireFile(filePath);
    switch (formatOf(filePath)) {
    case Format::Csv:
        return readCsv(filePath);
    case Format::Xlsx: {
        XlsxFile book(filePath);
        return book.read(sheetName);
    }
    case Format::Xls:
        return XlsFile(filePath).read(sheetName);
    }
    return {};
}
} // namespace

Sheet SheetReader::read(const QString& filePath, const QString& sheetName)
{
    return readGrid(filePath, sheetName).toSheet();
}

QList<QStringList> SheetReader::readRows(const QString& filePath, const QString& sheetName)
{
    return readGrid(filePath, sheetName).toRows();
}

QStringList SheetReader::sheetNames(const QString& filePath)
{
    requireFile(filePath);
    switch (formatOf(filePath)) {
    case Format::Csv:
        // A .csv has no sheet names, so it is presented as one sheet named after the file, as the
        // one-argument read() assumes.
        return {sheetNameFor(filePath)};
    case Format::Xlsx:
        return XlsxFile(filePath).sheetNames();
    case Format::Xls:
        return XlsFile(filePath).sheetNames();
    }
    return {};
}

QString SheetReader::numberText(double value)
{
    // Infinity and NaN have no useful cell text and come out empty.
    if (!std::isfinite(value))
        return {};
    // Whole numbers as integers (codes and phone numbers stored as numbers);
    // others at the 15 significant digits a spreadsheet shows, which hides
    // binary noise such as 0.30000000000000004.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // 0.1 + 0.2 gives "0.3" here, while 12345.0 has already left above as "12345". Whole numbers
    // from 1e15 up also arrive here and may be written with an exponent, as in "1e+15".
    return QString::number(value, 'g', 15);
}

QString SheetReader::serialText(double serial, DateKind kind, bool epoch1904)
{
    // A number that cannot be a date in this range is shown as a number, so -1 in a date-formatted
    // cell stays "-1".
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return numberText(serial);
    // Rounding to whole seconds comes before the split into days, so a carry reaches the date.
    // 0.333333333 is 28799.99997 seconds and becomes 08:00:00, where cutting off would give
    // 07:59:59.
    qint64 seconds = qRound64(serial * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // A time-formatted serial of a day or more keeps its date: 1.5 in the 1900 system gives
    // "1900-01-01 12:00:00".
    if (kind == DateKind::Time && days == 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // The 1900 system counts a 29 February 1900 that never was: serials
    // before it start a day later.
    QDate epoch = epoch1904 ? QDate(1904, 1, 1) : (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    // In the 1900 system serial 59 counts from 31 December and gives 1900-02-28; serial 61 counts
    // from 30 December and gives 1900-03-01.
    const QDate date = epoch.addDays(days);
    // A date format drops any time of day, and the other kinds omit a time of exactly midnight.
    if (kind == DateKind::Date || seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace ostrel
