/*
 * Builds small reports, sends them through the PDF, image, spreadsheet and printer outputs, and
 * checks what comes out. Most tests start from a layout with bound rows, call prepare() and hand
 * the resulting pages to an output; three drawing tests fill in a PreparedReport by hand, so that
 * positions are known to the millimetre. Results are read back from outside the report code:
 * command-line tools turn files into text, and rendered pages are searched for dark pixels. A test
 * whose main tool is not installed is skipped, while side checks with pdfinfo and pdffonts are
 * left out when these give no output.
 */
#include "DemoData.h"
#include "report/Prepared.h"
#include "report/Report.h"
#include "report/ReportOutput.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel::report;

namespace {

// Sets name, place, text and a 12 pt size and leaves the rest at the defaults of LayoutObject.
// Callers that need another font, alignment or display format change the returned object.
LayoutObject textObject(const QString& name, const QRectF& r, const QString& content)
{
    LayoutObject o;
    o.name = name;
    o.rect = r;
    o.text = content;
    o.font.sizePt = 12;
    return o;
}

// A small delivery-note-like layout: header, lines, footer with page numbers.
Report noteReport(int lines)
{
    // The page is 140 mm high and a row takes 8 mm, so 30 lines need 240 mm and must run over to a
    // second page, while one or two lines stay on the first. Tests choose the line count for that
    // reason.
    Layout l;
    l.page.widthMm = 210;
    l.page.heightMm = 140;
    Band header;
    header.kind = BandKind::PageHeader;
    header.heightMm = 20;
    header.objects = {
        textObject(QStringLiteral("title"), QRectF(0, 0, 190, 10), QStringLiteral("送货单")),
        textObject(QStringLiteral("kfmc"), QRectF(0, 10, 120, 8), QStringLiteral("客户名称: [xhbdbst.\"客户名称\"]"))};
    Band data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("Lines");
    data.source = QStringLiteral("sdbst");
    data.heightMm = 8;
    data.objects = {textObject(QStringLiteral("mc"), QRectF(0, 0, 80, 8), QStringLiteral("[sdbst.\"名称\"]")),
                    textObject(QStringLiteral("je"), QRectF(80, 0, 40, 8), QStringLiteral("[sdbst.\"金额\"]"))};
    // Groups thousands and keeps two decimals: the 30th row holds 1000.5 + 29 = 1029.5 and prints
    // as 1,029.50, the text the PDF and printer tests look for. The spreadsheet test expects the
    // same look as a number format.
    data.objects[1].displayFormat = QStringLiteral("%2.2n");
    data.objects[1].hAlign = HAlign::Right;
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.heightMm = 8;
    footer.objects = {textObject(QStringLiteral("pf"), QRectF(0, 0, 80, 8), QStringLiteral("第[Page#]页"))};
    l.bands = {header, data, footer};

    Report r;
    r.setLayout(l);
    // The source names must match those inside the square brackets of the object texts, and the
    // data band's source must match the name of the row list bound below.
    r.bindSource(
        DataSource::fromRow(QStringLiteral("xhbdbst"), {{QStringLiteral("客户名称"), QStringLiteral("华丰五金")}}));
    QList<QVariantMap> rows;
    for (int i = 0; i < lines; ++i)
        rows.append(
            {{QStringLiteral("名称"), QStringLiteral("螺丝刀%1号").arg(i + 1)}, {QStringLiteral("金额"), 1000.5 + i}});
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), rows));
    return r;
}

// Returns what the program wrote to standard output, read as UTF-8. A program that cannot be
// started or runs longer than 60 seconds gives an empty string; the exit code and standard error
// are not looked at, so callers judge by the text alone.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Smallest rectangle, in pixels of the given image, around all pixels darker than mid-grey; pale
// edge smoothing does not count. Without such a pixel the result stays a null rectangle, which is
// both invalid and empty, and callers test for either. On a cropped copy the coordinates start at
// the crop, not at the page.
QRect inkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void pdfHoldsChineseTextWithEmbeddedFonts();
    void imagesOnePerPageAtDpi();
    void pdfTextIsTheSourceText();
    void offsetShiftsOnlyWhenAsked();
    void charactersStandInTheirCells();
    void wrappedTextBreaksAsMeasured();
    void nonPrintableOnlyInPreview();
    void barcodesReadBack_data();
    void barcodesReadBack();
    void badBarcodeValueIsWarned();
    void xlsxPlacesTextsInGrid();
    void missingPrinterIsRefused();
    void printToPrinterDevice();
    void paperForThePrinter_data();
    void paperForThePrinter();
    void unwritableTargetLeavesNothing();
};

void TestReportOutput::pdfHoldsChineseTextWithEmbeddedFonts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    // Thirty lines give at least two pages, which the page number and title counts below depend
    // on.
    Report r = noteReport(30);
    // Layouts made elsewhere name fonts this computer lacks; Chinese must still come out.
    Layout l = r.layout();
    l.findObject(QStringLiteral("kfmc"))->font.family = QStringLiteral("宋体");
    l.findObject(QStringLiteral("kfmc"))->font.bold = true;
    // Digits after Latin letters (note numbers, models) must copy out as typed.
    l.findObject(QStringLiteral("title"))->text = QStringLiteral("送货单 A0001 M6x20");
    // The edits above were made on a separate Layout, so they take effect when it is set again,
    // and this has to happen before prepare().
    r.setLayout(l);
    const PreparedReport p = r.prepare();
    QVERIFY(p.pages.size() >= 2);
    const OutputResult res = ReportOutput::writePdf(p, pdf);
    QVERIFY2(res.ok, qPrintable(res.error));
    // The -layout switch keeps texts that stand side by side on one output line, and the final
    // dash sends the result to standard output, where run() collects it.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("送货单 A0001 M6x20")), qPrintable(text.left(400)));
    QVERIFY2(text.contains(QStringLiteral("客户名称: 华丰五金")), qPrintable(text.left(600)));
    // 户, 金 and 刀 share their glyphs with Kangxi radicals; copied text must give the ideographs.
    QVERIFY(text.contains(QStringLiteral("螺丝刀30号")));
    QVERIFY(text.contains(QStringLiteral("1,029.50")));
    QVERIFY(text.contains(QStringLiteral("第2页")));
    // The title sits in the page header band, so it must appear once on every page.
    QCOMPARE(text.count(QStringLiteral("送货单")), int(p.pages.size()));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    if (!info.isEmpty()) {
        // The word boundary keeps an expected count of 2 from matching 21.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(p.pages.size()))));
        // 210 x 140 mm is 595.3 x 396.9 pt
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 39[67]"))),
                 qPrintable(info));
    }
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    if (!fonts.isEmpty()) {
        // pdffonts prints a heading and a line of dashes before the fonts, so the first two lines
        // are dropped.
        const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        for (const QString& row : rows)
            QVERIFY2(row.contains(QStringLiteral(" yes ")), qPrintable(fonts)); // embedded
    }
}

// Characters whose glyph a CJK font shares with a radical (食 ⻝, 長 ⻑, 鬼 ⻤, 户 ⼾...) come out of
// the PDF as the characters that were printed, so the PDF can be searched and copied from.
void TestReportOutput::pdfTextIsTheSourceText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // Every character of the demo data's names, and the ones a customer found copied wrong.
    const QString all = ostrel::DemoData::nameCharacters() + QStringLiteral("食長鬼");
    QStringList lines;
    // Forty ideographs of 12 pt (4.23 mm) take about 169 mm and fit the 270 mm wide object, so a
    // slice stays on one printed line and can be compared with one line of extracted text.
    for (qsizetype i = 0; i < all.size(); i += 40)
        lines << all.mid(i, 40);
    Layout l;
    l.page.widthMm = 297;
    l.page.heightMm = 210;
    Band b;
    b.kind = BandKind::ReportTitle;
    b.heightMm = 190;
    for (int i = 0; i < lines.size(); ++i)
        b.objects << textObject(QStringLiteral("t%1").arg(i), QRectF(0, i * 6, 270, 6), lines.at(i));
    l.bands = {b};
    Report r;
    r.setLayout(l);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("names.pdf"));
    // The bracketless texts need no data source, so the report is prepared without binding one.
    QVERIFY(ReportOutput::writePdf(r.prepare(), pdf).ok);
    // Set OSTREL_REPORT_PDF_DIR to a folder to keep the PDF for a look.
    if (const QString keep = qEnvironmentVariable("OSTREL_REPORT_PDF_DIR"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("names.pdf")));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QStringList got = text.split(u'\n', Qt::SkipEmptyParts);
    // pdftotext ends a page with a form feed, which trimming removes as white space; a line that
    // held nothing else becomes empty and is dropped before the comparison.
    for (QString& g : got)
        g = g.trimmed();
    got.removeAll(QString());
    got.removeAll(QStringLiteral("\f"));
    // Comparing whole lists checks the order and the line breaks as well as the characters.
    QCOMPARE(got, lines);
}

void TestReportOutput::imagesOnePerPageAtDpi()
{
    QTemporaryDir dir;
    const PreparedReport p = noteReport(30).prepare();
    const int pages = int(p.pages.size());
    QVERIFY(pages >= 2);
    // With several pages the page number, counted from 1, goes before the suffix: note.png becomes
    // note_1.png, note_2.png and so on. A single page keeps the name it was given, as one.jpg
    // shows further down.
    const OutputResult res = ReportOutput::writeImages(p, dir.filePath(QStringLiteral("note.png")), 100);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.files.size(), pages);
    for (int i = 1; i <= pages; ++i) {
        QImage img(dir.filePath(QStringLiteral("note_%1.png").arg(i)));
        QVERIFY(!img.isNull());
        // Part pixels round up, so that the sheet is covered: 210 / 25.4 * 100 = 826.8 gives 827,
        // and 140 / 25.4 * 100 = 551.2 gives 552.
        QCOMPARE(img.width(), 827);  // 210 mm at 100 dpi
        QCOMPARE(img.height(), 552); // 140 mm
    }
    const OutputResult jpg =
        ReportOutput::writeImages(noteReport(1).prepare(), dir.filePath(QStringLiteral("one.jpg")), 72);
    QVERIFY(jpg.ok);
    QCOMPARE(jpg.files, QStringList{dir.filePath(QStringLiteral("one.jpg"))});
    QVERIFY(!QImage(dir.filePath(QStringLiteral("one.jpg"))).isNull());
    // The suffix selects the image format, and an unknown one must be reported as a failure.
    QVERIFY(!ReportOutput::writeImages(p, dir.filePath(QStringLiteral("note.bmpx")), 100).ok);
}

void TestReportOutput::offsetShiftsOnlyWhenAsked()
{
    // A single black box on a page built by hand, without layout or prepare(), so any movement of
    // the ink comes from the paint options.
    PreparedReport r;
    r.page.widthMm = 100;
    r.page.heightMm = 50;
    PreparedPage page;
    page.widthMm = 100;
    page.heightMm = 50;
    PlacedItem box;
    box.kind = PlacedItem::Kind::Rectangle;
    box.rect = QRectF(20, 10, 30, 10);
    box.background = Qt::black;
    page.items = {box};
    r.pages = {page};

    const int dpi = 254; // 10 px per mm
    const QRect plain = inkBox(ReportOutput::renderPage(r, 0, dpi));
    // The box starts at 20 mm and 10 mm, which is 200 and 100 pixels. A pixel or two of play
    // allows for rounding and smoothed edges.
    QVERIFY(std::abs(plain.left() - 200) <= 2 && std::abs(plain.top() - 100) <= 2);
    QVERIFY(std::abs(plain.width() - 300) <= 3);
    PaintOptions shifted;
    // Positive x moves to the right and negative y moves up: 3.5 mm is 35 pixels to the right and
    // -2 mm is 20 pixels up, measured against the unshifted box.
    shifted.offsetMm = QPointF(3.5, -2);
    const QRect moved = inkBox(ReportOutput::renderPage(r, 0, dpi, shifted));
    QVERIFY(std::abs(moved.left() - plain.left() - 35) <= 1);
    QVERIFY(std::abs(moved.top() - plain.top() + 20) <= 1);
}

// An amount written into the digit boxes of a pre-printed form: one digit per box, filled
// from the right, each digit clear of the box lines.
void TestReportOutput::charactersStandInTheirCells()
{
    PreparedReport r;
    r.page.widthMm = 60;
    r.page.heightMm = 20;
    PreparedPage page;
    page.widthMm = 60;
    page.heightMm = 20;
    PlacedItem digits;
    digits.kind = PlacedItem::Kind::Text;
    digits.rect = QRectF(10, 5, 40, 10);
    digits.text = QStringLiteral("57600");
    digits.font.sizePt = 10;
    digits.hAlign = HAlign::Right;
    digits.vAlign = VAlign::Center;
    // The 40 mm wide rectangle is divided into eight cells of 5 mm. Five digits aligned to the
    // right leave the first three cells empty.
    digits.cells = 8;
    page.items = {digits};
    r.pages = {page};

    const QImage img = ReportOutput::renderPage(r, 0, 254); // 10 px per mm: cells of 50 px
    // Looks for ink over the full page height in the pixel columns from fromX up to, but not
    // including, toX.
    const auto inkIn = [&](int fromX, int toX) {
        return inkBox(img.copy(QRect(fromX, 0, toX - fromX, img.height()))).isValid();
    };
    for (int k = 0; k < 8; ++k) {
        // The first cell starts at 10 mm, or 100 pixels. Cell 3 therefore covers 250 to 300 and is
        // the first with a digit; its inside is examined from 254 to 296, and the strip from 246
        // to 254 around its left line must stay blank.
        const int left = 100 + 50 * k;
        QCOMPARE(inkIn(left + 4, left + 46), k >= 3);
        // Nothing reaches the lines between the boxes.
        QVERIFY2(!inkIn(left - 4, left + 4), qPrintable(QStringLiteral("line %1").arg(k)));
    }
    // The right edge of the last cell, 100 + 8 * 50 = 500, is not the left edge of a cell and so
    // needs its own check.
    QVERIFY(!inkIn(496, 504));
}

// A word-wrapped text that the layout measured as one line stays one line at every
// resolution (a preview zoomed to 85 % rounds glyph advances up and would otherwise push
// its last character onto a second line the row has no room for).
void TestReportOutput::wrappedTextBreaksAsMeasured()
{
    const QString name = QStringLiteral("广东东莞华丰实业有限公司");
    FontSpec font;
    font.sizePt = 8.5;
    // Twelve ideographs of 8.5 pt need about 36 mm, so 200 mm surely gives the height of a single
    // line to compare with.
    const double oneLine = wrappedTextHeightMm(name, font, 200);
    double width = 20;
    // Widens in small steps from 20 mm, where the name still wraps, to the first width measured as
    // one line. This leaves less than 0.05 mm to spare, the tightest case for the drawing code.
    while (wrappedTextHeightMm(name, font, width) > oneLine)
        width += 0.05;

    PreparedReport r;
    r.page.widthMm = width + 20;
    r.page.heightMm = 30;
    PreparedPage page;
    page.widthMm = r.page.widthMm;
    page.heightMm = r.page.heightMm;
    PlacedItem cell;
    cell.kind = PlacedItem::Kind::Text;
    // Three lines high, so a wrongly wrapped second line has room to be drawn and be found as ink.
    cell.rect = QRectF(10, 10, width, 3 * oneLine);
    cell.text = name;
    cell.font = font;
    cell.wordWrap = true;
    page.items = {cell};
    r.pages = {page};
    // Eleven resolutions from 60 to 130 dpi, since glyph advances round differently at each; 81
    // dpi is close to a 96 dpi screen at 85 %.
    for (int dpi = 60; dpi <= 130; dpi += 7) {
        const QImage img = ReportOutput::renderPage(r, 0, dpi);
        const double pxPerMm = dpi / 25.4;
        // First pixel row below the first line. The extra 15 % of the line height leaves room for
        // strokes that reach low, so that they are not taken for a second line.
        const int below = int(std::ceil((10 + oneLine * 1.15) * pxPerMm));
        const QRect ink = inkBox(img.copy(QRect(0, below, img.width(), img.height() - below)));
        QVERIFY2(!ink.isValid(), qPrintable(QStringLiteral("a second line at %1 dpi").arg(dpi)));
        // The whole name is drawn: ink reaches the right end of the first line.
        const QRect first = inkBox(img.copy(QRect(0, 0, img.width(), below)));
        // A character is about 3 mm wide, so the ink must end within the last character's place.
        QVERIFY2(first.right() > (10 + width - 3) * pxPerMm, qPrintable(QStringLiteral("%1 dpi").arg(dpi)));
    }
}

void TestReportOutput::nonPrintableOnlyInPreview()
{
    Report r = noteReport(1);
    // The object is called "title" in the layout; the call must find it although the case differs.
    QVERIFY(r.setPrintable(QStringLiteral("TITLE"), false));
    // Solid blocks leave plenty of dark pixels even at 50 dpi, so an empty ink box means the text
    // was not painted at all.
    QVERIFY(r.setText(QStringLiteral("title"), QStringLiteral("████████")));
    const PreparedReport p = r.prepare();
    PreparedReport onlyTitle = p;
    // With the other items gone, any ink comes from the title. The item has to survive prepare()
    // even though it is not printable: it is left out while painting, and the preview option
    // brings it back.
    onlyTitle.pages[0].items.removeIf([](const PlacedItem& it) { return it.objectName != u"title"; });
    QVERIFY(inkBox(ReportOutput::renderPage(onlyTitle, 0, 50)).isEmpty());
    PaintOptions preview;
    preview.includeNonPrintable = true;
    QVERIFY(!inkBox(ReportOutput::renderPage(onlyTitle, 0, 50, preview)).isEmpty());
}

void TestReportOutput::barcodesReadBack_data()
{
    // The values in a row must follow the order and types of these columns. The barcode type
    // travels as an int and is cast back in the test; "decoded" is the full zbarimg line, with the
    // symbol type before the value.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<bool>("showText");

    QTest::newRow("code128") << int(BarcodeType::Code128) << "A0009-123"
                             << "CODE-128:A0009-123" << true;
    // The twelfth digit is followed by a computed one: 6+0+2+4+6+8 = 26, plus 3 * (9+1+3+5+7+9) =
    // 102, makes 128, and 2 is missing to the next ten.
    QTest::newRow("ean13 adds check digit") << int(BarcodeType::Ean13) << "690123456789"
                                            << "EAN-13:6901234567892" << true;
    QTest::newRow("ean13 no text") << int(BarcodeType::Ean13) << "6901234567892"
                                   << "EAN-13:6901234567892" << false;
    QTest::newRow("code39") << int(BarcodeType::Code39) << "SHD-0042"
                            << "CODE-39:SHD-0042" << true;
    QTest::newRow("qr chinese") << int(BarcodeType::QrCode) << "送货单 A0009"
                                << "QR-Code:送货单 A0009" << false;
}

void TestReportOutput::barcodesReadBack()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, decoded);
    QFETCH(bool, showText);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed");

    Layout l;
    l.page.widthMm = 120;
    l.page.heightMm = 80;
    Band b;
    b.kind = BandKind::ReportTitle;
    b.heightMm = 50;
    LayoutObject bc;
    bc.name = QStringLiteral("shdbc");
    bc.kind = ObjectKind::Barcode;
    bc.barcodeType = BarcodeType(type);
    bc.barcodeShowText = showText;
    bc.rect = type == int(BarcodeType::QrCode) ? QRectF(20, 5, 40, 40) : QRectF(10, 5, 80, 25);
    bc.text = QStringLiteral("[xhbdbst.\"单号\"]");
    b.objects = {bc};
    l.bands = {b};
    Report r;
    r.setLayout(l);
    r.bindSource(DataSource::fromRow(QStringLiteral("xhbdbst"), {{QStringLiteral("单号"), QStringLiteral("unused")}}));
    // The value set here must win over the bound field, whose text "unused" would otherwise be
    // encoded and read back. The name again differs in case from the layout's.
    QVERIFY(r.setBarcodeValue(QStringLiteral("SHDBC"), value));
    const PreparedReport p = r.prepare();
    QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
    // value(0) gives a null pointer if no item has that name, so the next check fails instead of
    // reading past the end of an empty list.
    const PlacedItem* item = p.pages.at(0).itemsNamed(QStringLiteral("shdbc")).value(0);
    QVERIFY(item && !item->barcode.isEmpty());
    QCOMPARE(item->barcode.texts.isEmpty(), !showText);
    // Bars and texts are placed relative to the object's top left corner, so the box starts at 0,
    // 0. The 0.01 mm margin absorbs floating-point rounding at the edges.
    const QRectF box = QRectF(QPointF(0, 0), item->rect.size()).adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const QRectF& bar : item->barcode.bars) // vectors stay inside the object
        QVERIFY(box.contains(bar));
    for (const BarcodeShapes::Text& t : item->barcode.texts) {
        QVERIFY2(t.sizeMm >= 2.0, qPrintable(QString::number(t.sizeMm))); // readable under the bars
        QVERIFY(box.contains(t.base));
        if (type != int(BarcodeType::Ean13)) { // EAN guard bars reach down between the digits
            // The base point lies on the text's baseline, and digits rise about 0.8 of the size
            // above it: for a 3 mm text the bars must end at least 2.4 mm above the baseline.
            for (const QRectF& bar : item->barcode.bars)
                QVERIFY(bar.bottom() <= t.base.y() - t.sizeMm * 0.8);
        }
    }

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("bc.png"));
    QVERIFY(ReportOutput::writeImages(p, png, 300).ok);
    // The -q switch silences the summary, so the output is one line per symbol found; comparing
    // all of it also rules out a second, misread symbol.
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed();
    QCOMPARE(out, decoded);
}

void TestReportOutput::badBarcodeValueIsWarned()
{
    Layout l;
    Band b;
    b.kind = BandKind::ReportTitle;
    LayoutObject bc;
    bc.name = QStringLiteral("ean");
    bc.kind = ObjectKind::Barcode;
    bc.barcodeType = BarcodeType::Ean13;
    bc.rect = QRectF(0, 0, 40, 20);
    // EAN-13 takes digits, so this value cannot be encoded. Preparing must still deliver the page,
    // with the item present but without bars, and a warning that names the object.
    bc.text = QStringLiteral("ABC");
    b.objects = {bc};
    l.bands = {b};
    Report r;
    r.setLayout(l);
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.size(), 1);
    QVERIFY(p.pages[0].itemsNamed(QStringLiteral("ean")).value(0)->barcode.isEmpty());
    QVERIFY(p.warnings.join(u' ').contains(QStringLiteral("ean")));
}

void TestReportOutput::xlsxPlacesTextsInGrid()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    Report r = noteReport(2);
    // A text starting with an equals sign must reach the sheet as a plain string and not be run as
    // a formula.
    QVERIFY(r.setText(QStringLiteral("title"), QStringLiteral("=HYPERLINK(\"http://x\")")));
    // Only digits, but in an object without a display format, unlike the amounts; it has to stay a
    // string.
    QVERIFY(r.setText(QStringLiteral("pf"), QStringLiteral("13800138000")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.xlsx"));
    const OutputResult res = ReportOutput::writeXlsx(r.prepare(), path);
    QVERIFY2(res.ok, qPrintable(res.error));
    // unzip -p writes one member of the archive to standard output. The sheet holds cell positions
    // and numbers, while the texts are kept in the shared strings member.
    const QString sheet =
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString strings =
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    QVERIFY(!sheet.isEmpty());
    QVERIFY(!sheet.contains(QStringLiteral("<f>"))); // no formula anywhere
    // XML permits a quotation mark inside element text both escaped and plain, so either form is
    // accepted.
    QVERIFY(strings.contains(QStringLiteral("=HYPERLINK(&quot;http://x&quot;)"))
            || strings.contains(QStringLiteral("=HYPERLINK(\"http://x\")")));
    QVERIFY(strings.contains(QStringLiteral("客户名称: 华丰五金")));
    QVERIFY(strings.contains(QStringLiteral("螺丝刀2号")));
    // Title, customer, two lines: rows 1..4; names in column A, amounts in column B.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A1\"")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\"")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A3\"")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"B4\"")));
    // Amounts are numbers that keep their printed look; a phone number stays text.
    QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3\" s=\"\\d+\"><v>1000.5</v>"))),
             qPrintable(sheet));
    QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")})
                .contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    QVERIFY(strings.contains(QStringLiteral("13800138000")));
    // Objects begin at 0 mm or 80 mm from the left, so two columns are enough and a third would
    // mean a misplaced text.
    QVERIFY(!sheet.contains(QStringLiteral("<c r=\"C")));
    QVERIFY(!QDir(dir.path()).entryList(QDir::Files).join(u' ').contains(QStringLiteral("note.xlsx."))); // no temp left
}

void TestReportOutput::missingPrinterIsRefused()
{
    PrintOptions o;
    o.printerName = QStringLiteral("没有这台打印机-4711");
    // The unknown printer must lead to an error that names it, not to output on some other
    // printer.
    const OutputResult res = ReportPrinter::print(noteReport(1).prepare(), o);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains(o.printerName), qPrintable(res.error));

    Report r = noteReport(1);
    Layout l = r.layout();
    l.page.printerName = QStringLiteral("Layout printer");
    r.setLayout(l);
    // Without a name in the options the layout's printer is used, which prepare() carries along; a
    // name in the options comes first.
    QCOMPARE(ReportPrinter::resolvePrinterName(r.prepare(), {}), QStringLiteral("Layout printer"));
    QCOMPARE(ReportPrinter::resolvePrinterName(r.prepare(), o), o.printerName);
}

void TestReportOutput::printToPrinterDevice()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    // A printer object that writes a PDF takes the place of a real device, so the pages that
    // printTo() sends can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    const PreparedReport p = noteReport(30).prepare();
    PrintOptions o;
    o.offsetMm = QPointF(2, 2);
    const OutputResult res = ReportPrinter::printTo(printer, p, o);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(printer.copyCount(), p.page.copies);
    QVERIFY(std::abs(printer.pageLayout().fullRect(QPageLayout::Millimeter).width() - 210) < 0.5);
    QVERIFY(std::abs(printer.pageLayout().fullRect(QPageLayout::Millimeter).height() - 140) < 0.5);
    const QString text = run(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("1,029.50")));
    // pdftotext closes each page with a form feed, so counting them counts the printed pages.
    QCOMPARE(text.count(u'\f'), int(p.pages.size()));
}

void TestReportOutput::paperForThePrinter_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QSizeF>("sheet"); // mm as printed, width x height

    // Width and height describe the upright sheet and the landscape flag turns it, so the expected
    // sheet has them swapped. The page id stays A4 in both directions; sizes that match no
    // standard sheet are expected as Custom.
    QTest::newRow("A4") << 210.0 << 297.0 << false << int(QPageSize::A4) << QSizeF(210, 297);
    QTest::newRow("A4 landscape") << 210.0 << 297.0 << true << int(QPageSize::A4) << QSizeF(297, 210);
    QTest::newRow("continuous form") << 241.0 << 140.0 << false << int(QPageSize::Custom) << QSizeF(241, 140);
    QTest::newRow("custom landscape") << 100.0 << 150.0 << true << int(QPageSize::Custom) << QSizeF(150, 100);
}

void TestReportOutput::paperForThePrinter()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, landscape);
    QFETCH(int, pageId);
    QFETCH(QSizeF, sheet);
    Report r = noteReport(1);
    Layout l = r.layout();
    l.page.widthMm = width;
    l.page.heightMm = height;
    l.page.landscape = landscape;
    l.page.copies = 2;
    r.setLayout(l);
    const PreparedReport p = r.prepare();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    // Default print options, so paper size, direction and the two copies all come from the layout.
    QVERIFY(ReportPrinter::printTo(printer, p, {}).ok);
    QCOMPARE(int(printer.pageLayout().pageSize().id()), pageId);
    const QRectF full = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    QVERIFY2(std::abs(full.width() - sheet.width()) < 0.5 && std::abs(full.height() - sheet.height()) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(full.width()).arg(full.height())));
    QCOMPARE(printer.copyCount(), 2);
    // The PDF export gets the same sheet.
    const QString pdf = dir.filePath(QStringLiteral("e.pdf"));
    QVERIFY(ReportOutput::writePdf(p, pdf).ok);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    if (!info.isEmpty()) {
        // pdfinfo gives the size in points, 72 to the inch: 595.3 * 25.4 / 72 is 210 mm.
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        QVERIFY(m.hasMatch());
        QVERIFY(std::abs(m.captured(1).toDouble() * 25.4 / 72 - sheet.width()) < 0.5);
        QVERIFY(std::abs(m.captured(2).toDouble() * 25.4 / 72 - sheet.height()) < 0.5);
    }
}

void TestReportOutput::unwritableTargetLeavesNothing()
{
    QTemporaryDir dir;
    const PreparedReport p = noteReport(1).prepare();
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/x"));
    // All three writers run before the first check, each with a target in a folder that does not
    // exist. The error has to contain the path, so the user can see which file failed.
    for (const OutputResult& res : {ReportOutput::writePdf(p, missing + QStringLiteral(".pdf")),
                                    ReportOutput::writeImages(p, missing + QStringLiteral(".png")),
                                    ReportOutput::writeXlsx(p, missing + QStringLiteral(".xlsx"))}) {
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QStringLiteral("no/such/dir")), qPrintable(res.error));
    }
    // A report without pages is refused even though the folder is writable, and the last check
    // shows that no file was left there.
    QVERIFY(!ReportOutput::writePdf(PreparedReport{}, dir.filePath(QStringLiteral("e.pdf"))).ok);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Creates a GUI application before the tests run; measuring fonts and drawing text on images and
// printers depend on it.
QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
