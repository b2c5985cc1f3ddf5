/*
 * Builds small reports in memory and checks the pages they produce: which rows land on which page,
 * where each item sits in millimetres, and what text or image it carries. A Layout made of bands
 * and a DataSource go into a Report, prepare() turns them into a PreparedReport, and the tests
 * look up the placed items there by object name. Many tests start from listLayout() and change its
 * bands by index, so the order of that list matters to them. Each test builds its own layout and
 * report, so none relies on another having run first.
 */
#include "report/Report.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

using namespace ostrel::report;

namespace {

// The rectangle is in millimetres, measured from the top left of the band and not of the page. The
// object's kind keeps its default, so lines and pictures are built by hand in the tests that need
// them.
LayoutObject text(const QString& name, const QRectF& r, const QString& content)
{
    LayoutObject o;
    o.name = name;
    o.rect = r;
    o.text = content;
    return o;
}

// The name comes last and is optional because just the data band of listLayout() needs one;
// COUNT(Lines) and the messages of checkReferences() refer to it.
Band band(BandKind kind, double height, QList<LayoutObject> objects, const QString& name = {})
{
    Band b;
    b.name = name;
    b.kind = kind;
    b.heightMm = height;
    b.objects = std::move(objects);
    return b;
}

// 100 x 100 mm paper, 10 mm margins. Page header 10, column header 5, rows 10, page footer 10,
// summary 5: the body runs from y 25 to y 80, so five rows fit on a page and the summary fits
// exactly under a fifth row.
Layout listLayout()
{
    Layout l;
    l.page.widthMm = 100;
    l.page.heightMm = 100;
    l.page.marginLeftMm = l.page.marginTopMm = l.page.marginRightMm = l.page.marginBottomMm = 10;
    // Tests reach these bands by position: 0 title, 1 page header, 2 column header, 3 data, 4
    // summary, 5 page footer. Inserting a band at 4 moves the summary to 5, so a change to the
    // summary by index has to come before the insert.
    l.bands = {
        band(BandKind::ReportTitle, 0, {}),
        band(BandKind::PageHeader, 10, {text(QStringLiteral("hdr"), QRectF(0, 0, 80, 10), QStringLiteral("送货单"))}),
        band(BandKind::ColumnHeader, 5, {text(QStringLiteral("colhdr"), QRectF(0, 0, 80, 5), QStringLiteral("名称"))}),
        band(BandKind::MasterData, 10,
             {text(QStringLiteral("cell"), QRectF(0, 0, 40, 10), QStringLiteral("[sdbst.\"n\"]"))},
             QStringLiteral("Lines")),
        band(BandKind::Summary, 5,
             {text(QStringLiteral("total"), QRectF(0, 0, 40, 5), QStringLiteral("[SUM(sdbst.\"n\")]"))}),
        band(BandKind::PageFooter, 10,
             {text(QStringLiteral("pf"), QRectF(0, 0, 40, 5), QStringLiteral("第[Page#]页 共[TotalPages#]页")),
              text(QStringLiteral("pagesum"), QRectF(40, 0, 40, 5), QStringLiteral("[SUM(sdbst.\"n\")]"))}),
    };
    // This ties the data band to its source by name. It must match the name numbers() gives its
    // DataSource, or the band finds no rows.
    l.bands[3].source = QStringLiteral("sdbst");
    return l;
}

// Makes n rows holding 1 to n in field n. A row's text is then also its position, which lets the
// tests prove order and completeness and work out the sums.
DataSource numbers(int n)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({{QStringLiteral("n"), i}});
    // The field list is given explicitly because with n = 0 there is no row to take field names
    // from. The check for unknown fields in missingSourceIsWarnedNotFatal() depends on n being
    // known even then.
    return DataSource::fromRows(QStringLiteral("sdbst"), rows, {QStringLiteral("n")});
}

// The layout is taken by value, so a test can pass a changed copy or leave it out for the plain
// list.
PreparedReport prepareList(int rows, Layout l = listLayout())
{
    Report r;
    r.setLayout(l);
    r.bindSource(numbers(rows));
    return r.prepare();
}

// Positions are compared with a tolerance of 0.1 mm, which absorbs rounding in unit conversion but
// still catches an item misplaced by a visible amount.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.1;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. The column names there must match the names and types in that
// test's QFETCH lines.
class TestReportPrepare : public QObject {
    Q_OBJECT

private slots:
    void paginates_data();
    void paginates();
    void placesAtExactMillimetres();
    void rowsGrowWithWrappedText();
    void veryTallTextNeverOverlapsFooter();
    void fixedRowsPadWithBlankRows_data();
    void fixedRowsPadWithBlankRows();
    void labelSheetInColumns();
    void masterFooterFollowsRows();
    void lastRowKeepsWithTotals_data();
    void lastRowKeepsWithTotals();
    void titleOnFirstPageAboveHeader();
    void overridesLeaveLayoutUnchanged();
    void hiddenCellsOfFixedSheet();
    void missingSourceIsWarnedNotFatal();
    void sourcesFromQueryAndModel();
    void pictureSetAtRunTime();
};

void TestReportPrepare::paginates_data()
{
    QTest::addColumn<int>("rows");
    // Holds the expected number of data rows for each page in turn, so the length of the list is
    // also the expected page count.
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("summaryPage");

    // An empty source still gives one page, with headers, footer and a summary of 0 but no data
    // row.
    QTest::newRow("no rows") << 0 << QList<int>{0} << 0;
    QTest::newRow("one row") << 1 << QList<int>{1} << 0;
    QTest::newRow("exactly one page") << 5 << QList<int>{5} << 0;
    QTest::newRow("one more row") << 6 << QList<int>{5, 1} << 1;
    // The second page's rows end at 75 and the 5 mm summary ends at 80, exactly the limit, so no
    // third page may appear.
    QTest::newRow("two full pages") << 10 << QList<int>{5, 5} << 1;
    QTest::newRow("eleven") << 11 << QList<int>{5, 5, 1} << 2;
}

void TestReportPrepare::paginates()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, summaryPage);

    const PreparedReport p = prepareList(rows);
    QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
    QCOMPARE(p.pages.size(), rowsPerPage.size());
    const int total = int(p.pages.size());
    // Runs on across the pages, so a row that is lost, repeated or out of order at a page break
    // fails the comparison below.
    int n = 0;
    int sumAll = 0;
    for (int i = 0; i < total; ++i) {
        const PreparedPage& pg = p.pages.at(i);
        const QStringList cells = pg.textsOf(QStringLiteral("cell"));
        QCOMPARE(cells.size(), rowsPerPage.at(i));
        int pageSum = 0;
        for (const QString& c : cells) {
            QCOMPARE(c.toInt(), ++n); // every row once, in order
            pageSum += c.toInt();
        }
        sumAll += pageSum;
        // Headers on every page; column header only on pages that carry rows or start them.
        QCOMPARE(pg.textsOf(QStringLiteral("hdr")).size(), 1);
        // The conditional operator binds more loosely than the or, so this reads as (rows on the
        // page, or first page) ? 1 : 0. The first page keeps its column header even with no rows.
        QCOMPARE(pg.textsOf(QStringLiteral("colhdr")).size(), rowsPerPage.at(i) > 0 || i == 0 ? 1 : 0);
        // The first footer already has to show the final page count, so [TotalPages#] cannot be
        // settled while the pages are still being filled.
        QCOMPARE(pg.textsOf(QStringLiteral("pf")), QStringList{QStringLiteral("第%1页 共%2页").arg(i + 1).arg(total)});
        // The page footer sums the rows of its own page.
        QCOMPARE(pg.textsOf(QStringLiteral("pagesum")), QStringList{QString::number(pageSum)});
        // Nothing reaches into the page footer, which sits at the bottom of the body.
        for (const PlacedItem& it : pg.items) {
            // Footer items are held to their fixed top edge at 80. The other items must end at or
            // above it, with 1e-6 allowed for floating-point error since a full page ends exactly
            // there.
            if (it.objectName == u"pf" || it.objectName == u"pagesum")
                QVERIFY(near(it.rect.top(), 80));
            else
                QVERIFY2(it.rect.bottom() <= 80 + 1e-6, qPrintable(it.objectName));
        }
    }
    QCOMPARE(n, rows);
    for (int i = 0; i < total; ++i)
        QCOMPARE(p.pages.at(i).textsOf(QStringLiteral("total")).size(), i == summaryPage ? 1 : 0);
    // The summary uses the same SUM expression as the page footer but covers the whole run. With
    // six rows the footers show 15 and 6, and the summary shows 21.
    QCOMPARE(p.pages.at(summaryPage).textsOf(QStringLiteral("total")), QStringList{QString::number(sumAll)});
}

void TestReportPrepare::placesAtExactMillimetres()
{
    // Fractional margins and offsets show up any rounding to whole millimetres. The page is still
    // 100 mm high, so the body now runs from 23.3 to 80 and still holds five rows.
    Layout l = listLayout();
    l.page.marginLeftMm = 12.7;
    l.page.marginTopMm = 8.3;
    l.bands[1].objects.append(text(QStringLiteral("shdno"), QRectF(41.3, 2.2, 30.5, 4.4), QStringLiteral("A0009")));
    LayoutObject line;
    line.name = QStringLiteral("rule");
    line.kind = ObjectKind::Line;
    // A rectangle of zero height describes a horizontal line. Its end points are checked through
    // the placed item's line member further down.
    line.rect = QRectF(0, 9.5, 70, 0);
    l.bands[1].objects.append(line);
    // Seven rows are enough to force a second page, which the checks on page index 1 need.
    const PreparedReport p = prepareList(7, l);
    // The object was named in lower case, so this lookup also proves that names match regardless
    // of case.
    const PlacedItem* no = p.pages.at(1).itemsNamed(QStringLiteral("SHDNO")).value(0);
    QVERIFY(no);
    // Page position is margin plus offset in the band: 12.7 + 41.3 = 54.0 across and 8.3 + 2.2 =
    // 10.5 down.
    QVERIFY(near(no->rect.left(), 54.0));
    QVERIFY(near(no->rect.top(), 10.5));
    QVERIFY(near(no->rect.width(), 30.5));
    QVERIFY(near(no->rect.height(), 4.4));
    const PlacedItem* rule = p.pages.at(0).itemsNamed(QStringLiteral("rule")).value(0);
    // The line sits at 8.3 + 9.5 = 17.8 and runs from the left margin at 12.7 to 12.7 + 70 = 82.7.
    QVERIFY(near(rule->line.x1(), 12.7) && near(rule->line.y1(), 17.8) && near(rule->line.x2(), 82.7));
    // Second page: rows restart right under page and column header.
    const PlacedItem* firstRow = p.pages.at(1).itemsNamed(QStringLiteral("cell")).value(0);
    QVERIFY(near(firstRow->rect.top(), 8.3 + 15));
    QVERIFY(near(firstRow->rect.left(), 12.7));
}

void TestReportPrepare::rowsGrowWithWrappedText()
{
    Layout l = listLayout();
    // This refers to the band inside l, so the edits below change the layout itself. They have to
    // be finished before setLayout() receives it.
    Band& data = l.bands[3];
    // Growth takes two settings here: the band may become taller, and the cell may wrap its text.
    data.canGrow = true;
    data.objects[0].wordWrap = true;
    data.objects[0].text = QStringLiteral("[sdbst.\"name\"]");
    LayoutObject price = text(QStringLiteral("price"), QRectF(40, 0, 40, 10), QStringLiteral("9.50"));
    price.frame.left = price.frame.right = price.frame.bottom = true;
    data.objects.append(price);
    Report r;
    r.setLayout(l);
    // Far too long for one line in a 40 mm cell, while the short names around it fit and should
    // leave their rows at 10 mm.
    const QString longName = QStringLiteral("不锈钢内六角圆柱头螺钉 M6x20 全螺纹 镀锌 高强度 十二点九级 五百只装");
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), {{{QStringLiteral("name"), QStringLiteral("短")}},
                                                                {{QStringLiteral("name"), longName}},
                                                                {{QStringLiteral("name"), QStringLiteral("短")}}}));
    const PreparedReport p = r.prepare();
    const auto cells = p.pages.at(0).itemsNamed(QStringLiteral("cell"));
    const auto prices = p.pages.at(0).itemsNamed(QStringLiteral("price"));
    QCOMPARE(cells.size(), 3);
    QVERIFY(near(cells[0]->rect.height(), 10));
    // The exact height depends on the font in use, so the test asks just for clear growth beyond
    // the 10 mm design height.
    QVERIFY2(cells[1]->rect.height() > 10.5, qPrintable(QString::number(cells[1]->rect.height())));
    // The grown row pushes the next one down, and its other cells stretch with it.
    QVERIFY(near(cells[2]->rect.top(), cells[1]->rect.bottom()));
    QVERIFY(near(prices[1]->rect.height(), cells[1]->rect.height()));
    QVERIFY(near(prices[0]->rect.height(), 10));
}

// One row holds more text than the 55 mm body can show. Such a row must neither run into the
// footer nor send the layout into an endless run of pages, and the row after it must still print.
void TestReportPrepare::veryTallTextNeverOverlapsFooter()
{
    Layout l = listLayout();
    l.bands[3].canGrow = true;
    l.bands[3].objects[0].wordWrap = true;
    Report r;
    r.setLayout(l);
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), {{{QStringLiteral("n"), 1}},
                                                                {{QStringLiteral("n"), QString(3000, QChar(u'长'))}},
                                                                {{QStringLiteral("n"), 3}}}));
    const PreparedReport p = r.prepare();
    QVERIFY(p.pages.size() >= 2);
    // The upper bound catches a tall row that keeps being moved on to fresh pages without ever
    // being placed.
    QVERIFY(p.pages.size() <= 4);
    QStringList seen;
    for (const PreparedPage& pg : p.pages) {
        for (const PlacedItem& it : pg.items) {
            if (it.objectName != u"pf" && it.objectName != u"pagesum")
                QVERIFY2(it.rect.bottom() <= 80 + 1e-6, qPrintable(QString::number(it.rect.bottom())));
        }
        seen += pg.textsOf(QStringLiteral("cell"));
    }
    // Three texts for three rows: the oversized row counts as one placed item and is not repeated
    // on the pages that follow.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), QStringLiteral("3"));
}

void TestReportPrepare::fixedRowsPadWithBlankRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");

    QTest::newRow("no rows: one page of blank rows") << 0 << 1;
    QTest::newRow("fewer than the form") << 2 << 1;
    // Four rows fill the form exactly, and no extra page of blank rows may follow.
    QTest::newRow("exactly the form") << 4 << 1;
    QTest::newRow("one more") << 5 << 2;
}

void TestReportPrepare::fixedRowsPadWithBlankRows()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    Layout l = listLayout();
    // Each page now carries a form of four rows, 4 x 6 = 24 mm, well within the 55 mm body. The
    // page break therefore comes from fixedRows and not from lack of space.
    l.bands[3].fixedRows = 4;
    l.bands[3].heightMm = 6;
    l.bands[3].objects[0].frame.bottom = true;
    l.bands[3].objects[0].rect.setHeight(6);
    const PreparedReport p = prepareList(rows, l);
    QCOMPARE(p.pages.size(), pages);
    for (int i = 0; i < pages; ++i) {
        const auto cells = p.pages.at(i).itemsNamed(QStringLiteral("cell"));
        QCOMPARE(cells.size(), 4); // always four ruled rows on the form
        for (int k = 0; k < 4; ++k) {
            // Numbers the form's rows across pages. With five rows, page index 1 starts at 1 * 4 +
            // 0 + 1 = 5, which has data, and rows 6 to 8 are expected blank.
            const int row = i * 4 + k + 1;
            QCOMPARE(cells[k]->text, row <= rows ? QString::number(row) : QString());
            QVERIFY(near(cells[k]->rect.top(), 25 + 6 * k));
            // Blank rows keep their frame, so the ruled form looks the same whether or not a row
            // has data.
            QVERIFY(cells[k]->frame.bottom);
        }
    }
}

void TestReportPrepare::labelSheetInColumns()
{
    // A4 sheet of 3 x 20 labels, 63.5 x 13 mm, 2.5 mm apart.
    Layout l;
    l.page.marginLeftMm = 7;
    l.page.marginTopMm = 15;
    l.page.marginRightMm = 7;
    l.page.marginBottomMm = 10;
    // On A4 the margins leave 297 - 15 - 10 = 272 mm, which takes twenty 13 mm rows (260) but not
    // a twenty-first (273). Three columns of twenty make the 60 labels expected on the first page.
    Band labels = band(BandKind::MasterData, 13,
                       {text(QStringLiteral("mc"), QRectF(1, 1, 60, 5), QStringLiteral("[tmbdst.\"名称\"]"))});
    labels.source = QStringLiteral("tmbdst");
    labels.columns = 3;
    labels.columnWidthMm = 63.5;
    labels.columnGapMm = 2.5;
    l.bands = {labels};
    Report r;
    r.setLayout(l);
    QList<QVariantMap> rows;
    // One label more than a sheet holds, so the last one must open a second page.
    for (int i = 1; i <= 61; ++i)
        rows.append({{QStringLiteral("名称"), QStringLiteral("商品%1").arg(i)}});
    r.bindSource(DataSource::fromRows(QStringLiteral("tmbdst"), rows));
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.size(), 2);
    const auto cells = p.pages.at(0).itemsNamed(QStringLiteral("mc"));
    QCOMPARE(cells.size(), 60);
    // Samples the first row, the first label of the second row and the last label on the sheet.
    for (int k : {0, 1, 2, 3, 59}) {
        QCOMPARE(cells[k]->text, QStringLiteral("商品%1").arg(k + 1));
        // Labels run left to right, then down. The column step is 63.5 + 2.5 = 66 mm, and the
        // extra 1 is the text's offset in its label. Label index 59 is column 2, row 19, at left
        // 140 and top 263.
        QVERIFY(near(cells[k]->rect.left(), 7 + 1 + (k % 3) * 66.0));
        QVERIFY(near(cells[k]->rect.top(), 15 + 1 + (k / 3) * 13.0));
    }
    QCOMPARE(p.pages.at(1).textsOf(QStringLiteral("mc")), QStringList{QStringLiteral("商品61")});
}

void TestReportPrepare::masterFooterFollowsRows()
{
    Layout l = listLayout();
    // Index 4 puts the footer between the data band and the summary. COUNT takes the band's name,
    // Lines, and not the name of its source.
    l.bands.insert(4, band(BandKind::MasterFooter, 5,
                           {text(QStringLiteral("mf"), QRectF(0, 0, 40, 5), QStringLiteral("共[COUNT(Lines)]行"))}));
    const PreparedReport p = prepareList(3, l);
    const PlacedItem* mf = p.pages.at(0).itemsNamed(QStringLiteral("mf")).value(0);
    const PlacedItem* total = p.pages.at(0).itemsNamed(QStringLiteral("total")).value(0);
    QVERIFY(mf && total);
    QCOMPARE(mf->text, QStringLiteral("共3行"));
    // Three 10 mm rows end at 55, so the footer starts right there instead of at the bottom of the
    // page, and the summary follows at 60.
    QVERIFY(near(mf->rect.top(), 25 + 30));
    QVERIFY(near(total->rect.top(), 25 + 30 + 5));
}

// Totals that do not fit under the last row take that row to the next page with them: a page
// never carries the totals alone, and every row still prints once.
void TestReportPrepare::lastRowKeepsWithTotals_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("footerHeight"); // master footer; 0 for none
    QTest::addColumn<QList<int>>("rowsPerPage");

    // The summary is 10 mm here: five rows fill the body, four leave room for it.
    QTest::newRow("totals fit under four") << 4 << 0.0 << QList<int>{4};
    // Five rows end at 75 and a 10 mm summary would end at 85, past the limit of 80, so the fifth
    // row moves on with it.
    QTest::newRow("five rows fill the page") << 5 << 0.0 << QList<int>{4, 1};
    QTest::newRow("two full pages") << 10 << 0.0 << QList<int>{5, 4, 1};
    // The 5 mm footer alone would still fit under the fifth row, ending at 80, but the summary
    // after it would not. Both must move together with that row, which shows they are treated as
    // one block.
    QTest::newRow("with a master footer") << 5 << 5.0 << QList<int>{4, 1};
    QTest::newRow("footer and summary fit") << 3 << 5.0 << QList<int>{3};
}

void TestReportPrepare::lastRowKeepsWithTotals()
{
    QFETCH(int, rows);
    QFETCH(double, footerHeight);
    QFETCH(QList<int>, rowsPerPage);
    Layout l = listLayout();
    // Index 4 is still the summary at this point; after the insert below it would be the master
    // footer.
    l.bands[4].heightMm = 10;
    if (footerHeight > 0)
        l.bands.insert(4, band(BandKind::MasterFooter, footerHeight,
                               {text(QStringLiteral("mf"), QRectF(0, 0, 40, 5), QStringLiteral("合计"))}));
    const PreparedReport p = prepareList(rows, l);
    QCOMPARE(p.pages.size(), rowsPerPage.size());
    int n = 0;
    for (int i = 0; i < p.pages.size(); ++i) {
        const QStringList cells = p.pages.at(i).textsOf(QStringLiteral("cell"));
        QCOMPARE(cells.size(), rowsPerPage.at(i));
        for (const QString& c : cells)
            QCOMPARE(c.toInt(), ++n);
        const bool last = i == p.pages.size() - 1;
        QCOMPARE(p.pages.at(i).textsOf(QStringLiteral("total")).size(), last ? 1 : 0);
        if (footerHeight > 0)
            QCOMPARE(p.pages.at(i).textsOf(QStringLiteral("mf")).size(), last ? 1 : 0);
        // The page with the totals shows its rows under the column header.
        QCOMPARE(p.pages.at(i).textsOf(QStringLiteral("colhdr")).size(), 1);
    }
    QCOMPARE(n, rows);
}

void TestReportPrepare::titleOnFirstPageAboveHeader()
{
    Layout l = listLayout();
    // The title's 5 mm shift the first page's body to 30 to 80, which still holds exactly five
    // rows. Later pages have no title, so their header returns to the top margin at 10.
    l.bands[0].heightMm = 5;
    l.bands[0].objects = {text(QStringLiteral("gsmc"), QRectF(0, 0, 80, 5), QStringLiteral("公司"))};
    const PreparedReport p = prepareList(12, l);
    QCOMPARE(p.pages.size(), 3);
    QCOMPARE(p.pages.at(0).textsOf(QStringLiteral("gsmc")), QStringList{QStringLiteral("公司")});
    QVERIFY(p.pages.at(1).itemsNamed(QStringLiteral("gsmc")).isEmpty());
    QVERIFY(near(p.pages.at(0).itemsNamed(QStringLiteral("gsmc")).value(0)->rect.top(), 10));
    QVERIFY(near(p.pages.at(0).itemsNamed(QStringLiteral("hdr")).value(0)->rect.top(), 15));
    QVERIFY(near(p.pages.at(0).itemsNamed(QStringLiteral("cell")).value(0)->rect.top(), 30));
    QVERIFY(near(p.pages.at(1).itemsNamed(QStringLiteral("hdr")).value(0)->rect.top(), 10));
    QCOMPARE(p.pages.at(0).textsOf(QStringLiteral("cell")).size(), 5);
}

void TestReportPrepare::overridesLeaveLayoutUnchanged()
{
    const Layout original = listLayout();
    Report r;
    r.setLayout(original);
    r.bindSource(numbers(2));
    // The setters take names in any letter case and return whether the object exists, as the
    // failed call on an unknown name below confirms.
    QVERIFY(r.setText(QStringLiteral("HDR"), QStringLiteral("收据")));
    QVERIFY(r.setVisible(QStringLiteral("ColHdr"), false));
    QVERIFY(r.setDisplayFormat(QStringLiteral("cell"), QStringLiteral("%2.2n")));
    QVERIFY(r.setPrintable(QStringLiteral("total"), false));
    QVERIFY(!r.setText(QStringLiteral("nosuch"), QStringLiteral("x")));
    QVERIFY(!r.hasObject(QStringLiteral("nosuch")));

    // Overrides are kept apart from the layout: layout() still equals what was loaded, while
    // effectiveLayout() shows the layout with the overrides applied.
    QCOMPARE(r.layout(), original);
    const Layout eff = r.effectiveLayout();
    QCOMPARE(eff.findObject(QStringLiteral("hdr"))->text, QStringLiteral("收据"));
    QVERIFY(!eff.findObject(QStringLiteral("colhdr"))->visible);

    // The page is held by value, so it stays valid once the report returned by prepare() is gone.
    const PreparedPage pg = r.prepare().pages.at(0);
    QCOMPARE(pg.textsOf(QStringLiteral("hdr")), QStringList{QStringLiteral("收据")});
    QVERIFY(pg.itemsNamed(QStringLiteral("colhdr")).isEmpty());
    QCOMPARE(pg.textsOf(QStringLiteral("cell")), (QStringList{QStringLiteral("1.00"), QStringLiteral("2.00")}));
    // A non-printable object is still placed and merely marked, whereas an invisible one, like the
    // column header above, is left out of the page.
    QVERIFY(!pg.itemsNamed(QStringLiteral("total")).value(0)->printable);

    // Loading again (or clearing) drops every override of the earlier print.
    r.setLayout(original);
    // The rows bound earlier are still there without binding them again: a new layout drops the
    // overrides but keeps the data sources.
    const PreparedPage again = r.prepare().pages.at(0);
    QCOMPARE(again.textsOf(QStringLiteral("hdr")), QStringList{QStringLiteral("送货单")});
    QCOMPARE(again.textsOf(QStringLiteral("cell")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

void TestReportPrepare::hiddenCellsOfFixedSheet()
{
    // A sheet of named cells on one band without a source: the caller hides cells past a count.
    Layout l;
    Band sheet = band(BandKind::MasterData, 270, {});
    for (int k = 1; k <= 60; ++k)
        sheet.objects.append(text(QStringLiteral("mc%1").arg(k), QRectF(((k - 1) % 3) * 63, ((k - 1) / 3) * 13, 60, 12),
                                  QStringLiteral("[tmbdst.\"名称\"]")));
    l.bands = {sheet};
    Report r;
    r.setLayout(l);
    DataSource products =
        DataSource::fromRows(QStringLiteral("tmbdst"), {{{QStringLiteral("名称"), QStringLiteral("螺丝")}},
                                                        {{QStringLiteral("名称"), QStringLiteral("螺母")}}});
    // Rows count from zero, so this selects the second product. A band without a source prints
    // once and its fields read the source's current row, so every visible cell shows that product.
    products.setCurrentRow(1);
    r.bindSource(products);
    // Hides cells 8 to 60, which leaves the seven counted at the end.
    for (int k = 8; k <= 60; ++k)
        QVERIFY(r.setVisible(QStringLiteral("MC%1").arg(k), false));
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.size(), 1);
    int shown = 0;
    for (const PlacedItem& it : p.pages.at(0).items) {
        QCOMPARE(it.text, QStringLiteral("螺母"));
        ++shown;
    }
    QCOMPARE(shown, 7);
}

void TestReportPrepare::missingSourceIsWarnedNotFatal()
{
    Report r;
    r.setLayout(listLayout());
    // No source is bound yet. The report still yields its one page with no data rows, and the
    // missing name turns up in the warnings.
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.size(), 1);
    QVERIFY(p.pages.at(0).textsOf(QStringLiteral("cell")).isEmpty());
    QVERIFY(p.warnings.join(u' ').contains(QStringLiteral("sdbst")));

    // The designer's check sees objects on bands that print no row too.
    Layout l = listLayout();
    l.bands[3].objects.append(text(QStringLiteral("spec"), QRectF(40, 0, 20, 10), QStringLiteral("[sdbst.\"规格\"]")));
    l.bands[4].objects.append(text(QStringLiteral("broken"), QRectF(40, 0, 20, 5), QStringLiteral("[1 + ]")));
    r.setLayout(l);
    r.bindSource(numbers(0));
    // prepare() reports problems in what it evaluates while printing, so with no rows the bad
    // field in the data band goes unnoticed. checkReferences() goes through the layout itself and
    // finds it.
    QVERIFY(!r.prepare().warnings.join(u' ').contains(QStringLiteral("规格"))); // no row printed it
    const QStringList problems = r.checkReferences();
    QCOMPARE(problems.size(), 2);
    // Problems come in band order, so the cell in the data band precedes the one in the summary.
    QVERIFY(problems.at(0).startsWith(QStringLiteral("spec: unknown field \"规格\"")));
    QVERIFY(problems.at(1).startsWith(QStringLiteral("broken: cannot read")));
    r.unbindSource(QStringLiteral("SDBST"));
    QVERIFY(r.checkReferences().join(u'\n').contains(QStringLiteral("band Lines: unknown data source \"sdbst\"")));

    Report empty;
    // A failed load returns false and names the given report in the error text. The report stays
    // unloaded, and preparing it gives no pages instead of failing.
    QVERIFY(!empty.loadFromData("not json", QStringLiteral("Corvane格式(套打)")));
    QVERIFY(empty.errorString().contains(QStringLiteral("Corvane格式(套打)")));
    QVERIFY(!empty.isLoaded());
    QVERIFY(empty.prepare().pages.isEmpty());
}

void TestReportPrepare::sourcesFromQueryAndModel()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report-source"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table shdsp (spid integer, 名称 text, 金额 real)")));
        // The rows go in out of order so that the sorted select is what decides row 0. The null
        // amount must arrive as null and not as 0.
        QVERIFY(q.exec(QStringLiteral("insert into shdsp values (2, '螺母', 1.5), (1, '螺丝', null), (3, '垫片', 2)")));
        QVERIFY(q.exec(QStringLiteral("select * from shdsp order by spid")));
        const DataSource s = DataSource::fromQuery(QStringLiteral("sdbst"), q);
        QCOMPARE(s.rowCount(), 3);
        QCOMPARE(s.fields(), (QStringList{QStringLiteral("spid"), QStringLiteral("名称"), QStringLiteral("金额")}));
        QCOMPARE(s.value(0, s.fieldIndex(QStringLiteral("名称"))).toString(), QStringLiteral("螺丝"));
        QVERIFY(s.value(0, s.fieldIndex(QStringLiteral("金额"))).isNull());
        QCOMPARE(s.fieldIndex(QStringLiteral("SPID")), 0);

        // A query already positioned on a row (the selected note) starts there.
        QVERIFY(q.exec(QStringLiteral("select * from shdsp order by spid")));
        // Two steps place the query on the second of three rows. fromQuery() then takes that row
        // and the one after it, which gives 2; after a fresh exec() it reads all three.
        QVERIFY(q.next() && q.next());
        QCOMPARE(DataSource::fromQuery(QStringLiteral("x"), q).rowCount(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("report-source"));

    QStandardItemModel model(2, 2);
    // The header labels become the field names, which is how the layout's reference to n finds the
    // second column.
    model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("n")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("甲")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("7")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("乙")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("8")));
    Report r;
    r.setLayout(listLayout());
    DataSource fromModel = DataSource::fromModel(QStringLiteral("sdbst"), model);
    QCOMPARE(fromModel.rowCount(), 2);
    r.bindSource(fromModel);
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.at(0).textsOf(QStringLiteral("cell")), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    // The model holds the numbers as text, so 15 shows that SUM adds them as numbers.
    QCOMPARE(p.pages.at(0).textsOf(QStringLiteral("total")), QStringList{QStringLiteral("15")});
}

void TestReportPrepare::pictureSetAtRunTime()
{
    Layout l = listLayout();
    LayoutObject logo;
    logo.name = QStringLiteral("gsbz");
    logo.kind = ObjectKind::Picture;
    logo.rect = QRectF(60, 0, 20, 10);
    l.bands[1].objects.append(logo);
    Report r;
    r.setLayout(l);
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The image differs in size from the 20 x 10 mm frame; the placed item must keep its original
    // 8 x 4 pixels for the output to scale.
    QVERIFY(r.setPicture(QStringLiteral("GSBZ"), img));
    const PreparedReport prepared = r.prepare();
    const PlacedItem* placed = prepared.pages.at(0).itemsNamed(QStringLiteral("gsbz")).value(0);
    QVERIFY(placed);
    QCOMPARE(placed->image.size(), QSize(8, 4));
    QCOMPARE(placed->image.pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(r.layout().findObject(QStringLiteral("gsbz"))->picture.isEmpty());
    QVERIFY(!r.effectiveLayout().findObject(QStringLiteral("gsbz"))->picture.isEmpty());

    // A picture bound to a field holding image bytes.
    Layout bound = l;
    // l never received the run-time picture, so this copy has an empty one, and the image can come
    // just from the bound field.
    bound.findObject(QStringLiteral("gsbz"))->text = QStringLiteral("[xhbdbst.\"公司图标\"]");
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // PNG is lossless, so the colour can be compared exactly after decoding. The 5 x 5 size sets
    // this image apart from the earlier one.
    blue.save(&buf, "PNG");
    Report fromData;
    fromData.setLayout(bound);
    fromData.bindSource(DataSource::fromRow(QStringLiteral("xhbdbst"), {{QStringLiteral("公司图标"), png}}));
    // The list's own source is bound too, since its absence would add a warning and fail the check
    // below.
    fromData.bindSource(numbers(1));
    const PreparedReport withLogo = fromData.prepare();
    QVERIFY2(withLogo.warnings.isEmpty(), qPrintable(withLogo.warnings.join(u' ')));
    const PlacedItem* boundLogo = withLogo.pages.at(0).itemsNamed(QStringLiteral("gsbz")).value(0);
    QCOMPARE(boundLogo->image.size(), QSize(5, 5));
    QCOMPARE(boundLogo->image.pixelColor(2, 2), QColor(Qt::blue));
}

// The test class is defined in this source file, so the moc output for its Q_OBJECT macro has to
// be included here, after the class.
QTEST_MAIN(TestReportPrepare)
#include "tst_report_prepare.moc"
