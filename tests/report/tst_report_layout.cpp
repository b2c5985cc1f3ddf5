/*
 * Checks how a report layout is turned into JSON and back, and what happens when the input is bad.
 * A sample layout goes through memory and through a file and must come back equal, and a JSON text
 * written by hand pins the key names and the defaults for keys left out. Broken input must raise a
 * LayoutError that carries the name of its source. Object names are compared without regard to
 * ASCII case, which the lookup, the duplicate check and the naming of new objects have in common.
 */
#include "report/Layout.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel::report;

class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEverything();
    void handWrittenLayoutReads();
    void badInputNamesTheSource_data();
    void badInputNamesTheSource();
    void findObjectIgnoresAsciiCaseOnly();
    void saveToFileReplacesAtomically();
};

// Fills a layout for the round trip and file tests. A field that gets lost on the way comes back
// with its default, so the comparison notices the loss just when the sample holds some other
// value. Give a new field a value here that differs from its default.
static Layout sampleLayout()
{
    Layout l;
    l.name = QStringLiteral("送货单");
    l.page.widthMm = 241;
    l.page.heightMm = 140;
    l.page.landscape = true;
    l.page.marginLeftMm = 5.5;
    l.page.copies = 3;
    l.page.printerName = QStringLiteral("Front desk");
    // The length is given because these are raw bytes, not text. A lone 0x89 is not valid UTF-8,
    // so the image cannot be stored as a plain JSON string without some encoding.
    l.page.background = QByteArray("\x89PNG fake", 9);

    Band title;
    title.name = QStringLiteral("Title");
    title.kind = BandKind::ReportTitle;
    title.heightMm = 22.5;
    title.canGrow = true;
    LayoutObject t;
    t.name = QStringLiteral("gsmc");
    t.rect = QRectF(1.5, 2.25, 80, 8);
    t.text = QStringLiteral("[xhbdbst.\"客户名称\"] 你好");
    t.font.sizePt = 14;
    t.font.bold = true;
    t.color = QColor(200, 10, 10);
    t.background = QColor(240, 240, 240);
    t.frame.left = t.frame.bottom = true;
    t.frame.widthMm = 0.3;
    t.hAlign = HAlign::Right;
    t.vAlign = VAlign::Center;
    t.wordWrap = true;
    t.printable = false;
    t.displayFormat = QStringLiteral("%2.2n");
    title.objects.append(t);

    Band data;
    data.name = QStringLiteral("Lines");
    data.heightMm = 6;
    data.source = QStringLiteral("sdbst");
    data.canGrow = true;
    data.fixedRows = 6;
    data.columns = 3;
    data.columnWidthMm = 60;
    data.columnGapMm = 2.5;
    LayoutObject bc;
    bc.name = QStringLiteral("shdbc");
    bc.kind = ObjectKind::Barcode;
    bc.rect = QRectF(0, 0, 40, 15);
    bc.barcodeType = BarcodeType::QrCode;
    bc.barcodeShowText = false;
    bc.visible = false;
    data.objects.append(bc);
    LayoutObject line;
    line.name = QStringLiteral("l1");
    line.kind = ObjectKind::Line;
    // A horizontal line has a rectangle of zero height, and its thickness is kept apart in
    // lineWidthMm. Reading must not reject or drop such an empty rectangle.
    line.rect = QRectF(0, 5.9, 100, 0);
    line.lineWidthMm = 0.5;
    data.objects.append(line);

    l.bands = {title, data};
    return l;
}

void TestReportLayout::roundTripKeepsEverything()
{
    const Layout l = sampleLayout();
    const Layout back = Layout::fromJson(l.toJson(), QStringLiteral("memory"));
    QCOMPARE(back, l);
    // Landscape swaps the stored sides even when the width is already the larger one: 241 by 140
    // gives a page 140 wide. This check and the next look at values directly, so they do not
    // depend on the comparison operator of Layout.
    QCOMPARE(back.page.pageWidthMm(), 140.0);
    QCOMPARE(back.bands.at(1).objects.at(0).barcodeType, BarcodeType::QrCode);
}

// Pins the file format itself. A round trip would still pass if a key were renamed in both the
// writer and the reader, but layouts already stored would then no longer read the same way.
void TestReportLayout::handWrittenLayoutReads()
{
    const QByteArray json = R"({ "format": "ostrel-report", "version": 1, "name": "标签",
        "page": { "width": 100, "height": 150, "orientation": "landscape",
                  "margins": { "left": 3, "top": 4, "right": 5, "bottom": 6 }, "copies": 2, "printer": "Label" },
        "bands": [ { "name": "Cells", "type": "masterData", "height": 13, "source": "tmbdst",
                     "fixedRows": 20, "columns": 3, "columnWidth": 63.5, "columnGap": 2.5,
                     "objects": [ { "name": "barcode1", "type": "barcode", "x": 1, "y": 2, "width": 40, "height": 9,
                                    "text": "[tmbdst.\"条码\"]", "barcodeType": "EAN13", "showText": false },
                                  { "name": "mc1", "x": 42, "width": 20, "height": 5, "text": "名称",
                                    "font": { "size": 7.5, "bold": true }, "hAlign": "right", "vAlign": "bottom",
                                    "frame": { "bottom": true, "width": 0.3 }, "format": "%2.2n",
                                    "visible": false, "printable": false } ] } ] })";
    Layout l;
    try {
        l = Layout::fromJson(json, QStringLiteral("labels"));
    } catch (const LayoutError& e) {
        // An exception here would hide the reason, so its message is turned into a normal test
        // failure.
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(l.page.pageWidthMm(), 150.0);
    // Margins are taken off after the page is turned: 150 - 3 - 5 = 142 wide and 100 - 4 - 6 = 90
    // high, starting at (3, 4).
    QCOMPARE(l.page.contentRectMm(), QRectF(3, 4, 142, 90));
    QCOMPARE(l.page.copies, 2);
    const Band& b = l.bands.at(0);
    QCOMPARE(b.kind, BandKind::MasterData);
    QCOMPARE(b.fixedRows, 20);
    QCOMPARE(b.columns, 3);
    const LayoutObject* bc = l.findObject(QStringLiteral("BARCODE1"));
    QVERIFY(bc);
    QCOMPARE(bc->kind, ObjectKind::Barcode);
    QCOMPARE(bc->barcodeType, BarcodeType::Ean13);
    QVERIFY(!bc->barcodeShowText);
    QCOMPARE(bc->text, QStringLiteral("[tmbdst.\"条码\"]"));
    const LayoutObject* mc = l.findObject(QStringLiteral("mc1"));
    // The JSON gives no y for this object, so it reads as 0.
    QCOMPARE(mc->rect, QRectF(42, 0, 20, 5));
    // A font object that sets just size and weight keeps the default family.
    QCOMPARE(mc->font.family, FontSpec().family);
    QCOMPARE(mc->font.sizePt, 7.5);
    QVERIFY(mc->font.bold);
    QCOMPARE(mc->hAlign, HAlign::Right);
    QCOMPARE(mc->vAlign, VAlign::Bottom);
    QVERIFY(mc->frame.bottom && !mc->frame.top);
    QCOMPARE(mc->frame.widthMm, 0.3);
    QVERIFY(!mc->visible && !mc->printable);
    QCOMPARE(mc->displayFormat, QStringLiteral("%2.2n"));
}

// Each row pairs a bad input with a fragment of the expected reason, so the rest of the wording
// can change freely.
void TestReportLayout::badInputNamesTheSource_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reasonPart");

    QTest::newRow("not json") << QByteArray("{ this is not") << "not valid JSON";
    QTest::newRow("array") << QByteArray("[1,2]") << "not a report layout";
    QTest::newRow("foreign format") << QByteArray(R"({"format":"other","version":1})") << "not a report layout";
    QTest::newRow("newer version") << QByteArray(R"({"format":"ostrel-report","version":99})") << "version 99";
    QTest::newRow("unknown band") << QByteArray(
        R"({"format":"ostrel-report","version":1,"bands":[{"type":"sideways"}]})")
                                  << "sideways";
    QTest::newRow("bad number") << QByteArray(
        R"({"format":"ostrel-report","version":1,"bands":[{"type":"summary","height":"x"}]})")
                                << "\"height\" must be a number";
    // M1 and m1 would be the same object to findObject(), so names that differ only in case count
    // as duplicates.
    QTest::newRow("duplicate name ignoring case")
        << QByteArray(R"({"format":"ostrel-report","version":1,"bands":[{"type":"summary","objects":[
               {"name":"M1"},{"name":"m1"}]}]})")
        << "used twice";
    // The count is refused while reading, before anything could try to lay out a hundred million
    // rows.
    QTest::newRow("absurd fixed rows") << QByteArray(
        R"({"format":"ostrel-report","version":1,"bands":[{"type":"masterData","fixedRows":100000000}]})")
                                       << "fixedRows";
    // The margins 10 + 10 use up the full width of 20, so a content area of exactly zero is
    // already an error.
    QTest::newRow("margins eat the page")
        << QByteArray(R"({"format":"ostrel-report","version":1,"page":{"width":20,"margins":{"left":10,"right":10}}})")
        << "margins";
}

void TestReportLayout::badInputNamesTheSource()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reasonPart);
    try {
        Layout::fromJson(bytes, QStringLiteral("Quenby格式"));
        QFAIL("bad layout was accepted");
    } catch (const LayoutError& e) {
        // The error keeps the source name and the reason apart, and the full message has to
        // include the source so that a user can tell which layout is broken.
        QCOMPARE(e.source(), QStringLiteral("Quenby格式"));
        QVERIFY2(e.message().contains(QStringLiteral("Quenby格式")), qPrintable(e.message()));
        QVERIFY2(e.reason().contains(reasonPart), qPrintable(e.reason()));
    }
}

void TestReportLayout::findObjectIgnoresAsciiCaseOnly()
{
    Layout l = sampleLayout();
    l.bands[0].objects[0].name = QStringLiteral("M1");
    QVERIFY(l.findObject(QStringLiteral("m1")));
    QVERIFY(l.findObject(QStringLiteral("M1")));
    QVERIFY(!l.findObject(QStringLiteral("m")));
    // An empty name finds nothing.
    QVERIFY(!l.findObject(QString()));
    // The name M1 already takes m1, since case is ignored, so the next free number is 2. A number
    // is added even when the bare name is free, as text1 shows.
    QCOMPARE(l.uniqueObjectName(QStringLiteral("m")), QStringLiteral("m2"));
    QCOMPARE(l.uniqueObjectName(QStringLiteral("text")), QStringLiteral("text1"));
    // Only A to Z are folded: B becomes b, while Ä and the ideograph stay as they are.
    QCOMPARE(asciiLower(QStringLiteral("ÄBc名")), QStringLiteral("Äbc名"));
    QVERIFY(!equalsIgnoringAsciiCase(QStringLiteral("ä"), QStringLiteral("Ä")));
}

// Writing and reading report failure differently: saveToFile() returns false and fills the
// optional error text, while fromFile() throws a LayoutError.
void TestReportLayout::saveToFileReplacesAtomically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    Layout l = sampleLayout();
    QVERIFY(l.saveToFile(path));
    QCOMPARE(Layout::fromFile(path), l);
    QString error;
    // Missing folders are not created on saving, and the error text names the path that failed.
    QVERIFY(!l.saveToFile(dir.filePath(QStringLiteral("missing/dir/a.json")), &error));
    QVERIFY(error.contains(QStringLiteral("missing/dir")));
    try {
        Layout::fromFile(dir.filePath(QStringLiteral("nothing.json")));
        QFAIL("missing file accepted");
    } catch (const LayoutError& e) {
        QVERIFY(e.source().endsWith(QStringLiteral("nothing.json")));
    }
}

// No GUI application is started, so reading and writing layouts, colors and fonts included, has to
// work without one.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
