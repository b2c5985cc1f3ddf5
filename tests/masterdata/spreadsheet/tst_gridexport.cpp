/*
 * Exports a small goods model through GridExport into a temporary folder and checks the result
 * from three sides: the workbook read back with SheetReader, the sheet's raw XML, and the messages
 * and openings recorded along the way. The usual path is goodsModel(), then allColumns(), then an
 * export call on the object exporter() builds. Its opener only records into m_opened, so no
 * spreadsheet program starts. A ScriptedPrompter is made before each export and catches messages
 * without being passed in. init() resets the shared members before every test function and every
 * data row.
 */
#include "masterdata/spreadsheet/GridExport.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "masterdata/spreadsheet/ZipReader.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A grid with titles holding blanks and cells of every kind, including texts
// a spreadsheet would take for formulas if they were typed in.
std::unique_ptr<QStandardItemModel> goodsModel()
{
    auto model = std::make_unique<QStandardItemModel>(2, 6);
    // The first title holds a plain blank and the second a full-width one (U+3000), so both kinds
    // are covered where a layout strips titles.
    model->setHorizontalHeaderLabels({s("商品 编号"), s("名　称"), s("售价"), s("数量"), s("备注"), s("日期")});
    // "007" would lose its zeros as a number. The missing date at the end of the second row is why
    // that row reads back with five cells, not six.
    const QList<QList<QVariant>> rows{
        {s("P 001"), s("=1+1"), 12.5, 3, s("+86 138"), QDate(2024, 3, 5)},
        {s("007"), s("@home"), -4.25, 0, s("-5"), QVariant()},
    };
    for (int r = 0; r < rows.size(); ++r) {
        // Values go in as typed variants, so 12.5 stays a double and "-5" a string; the export can
        // tell them apart only by that.
        for (int c = 0; c < rows.at(r).size(); ++c)
            model->setData(model->index(r, c), rows.at(r).at(c), Qt::EditRole);
    }
    return model;
}

// Takes the columns in model order with no view involved, so hidden or moved sections play no part
// here.
ExportGrid allColumns(QStandardItemModel* model)
{
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns << c;
    return ExportGrid::fromModel(model, columns);
}

// Keeps what reading back as text hides: there the number 3 and the text "3" look the same.
struct RawCell {
    QString type; // the cell's t attribute: "s" for a string, empty for a number
    bool formula = false;
};

// The cells of the first sheet as stored, by reference ("B2").
QHash<QString, RawCell> rawCells(const QString& file)
{
    ZipReader zip(file);
    QHash<QString, RawCell> cells;
    QByteArray xml;
    // An unreadable file gives an empty hash. Callers have to check for that, since a loop over no
    // cells would pass without testing anything.
    if (!zip.open() || !zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), xml))
        return cells;
    QXmlStreamReader reader(xml);
    QString current;
    // A cell's start tag comes before its formula child, so current still names the owning cell
    // when an "f" turns up. Broken XML also ends the loop, leaving the cells gathered so far.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("c")) {
            current = reader.attributes().value(QLatin1String("r")).toString();
            cells[current].type = reader.attributes().value(QLatin1String("t")).toString();
        } else if (reader.name() == QLatin1String("f")) {
            cells[current].formula = true;
        }
    }
    return cells;
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void init();

    void layouts_data();
    void layouts();
    void sheetNamesKeepWhatASheetCanCarry_data();
    void sheetNamesKeepWhatASheetCanCarry();
    void numbersStayNumbersAndTextNeverFormulas();
    void emptyListToWpsWritesNothing();
    void emptyListToExcelWritesTheTitles();
    void whereNothingOpensTheFileTheUserIsTold();
    void unwritableFolderIsReported();
    void filesAreNewAndWrittenWhole();
    void gridOfAViewIsItsVisibleColumnsInScreenOrder();

private:
    GridExport exporter();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir and is replaced along with it.
    QString m_folder;
    // One entry per opener call, in call order; the file name is empty when a program is brought
    // up without a file.
    QList<QPair<QString, GridExport::Target>> m_opened;
    bool m_openerSucceeds = true;
};

void TestGridExport::init()
{
    // Replacing the old QTemporaryDir deletes its folder with everything in it, so no workbook
    // carries over to the next test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is set; the folder is not made here. The export has to create it, and
    // unwritableFolderIsReported() needs the path free to put a file there.
    m_folder = m_dir->filePath(s("导出"));
    m_opened.clear();
    m_openerSucceeds = true;
}

GridExport TestGridExport::exporter()
{
    GridExport e(m_folder);
    // The lambda reads m_openerSucceeds when it is called, not when it is installed, and records
    // the request even if it then answers false.
    e.setOpener([this](const QString& file, GridExport::Target target) {
        m_opened.append({file, target});
        return m_openerSucceeds;
    });
    return e;
}

void TestGridExport::layouts_data()
{
    QTest::addColumn<GridExport::Layout>("layout");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QList<QStringList>>("expected");

    const QStringList first{s("P 001"), s("=1+1"), s("12.5"), s("3"), s("+86 138"), s("2024-03-05")};
    // Stops at "-5": the empty date leaves no sixth cell to read back.
    const QStringList second{s("007"), s("@home"), s("-4.25"), s("0"), s("-5")};
    QTest::newRow("excel: titles without blanks")
        << GridExport::Layout::Excel << s("商品资料")
        << QList<QStringList>{{s("商品编号"), s("名称"), s("售价"), s("数量"), s("备注"), s("日期")}, first, second};
    // The title stands in the third cell, C1, so its row reads back with two empty strings in
    // front. Column titles move down to row 2 and the data starts in row 3.
    QTest::newRow("statistics: title row above")
        << GridExport::Layout::Statistics << s("销售汇总")
        << QList<QStringList>{{QString(), QString(), s("销售汇总 2024年3月")},
                              {s("商品编号"), s("名称"), s("售价"), s("数量"), s("备注"), s("日期")},
                              first,
                              second};
    QTest::newRow("wps: titles as shown")
        << GridExport::Layout::Wps << s("商品资料")
        << QList<QStringList>{{s("商品 编号"), s("名　称"), s("售价"), s("数量"), s("备注"), s("日期")}, first, second};
}

void TestGridExport::layouts()
{
    QFETCH(GridExport::Layout, layout);
    QFETCH(QString, sheetName);
    QFETCH(QList<QStringList>, expected);
    auto model = goodsModel();
    ScriptedPrompter prompter;
    GridExport e = exporter();
    const ExportGrid grid = allColumns(model.get());

    GridExport::Result result;
    // Each layout is reached through its own public call. Only the statistics one takes a title
    // apart from the sheet name.
    switch (layout) {
    case GridExport::Layout::Excel:
        result = e.toExcel(grid, s("商品资料"));
        break;
    case GridExport::Layout::Statistics:
        result = e.toExcelWithTitle(grid, s("销售汇总 2024年3月"), s("销售汇总"));
        break;
    case GridExport::Layout::Wps:
        result = e.toWps(grid, s("商品资料"));
        break;
    }

    QVERIFY(result.written);
    QVERIFY(result.opened);
    QCOMPARE(QFileInfo(result.file).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    QCOMPARE(SheetReader::sheetNames(result.file), QStringList{sheetName});
    QCOMPARE(SheetReader::readRows(result.file, sheetName), expected);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0).first, result.file);
    // The statistics layout is opened as Excel too; only the Wps layout asks for the other target.
    QCOMPARE(m_opened.at(0).second,
             layout == GridExport::Layout::Wps ? GridExport::Target::Wps : GridExport::Target::Excel);
    QVERIFY(prompter.shown().isEmpty());
}

void TestGridExport::numbersStayNumbersAndTextNeverFormulas()
{
    auto model = goodsModel();
    ScriptedPrompter prompter;
    const GridExport::Result result = exporter().toExcel(allColumns(model.get()), s("商品资料"));
    const QHash<QString, RawCell> cells = rawCells(result.file);
    // Without this an unreadable workbook would pass the formula loop below.
    QVERIFY(!cells.isEmpty());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it->formula, qPrintable(it.key()));
    // Numbers (售价, 数量) carry no type; texts that look like formulas or numbers are strings.
    for (const char* number : {"C2", "D2", "C3", "D3"})
        QVERIFY2(cells.value(s(number)).type.isEmpty(), number);
    // Row 1 holds the titles, so model row 0 is sheet row 2: B2 is "=1+1", E2 "+86 138", B3
    // "@home", E3 "-5" and A3 "007".
    for (const char* text : {"B2", "E2", "B3", "E3", "A3"})
        QCOMPARE(cells.value(s(text)).type, s("s"));
    // A date is a number with a date format, read back as a date.
    QVERIFY(cells.value(s("F2")).type.isEmpty());
}

void TestGridExport::emptyListToWpsWritesNothing()
{
    auto model = goodsModel();
    // Removing the rows leaves the six column titles, so the grid is empty of data but not of
    // columns.
    model->removeRows(0, model->rowCount());
    ScriptedPrompter prompter;
    const GridExport::Result result = exporter().toWps(allColumns(model.get()), s("商品资料"));
    QVERIFY(!result.written);
    QVERIFY(result.file.isEmpty());
    // WPS is still brought up, with no file.
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0).first, QString());
    QCOMPARE(m_opened.at(0).second, GridExport::Target::Wps);
    // Hidden files are listed as well, to catch a leftover temporary one. A folder that was never
    // made also lists as empty.
    QVERIFY(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(prompter.shown().isEmpty());
}

// The sheet is named after the window; what a sheet name cannot hold is replaced or cut.
void TestGridExport::sheetNamesKeepWhatASheetCanCarry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("a title") << s("送货统计报表(车牌)") << s("送货统计报表(车牌)");
    // Each refused sign becomes one underscore of its own, so the closing "]?*" turns into three.
    QTest::newRow("signs a sheet refuses") << s("进货/退货:对账[3月]?*") << s("进货_退货_对账_3月___");
    // 40 characters are cut to the 31 a sheet name may have.
    QTest::newRow("longer than a sheet takes") << QString(40, QChar(0x8D27)) << QString(31, QChar(0x8D27));
    // Quotes at the ends are dropped, not replaced by underscores.
    QTest::newRow("quoted") << s("'客户'") << s("客户");
    QTest::newRow("nothing") << QString() << s("数据导出");
}

void TestGridExport::sheetNamesKeepWhatASheetCanCarry()
{
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    auto model = goodsModel();
    ScriptedPrompter prompter;
    const GridExport::Result result = exporter().toExcel(allColumns(model.get()), name);
    QVERIFY(result.written);
    QCOMPARE(SheetReader::sheetNames(result.file), QStringList{sheet});
}

// Unlike the WPS export, an empty list still gives a workbook here, holding the title row alone.
void TestGridExport::emptyListToExcelWritesTheTitles()
{
    auto model = goodsModel();
    model->removeRows(0, model->rowCount());
    ScriptedPrompter prompter;
    const GridExport::Result result = exporter().toExcel(allColumns(model.get()), s("商品资料"));
    QVERIFY(result.written);
    QCOMPARE(SheetReader::readRows(result.file, s("商品资料")),
             QList<QStringList>{QStringList({s("商品编号"), s("名称"), s("售价"), s("数量"), s("备注"), s("日期")})});
}

void TestGridExport::whereNothingOpensTheFileTheUserIsTold()
{
    auto model = goodsModel();
    ScriptedPrompter prompter;
    m_openerSucceeds = false;
    // A failed opening does not undo the export: the file stays, and the single message names its
    // path so the user can find it.
    const GridExport::Result result = exporter().toExcel(allColumns(model.get()), s("商品资料"));
    QVERIFY(result.written);
    QVERIFY(!result.opened);
    QVERIFY(QFileInfo::exists(result.file));
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY2(prompter.lastText().contains(QDir::toNativeSeparators(result.file)), qPrintable(prompter.lastText()));
}

void TestGridExport::unwritableFolderIsReported()
{
    // The exports "folder" is a plain file, so nothing can be written below it.
    QFile blocker(m_folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto model = goodsModel();
    ScriptedPrompter prompter;
    const GridExport::Result result = exporter().toExcel(allColumns(model.get()), s("商品资料"));
    QVERIFY(!result.written);
    // With no file written the opener is not called, and the one message is about the failed
    // writing.
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).title, s("错误提示"));
    QCOMPARE(prompter.shown().at(0).icon, Prompter::Icon::Critical);
}

void TestGridExport::filesAreNewAndWrittenWhole()
{
    auto model = goodsModel();
    ScriptedPrompter prompter;
    GridExport e = exporter();
    // "/" and "?" cannot stand in a file name, so each becomes an underscore. Both exports use the
    // same name on purpose: the second must get a file of its own.
    const GridExport::Result one = e.toExcel(allColumns(model.get()), s("商品/资料?"));
    const GridExport::Result two = e.toExcel(allColumns(model.get()), s("商品/资料?"));
    QVERIFY(one.written && two.written);
    QVERIFY(one.file != two.file);
    QVERIFY(QFileInfo(one.file).fileName().startsWith(s("商品_资料_")));
    // Only the finished workbooks are left in the folder, no temporary files.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Writing over an existing file replaces it whole.
    model->removeRows(1, 1);
    // No sheet name is given, so the sheet gets the default one. One title row and one remaining
    // goods row make 2; a leftover of the old content would show as a third.
    GridExport::write(one.file, allColumns(model.get()), GridExport::Layout::Excel);
    QCOMPARE(SheetReader::readRows(one.file, s("数据导出")).size(), 2);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestGridExport::gridOfAViewIsItsVisibleColumnsInScreenOrder()
{
    auto model = goodsModel();
    QTableView view;
    view.setModel(model.get());
    view.setColumnHidden(1, true);              // 名称 hidden
    // moveSection() counts visual positions, and hidden sections keep theirs. The order becomes 2,
    // 0, 1, 3, 4, 5, and without the hidden 1 it is 2, 0, 3, 4, 5.
    view.horizontalHeader()->moveSection(2, 0); // 售价 dragged to the front
    const ExportGrid grid = ExportGrid::fromView(view);
    QStringList titles;
    for (const ExportColumn& c : grid.columns)
        titles << c.title;
    // Titles keep their blanks in the grid; stripping them is left to the layout.
    QCOMPARE(titles, (QStringList{s("售价"), s("商品 编号"), s("数量"), s("备注"), s("日期")}));
    QCOMPARE(grid.rowCount, 2);
    // Values are asked for by row and come back typed: a double for the price, a string for "007".
    QCOMPARE(grid.columns.at(0).value(0), QVariant(12.5));
    QCOMPARE(grid.columns.at(1).value(1), QVariant(s("007")));
}

// QTableView is a widget and needs the QApplication this macro creates.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
