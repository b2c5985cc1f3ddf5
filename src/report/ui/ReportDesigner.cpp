/*
 * Builds the report designer's main window around one DesignDocument that the canvas, property
 * panel, toolbar and status bar share. Edits made here copy the current layout, change the copy
 * and hand it to edit(). The document's signals then refresh the title and status text at once and
 * the warning list after a short delay. m_report supplies the data sources, and editedReport()
 * joins it with the current layout for checks and preview. Saving passes the layout as JSON to the
 * caller's function, where an empty answer means success and other text is the reason for refusal.
 */
#include "report/ui/ReportDesigner.h"

#include "report/ui/DesignCanvas.h"
#include "report/ui/PropertyPanel.h"
#include "report/ui/ReportIcons.h"
#include "report/ui/ReportPreview.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

namespace ostrel::report {

using ui::DesignSelection;
using ui::Glyph;
using ui::glyphIcon;

namespace {

// Source headings carry SourceRole alone, while field items carry both roles. An empty FieldRole
// is therefore how the code below recognises a heading.
constexpr int SourceRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;

// The field list: dragging a field carries its [source."field"] expression as text.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Looks at the first dragged item alone. Returning null for an empty list or a source heading
    // makes Qt start no drag. Otherwise the new object passes to the caller.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty() || items.first()->data(0, FieldRole).toString().isEmpty())
            return nullptr;
        auto* mime = new QMimeData;
        // The two-argument arg() fills both places in one pass, so a percent sign inside a source
        // or field name is not taken for a placeholder.
        mime->setText(
            QStringLiteral("[%1.\"%2\"]")
                .arg(items.first()->data(0, SourceRole).toString(), items.first()->data(0, FieldRole).toString()));
        return mime;
    }
};

// Width and height in millimetres for a newly placed object. A line starts with height 0, which
// makes it horizontal. The return after the switch covers a value outside the listed kinds.
QSizeF defaultSize(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return {40, 6};
    case ObjectKind::Picture:
        return {30, 20};
    case ObjectKind::Barcode:
        return {50, 15};
    case ObjectKind::Line:
        return {50, 0};
    case ObjectKind::Rectangle:
        return {40, 20};
    }
    return {20, 10};
}

// The stem handed to uniqueName(), which appends a number, so the first text in an empty layout
// becomes Text1. These stems are part of the layout's object names and are separate from the
// captions shown to the user.
QString nameBase(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Text");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::Barcode:
        return QStringLiteral("Barcode");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rectangle:
        return QStringLiteral("Rect");
    }
    return QStringLiteral("Object");
}

// Starting height in millimetres. Report title, page header and summary bands take the default of
// 15.
double defaultBandHeight(BandKind k)
{
    switch (k) {
    case BandKind::ColumnHeader:
    case BandKind::MasterData:
        return 8;
    case BandKind::MasterFooter:
    case BandKind::PageFooter:
        return 10;
    case BandKind::Overlay:
        return 30;
    default:
        return 15;
    }
}

// One decimal, with a point whatever the system locale: 12.34 gives 12.3 and 40 gives 40.0.
QString mm(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// The order of construction matters. The document comes before the canvas and panel that are given
// it, and buildActions() needs both document and canvas. refreshWarnings() uses the canvas, list,
// count label and timer, so it can run only once all of them exist.
ReportDesigner::ReportDesigner(const Report& report, SaveFunction save, QWidget* parent)
    : QMainWindow(parent), m_report(report), m_save(std::move(save))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    resize(1280, 820);
    m_doc = new ui::DesignDocument(this);
    m_canvas = new ui::DesignCanvas(m_doc, this);
    setCentralWidget(m_canvas);

    m_properties = new ui::PropertyPanel(m_doc, this);
    m_properties->setSourceNames(m_report.sourceNames());
    auto* propDock = new QDockWidget(QStringLiteral("属性"), this);
    propDock->setObjectName(QStringLiteral("propertiesDock"));
    propDock->setWidget(m_properties);
    // Without the closable feature this dock, like the field dock below, can be moved or floated
    // but has no close button. The warnings dock may be closed.
    propDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    propDock->setMinimumWidth(290);
    addDockWidget(Qt::RightDockWidgetArea, propDock);

    buildFieldList();
    auto* fieldDock = new QDockWidget(QStringLiteral("字段"), this);
    fieldDock->setObjectName(QStringLiteral("fieldsDock"));
    fieldDock->setWidget(m_fields);
    fieldDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, fieldDock);

    m_warningList = new QListWidget(this);
    m_warningList->setObjectName(QStringLiteral("warningList"));
    auto* warnDock = new QDockWidget(QStringLiteral("提示"), this);
    warnDock->setObjectName(QStringLiteral("warningsDock"));
    warnDock->setWidget(m_warningList);
    warnDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                          | QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::BottomDockWidgetArea, warnDock);
    resizeDocks({fieldDock, propDock}, {170, 310}, Qt::Horizontal);
    resizeDocks({warnDock}, {90}, Qt::Vertical);

    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("cursorPosition"));
    m_position->setMinimumWidth(300);
    m_selectionInfo = new QLabel(this);
    m_selectionInfo->setObjectName(QStringLiteral("selectionInfo"));
    m_warningCount = new QLabel(this);
    m_warningCount->setObjectName(QStringLiteral("warningCount"));
    statusBar()->addWidget(m_position);
    statusBar()->addWidget(m_selectionInfo, 1);
    // A permanent widget stays visible while showMessage() temporarily covers the two labels on
    // the left, so the warning count is not hidden by messages.
    statusBar()->addPermanentWidget(m_warningCount);

    buildActions();

    m_warningTimer = new QTimer(this);
    m_warningTimer->setSingleShot(true);
    // Starting a running timer begins its 400 ms again, so a burst of edits leads to one check
    // after the last of them. Three edits 100 ms apart cause a single check 400 ms after the
    // third.
    m_warningTimer->setInterval(400);
    connect(m_warningTimer, &QTimer::timeout, this, &ReportDesigner::refreshWarnings);

    // The status text follows a drag as it moves, but the check of the whole report is not
    // scheduled by changes made while the drag is live.
    connect(m_doc, &ui::DesignDocument::layoutChanged, this, [this] {
        updateSelectionInfo();
        if (!m_doc->isLive())
            m_warningTimer->start();
    });
    connect(m_doc, &ui::DesignDocument::selectionChanged, this, &ReportDesigner::updateSelectionInfo);
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    // band is -1 outside the bands, so it has to be tested before it indexes the layout; the
    // band-relative position is shown only when there is a band.
    connect(m_canvas, &ui::DesignCanvas::cursorMoved, this, [this](QPointF sheet, int band, QPointF rel) {
        QString t = QStringLiteral("X %1  Y %2 毫米").arg(mm(sheet.x()), mm(sheet.y()));
        if (band >= 0)
            t += QStringLiteral("（%1内 %2, %3）")
                     .arg(ui::bandKindCaption(layout().bands[band].kind), mm(rel.x()), mm(rel.y()));
        m_position->setText(t);
    });
    // The insert tools are recognised by their insertKind property. Unchecking one runs its
    // toggled handler, which disarms the canvas. This comes before addObject(), which may stay in
    // a file dialog while a picture is chosen.
    connect(m_canvas, &ui::DesignCanvas::insertRequested, this, [this](ObjectKind kind, int band, QPointF pos) {
        for (QAction* a : findChildren<QAction*>())
            if (a->property("insertKind").isValid())
                a->setChecked(false);
        addObject(kind, band, pos);
    });
    connect(m_canvas, &ui::DesignCanvas::fieldDropped, this,
            [this](const QString& expr, int band, int object, QPointF pos) {
                Layout l = layout();
                if (object >= 0
                    && (l.bands[band].objects[object].kind == ObjectKind::Text
                        || l.bands[band].objects[object].kind == ObjectKind::Barcode)) {
                    l.bands[band].objects[object].text += expr;
                    m_doc->edit(l, QStringLiteral("插入字段"), {band, object});
                    return;
                }
                // A drop on bare band area, or on an object that holds no text such as a picture
                // or line, becomes a new text object at the drop position.
                LayoutObject o;
                o.kind = ObjectKind::Text;
                o.name = m_doc->uniqueName(nameBase(ObjectKind::Text));
                o.rect = QRectF(pos, defaultSize(ObjectKind::Text));
                o.text = expr;
                l.bands[band].objects.append(o);
                // The appended object is last, so its index is the new size minus one: in a band
                // that had 3 objects it gets index 3 and is selected.
                m_doc->edit(l, QStringLiteral("插入字段"), {band, int(l.bands[band].objects.size()) - 1});
            });

    // The signals are already connected, so reset() may start the delayed check. refreshWarnings()
    // stops that timer and checks at once, which leaves one check instead of two.
    m_doc->reset(m_report.layout());
    refreshWarnings();
    updateTitle();
    updateSelectionInfo();
}

ReportDesigner::~ReportDesigner() = default;

// The window deletes itself when it closes, so the returned pointer is valid only until then. A
// close that closeEvent() refuses leaves it alive.
ReportDesigner* ReportDesigner::open(const Report& report, SaveFunction save, QWidget* parent)
{
    auto* d = new ReportDesigner(report, std::move(save), parent);
    d->setWindowFlag(Qt::Window);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d;
}

// The object names given here are lookup keys: action() finds actions by them, and updateTitle()
// and updateSelectionInfo() rely on "save" and "delete". Renaming one silently ends that link,
// because the lookups skip a null result.
void ReportDesigner::buildActions()
{
    auto* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("designerTools"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);

    // Actions are children of the window, which is what lets action() find them. The shortcut is
    // added to the tooltip only when there is one.
    auto make = [this](const char* name, Glyph g, const QString& text, const QString& tip,
                       const QKeySequence& key = {}) {
        auto* a = new QAction(glyphIcon(g), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
        a->setStatusTip(tip);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };

    QAction* saveAction =
        make("save", Glyph::Save, QStringLiteral("保存"), QStringLiteral("保存报表格式"), QKeySequence::Save);
    connect(saveAction, &QAction::triggered, this, [this] { save(); });
    auto* fileMenu = new QMenu(this);
    fileMenu->addAction(QStringLiteral("从文件打开…"), this, &ReportDesigner::openFile)
        ->setObjectName(QStringLiteral("openFile"));
    fileMenu->addAction(QStringLiteral("另存为文件…"), this, &ReportDesigner::saveAsFile)
        ->setObjectName(QStringLiteral("saveAsFile"));
    saveAction->setMenu(fileMenu);
    bar->addAction(saveAction);
    // The toolbar creates the button in addAction(), so it can be fetched only afterwards. In this
    // mode the button itself saves and its arrow opens the file menu.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(saveAction)))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    QAction* undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setIcon(glyphIcon(Glyph::Undo));
    undo->setShortcut(QKeySequence::Undo);
    undo->setToolTip(QStringLiteral("撤销上一步修改 (Ctrl+Z)"));
    // The undo stack puts the step's name into the action's text, while the toolbar button keeps
    // this short word. setIconText() emits changed() itself, and the comparison makes that nested
    // call do nothing. Redo works the same way.
    connect(undo, &QAction::changed, undo, [undo] {
        if (undo->iconText() != QStringLiteral("撤销"))
            undo->setIconText(QStringLiteral("撤销"));
    });
    QAction* redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setIcon(glyphIcon(Glyph::Redo));
    redo->setShortcut(QKeySequence::Redo);
    redo->setToolTip(QStringLiteral("重做撤销的修改 (Ctrl+Y)"));
    connect(redo, &QAction::changed, redo, [redo] {
        if (redo->iconText() != QStringLiteral("重做"))
            redo->setIconText(QStringLiteral("重做"));
    });
    undo->setIconText(QStringLiteral("撤销"));
    redo->setIconText(QStringLiteral("重做"));
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();

    struct Tool {
        const char* name;
        Glyph glyph;
        ObjectKind kind;
        const char* tip;
    };
    const Tool tools[] = {
        {"addText", Glyph::Text, ObjectKind::Text, "添加文本：单击后在区域中点一下放置"},
        {"addPicture", Glyph::Picture, ObjectKind::Picture, "添加图片（如公司标志）"},
        {"addBarcode", Glyph::Barcode, ObjectKind::Barcode, "添加条码或二维码"},
        {"addLine", Glyph::Line, ObjectKind::Line, "添加直线"},
        {"addRectangle", Glyph::Rectangle, ObjectKind::Rectangle, "添加矩形框"},
    };
    auto* group = new QActionGroup(this);
    // At most one insert tool is checked, and clicking the checked one again unchecks it, which
    // the handler below turns into disarming.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const Tool& t : tools) {
        QAction* a = make(t.name, t.glyph, ui::objectKindCaption(t.kind), QString::fromUtf8(t.tip));
        a->setCheckable(true);
        a->setProperty("insertKind", int(t.kind));
        group->addAction(a);
        const ObjectKind kind = t.kind;
        // Checking arms the canvas with this tool's kind. Unchecking disarms it only if that kind
        // is still the armed one, so a tool being switched off cannot cancel another that has been
        // armed in its place.
        connect(a, &QAction::toggled, this, [this, kind](bool on) {
            if (on) {
                m_canvas->armInsert(kind);
                statusBar()->showMessage(
                    QStringLiteral("在区域中单击放置%1，按 Esc 取消").arg(ui::objectKindCaption(kind)), 5000);
                // Key presses go to the widget with focus, so the canvas must have it for Esc to
                // arrive there.
                m_canvas->setFocus();
            } else if (m_canvas->armedKind() == kind) {
                m_canvas->armInsert(std::nullopt);
            }
        });
        bar->addAction(a);
    }

    QAction* bandAction =
        make("addBand", Glyph::AddBand, QStringLiteral("添加区域"), QStringLiteral("添加页眉、明细、页脚等区域"));
    auto* bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("bandMenu"));
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::MasterData,
                       BandKind::MasterFooter, BandKind::Summary, BandKind::PageFooter, BandKind::Overlay}) {
        QAction* a = bandMenu->addAction(ui::bandKindCaption(k), this, [this, k] { addBand(k); });
        a->setObjectName(QStringLiteral("addBand_") + bandKindName(k));
    }
    bandAction->setMenu(bandMenu);
    // Clicking the toolbar button only opens the menu, because of the popup mode set below. This
    // handler serves the action being triggered directly and adds a data band.
    connect(bandAction, &QAction::triggered, this, [this] { addBand(BandKind::MasterData); });
    bar->addAction(bandAction);
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(bandAction)))
        b->setPopupMode(QToolButton::InstantPopup);

    QAction* remove = make("delete", Glyph::Delete, QStringLiteral("删除"), QStringLiteral("删除选中的对象或区域"),
                           QKeySequence::Delete);
    // With this context Delete acts only while focus is in a widget the action was added to, hence
    // the addAction() on the canvas. With a window-wide shortcut, Delete pressed in a property
    // field could remove the selected object instead of a character.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_canvas->addAction(remove);
    connect(remove, &QAction::triggered, this, &ReportDesigner::removeSelected);
    bar->addAction(remove);
    bar->addSeparator();

    QAction* grid = make("grid", Glyph::Grid, QStringLiteral("网格"), QStringLiteral("显示网格并对齐到 1 毫米"));
    grid->setCheckable(true);
    // Set before the connection is made, so taking over the canvas's state does not call back into
    // it.
    grid->setChecked(m_canvas->gridShown());
    connect(grid, &QAction::toggled, m_canvas, &ui::DesignCanvas::setGridShown);
    bar->addAction(grid);
    QAction* zoomIn =
        make("zoomIn", Glyph::ZoomIn, QStringLiteral("放大"), QStringLiteral("放大"), QKeySequence::ZoomIn);
    // A factor rather than a fixed amount: from 1.0 one step in asks for 1.25, and one step out
    // divides that back to 1.0.
    connect(zoomIn, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    QAction* zoomOut =
        make("zoomOut", Glyph::ZoomOut, QStringLiteral("缩小"), QStringLiteral("缩小"), QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    bar->addAction(zoomIn);
    bar->addAction(zoomOut);
    bar->addSeparator();

    QAction* previewAction = make("preview", Glyph::Preview, QStringLiteral("预览"),
                                  QStringLiteral("用当前数据预览报表"), QKeySequence(Qt::Key_F5));
    connect(previewAction, &QAction::triggered, this, [this] { preview(); });
    bar->addAction(previewAction);

    auto* spacer = new QWidget(this);
    // The empty widget takes all the spare width and so pushes the close button to the far end of
    // the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    QAction* close = make("close", Glyph::Close, QStringLiteral("关闭"), QStringLiteral("关闭设计窗口"));
    // Going through close() brings closeEvent() and its question about unsaved changes into play.
    connect(close, &QAction::triggered, this, &QWidget::close);
    bar->addAction(close);
}

// Fills the tree once from the report's sources, one heading per source with its fields beneath.
// Layout edits do not change it, as the sources belong to m_report.
void ReportDesigner::buildFieldList()
{
    auto* tree = new FieldTree(this);
    m_fields = tree;
    m_fields->setObjectName(QStringLiteral("fieldList"));
    m_fields->setHeaderHidden(true);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_fields->setToolTip(QStringLiteral("双击字段插入到选中的文本中，或把字段拖到区域里"));
    m_fields->setMinimumWidth(170);
    for (const QString& name : m_report.sourceNames()) {
        const DataSource* src = m_report.source(name);
        // The row count appears unless it is exactly 1: a source with 12 rows reads "name（12 行）",
        // a single-row source shows just its name.
        auto* top = new QTreeWidgetItem(
            m_fields, {src->rowCount() == 1 ? name : QStringLiteral("%1（%2 行）").arg(name).arg(src->rowCount())});
        top->setIcon(0, glyphIcon(Glyph::Fields));
        top->setData(0, SourceRole, name);
        // Enabled only, so a heading can be expanded but neither selected nor dragged.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& f : src->fields()) {
            auto* item = new QTreeWidgetItem(top, {f});
            item->setData(0, SourceRole, name);
            item->setData(0, FieldRole, f);
            item->setToolTip(0, fieldExpression(name, f));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    m_fields->expandAll();
    // Double-clicking a heading also arrives here; its empty field name leaves the layout alone.
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString field = item->data(0, FieldRole).toString();
        if (!field.isEmpty())
            insertField(item->data(0, SourceRole).toString(), field);
    });
}

// Source orders and field price give [orders."price"]. FieldTree::mimeData() builds the same form
// by itself, so a change to the syntax has to be made in both places.
QString ReportDesigner::fieldExpression(const QString& source, const QString& field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(source, field);
}

// Null when no action has that name, so callers test the result.
QAction* ReportDesigner::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// Replaces the layout through reset() and not as an edit, so undo cannot bring the previous one
// back. openFile() is the undoable way.
void ReportDesigner::setLayout(const Layout& layout)
{
    m_doc->reset(layout);
    refreshWarnings();
    // Needed explicitly because cleanChanged fires only when the clean state flips, and a document
    // that was already clean still gets a new name in the title.
    updateTitle();
}

// Compares the undo position with the last saved one, so undoing back to the saved step counts as
// unmodified again.
bool ReportDesigner::isModified() const
{
    return !m_doc->undoStack()->isClean();
}

// Selects the first match in band order, then object order, ignoring ASCII case. When nothing
// matches it returns false and leaves the selection as it was.
bool ReportDesigner::selectObject(const QString& name)
{
    const Layout& l = layout();
    for (int bi = 0; bi < l.bands.size(); ++bi)
        for (int oi = 0; oi < l.bands[bi].objects.size(); ++oi)
            if (equalsIgnoringAsciiCase(l.bands[bi].objects[oi].name, name)) {
                m_doc->select({bi, oi});
                return true;
            }
    return false;
}

// Passing -1 selects the page itself.
void ReportDesigner::selectBand(int band)
{
    m_doc->select({band, -1});
}

// posMm is the top-left corner within the band. Returns the new object's name, or an empty string
// with nothing changed when the band index is out of range.
QString ReportDesigner::addObject(ObjectKind kind, int band, const QPointF& posMm)
{
    Layout l = layout();
    if (band < 0 || band >= l.bands.size())
        return {};
    LayoutObject o;
    o.kind = kind;
    o.name = m_doc->uniqueName(nameBase(kind));
    o.rect = QRectF(posMm, defaultSize(kind));
    if (kind == ObjectKind::Text)
        o.text = QStringLiteral("文本");
    if (kind == ObjectKind::Barcode)
        o.text = QStringLiteral("12345678");
    if (kind == ObjectKind::Picture) {
        // Cancelling the dialog does not cancel the object: it is added with no picture data.
        const QString path = Prompter::current().openFile(QStringLiteral("选择图片"), QString(),
                                                          QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (!path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                o.picture = f.readAll();
            // A file that could not be opened leaves the data empty, which also decodes to a null
            // image. Both cases end in the same refusal, and the object is still added without a
            // picture.
            if (QImage::fromData(o.picture).isNull()) {
                o.picture.clear();
                Prompter::current().refuse(QStringLiteral("%1 不是可用的图片文件").arg(path));
            }
        }
    }
    l.bands[band].objects.append(o);
    m_doc->edit(l, QStringLiteral("添加%1").arg(ui::objectKindCaption(kind)),
                {band, int(l.bands[band].objects.size()) - 1});
    // Lets the keyboard act on the new object straight away, including Delete, whose shortcut
    // depends on focus.
    m_canvas->setFocus();
    return o.name;
}

void ReportDesigner::addBand(BandKind kind)
{
    Layout l = layout();
    Band b;
    b.kind = kind;
    b.heightMm = defaultBandHeight(kind);
    // Takes the first free number, filling gaps: with numbers 1 and 3 in use the new band gets 2.
    // The loop ends because a layout has finitely many bands.
    for (int i = 1;; ++i) {
        b.name = bandKindName(kind) + QString::number(i);
        if (!l.findBand(b.name))
            break;
    }
    // A data band is tied to the first source whose row count is not 1, and an empty source
    // qualifies too. If there is none, the band keeps its initial source.
    if (kind == BandKind::MasterData) {
        for (const QString& s : m_report.sourceNames())
            if (m_report.source(s)->rowCount() != 1) {
                b.source = s;
                break;
            }
    }
    // Bands go in printing order: after the last band of the same or an earlier kind.
    int at = 0;
    // Relies on the BandKind values being declared in printing order. With bands of kinds 0, 3 and
    // 6, adding kind 3 sets the position to 1, then 2, and stops there, so the band goes in before
    // kind 6. In an empty layout it stays 0.
    for (int i = 0; i < l.bands.size(); ++i)
        if (int(l.bands[i].kind) <= int(kind))
            at = i + 1;
    l.bands.insert(at, b);
    m_doc->edit(l, QStringLiteral("添加区域"), {at, -1});
}

// With the page selected neither branch applies and nothing changes.
void ReportDesigner::removeSelected()
{
    const DesignSelection s = m_doc->selection();
    Layout l = layout();
    if (s.isObject()) {
        l.bands[s.band].objects.removeAt(s.object);
        // Selects the band that held the object, since the old index may now mean the next object
        // or lie past the end.
        m_doc->edit(l, QStringLiteral("删除对象"), {s.band, -1});
    } else if (s.isBand()) {
        l.bands.removeAt(s.band);
        m_doc->edit(l, QStringLiteral("删除区域"), {});
    }
}

// Puts the field into a selected text or barcode, or into a new text at the top left of a selected
// band. With another kind of object or the page selected it changes nothing, shows a message and
// returns false.
bool ReportDesigner::insertField(const QString& source, const QString& field)
{
    const DesignSelection s = m_doc->selection();
    const QString expr = fieldExpression(source, field);
    Layout l = layout();
    if (s.isObject()) {
        // A reference into the local copy, so the document changes only at edit(). A text that
        // still reads "文本", the filler from addObject(), is replaced by the field, while "合计："
        // becomes "合计：" followed by the expression.
        LayoutObject& o = l.bands[s.band].objects[s.object];
        if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode) {
            statusBar()->showMessage(QStringLiteral("字段只能插入文本或条码"), 5000);
            return false;
        }
        // A barcode holds one value; a text keeps what it has and gets the field added.
        if (o.kind == ObjectKind::Barcode || o.text == QStringLiteral("文本"))
            o.text = expr;
        else
            o.text += expr;
        m_doc->edit(l, QStringLiteral("插入字段"));
        return true;
    }
    if (s.isBand()) {
        LayoutObject o;
        o.name = m_doc->uniqueName(nameBase(ObjectKind::Text));
        o.rect = QRectF(QPointF(0, 0), defaultSize(ObjectKind::Text));
        o.text = expr;
        l.bands[s.band].objects.append(o);
        m_doc->edit(l, QStringLiteral("插入字段"), {s.band, int(l.bands[s.band].objects.size()) - 1});
        return true;
    }
    statusBar()->showMessage(QStringLiteral("请先选中一个文本对象或区域"), 5000);
    return false;
}

// Works on a copy, so m_report keeps the layout it was opened with while checks and preview see
// the current one, unsaved changes included.
Report ReportDesigner::editedReport() const
{
    Report r = m_report;
    r.setLayout(layout());
    return r;
}

QStringList ReportDesigner::warnings() const
{
    return editedReport().checkReferences();
}

// Joins objects that share a message into one line. QHash has no fixed order, so the separate list
// keeps messages in the order they were first found.
QStringList ReportDesigner::fitWarnings() const
{
    QStringList order;
    QHash<QString, QStringList> objects;
    // The contains() test must come before the append below, because operator[] creates the entry
    // and the message would then never reach the ordered list.
    for (const Report::FitProblem& f : editedReport().checkTestFill(m_testFills)) {
        if (!objects.contains(f.message))
            order << f.message;
        objects[f.message] << QStringLiteral("“%1”").arg(f.object);
    }
    QStringList out;
    for (const QString& message : order) {
        const QStringList names = objects.value(message);
        // Up to three names are written out. With five objects the line shows the first three
        // followed by "等 5 个对象", then the message.
        const QString who = names.size() <= 3
                                ? names.join(QStringLiteral("、"))
                                : QStringLiteral("%1 等 %2 个对象").arg(names.mid(0, 3).join(QStringLiteral("、"))).arg(names.size());
        out << who + message;
    }
    return out;
}

// Checks at once rather than through the timer, so marks and list match the new values on return.
void ReportDesigner::setTestFills(const QHash<QString, QString>& fills)
{
    m_testFills = fills;
    refreshWarnings();
}

// Updates the canvas marks, the warning list and the count together. Stopping the timer first
// drops a pending delayed check that this one makes unnecessary.
void ReportDesigner::refreshWarnings()
{
    m_warningTimer->stop();
    // A set, so an object with several problems is marked once.
    QSet<QString> marked;
    for (const Report::FitProblem& f : editedReport().checkTestFill(m_testFills))
        marked.insert(f.object);
    m_canvas->setMarkedObjects(marked);
    const QStringList list = warnings() + fitWarnings();
    m_warningList->clear();
    for (const QString& w : list)
        new QListWidgetItem(glyphIcon(Glyph::Warning), w, m_warningList);
    if (list.isEmpty()) {
        auto* ok = new QListWidgetItem(QStringLiteral("没有发现问题：所有字段都能在数据源中找到。"), m_warningList);
        ok->setForeground(QColor(0x43, 0xa0, 0x47));
        m_warningCount->setText(QString());
    } else {
        m_warningCount->setText(QStringLiteral("⚠ %1 条提示").arg(list.size()));
    }
}

// Shows the current layout without saving it. The preview is window-modal, so this designer takes
// no input while it is open, and the returned pointer is valid only until the preview closes.
ReportPreview* ReportDesigner::preview()
{
    refreshWarnings();
    auto* p = new ReportPreview(editedReport(), this);
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->setWindowModality(Qt::WindowModal);
    p->show();
    return p;
}

bool ReportDesigner::save()
{
    // Closes a drag in progress before the layout is read, so that its change is a step on the
    // undo stack when setClean() marks the saved position.
    m_doc->endLive(QStringLiteral("修改"));
    const QByteArray json = layout().toJson();
    // With no save function set, the fixed text takes the path of an ordinary refusal, so save()
    // returns false and the document stays modified.
    const QString refusal = m_save ? m_save(json) : QStringLiteral("报表格式没有保存成功，请稍后再试。");
    if (!refusal.isEmpty()) {
        Prompter::current().refuse(refusal);
        return false;
    }
    // Reached only after success. It makes isModified() false and, through cleanChanged, updates
    // the title.
    m_doc->undoStack()->setClean();
    statusBar()->showMessage(QStringLiteral("已保存"), 4000);
    return true;
}

// Writes a separate file and does not mark the document clean, so closing still asks whether to
// save the report itself. An empty path means the dialog was cancelled.
void ReportDesigner::saveAsFile()
{
    QString path = Prompter::current().saveFile(QStringLiteral("另存为文件"), layout().name + QStringLiteral(".json"),
                                                QStringLiteral("报表格式 (*.json)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!layout().saveToFile(path, &error))
        Prompter::current().refuse(QStringLiteral("文件没有保存成功：%1").arg(error));
    else
        statusBar()->showMessage(QStringLiteral("已另存为 %1").arg(path), 5000);
}

void ReportDesigner::openFile()
{
    const QString path = Prompter::current().openFile(QStringLiteral("从文件打开报表格式"), QString(),
                                                      QStringLiteral("报表格式 (*.json)"));
    if (path.isEmpty())
        return;
    try {
        // Reading comes before the edit, so a file that fails with LayoutError leaves the layout
        // and its history untouched.
        const Layout l = Layout::fromFile(path);
        // Opening a file is an edit like any other: it can be undone and must be saved.
        m_doc->edit(l, QStringLiteral("从文件打开"), {});
    } catch (const LayoutError& e) {
        Prompter::current().refuse(e.message());
    }
}

void ReportDesigner::updateTitle()
{
    const QString name = layout().name.isEmpty() ? QStringLiteral("未命名") : layout().name;
    // Qt replaces [*] with the modified mark while setWindowModified() is true and with nothing
    // otherwise.
    setWindowTitle(QStringLiteral("报表设计 - %1[*]").arg(name));
    setWindowModified(isModified());
    if (QAction* a = action(QStringLiteral("save")))
        a->setEnabled(true);
}

// Runs on both layout and selection changes, so the numbers follow a drag and a changed layout
// name reaches the title. It describes the selected object, else the selected band, else the
// paper; an object's left and top are measured within its band.
void ReportDesigner::updateSelectionInfo()
{
    updateTitle();
    if (const LayoutObject* o = m_doc->selectedObject()) {
        m_selectionInfo->setText(QStringLiteral("%1 %2：左 %3  上 %4  宽 %5  高 %6 毫米")
                                     .arg(ui::objectKindCaption(o->kind), o->name, mm(o->rect.x()), mm(o->rect.y()),
                                          mm(o->rect.width()), mm(o->rect.height())));
    } else if (const Band* b = m_doc->selectedBand()) {
        m_selectionInfo->setText(
            QStringLiteral("%1 %2：高 %3 毫米").arg(ui::bandKindCaption(b->kind), b->name, mm(b->heightMm)));
    } else {
        const PageSetup& p = layout().page;
        m_selectionInfo->setText(QStringLiteral("纸张 %1 × %2 毫米").arg(mm(p.pageWidthMm()), mm(p.pageHeightMm())));
    }
    // An object or a band can be deleted, the page (band -1) cannot.
    if (QAction* a = action(QStringLiteral("delete")))
        a->setEnabled(m_doc->selection().band >= 0);
}

// Declining to save closes the window and drops the changes. Agreeing closes it only if save()
// succeeds; a refused save keeps the window open with the edits intact.
void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (isModified()) {
        if (Prompter::current().question(QStringLiteral("报表设计"), QStringLiteral("报表格式已修改，是否保存？"))) {
            if (!save()) {
                event->ignore();
                return;
            }
        }
    }
    event->accept();
}

} // namespace ostrel::report
