/*
 * Drives the report preview window much as a user would and checks what it shows, exports and
 * prints. The tests that need data build a small report in memory with rowsReport(), hand it to a
 * ReportPreview and work it through named actions, key presses, wheel events or direct calls.
 * Results are read back from the window's own state, its child widgets, a grab of the view or
 * files in a temporary folder. Where a file dialog or a message is expected, a ScriptedPrompter
 * gets its answer before the export starts. The tests share no state.
 */
#include "report/ui/PageView.h"
#include "report/ui/ReportPreview.h"

#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel::report;
using ostrel::test::ScriptedPrompter;

namespace {

// A header line and `rows` data rows of 10 mm on a 100 mm page: 6 rows fit on a page.
Report rowsReport(int rows)
{
    Layout l;
    l.name = QStringLiteral("出库单");
    l.page.widthMm = 120;
    l.page.heightMm = 100;
    // The band repeats for the rows of "lines". Its 12 mm height, not the 10 mm of the text in it,
    // is what a row takes: 20 rows need 240 mm and come out as 4 pages. The page counts expected
    // by the tests depend on these sizes.
    Band data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("Lines");
    data.source = QStringLiteral("lines");
    data.heightMm = 12;
    LayoutObject t;
    t.name = QStringLiteral("mc");
    t.rect = QRectF(0, 0, 80, 10);
    // The field names a source and a column, so "lines" and 名称 must agree with the rows bound
    // below.
    t.text = QStringLiteral("[lines.\"名称\"]");
    data.objects = {t};
    l.bands = {data};

    Report r;
    r.setLayout(l);
    QList<QVariantMap> list;
    for (int i = 0; i < rows; ++i)
        list.append({{QStringLiteral("名称"), QStringLiteral("货品%1").arg(i + 1)}});
    r.bindSource(DataSource::fromRows(QStringLiteral("lines"), list));
    return r;
}

QByteArray solidPng(const QColor& c)
{
    // RGB32 has no alpha and PNG is lossless, so the colour comes back exactly, as countColour()
    // needs.
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Counts exact matches, so pixels blended at an edge or by smooth scaling are left out. Callers
// therefore compare with a lower bound rather than an exact number.
int countColour(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data fills the table for the
// test of the same name, so the two must be renamed together.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void pageCountAndNavigation();
    void keyboardNavigation_data();
    void keyboardNavigation();
    void pageBoxJumps();
    void zoomModes();
    void opensOnTheTopOfThePage();
    void ctrlWheelZooms();
    void showsBackgroundAndNonPrintableItems();
    void exportThroughPrompter_data();
    void exportThroughPrompter();
    void cancelledExportWritesNothing();
    void failedExportIsReported();
    void pageSetupPreparesAgain();
    void printToPrinter();
    void emptyReport();
};

void TestReportPreview::pageCountAndNavigation()
{
    ReportPreview preview(rowsReport(20));
    QCOMPARE(preview.pageCount(), preview.prepared().pages.size());
    // From 3 pages on, the page after the first is not the last one, so nextPage and lastPage can
    // be told apart.
    QVERIFY(preview.pageCount() >= 3);
    const int n = preview.pageCount();
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("pageTotal"))->text(), QStringLiteral("页，共 %1 页").arg(n));

    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(!preview.action(QStringLiteral("previousPage"))->isEnabled());
    QVERIFY(!preview.action(QStringLiteral("firstPage"))->isEnabled());
    // Attached after the window is built, so the count of 1 below belongs to the single step from
    // page 0 to page 1.
    QSignalSpy spy(&preview, &ReportPreview::currentPageChanged);
    preview.action(QStringLiteral("nextPage"))->trigger();
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(spy.count(), 1);
    preview.action(QStringLiteral("lastPage"))->trigger();
    QCOMPARE(preview.currentPage(), n - 1);
    QVERIFY(!preview.action(QStringLiteral("nextPage"))->isEnabled());
    preview.action(QStringLiteral("nextPage"))->trigger(); // stays on the last page
    QCOMPARE(preview.currentPage(), n - 1);
    preview.action(QStringLiteral("previousPage"))->trigger();
    QCOMPARE(preview.currentPage(), n - 2);
    preview.action(QStringLiteral("firstPage"))->trigger();
    QCOMPARE(preview.currentPage(), 0);
    // Pages count from 0 in the code and from 1 in the box.
    QCOMPARE(preview.findChild<QLineEdit*>(QStringLiteral("pageBox"))->text(), QStringLiteral("1"));
}

void TestReportPreview::keyboardNavigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // -1: last page
    QTest::newRow("PageDown") << 0 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("PageUp") << 2 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("PageUp on first") << 0 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("End") << 0 << int(Qt::Key_End) << -1;
    QTest::newRow("Home") << 2 << int(Qt::Key_Home) << 0;
}

void TestReportPreview::keyboardNavigation()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    ReportPreview preview(rowsReport(20));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setCurrentPage(start);
    auto* view = preview.findChild<ostrel::report::ui::PageView*>();
    // The keys go to the page view and not to the page box, where Home and End would move the text
    // cursor instead.
    view->setFocus();
    QTest::keyClick(view, Qt::Key(key));
    // The page count is known only once the report is prepared, so the -1 of the table is resolved
    // here: with 4 pages, End must reach index 3.
    QCOMPARE(preview.currentPage(), expected < 0 ? preview.pageCount() - 1 : expected);
    QCOMPARE(preview.findChild<QLineEdit*>(QStringLiteral("pageBox"))->text(),
             QString::number(preview.currentPage() + 1));
}

void TestReportPreview::pageBoxJumps()
{
    ReportPreview preview(rowsReport(20));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* box = preview.findChild<QLineEdit*>(QStringLiteral("pageBox"));
    box->setFocus();
    // Typing replaces the selected text. Without the selection the "3" would join the "1" already
    // in the box, and the resulting number would lie past the end and land on the last page.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(preview.currentPage(), 2);
    // A page past the end lands on the last one.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("99"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(preview.currentPage(), preview.pageCount() - 1);
    QCOMPARE(box->text(), QString::number(preview.pageCount()));
}

void TestReportPreview::zoomModes()
{
    ReportPreview preview(rowsReport(3));
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* view = preview.findChild<ostrel::report::ui::PageView*>();

    preview.setZoom(1.0);
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::Fixed);
    // Zoom 1.0 means true size: 120 mm is 120 / 25.4 inches, about 453.5 pixels at 96 dpi. The
    // tolerance of one pixel allows for rounding.
    QVERIFY(qAbs(view->pageRect().width() - 120 * view->logicalDpiX() / 25.4) < 1.0);

    preview.setZoomMode(ReportPreview::ZoomMode::FitPage);
    const QRectF page = view->pageRect();
    // Fitting the page means that it lies wholly inside the viewport. The check after this one
    // excludes a page that is merely small: one direction must be used up except for the Desk
    // margin on both sides and 2 pixels of slack.
    QVERIFY(page.top() >= 0 && page.bottom() <= view->viewport()->height());
    QVERIFY(page.left() >= 0 && page.right() <= view->viewport()->width());
    // The page fills one of the two directions.
    QVERIFY(page.height() > view->viewport()->height() - 2 * ostrel::report::ui::PageView::Desk - 2
            || page.width() > view->viewport()->width() - 2 * ostrel::report::ui::PageView::Desk - 2);

    // Only the width is checked in this mode, since the page may now be taller than the viewport.
    preview.setZoomMode(ReportPreview::ZoomMode::FitWidth);
    QVERIFY(qAbs(view->pageRect().width() - (view->viewport()->width() - 2 * ostrel::report::ui::PageView::Desk))
            < 2.0);

    // Leaves the fitted zoom, whose value depends on the window size, so that the steps start from
    // a known one: 1.0 up to 1.25, then down to 1.0 and 0.75.
    preview.setZoom(1.0);
    preview.action(QStringLiteral("zoomIn"))->trigger();
    QCOMPARE(preview.zoom(), 1.25);
    preview.action(QStringLiteral("zoomOut"))->trigger();
    preview.action(QStringLiteral("zoomOut"))->trigger();
    QCOMPARE(preview.zoom(), 0.75);
}

// A page taller than the window opens on its heading, whatever size the window
// had before it was laid out; zooming from the top keeps the top in view.
void TestReportPreview::opensOnTheTopOfThePage()
{
    ReportPreview preview(rowsReport(3));
    preview.resize(700, 320);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* view = preview.findChild<ostrel::report::ui::PageView*>();
    // Makes sure that the page really is taller than the viewport. If there were nothing to
    // scroll, a position of 0 would prove nothing.
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    preview.action(QStringLiteral("zoomIn"))->trigger();
    QCOMPARE(view->verticalScrollBar()->value(), 0);
}

void TestReportPreview::ctrlWheelZooms()
{
    ReportPreview preview(rowsReport(3));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setZoom(1.0);
    auto* view = preview.findChild<ostrel::report::ui::PageView*>();
    const QPoint at = view->viewport()->rect().center();
    // An angle delta of 120 is one notch of a common wheel, which is one zoom step. The event is
    // sent to the viewport, where a scroll area receives its wheel events.
    QWheelEvent up(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    QCOMPARE(preview.zoom(), 1.25);
    // Two notches in one event must count as two steps: 1.25 to 1.0 to 0.75.
    QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    QCOMPARE(preview.zoom(), 0.75);
}

void TestReportPreview::showsBackgroundAndNonPrintableItems()
{
    // A red form scan behind the page, and a blue rectangle that is not printed.
    Report r = rowsReport(1);
    // Changed in a local copy; the report sees the background and the extra object only through
    // setLayout() below.
    Layout l = r.layout();
    l.page.background = solidPng(QColor(255, 0, 0));
    LayoutObject box;
    box.name = QStringLiteral("guide");
    box.kind = ObjectKind::Rectangle;
    // Starts at 85 mm, clear of the text object that ends at 80 mm, so the blue is not mixed with
    // the text.
    box.rect = QRectF(85, 0, 20, 10);
    box.background = QColor(0, 0, 255);
    box.color = QColor(0, 0, 255);
    box.printable = false;
    l.bands[0].objects.append(box);
    r.setLayout(l);

    ReportPreview preview(r);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* view = preview.findChild<ostrel::report::ui::PageView*>();
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(countColour(shot, QColor(255, 0, 0)) > 1000);
    QVERIFY(countColour(shot, QColor(0, 0, 255)) > 100);
    // The PDF does not carry them: that is the engine's business, but the pages are the same.
    QVERIFY(!preview.prepared().pages.first().itemsNamed(QStringLiteral("guide")).isEmpty());
}

void TestReportPreview::exportThroughPrompter_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("pdf") << "exportPdf"
                         << "out.pdf" << QStringList{"out.pdf"} << QByteArray("%PDF");
    QTest::newRow("pdf without suffix") << "exportPdf"
                                        << "note" << QStringList{"note.pdf"} << QByteArray("%PDF");
    // Image formats give one file for each page, with the page number put before the suffix:
    // page.png becomes page_1.png to page_4.png for the 4 pages of the 20 rows.
    QTest::newRow("png pages") << "exportPng"
                               << "page.png" << QStringList{"page_1.png", "page_2.png", "page_3.png", "page_4.png"}
                               << QByteArray("\x89PNG");
    QTest::newRow("jpeg pages") << "exportJpeg"
                                << "page.jpg" << QStringList{"page_1.jpg", "page_2.jpg", "page_3.jpg", "page_4.jpg"}
                                << QByteArray("\xff\xd8\xff");
    QTest::newRow("xlsx") << "exportXlsx"
                          << "lines.xlsx" << QStringList{"lines.xlsx"} << QByteArray("PK");
}

void TestReportPreview::exportThroughPrompter()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QStringList, expectedFiles);
    QFETCH(QByteArray, magic);

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The prompter is not passed to the preview. It has to exist and hold its answer before the
    // action is triggered, because the export asks for the file name at once.
    prompter.answerFile(dir.filePath(answer));
    ReportPreview preview(rowsReport(20));
    QCOMPARE(preview.pageCount(), 4);
    preview.action(action)->trigger();

    // One prompt in all: the file dialog, and no message after a successful export.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().kind, QStringLiteral("saveFile"));
    // The whole folder is listed in name order and compared, so a surplus file fails the test just
    // as a missing one does.
    QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, expectedFiles);
    for (const QString& f : expectedFiles) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.read(magic.size()) == magic, qPrintable(f));
    }
}

void TestReportPreview::cancelledExportWritesNothing()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // A null file name stands for a dialog closed without a choice.
    prompter.answerFile(QString());
    ReportPreview preview(rowsReport(2));
    QVERIFY(!preview.exportPdf());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(prompter.shown().size(), 1); // the file dialog, no message after it
}

void TestReportPreview::failedExportIsReported()
{
    ScriptedPrompter prompter;
    // The folder does not exist, so the file cannot be created. That gives two prompts: the file
    // dialog, then the message about the failure.
    prompter.answerFile(QStringLiteral("/nonexistent-folder-for-test/out.pdf"));
    ReportPreview preview(rowsReport(2));
    QVERIFY(!preview.exportPdf());
    QCOMPARE(prompter.shown().size(), 2);
    QCOMPARE(prompter.shown().last().kind, QStringLiteral("message"));
    QVERIFY(prompter.lastText().startsWith(QStringLiteral("导出失败")));
}

void TestReportPreview::pageSetupPreparesAgain()
{
    Report r = rowsReport(20);
    r.setText(QStringLiteral("mc"), QStringLiteral("已填写")); // the program's fill-in survives
    ReportPreview preview(r);
    const int before = preview.pageCount();
    // Goes to index 3 first, so that the shorter report has to pull the current page back into
    // range.
    preview.lastPage();
    PageSetup s = preview.pageSetup();
    s.heightMm = 200;
    QVERIFY(preview.applyPageSetup(s));
    QVERIFY(preview.pageCount() < before);
    QCOMPARE(preview.prepared().pages.first().heightMm, 200.0);
    QVERIFY(preview.currentPage() < preview.pageCount());
    QCOMPARE(preview.prepared().pages.first().textsOf(QStringLiteral("mc")).first(), QStringLiteral("已填写"));

    // Landscape exchanges the sides: 120 by 200 mm becomes 200 mm wide, while the setup itself
    // keeps heightMm at 200.
    s.landscape = true;
    QVERIFY(preview.applyPageSetup(s));
    QCOMPARE(preview.prepared().pages.first().widthMm, 200.0);

    // Pages prepared elsewhere cannot be prepared again.
    ReportPreview fixed(rowsReport(2).prepare());
    QVERIFY(!fixed.applyPageSetup(s));
    QVERIFY(!fixed.action(QStringLiteral("pageSetup"))->isEnabled());
    QVERIFY(preview.action(QStringLiteral("pageSetup"))->isEnabled());
}

void TestReportPreview::printToPrinter()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // With PDF as the output format the print path runs without a real printer, and its result can
    // be read from a file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ReportPreview preview(rowsReport(8));
    QVERIFY(preview.printTo(printer).ok);
    QFile f(dir.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF"));
}

void TestReportPreview::emptyReport()
{
    // Braces are needed here: written as preview(PreparedReport()), the line would declare a
    // function.
    ReportPreview preview{PreparedReport{}};
    QCOMPARE(preview.pageCount(), 0);
    QVERIFY(!preview.action(QStringLiteral("print"))->isEnabled());
    QVERIFY(!preview.action(QStringLiteral("export"))->isEnabled());
    preview.nextPage();
    QCOMPARE(preview.currentPage(), 0);
    // No prompter is set up in this test, so the export has to give up before it asks for a file
    // name.
    QVERIFY(!preview.exportPdf());
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
