/*
 * Checks that SheetReader turns xlsx, xls and delimited text files into text headers and text
 * rows. Tests that need a file build it in one shared temporary directory, read it back and
 * compare strings. initTestCase runs first and parses a workbook with one cell of each kind into
 * m_cells; the data rows of xlsxCellsAsText then look up one column each, so their tags must equal
 * the headers written there. The last tests call the number and date conversions directly, without
 * a file.
 */
#include "BiffFixture.h"
#include "XlsxFixture.h"
#include "masterdata/spreadsheet/SheetReader.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::XlsxFixture;

class TestSheetReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void xlsxCellsAsText_data();
    void xlsxCellsAsText();
    void xlsxInlineStrings();
    void xlsxSheetIsTheOneNamedLikeTheFile();
    void xlsxMissingSheetIsAnError();
    void blankRowsAndGaps();
    void xlsSheetNamedLikeTheFile();

    void csvEncodingsAndQuoting_data();
    void csvEncodingsAndQuoting();

    void unreadableFiles_data();
    void unreadableFiles();

    void numberText_data();
    void numberText();
    void serialText_data();
    void serialText();

private:
    // A workbook's sheet is looked up by the file's base name, so the name given here also decides
    // which sheet read() wants.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        // Opening with WriteOnly truncates, so a file left by an earlier data row is replaced. The
        // data is flushed when f goes out of scope.
        QFile f(file);
        // A failing QVERIFY returns from this helper only; the calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    // Filled once by initTestCase and only read afterwards.
    Sheet m_cells;
};

void TestSheetReader::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the test functions.
    QVERIFY(m_dir.isValid());
    // One record with a cell of every kind, under the header naming it.
    const QString file = path(QStringLiteral("单元格.xlsx"));
    {
        // The block ends the fixture's life before SheetReader opens the file.
        XlsxFixture book(file);
        book.sheet(QStringLiteral("单元格"));
        // Ties a header to the function that writes its value, so that both land in the same
        // column whatever the order of the list.
        struct Cell {
            const char* header;
            std::function<void(XlsxFixture&, int)> write;
        };
        const QList<Cell> cells{
            {"text", [](XlsxFixture& b, int c) { b.text(1, c, QStringLiteral("O'Brien 商行")); }},
            {"leadingZeros", [](XlsxFixture& b, int c) { b.text(1, c, QStringLiteral("007")); }},
            {"integer", [](XlsxFixture& b, int c) { b.number(1, c, 3); }},
            {"negative", [](XlsxFixture& b, int c) { b.number(1, c, -2.5); }},
            {"binaryNoise", [](XlsxFixture& b, int c) { b.number(1, c, 0.1 + 0.2); }},
            {"phone", [](XlsxFixture& b, int c) { b.number(1, c, 13812345678.0); }},
            {"twoPlaces", [](XlsxFixture& b, int c) { b.number(1, c, 12.5, "0.00"); }},
            {"date",
             [](XlsxFixture& b, int c) { b.dateTime(1, c, QDateTime(QDate(2024, 3, 5), QTime()), "yyyy-mm-dd"); }},
            {"chineseDate",
             [](XlsxFixture& b, int c) {
                 // The quoted characters are literal text in the number format; only the y, m and
                 // d outside the quotes are date fields.
                 b.dateTime(1, c, QDateTime(QDate(2023, 12, 31), QTime()), "yyyy\"年\"m\"月\"d\"日\"");
             }},
            {"builtinDate",
             [](XlsxFixture& b, int c) { b.dateTime(1, c, QDateTime(QDate(2020, 2, 29), QTime()), "m/d/yy"); }},
            {"dateTime",
             [](XlsxFixture& b, int c) {
                 b.dateTime(1, c, QDateTime(QDate(2024, 1, 2), QTime(8, 30, 15)), "yyyy-mm-dd hh:mm:ss");
             }},
            {"time",
             [](XlsxFixture& b, int c) { b.dateTime(1, c, QDateTime(QDate(1899, 12, 31), QTime(17, 45)), "hh:mm"); }},
            {"minutesNotMonth", [](XlsxFixture& b, int c) { b.number(1, c, 0.5, "[h]:mm"); }},
            {"quotedLetters", [](XlsxFixture& b, int c) { b.number(1, c, 42, "0\" days\""); }},
            {"boolean", [](XlsxFixture& b, int c) { b.boolean(1, c, true); }},
        };
        // The list index is the column: header in row 0, value in row 1.
        for (int c = 0; c < cells.size(); ++c) {
            book.text(0, c, QString::fromLatin1(cells.at(c).header));
            cells.at(c).write(book, c);
        }
    }
    m_cells = SheetReader::read(file);
}

// The tag doubles as the header to look up, so a new row here needs a cell of the same name in
// initTestCase.
void TestSheetReader::xlsxCellsAsText_data()
{
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QStringLiteral("O'Brien 商行");
    QTest::newRow("leadingZeros") << QStringLiteral("007");
    QTest::newRow("integer") << QStringLiteral("3");
    QTest::newRow("negative") << QStringLiteral("-2.5");
    // As a double, 0.1 + 0.2 is 0.30000000000000004; the noise in the last digits must not reach
    // the text.
    QTest::newRow("binaryNoise") << QStringLiteral("0.3");
    QTest::newRow("phone") << QStringLiteral("13812345678");
    // The format 0.00 would display 12.50. The text comes from the value, not from its display.
    QTest::newRow("twoPlaces") << QStringLiteral("12.5");
    QTest::newRow("date") << QStringLiteral("2024-03-05");
    // Dates come out as yyyy-MM-dd whatever the cell's own format looks like.
    QTest::newRow("chineseDate") << QStringLiteral("2023-12-31");
    QTest::newRow("builtinDate") << QStringLiteral("2020-02-29");
    QTest::newRow("dateTime") << QStringLiteral("2024-01-02 08:30:15");
    // A format with time fields only gives the time alone, without the day 1899-12-31, and seconds
    // are added.
    QTest::newRow("time") << QStringLiteral("17:45:00");
    // 0.5 of a day is 12 hours. The mm follows an hour field, so it means minutes, and no date may
    // appear.
    QTest::newRow("minutesNotMonth") << QStringLiteral("12:00:00");
    // The d and y of " days" stand inside quotes, so they must not turn 42 into a date.
    QTest::newRow("quotedLetters") << QStringLiteral("42");
    QTest::newRow("boolean") << QStringLiteral("TRUE");
}

void TestSheetReader::xlsxCellsAsText()
{
    QFETCH(QString, expected);
    const QString header = QString::fromLatin1(QTest::currentDataTag());
    // A negative index means that the header was not found; the message then lists the headers
    // that were.
    QVERIFY2(m_cells.column(header) >= 0, qPrintable(m_cells.headers.join(QLatin1Char(','))));
    QCOMPARE(m_cells.rows.size(), 1);
    QCOMPARE(m_cells.cell(0, header), expected);
}

void TestSheetReader::xlsxInlineStrings()
{
    const QString file = path(QStringLiteral("inline.xlsx"));
    {
        XlsxFixture book(file, true);
        book.sheet(QStringLiteral("inline"));
        book.row(0, {QStringLiteral("客户名称"), QStringLiteral("备注")});
        // The characters &, < and > are markup in XML and have to come back as plain text, and the
        // line break must stay inside its cell.
        book.row(1, {QStringLiteral("甲 & 乙 <公司>"), QStringLiteral("第一行\n第二行")});
    }
    const Sheet sheet = SheetReader::read(file);
    QCOMPARE(sheet.headers, (QStringList{QStringLiteral("客户名称"), QStringLiteral("备注")}));
    QCOMPARE(sheet.rows, (QList<QStringList>{{QStringLiteral("甲 & 乙 <公司>"), QStringLiteral("第一行\n第二行")}}));
}

void TestSheetReader::xlsxSheetIsTheOneNamedLikeTheFile()
{
    const QString file = path(QStringLiteral("客户资料.xlsx"));
    {
        XlsxFixture book(file);
        // The wanted sheet is the second one, so taking simply the first sheet would return 不是这里
        // and fail.
        book.sheet(QStringLiteral("说明"));
        book.row(0, {QStringLiteral("不是这里")});
        book.row(1, {QStringLiteral("x")});
        book.sheet(QStringLiteral("客户资料"));
        book.row(0, {QStringLiteral("客户名称")});
        book.row(1, {QStringLiteral("甲")});
    }
    QCOMPARE(SheetReader::sheetNameFor(file), QStringLiteral("客户资料"));
    // The names are expected in workbook order.
    QCOMPARE(SheetReader::sheetNames(file), (QStringList{QStringLiteral("说明"), QStringLiteral("客户资料")}));
    const Sheet sheet = SheetReader::read(file);
    QCOMPARE(sheet.headers, QStringList{QStringLiteral("客户名称")});
    QCOMPARE(sheet.rows, QList<QStringList>{QStringList{QStringLiteral("甲")}});
    // Sheet names match regardless of ASCII case, as the old driver matched them.
    const QString upper = path(QStringLiteral("Goods.xlsx"));
    XlsxFixture::table(upper, QStringLiteral("GOODS"), {{QStringLiteral("a")}, {QStringLiteral("1")}});
    QCOMPARE(SheetReader::read(upper).rows.size(), 1);
}

void TestSheetReader::xlsxMissingSheetIsAnError()
{
    const QString file = path(QStringLiteral("产品.xlsx"));
    XlsxFixture::table(file, QStringLiteral("Sheet1"), {{QStringLiteral("商品编号")}, {QStringLiteral("A1")}});
    // The only sheet is Sheet1, not 产品. Naming it explicitly then reads the same file, which shows
    // that just the choice of sheet failed.
    QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(file));
    QCOMPARE(SheetReader::read(file, QStringLiteral("Sheet1")).rows.size(), 1);
}

void TestSheetReader::blankRowsAndGaps()
{
    const QString file = path(QStringLiteral("gaps.xlsx"));
    {
        XlsxFixture book(file);
        book.sheet(QStringLiteral("gaps"));
        // Headers in row 3 after two empty rows; a record, a blank row, a
        // record with a hole, and a cell right of the last header.
        book.row(2, {QStringLiteral(" 名称 "), QStringLiteral("单位"), QStringLiteral("备注")});
        // The third cell is not written; the record is still expected to be as wide as the
        // headers, with an empty string at the end.
        book.row(3, {QStringLiteral("螺丝"), QStringLiteral("个")});
        // Row index 4 holds only spaces and index 5 is never written. Neither may become a record,
        // so two records remain.
        book.text(4, 0, QStringLiteral("   "));
        book.row(6, {QStringLiteral("螺母"), QString(), QStringLiteral("细牙")});
        // Column 5 has no header above it, so its text is dropped.
        book.text(6, 5, QStringLiteral("表外"));
    }
    const Sheet sheet = SheetReader::read(file);
    // The spaces around 名称 are trimmed, otherwise a lookup by the plain name would miss it.
    QCOMPARE(sheet.headers, (QStringList{QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("备注")}));
    QCOMPARE(sheet.rows, (QList<QStringList>{{QStringLiteral("螺丝"), QStringLiteral("个"), QString()},
                                             {QStringLiteral("螺母"), QString(), QStringLiteral("细牙")}}));
    // An unknown header gives an empty string and no exception.
    QCOMPARE(sheet.cell(1, QStringLiteral("没有这列")), QString());
}

void TestSheetReader::xlsSheetNamedLikeTheFile()
{
    ostrel::test::BiffFixture book(QStringLiteral("客户资料"));
    const QStringList headers{QStringLiteral("客户名称"), QStringLiteral("数量"), QStringLiteral("日期")};
    for (int c = 0; c < headers.size(); ++c)
        book.text(0, c, headers.at(c));
    book.text(1, 0, QStringLiteral("O'Brien 商行"));
    book.number(1, 1, 3);
    // Serial 45356 is 2024-03-05 in the 1900 date system.
    book.date(1, 2, 45356);
    book.text(2, 0, QStringLiteral("甲"));
    // This record gets no date cell, so its third text is expected to be empty.
    book.number(2, 1, 0.1 + 0.2);
    const QString file = path(QStringLiteral("客户资料.xls"));
    QVERIFY(book.save(file));

    const Sheet sheet = SheetReader::read(file);
    QCOMPARE(sheet.headers, headers);
    QCOMPARE(sheet.rows,
             (QList<QStringList>{{QStringLiteral("O'Brien 商行"), QStringLiteral("3"), QStringLiteral("2024-03-05")},
                                 {QStringLiteral("甲"), QStringLiteral("0.3"), QString()}}));

    // The same workbook under another name has no sheet of that name.
    const QString renamed = path(QStringLiteral("产品.xls"));
    // QFile::copy never overwrites, so the new name must not yet exist in the shared directory.
    QVERIFY(QFile::copy(file, renamed));
    QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(renamed));
}

void TestSheetReader::csvEncodingsAndQuoting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");

    // The last record ends in a comma: its phone number is an empty cell, not a missing one.
    const QString text = QStringLiteral("客户名称,联系电话\n甲公司,010-1234\n乙商行,\n");
    const QList<QStringList> plain{{QStringLiteral("甲公司"), QStringLiteral("010-1234")},
                                   {QStringLiteral("乙商行"), QString()}};
    QTest::newRow("utf8") << text.toUtf8() << plain;
    // A byte order mark left in place would become part of the first header, and 客户名称 would no
    // longer match.
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << plain;
    // GB18030 is not among the values of Qt's Encoding enum, so it is requested by name.
    QStringEncoder gb("GB18030");
    QTest::newRow("gb18030") << QByteArray(gb(text)) << plain;
    // chopped(2) removes the last CR and LF, so the final record is ended by the end of the file,
    // right after its comma.
    QTest::newRow("crlf, no final newline")
        << QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n")).chopped(2).toUtf8() << plain;
    // Inside quotes a doubled quote stands for one quote, and commas and line breaks are data, so
    // this is a single record.
    QTest::newRow("quoted")
        << QStringLiteral("客户名称,联系电话\n\"O'Brien, \"\"老王\"\"\",\"第一行\n第二行\"\n").toUtf8()
        << QList<QStringList>{{QStringLiteral("O'Brien, \"老王\""), QStringLiteral("第一行\n第二行")}};
    // Nothing but the content tells the reader that tabs separate the cells here.
    QTest::newRow("tab separated") << QStringLiteral("客户名称\t联系电话\n甲公司\t010-1234\n乙商行\t\n").toUtf8()
                                   << plain;
}

void TestSheetReader::csvEncodingsAndQuoting()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expected);
    const QString file = path(QStringLiteral("客户.csv"));
    writeBytes(file, bytes);
    const Sheet sheet = SheetReader::read(file);
    QCOMPARE(sheet.headers, (QStringList{QStringLiteral("客户名称"), QStringLiteral("联系电话")}));
    QCOMPARE(sheet.rows, expected);
}

void TestSheetReader::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Empty bytes make the test skip writing, so this file does not exist.
    QTest::newRow("missing") << QStringLiteral("没有.xlsx") << QByteArray();
    QTest::newRow("not a zip") << QStringLiteral("坏.xlsx") << QByteArray("这不是工作簿");
    QTest::newRow("not a BIFF file") << QStringLiteral("坏.xls") << QByteArray(600, 'x');
    // The quote opened in the second line runs to the end of the file; this must be an error, not
    // a shortened record.
    QTest::newRow("unclosed quote") << QStringLiteral("坏.csv") << QByteArray("a,b\n\"x,y\n");
}

void TestSheetReader::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = path(name);
    if (!bytes.isEmpty())
        writeBytes(file, bytes);
    QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(file));
}

void TestSheetReader::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("negative whole") << -7.0 << QStringLiteral("-7");
    // 1.1 * 3 is 3.3000000000000003 as a double.
    QTest::newRow("noise") << 1.1 * 3 << QStringLiteral("3.3");
    QTest::newRow("small") << 0.125 << QStringLiteral("0.125");
    // Fifteen digits have to stay written out, as a code in exponent form would be useless.
    QTest::newRow("long code") << 123456789012345.0 << QStringLiteral("123456789012345");
    // 1e20 is beyond a 64-bit integer, so the exponent form is expected.
    QTest::newRow("beyond whole digits") << 1e20 << QStringLiteral("1e+20");
}

void TestSheetReader::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SheetReader::numberText(value), expected);
}

void TestSheetReader::serialText_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("epoch1904");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first day") << 1.0 << false << QStringLiteral("1900-01-01");
    QTest::newRow("before the phantom leap day") << 59.0 << false << QStringLiteral("1900-02-28");
    // The 1900 system counts a 29 February 1900 that never existed, as serial 60. So 59 is 28
    // February, 61 is 1 March, and the offset to real dates differs by one day on either side.
    QTest::newRow("after the phantom leap day") << 61.0 << false << QStringLiteral("1900-03-01");
    QTest::newRow("modern") << 45356.0 << false << QStringLiteral("2024-03-05");
    // The 1904 system counts from 0, so serial 0 is its first day.
    QTest::newRow("1904 system") << 0.0 << true << QStringLiteral("1904-01-01");
    // The fraction is the part of the day gone by: 0.75 * 24 = 18 hours.
    QTest::newRow("with time of day") << 45356.75 << false << QStringLiteral("2024-03-05 18:00:00");
}

void TestSheetReader::serialText()
{
    QFETCH(double, serial);
    QFETCH(bool, epoch1904);
    QFETCH(QString, expected);
    // The kind is DateTime for every row, yet whole serials are expected without a time.
    QCOMPARE(SheetReader::serialText(serial, SheetReader::DateKind::DateTime, epoch1904), expected);
}

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
