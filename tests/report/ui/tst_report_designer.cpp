/*
 * Drives a ReportDesigner the way a user would, with mouse and key events on its canvas, triggered
 * actions and edits in its property widgets, then checks the resulting layout, undo stack,
 * warnings and prompts. The tests start from the small report built by sampleReport, so expected
 * positions follow from its boxes: positions inside a band are millimetres from the left margin
 * and the band's top, while the canvas takes sheet positions, which add the page margins. Geometry
 * is read back through rectOf and compared with near, and drag turns millimetres into pixel
 * events. Saving goes through a callback given to the designer, which returns an error text or a
 * null string for success. Prompts are caught by a ScriptedPrompter, so no dialog waits for a
 * person.
 */
#include "report/ui/DesignCanvas.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"

#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

using namespace ostrel::report;
using ostrel::report::ui::DesignCanvas;
using ostrel::test::ScriptedPrompter;

namespace {

// A page header with a title and a line band bound to "lines"; sources "head" (one row) and
// "lines" (several rows) are bound.
Report sampleReport(int rows = 3)
{
    // The numbers below are relied on throughout the tests. The header is 20 mm high, so the line
    // band starts 20 mm below the top margin, and "title" covers x 10 to 70 and y 5 to 13 within
    // the header. Changing a rectangle or a height here shifts the grab points and expected
    // results further down.
    Layout l;
    l.name = QStringLiteral("送货单");
    l.page.widthMm = 200;
    l.page.heightMm = 150;
    Band header;
    header.kind = BandKind::PageHeader;
    header.name = QStringLiteral("Header");
    header.heightMm = 20;
    LayoutObject title;
    title.name = QStringLiteral("title");
    title.rect = QRectF(10, 5, 60, 8);
    title.text = QStringLiteral("送货单");
    header.objects = {title};
    Band data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("Lines");
    data.source = QStringLiteral("lines");
    data.heightMm = 8;
    LayoutObject mc;
    mc.name = QStringLiteral("mc");
    mc.rect = QRectF(0, 0, 80, 8);
    mc.text = QStringLiteral("[lines.\"名称\"]");
    data.objects = {mc};
    l.bands = {header, data};

    Report r;
    r.setLayout(l);
    r.bindSource(DataSource::fromRow(QStringLiteral("head"), {{QStringLiteral("客户名称"), QStringLiteral("华丰五金")},
                                                              {QStringLiteral("单号"), QStringLiteral("XS001")}}));
    // With the default of 3 rows this gives 货品1, 货品2 and 货品3 with quantities 1, 2 and 3. A larger
    // count is for tests that need the line band to run over several pages.
    QList<QVariantMap> list;
    for (int i = 0; i < rows; ++i)
        list.append({{QStringLiteral("名称"), QStringLiteral("货品%1").arg(i + 1)}, {QStringLiteral("数量"), i + 1}});
    r.bindSource(DataSource::fromRows(QStringLiteral("lines"), list));
    return r;
}

// A missing name gives a null rectangle instead of a null dereference, so a comparison with a real
// box fails as an ordinary test failure and the run goes on.
QRectF rectOf(const ReportDesigner& d, const QString& name)
{
    const LayoutObject* o = d.layout().findObject(name);
    return o ? o->rect : QRectF();
}

// Compares with an absolute tolerance of 1e-6 mm, since positions reached in 0.1 mm steps, such as
// 9.9 or 5.1, have no exact binary form. The tolerance is far below the smallest step tested, so a
// wrong step still shows.
bool near(const QRectF& a, const QRectF& b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6 && qAbs(a.width() - b.width()) < 1e-6
           && qAbs(a.height() - b.height()) < 1e-6;
}

// Mouse drag in the canvas viewport between two sheet positions (mm).
void drag(DesignCanvas* c, const QPointF& fromMm, const QPointF& toMm)
{
    // A scroll area gets its mouse input through the viewport, so the events go there and not to
    // the canvas widget itself.
    QWidget* vp = c->viewport();
    // Rounding to whole pixels means the distance travelled can differ slightly from the one asked
    // for. Callers either count on the grid to absorb this or allow a tolerance.
    const QPoint a = c->toPixels(fromMm).toPoint();
    const QPoint b = c->toPixels(toMm).toPoint();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, a);
    // The moves are built by hand so that they carry the held left button: a move event reports
    // NoButton as its cause and lists the pressed buttons separately. The stop halfway gives the
    // canvas more than one move per drag, which lets a test check that they still make a single
    // undo step.
    QMouseEvent move(QEvent::MouseMove, QPointF((a + b) / 2), vp->mapToGlobal(QPointF((a + b) / 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the press, both moves and the release reach the canvas in
    // this order without an event loop.
    QApplication::sendEvent(vp, &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(b), vp->mapToGlobal(QPointF(b)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &move2);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, b);
}

// Shows a window and waits until it is exposed, so that the canvas has its real size and scale
// before positions are turned into pixels. A constructor can't end the test, so the result is kept
// in ok and the caller checks it with QVERIFY. The widget is not owned and is declared before this
// object.
struct Shown {
    explicit Shown(QWidget* w) : widget(w)
    {
        w->show();
        ok = QTest::qWaitForWindowExposed(w);
    }
    QWidget* widget;
    bool ok = false;
};

} // namespace

// Qt Test runs each private slot as a test of its own, except arrowKeys_data, which supplies the
// rows for arrowKeys. The class has no fields, and the tests build their own designer, so they can
// run alone or in a different order.
class TestReportDesigner : public QObject {
    Q_OBJECT

private slots:
    void showsTheLayoutAsLoaded();
    void addObjectByClickingInABand();
    void dragMovesBySnappedMillimetres();
    void dragHandleResizes();
    void arrowKeys_data();
    void arrowKeys();
    void undoRedoRestorePositions();
    void saveHandsBackJsonTheEngineLoads();
    void failedSaveKeepsChangesUnsaved();
    void propertyEditsReachTheLayout();
    void duplicateNameIsRefused();
    void invalidDisplayFormatIsRefused();
    void bandProperties();
    void fieldListInsertsExpression();
    void fieldDroppedOnBandMakesTextObject();
    void addAndRemoveBands();
    void warningsForUnknownFields();
    void marksObjectsALongValueDoesNotFit();
    void previewShowsEditedLayout();
    void closeWithChangesAsks();
};

void TestReportDesigner::showsTheLayoutAsLoaded()
{
    Report r = sampleReport();
    r.setText(QStringLiteral("title"), QStringLiteral("运行时填写")); // overrides stay out of the designer
    ReportDesigner d(r, [](const QByteArray&) { return QString(); });
    // Both layouts are equal and the title keeps its original text, so the value given through
    // setText lives beside the layout in the report. If it leaked in, saving would turn one run's
    // text into part of the template.
    QCOMPARE(d.layout(), r.layout());
    QVERIFY(!d.isModified());
    QCOMPARE(d.layout().findObject(QStringLiteral("title"))->text, QStringLiteral("送货单"));
    QVERIFY(d.windowTitle().contains(QStringLiteral("送货单")));
}

void TestReportDesigner::addObjectByClickingInABand()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    DesignCanvas* c = d.canvas();
    // Triggering the action adds nothing yet: it arms the canvas with a kind, and the next click
    // in a band places the object. That click also disarms the canvas and unchecks the action, so
    // a further click would not place a second object.
    d.action(QStringLiteral("addText"))->trigger();
    QVERIFY(c->armedKind().has_value());
    // Header band starts at the top margin (10 mm); click 30 mm right of the left margin, 4 mm down.
    const Layout& l = d.layout();
    const QPointF at(l.page.marginLeftMm + 30, l.page.marginTopMm + 4);
    QTest::mouseClick(c->viewport(), Qt::LeftButton, Qt::NoModifier, c->toPixels(at).toPoint());
    QVERIFY(!c->armedKind().has_value());
    QVERIFY(!d.action(QStringLiteral("addText"))->isChecked());
    QCOMPARE(d.layout().bands[0].objects.size(), 2);
    // This refers into the band's object list, so it is read before the addObject calls below
    // change the layout.
    const LayoutObject& added = d.layout().bands[0].objects.last();
    QCOMPARE(added.kind, ObjectKind::Text);
    QCOMPARE(added.name, QStringLiteral("Text1"));
    // The click went through whole pixels, yet the corner is exactly (30, 4): the position is
    // snapped to the grid, which is on by default.
    QCOMPARE(added.rect.topLeft(), QPointF(30, 4));
    QCOMPARE(d.selection().band, 0);
    // Index 1 because the header already held "title"; the new object is appended and becomes the
    // selection.
    QCOMPARE(d.selection().object, 1);
    QVERIFY(d.isModified());

    // A second one gets another name.
    QCOMPARE(d.addObject(ObjectKind::Text, 1, QPointF(90, 0)), QStringLiteral("Text2"));
    // Numbers are counted per kind and across bands: Text2 went into band 1 although Text1 sits in
    // band 0, while the first barcode starts again at 1.
    QCOMPARE(d.addObject(ObjectKind::Barcode, 1, QPointF(120, 0)), QStringLiteral("Barcode1"));
}

void TestReportDesigner::dragMovesBySnappedMillimetres()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    DesignCanvas* c = d.canvas();
    const Layout& l = d.layout();
    // "title" at (10,5) in the header; grab it in its middle and move 20.3 mm right and 3 mm down.
    const QPointF grab(l.page.marginLeftMm + 40, l.page.marginTopMm + 9);
    // The box starts at x 10, so 20.3 mm to the right gives 30.3, which the grid turns into 30.
    // Vertically 5 + 3 gives 8.
    drag(c, grab, grab + QPointF(20.3, 3));
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(30, 8, 60, 8))); // snapped to the 1 mm grid
    QCOMPARE(d.undoStack()->count(), 1);                                     // one step for the whole drag

    // Without the grid the position follows the mouse to 0.1 mm.
    d.action(QStringLiteral("grid"))->setChecked(false);
    // The first drag left the box at (30, 8, 60, 8), so its middle is now at (60, 12). Grabbing
    // the old middle would lie close to its edge.
    const QPointF grab2(l.page.marginLeftMm + 60, l.page.marginTopMm + 12);
    const double pxPerMm = c->scale();
    const QPointF target = grab2 + QPointF(7.0 + 0.5 / pxPerMm * 0, 0);
    drag(c, grab2, target);
    const QRectF r = rectOf(d, QStringLiteral("title"));
    // 30 + 7 gives 37, with 0.3 mm allowed for the pixel rounding at both ends of the drag.
    QVERIFY2(qAbs(r.x() - 37) <= 0.3, qPrintable(QString::number(r.x())));
    // Start and end lie on the same pixel row, so y must not change at all, even with the grid
    // off.
    QCOMPARE(r.y(), 8.0);
    // Holds just for multiples of 0.1: 37.1 stays 37.1, but 37.04 would round to 37 and fail. So
    // the position is rounded and not taken raw from the mouse.
    QCOMPARE(r.x(), std::round(r.x() * 10) / 10);
}

void TestReportDesigner::dragHandleResizes()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    // The object is selected first so that the drags below, which begin exactly on its outline,
    // take hold of a resize handle and don't move the box.
    QVERIFY(d.selectObject(QStringLiteral("title")));
    DesignCanvas* c = d.canvas();
    const Layout& l = d.layout();
    // Bottom-right handle of (10,5,60,8) in the header.
    const QPointF corner(l.page.marginLeftMm + 70, l.page.marginTopMm + 13);
    // The corner is at 10 + 60 = 70 and 5 + 8 = 13. Moving it by (15, 4) gives a width of 75 and a
    // height of 12, with the top left corner staying put.
    drag(c, corner, corner + QPointF(15, 4));
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(10, 5, 75, 12)));
    // Left-middle handle moves the left edge only.
    const QPointF left(l.page.marginLeftMm + 10, l.page.marginTopMm + 11);
    // The box is 12 mm high by now, so the middle of its left edge is at y 5 + 6 = 11. Moving that
    // edge from 10 to 5 widens the box from 75 to 80 and leaves the right edge at 85.
    drag(c, left, left + QPointF(-5, 0));
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(5, 5, 80, 12)));
}

void TestReportDesigner::arrowKeys_data()
{
    // Names and types of the columns must match the QFETCH lines in arrowKeys. Keys and modifiers
    // travel as int and are cast back there.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("expected");
    // title starts at (10, 5, 60, 8)
    QTest::newRow("right 1 mm") << int(Qt::Key_Right) << int(Qt::NoModifier) << QRectF(11, 5, 60, 8);
    QTest::newRow("up 1 mm") << int(Qt::Key_Up) << int(Qt::NoModifier) << QRectF(10, 4, 60, 8);
    // Ctrl changes the step from 1 mm to 0.1 mm, even with the grid on: 10 - 0.1 gives 9.9, not a
    // whole millimetre.
    QTest::newRow("left 0.1 mm") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QRectF(9.9, 5, 60, 8);
    QTest::newRow("down 0.1 mm") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QRectF(10, 5.1, 60, 8);
    // Shift makes the arrows resize instead of move. The right and bottom edges shift while x and
    // y stay, so Up lowers the height from 8 to 7. Combined with Ctrl the size changes by 0.1 mm.
    QTest::newRow("wider 1 mm") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(10, 5, 61, 8);
    QTest::newRow("lower 1 mm") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QRectF(10, 5, 60, 7);
    QTest::newRow("taller 0.1 mm") << int(Qt::Key_Down) << int(Qt::ShiftModifier | Qt::ControlModifier)
                                   << QRectF(10, 5, 60, 8.1);
}

void TestReportDesigner::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QRectF, expected);
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    QVERIFY(d.selectObject(QStringLiteral("TITLE"))); // names ignore ASCII case
    d.canvas()->setFocus();
    QTest::keyClick(d.canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(near(rectOf(d, QStringLiteral("title")), expected), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                                .arg(rectOf(d, "title").x())
                                                                                .arg(rectOf(d, "title").y())
                                                                                .arg(rectOf(d, "title").width())
                                                                                .arg(rectOf(d, "title").height())));
    // One key press is one undo step, so a single undo brings back the starting box for every row.
    d.undoStack()->undo();
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(10, 5, 60, 8)));
}

void TestReportDesigner::undoRedoRestorePositions()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    DesignCanvas* c = d.canvas();
    // A copy, not a reference, since the whole layout is compared with it after everything has
    // been undone.
    const Layout original = d.layout();
    const QPointF grab(original.page.marginLeftMm + 40, original.page.marginTopMm + 9);
    drag(c, grab, grab + QPointF(10, 2));
    QVERIFY(d.selectObject(QStringLiteral("title")));
    QTest::keyClick(c, Qt::Key_Right);
    QTest::keyClick(c, Qt::Key_Right);
    // The drag takes the box from (10, 5) to (20, 7), and the two key presses add 1 mm each.
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(22, 7, 60, 8)));
    const QString added = d.addObject(ObjectKind::Rectangle, 1, QPointF(100, 1));
    QVERIFY(d.layout().findObject(added));

    QAction* undo = d.action(QStringLiteral("undo"));
    QAction* redo = d.action(QStringLiteral("redo"));
    // Four steps are on the stack: the drag, two key presses and the added rectangle. They come
    // off in reverse order.
    undo->trigger();
    QVERIFY(!d.layout().findObject(added));
    undo->trigger();
    // x is 21 and not 20: repeated presses of the same key are not merged into one step.
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(21, 7, 60, 8)));
    undo->trigger();
    undo->trigger();
    QCOMPARE(d.layout(), original);
    // Back at the starting point the designer counts as unmodified again, so the flag follows the
    // position in the undo stack and not the mere fact that something was edited.
    QVERIFY(!d.isModified());
    QVERIFY(!undo->isEnabled());
    // The first redo repeats just the drag, hence x 20. The next three bring back both key presses
    // and the rectangle, under the same name as before.
    redo->trigger();
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(20, 7, 60, 8)));
    redo->trigger();
    redo->trigger();
    redo->trigger();
    QVERIFY(d.layout().findObject(added));
    QVERIFY(near(rectOf(d, QStringLiteral("title")), QRectF(22, 7, 60, 8)));
    QVERIFY(!redo->isEnabled());
}

void TestReportDesigner::saveHandsBackJsonTheEngineLoads()
{
    QByteArray stored;
    int calls = 0;
    // Stands in for the store: it keeps the bytes and counts the calls. Returning a null string
    // reports success, which is what lets the designer clear its modified state.
    ReportDesigner d(sampleReport(), [&](const QByteArray& json) {
        stored = json;
        ++calls;
        return QString();
    });
    Shown s(&d);
    QVERIFY(s.ok);
    QVERIFY(d.selectObject(QStringLiteral("mc")));
    QTest::keyClick(d.canvas(), Qt::Key_Down);
    const QString added = d.addObject(ObjectKind::Barcode, 0, QPointF(120, 2));
    QVERIFY(d.isModified());
    // windowTitle returns the raw title, in which Qt's "[*]" placeholder is still present. Qt
    // shows it as an asterisk while the window is marked as modified.
    QVERIFY(d.windowTitle().contains(QStringLiteral("[*]")));
    d.action(QStringLiteral("save"))->trigger();
    QCOMPARE(calls, 1);
    QVERIFY(!d.isModified());

    // The engine reads what was saved, with the changes.
    Report again = sampleReport();
    // This report starts with the unedited layout, so the checks below can pass only if loading
    // replaces it.
    QVERIFY2(again.loadFromData(stored, QStringLiteral("saved")), qPrintable(again.errorString()));
    // One press of Down moved "mc" from y 0 to 1.
    QCOMPARE(again.layout().findObject(QStringLiteral("mc"))->rect, QRectF(0, 1, 80, 8));
    QCOMPARE(again.layout().findObject(added)->kind, ObjectKind::Barcode);
    QCOMPARE(again.layout(), d.layout());

    // A designer opened on the saved layout shows it.
    ReportDesigner reopened(again, [](const QByteArray&) { return QString(); });
    QCOMPARE(reopened.layout(), d.layout());
    QVERIFY(reopened.selectObject(added));
    QCOMPARE(reopened.selection().band, 0);
}

void TestReportDesigner::failedSaveKeepsChangesUnsaved()
{
    // The prompter is not passed to the designer: it catches prompts just by being alive, so it
    // has to exist before the first one is raised.
    ScriptedPrompter prompter;
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QStringLiteral("磁盘已满"); });
    // Without a change first, isModified would be false from the start and the check after the
    // failed save would prove nothing.
    d.addObject(ObjectKind::Line, 0, QPointF(0, 18));
    QVERIFY(!d.save());
    QVERIFY(d.isModified());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().kind, QStringLiteral("message"));
    // The reason the caller gave, as it stands.
    QCOMPARE(prompter.shown().first().text, QStringLiteral("磁盘已满"));
}

void TestReportDesigner::propertyEditsReachTheLayout()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    QVERIFY(d.selectObject(QStringLiteral("title")));

    auto* name = d.findChild<QLineEdit*>(QStringLiteral("propName"));
    name->setText(QStringLiteral("biaoti"));
    // setText does not emit editingFinished, which a line edit sends on Enter or when it loses
    // focus. The designer takes over the text on that signal, so the test emits it.
    emit name->editingFinished();
    // The object is known by its new name from here on, and the selection still points at it, so
    // the edits below reach the same object.
    QVERIFY(d.layout().findObject(QStringLiteral("biaoti")));
    QVERIFY(!d.layout().findObject(QStringLiteral("title")));

    auto* text = d.findChild<QLineEdit*>(QStringLiteral("propText"));
    text->setText(QStringLiteral("出库单 [head.\"单号\"]"));
    emit text->editingFinished();
    QCOMPARE(d.layout().findObject(QStringLiteral("biaoti"))->text, QStringLiteral("出库单 [head.\"单号\"]"));

    // Spin boxes, check boxes and the plain combo box signal a change from their setters, so these
    // edits need no extra emit.
    d.findChild<QDoubleSpinBox*>(QStringLiteral("propFontSize"))->setValue(16);
    d.findChild<QCheckBox*>(QStringLiteral("propBold"))->setChecked(true);
    d.findChild<QComboBox*>(QStringLiteral("propHAlign"))->setCurrentIndex(1);
    d.findChild<QCheckBox*>(QStringLiteral("propFrameBottom"))->setChecked(true);
    d.findChild<QCheckBox*>(QStringLiteral("propWordWrap"))->setChecked(true);
    d.findChild<QCheckBox*>(QStringLiteral("propPrintable"))->setChecked(false);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("propW"))->setValue(90);
    auto* format = d.findChild<QComboBox*>(QStringLiteral("propFormat"));
    format->setCurrentText(QStringLiteral("%2.2n"));
    // This combo box is editable, and typed text counts once its inner line edit has finished.
    // Setting the text alone is not the commit.
    emit format->lineEdit()->editingFinished();

    // Looked up after the last edit and not used once undo runs; the checks after that fetch the
    // object again.
    const LayoutObject* o = d.layout().findObject(QStringLiteral("biaoti"));
    QCOMPARE(o->font.sizePt, 16.0);
    QVERIFY(o->font.bold);
    QCOMPARE(o->hAlign, HAlign::Center);
    QVERIFY(o->frame.bottom && !o->frame.top);
    QVERIFY(o->wordWrap);
    QVERIFY(!o->printable);
    QCOMPARE(o->rect.width(), 90.0);
    QCOMPARE(o->displayFormat, QStringLiteral("%2.2n"));

    // Each edit is one step, and undo puts the panel back too.
    d.undoStack()->undo();
    QCOMPARE(d.layout().findObject(QStringLiteral("biaoti"))->displayFormat, QString());
    QCOMPARE(format->currentText(), QString());
    d.undoStack()->undo();
    QCOMPARE(d.findChild<QDoubleSpinBox*>(QStringLiteral("propW"))->value(), 60.0);

    // The prepared report shows the edits.
    const PreparedReport pages = d.editedReport().prepare();
    // The text is joined from its fixed part and the 单号 of the bound "head" row. The printable box
    // is still off here, so prepared pages also list the text of objects that are not to be
    // printed.
    QCOMPARE(pages.pages.first().textsOf(QStringLiteral("biaoti")), QStringList{QStringLiteral("出库单 XS001")});
}

void TestReportDesigner::duplicateNameIsRefused()
{
    ScriptedPrompter prompter;
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    QVERIFY(d.selectObject(QStringLiteral("title")));
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("propName"));
    name->setText(QStringLiteral("MC")); // "mc" exists, ignoring ASCII case
    emit name->editingFinished();
    // The refused name reaches neither the layout nor the undo stack. The editor goes back to the
    // stored name, so panel and layout agree.
    QVERIFY(d.layout().findObject(QStringLiteral("title")));
    QCOMPARE(name->text(), QStringLiteral("title"));
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().contains(QStringLiteral("MC")));
    QVERIFY(!d.isModified());
}

void TestReportDesigner::invalidDisplayFormatIsRefused()
{
    ScriptedPrompter prompter;
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    QVERIFY(d.selectObject(QStringLiteral("mc")));
    auto* format = d.findChild<QComboBox*>(QStringLiteral("propFormat"));
    format->setCurrentText(QStringLiteral("%2.9n"));
    emit format->lineEdit()->editingFinished();
    // The format is checked when it is committed. The object keeps its empty format, whereas
    // "%2.2n" is accepted in the property test above.
    QCOMPARE(d.layout().findObject(QStringLiteral("mc"))->displayFormat, QString());
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(!d.isModified());
}

void TestReportDesigner::bandProperties()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    d.selectBand(1);
    auto* source = d.findChild<QComboBox*>(QStringLiteral("bandSource"));
    QVERIFY(source->findText(QStringLiteral("lines")) >= 0); // offered from the bound sources
    source->setCurrentText(QStringLiteral("head"));
    // The source box is editable too, so the chosen text is committed through its line edit.
    emit source->lineEdit()->editingFinished();
    d.findChild<QSpinBox*>(QStringLiteral("bandFixedRows"))->setValue(10);
    d.findChild<QSpinBox*>(QStringLiteral("bandColumns"))->setValue(3);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("bandColumnGap"))->setValue(2.5);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("bandHeight"))->setValue(12);
    const Band& b = d.layout().bands[1];
    QCOMPARE(b.source, QStringLiteral("head"));
    QCOMPARE(b.fixedRows, 10);
    QCOMPARE(b.columns, 3);
    QCOMPARE(b.columnGapMm, 2.5);
    QCOMPARE(b.heightMm, 12.0);
    // One step for each of source, fixed rows, columns, gap and height. Setting a value must not
    // record a second step when the panel is refreshed.
    QCOMPARE(d.undoStack()->count(), 5);

    // Shift+Down on a selected band makes it taller.
    d.canvas()->setFocus();
    QTest::keyClick(d.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    // 12 + 1: the same keys that resize an object change the height when a band is selected.
    QCOMPARE(d.layout().bands[1].heightMm, 13.0);
}

void TestReportDesigner::fieldListInsertsExpression()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("fieldList"));
    // One top-level entry per bound source, in the order of binding, so "head" comes first.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* head = tree->topLevelItem(0);
    QTreeWidgetItem* field = nullptr;
    // Searched by text, so the test does not depend on the order in which the fields are listed.
    for (int i = 0; i < head->childCount(); ++i)
        if (head->child(i)->text(0) == QStringLiteral("客户名称"))
            field = head->child(i);
    QVERIFY(field);

    // Nothing selected: nothing changes.
    emit tree->itemDoubleClicked(field, 0);
    QCOMPARE(d.undoStack()->count(), 0);

    QVERIFY(d.selectObject(QStringLiteral("title")));
    emit tree->itemDoubleClicked(field, 0);
    // The expression is appended to the text already there, with nothing put between them.
    QCOMPARE(d.layout().findObject(QStringLiteral("title"))->text, QStringLiteral("送货单[head.\"客户名称\"]"));

    // A band selected: a new text object holding the field.
    d.selectBand(1);
    emit tree->itemDoubleClicked(field, 0);
    QCOMPARE(d.layout().bands[1].objects.size(), 2);
    QCOMPARE(d.layout().bands[1].objects.last().text, QStringLiteral("[head.\"客户名称\"]"));
    // The new object takes over the selection from the band, so a further double click would go to
    // its text and not make another object.
    QVERIFY(d.selection().isObject());

    // Dragging a field carries the same expression.
    tree->setCurrentItem(field);
    // The model returns a new QMimeData that the caller must delete, hence the unique_ptr. The
    // index comes from the current item, which is why that is set first.
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->currentIndex()}));
    QVERIFY(mime);
    QCOMPARE(mime->text(), QStringLiteral("[head.\"客户名称\"]"));
}

void TestReportDesigner::fieldDroppedOnBandMakesTextObject()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    DesignCanvas* c = d.canvas();
    const Layout& l = d.layout();
    // Plays a whole drop: enter, move, then drop, as Qt delivers them. The events merely point to
    // the QMimeData on the stack, so they are sent synchronously and not posted.
    auto dropAt = [&](const QPointF& mm) {
        QMimeData mime;
        mime.setText(QStringLiteral("[lines.\"数量\"]"));
        const QPoint px = c->toPixels(mm).toPoint();
        QDragEnterEvent enter(px, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c->viewport(), &enter);
        QDragMoveEvent move(px, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c->viewport(), &move);
        // QVERIFY returns from the enclosing function, which here is the lambda. On a failure the
        // drop is not sent, but the test body carries on with its next check.
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(px), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c->viewport(), &drop);
    };
    // Empty spot in the line band (which starts 20 mm below the top margin).
    dropAt(QPointF(l.page.marginLeftMm + 100, l.page.marginTopMm + 22));
    QCOMPARE(d.layout().bands[1].objects.size(), 2);
    // The header takes the first 20 mm, so 22 mm below the margin is y 2 in the line band. x 100
    // is clear of "mc", which ends at 80.
    QCOMPARE(d.layout().bands[1].objects.last().rect.topLeft(), QPointF(100, 2));
    QCOMPARE(d.layout().bands[1].objects.last().text, QStringLiteral("[lines.\"数量\"]"));
    // On an existing text object: appended to it.
    dropAt(QPointF(l.page.marginLeftMm + 20, l.page.marginTopMm + 22));
    // (20, 2) lies inside "mc", which covers 80 by 8 mm, so the expression joins its text.
    QCOMPARE(d.layout().findObject(QStringLiteral("mc"))->text, QStringLiteral("[lines.\"名称\"][lines.\"数量\"]"));
}

void TestReportDesigner::addAndRemoveBands()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    d.addBand(BandKind::PageFooter);
    d.addBand(BandKind::ReportTitle);
    d.addBand(BandKind::MasterData);
    QList<BandKind> kinds;
    for (const Band& b : d.layout().bands)
        kinds << b.kind;
    // Bands are placed by kind and not by order of calls: the title goes to the top although it
    // was added after the footer, and a second data band follows the existing one.
    QCOMPARE(kinds, (QList<BandKind>{BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData,
                                     BandKind::MasterData, BandKind::PageFooter}));
    QCOMPARE(d.layout().bands[3].source, QStringLiteral("lines")); // the list source, not the header
    // Names of bands must differ as well, even when two have the same kind and source.
    QVERIFY(d.layout().bands[3].name != d.layout().bands[2].name);

    // The added title band pushed the page header from index 0 to 1.
    d.selectBand(1); // the page header with its title
    d.action(QStringLiteral("delete"))->trigger();
    // Deleting a band takes its objects with it, in one undo step.
    QCOMPARE(d.layout().bands.size(), 4);
    QVERIFY(!d.layout().findObject(QStringLiteral("title")));
    QVERIFY(d.selectObject(QStringLiteral("mc")));
    d.removeSelected();
    QVERIFY(!d.layout().findObject(QStringLiteral("mc")));
    // The first undo brings back "mc", the second the header together with its title.
    d.undoStack()->undo();
    d.undoStack()->undo();
    QVERIFY(d.layout().findObject(QStringLiteral("title")));
    QVERIFY(d.layout().findObject(QStringLiteral("mc")));
}

void TestReportDesigner::warningsForUnknownFields()
{
    ReportDesigner d(sampleReport(), [](const QByteArray&) { return QString(); });
    QVERIFY(d.warnings().isEmpty());
    QVERIFY(d.selectObject(QStringLiteral("title")));
    auto* text = d.findChild<QLineEdit*>(QStringLiteral("propText"));
    // Covers two cases: an unknown field in a known source, and a source that does not exist.
    text->setText(QStringLiteral("[head.\"不存在\"][nosuch.\"x\"]"));
    emit text->editingFinished();
    // Called directly so that the warnings are up to date now, whatever else may refresh them.
    d.refreshWarnings();
    const QStringList w = d.warnings();
    QVERIFY(!w.isEmpty());
    QVERIFY(w.join(QLatin1Char('\n')).contains(QStringLiteral("不存在")));
    auto* list = d.findChild<QListWidget*>(QStringLiteral("warningList"));
    // The visible list shows the same warnings in the same order. The next test finds the fit
    // warnings in this list as well.
    QCOMPARE(list->count(), w.size());
    QCOMPARE(list->item(0)->text(), w.first());
}

// A box too small for a long address or amount, and a barcode too narrow for a long note number
// at readable bar widths, are listed and outlined; widening them clears the marks.
void TestReportDesigner::marksObjectsALongValueDoesNotFit()
{
    Report r = sampleReport();
    // A copy that the test edits and hands back with setLayout. It is used again at the end to
    // widen the boxes.
    Layout l = r.layout();
    const auto object = [](const QString& name, ObjectKind kind, const QRectF& rect, const QString& text) {
        LayoutObject o;
        o.name = name;
        o.kind = kind;
        o.rect = rect;
        o.text = text;
        return o;
    };
    l.bands[0].objects << object(QStringLiteral("addr"), ObjectKind::Text, QRectF(10, 13, 40, 5),
                                 QStringLiteral("[head.\"送货地址\"]"))
                       << object(QStringLiteral("je"), ObjectKind::Text, QRectF(120, 5, 9, 5),
                                 QStringLiteral("[SUM([lines.\"数量\"])]"))
                       << object(QStringLiteral("bc"), ObjectKind::Barcode, QRectF(140, 2, 30, 12),
                                 QStringLiteral("[head.\"单号\"]"))
                       << object(QStringLiteral("shdz"), ObjectKind::Text, QRectF(60, 13, 50, 5), QString());
    // The pointer is used at once and taken after the objects were appended, since appending can
    // move the list's elements.
    l.findObject(QStringLiteral("je"))->displayFormat = QStringLiteral("%2.2n");
    r.setLayout(l);
    // Binds "head" again with the address field that "addr" uses; without it the text would count
    // as an unknown field. Both values are short on purpose: the boxes must be marked for long
    // values and not for the ones bound here.
    r.bindSource(DataSource::fromRow(QStringLiteral("head"), {{QStringLiteral("送货地址"), QStringLiteral("南京路1号")},
                                                              {QStringLiteral("单号"), QStringLiteral("XS001")}}));
    ReportDesigner d(r, [](const QByteArray&) { return QString(); });
    // "shdz" has no text of its own in the layout. Its sample value comes from here, keyed by
    // object name, and is too long for 50 mm.
    d.setTestFills({{QStringLiteral("shdz"), QStringLiteral("广东省广州市天河区天河北路三百八十五号太古汇写字楼二座")}});
    const QSet<QString> expected{QStringLiteral("addr"), QStringLiteral("je"), QStringLiteral("bc"),
                                 QStringLiteral("shdz")};
    QCOMPARE(d.canvas()->markedObjects(), expected);
    QVERIFY(d.warnings().isEmpty()); // every field is known
    const QString all = d.fitWarnings().join(u'\n');
    for (const QString& name : expected)
        QVERIFY2(all.contains(QStringLiteral("“%1”").arg(name)), qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("“mc”")));
    // The bound number XS001 has five characters, yet the warning speaks of 22, so the barcode's
    // width is judged by a longer number than the current one.
    QVERIFY(all.contains(QStringLiteral("22 位的单号")));
    auto* list = d.findChild<QListWidget*>(QStringLiteral("warningList"));
    // There are no field warnings, so the list holds the fit warnings alone.
    QCOMPARE(list->count(), d.fitWarnings().size());

    // "addr" and "shdz" get the same rectangle, which is fine here: the check looks at whether a
    // value fits its box, not at overlaps. "je" grows from 9 to 30 mm and "bc" from 30 to 90 mm.
    for (LayoutObject& o : l.bands[0].objects) {
        if (o.name == u"addr" || o.name == u"shdz")
            o.rect = QRectF(0, 13, 190, 5);
        else if (o.name == u"je")
            o.rect.setWidth(30);
        else if (o.name == u"bc")
            o.rect = QRectF(100, 2, 90, 12);
    }
    d.setLayout(l);
    d.refreshWarnings();
    QVERIFY2(d.canvas()->markedObjects().isEmpty(), qPrintable(d.fitWarnings().join(u'\n')));
}

void TestReportDesigner::previewShowsEditedLayout()
{
    // 40 rows of 8 mm need 320 mm, more than one 150 mm page, so the page count can grow visibly
    // when the rows get taller.
    ReportDesigner d(sampleReport(40), [](const QByteArray&) { return QString(); });
    Shown s(&d);
    QVERIFY(s.ok);
    const int before = d.editedReport().prepare().pages.size();
    QVERIFY(d.selectObject(QStringLiteral("title")));
    auto* text = d.findChild<QLineEdit*>(QStringLiteral("propText"));
    text->setText(QStringLiteral("改过的标题"));
    emit text->editingFinished();
    d.selectBand(1);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("bandHeight"))->setValue(16); // twice the rows' height

    // trigger returns while the preview is open, so it does not block. Nothing has been saved, so
    // the preview is built from the layout being edited.
    d.action(QStringLiteral("preview"))->trigger();
    auto* preview = d.findChild<ReportPreview*>();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // At 16 mm the same rows need 640 mm instead of 320.
    QVERIFY(preview->pageCount() > before);
    QCOMPARE(preview->prepared().pages.first().textsOf(QStringLiteral("title")),
             QStringList{QStringLiteral("改过的标题")});
    preview->nextPage();
    // Pages are counted from 0, so one step on from the first gives 1.
    QCOMPARE(preview->currentPage(), 1);
    preview->close();
}

void TestReportDesigner::closeWithChangesAsks()
{
    // Shared by the blocks below and never reset, so the prompts it has recorded add up. The same
    // goes for the count of saves.
    ScriptedPrompter prompter;
    int saved = 0;
    {
        // No changes: closes without a question.
        ReportDesigner d(sampleReport(), [&](const QByteArray&) {
            ++saved;
            return QString();
        });
        QVERIFY(d.close());
        QCOMPARE(prompter.shown().size(), 0);
    }
    {
        // "No": closes without saving.
        ReportDesigner d(sampleReport(), [&](const QByteArray&) {
            ++saved;
            return QString();
        });
        d.addObject(ObjectKind::Rectangle, 0, QPointF(1, 1));
        // The answer is set before close, since the question is asked and answered inside that
        // call.
        prompter.answerQuestion(false);
        QVERIFY(d.close());
        // The block above asked nothing, so this is the first prompt recorded.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(saved, 0);
    }
    {
        // "Yes": saves, then closes.
        ReportDesigner d(sampleReport(), [&](const QByteArray&) {
            ++saved;
            return QString();
        });
        d.addObject(ObjectKind::Rectangle, 0, QPointF(1, 1));
        prompter.answerQuestion(true);
        QVERIFY(d.close());
        // Still 0 after the "No" block, so this one call is the save made on closing.
        QCOMPARE(saved, 1);
    }
    {
        // "Yes" but the store refuses: the window stays open with its changes.
        ReportDesigner d(sampleReport(), [](const QByteArray&) { return QStringLiteral("磁盘已满"); });
        d.show();
        d.addObject(ObjectKind::Rectangle, 0, QPointF(1, 1));
        prompter.answerQuestion(true);
        // close returns false when the close event is refused. A failed save must refuse it, or
        // the user's changes would be lost along with the window.
        QVERIFY(!d.close());
        QVERIFY(d.isModified());
    }
}

// Supplies main with a QApplication, which the widgets need. The moc file is included because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
