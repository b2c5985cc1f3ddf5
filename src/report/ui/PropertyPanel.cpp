/*
 * Shows the properties of the selected object, band or page in a stack of three forms and turns
 * each change into an edit of the document. A widget's handler calls changeObject(), changeBand()
 * or changePage(), which copies the current layout, alters the copy and passes it to
 * DesignDocument::edit() with a text for the undo step. The document's signals lead back to
 * load(), which refills the visible form from the layout. Filling fires the same widget signals as
 * typing does, so load() holds m_updating and the change functions return while it is set. Names,
 * formats and pictures are checked before they reach the document.
 */
#include "report/ui/PropertyPanel.h"

#include "report/DisplayFormat.h"
#include "report/ui/DesignCanvas.h"
#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel::report::ui {

namespace {

// With keyboard tracking off, valueChanged comes when the entry is finished, not at each key, so
// typing 125 makes one undo step rather than one each for 1, 12 and 125. The arrows still report
// every step.
QDoubleSpinBox* mmBox(QWidget* parent, const char* name, double min = 0.0, double max = 2000.0)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(min, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" 毫米"));
    b->setKeyboardTracking(false);
    b->setAccelerated(true);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Packs several widgets into one so that they form a single field of a form row. The returned
// widget is also the handle by which setRowVisible() finds that row.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    for (QWidget* x : widgets)
        l->addWidget(x);
    l->addStretch();
    return w;
}

// Icon for the colour buttons. An invalid colour stands for "none" and is drawn as a white square
// with a red diagonal, which sets it apart from real white.
QIcon swatch(const QColor& c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x60, 0x60, 0x60));
    if (c.isValid()) {
        p.setBrush(c);
    } else {
        p.setBrush(Qt::white);
    }
    // A one-pixel outline of a 15 × 15 rectangle covers pixels 0 to 15, just filling the 16 × 16
    // pixmap.
    p.drawRect(0, 0, 15, 15);
    if (!c.isValid()) {
        p.setPen(QColor(0xe5, 0x39, 0x35));
        p.drawLine(1, 14, 14, 1);
    }
    return QIcon(pm);
}

// Returns the file's bytes as they are, still encoded; decoding serves only as a test. An empty
// result always comes with *error set, because an empty file fails the decoding test too, so
// callers need check nothing but isEmpty().
QByteArray readImageFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1").arg(path);
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull()) {
        *error = QStringLiteral("%1 不是可用的图片文件").arg(path);
        return {};
    }
    return bytes;
}

} // namespace

PropertyPanel::PropertyPanel(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("propertyPanel"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("propertyHeading"));
    QFont hf = m_heading->font();
    hf.setBold(true);
    m_heading->setFont(hf);
    m_heading->setContentsMargins(6, 6, 6, 2);

    m_pages = new QStackedWidget(this);
    // The order fixes the indices load() uses: 0 page, 1 band, 2 object. All three forms must
    // exist before the first load().
    m_pages->addWidget(buildPagePage());
    m_pages->addWidget(buildBandPage());
    m_pages->addWidget(buildObjectPage());

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_heading);
    layout->addWidget(scroll);

    // Both signals reload everything shown. This is also how undo, redo and mouse drags reach the
    // fields, and how a value just typed comes back as the document holds it.
    connect(doc, &DesignDocument::layoutChanged, this, &PropertyPanel::load);
    connect(doc, &DesignDocument::selectionChanged, this, &PropertyPanel::load);
    load();
}

// Builds one form for all object kinds; loadObject() later hides the rows that do not apply. The
// handlers take the new value from the signal or the widget and leave the choice of object to
// changeObject(), so they need not be rebuilt when the selection changes.
QWidget* PropertyPanel::buildObjectPage()
{
    auto* page = new QWidget(this);
    auto* form = m_objectForm = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("propName"));
    m_name->setToolTip(QStringLiteral("程序按名称填写对象；名称不能与其他对象相同"));
    // Sent on Enter and when the field loses focus, possibly with the text unchanged, which
    // commitName() sorts out first.
    connect(m_name, &QLineEdit::editingFinished, this, &PropertyPanel::commitName);
    form->addRow(QStringLiteral("名称"), m_name);

    m_text = new QLineEdit(page);
    m_text->setObjectName(QStringLiteral("propText"));
    m_text->setToolTip(QStringLiteral("文字，可用 [数据源.\"字段\"] 插入数据，例如 [sdbst.\"金额\"]"));
    // No comparison is needed here: when the text is the same, the edited copy equals the current
    // layout and edit() makes no undo step.
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_text->text();
        changeObject([&](LayoutObject& o) { o.text = t; }, QStringLiteral("修改文本"));
    });
    form->addRow(QStringLiteral("文本"), m_text);

    // Positions may go to -500 because an object can start left of or above its band's corner;
    // width and height keep the default minimum of 0.
    m_x = mmBox(page, "propX", -500);
    m_y = mmBox(page, "propY", -500);
    m_w = mmBox(page, "propW");
    m_h = mmBox(page, "propH");
    // moveLeft() and moveTop() shift the rectangle and keep its size. setLeft() would hold the
    // right edge and change the width instead.
    connect(m_x, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeObject([&](LayoutObject& o) { o.rect.moveLeft(v); }, QStringLiteral("移动")); });
    connect(m_y, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeObject([&](LayoutObject& o) { o.rect.moveTop(v); }, QStringLiteral("移动")); });
    // Width and height change from the top left corner, which stays in place.
    connect(m_w, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeObject([&](LayoutObject& o) { o.rect.setWidth(v); }, QStringLiteral("改变大小"));
    });
    connect(m_h, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeObject([&](LayoutObject& o) { o.rect.setHeight(v); }, QStringLiteral("改变大小"));
    });
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_w);
    form->addRow(QStringLiteral("高"), m_h);

    m_font = new QFontComboBox(page);
    m_font->setObjectName(QStringLiteral("propFont"));
    // Limits the list to fonts that cover Simplified Chinese.
    m_font->setWritingSystem(QFontDatabase::SimplifiedChinese);
    // Sizes the combo by a minimum of 8 characters instead of its longest font name, which would
    // otherwise widen the whole panel.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(8);
    // Only the family is taken over; size and style have their own fields and must not be
    // overwritten by those of the QFont in the signal.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        const QString family = f.family();
        changeObject([&](LayoutObject& o) { o.font.family = family; }, QStringLiteral("修改字体"));
    });
    m_fontSize = new QDoubleSpinBox(page);
    m_fontSize->setObjectName(QStringLiteral("propFontSize"));
    m_fontSize->setRange(3, 200);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" 磅"));
    m_fontSize->setKeyboardTracking(false);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeObject([&](LayoutObject& o) { o.font.sizePt = v; }, QStringLiteral("修改字号"));
    });
    m_fontRow = m_font;
    form->addRow(QStringLiteral("字体"), m_font);
    m_bold = check(page, "propBold", QStringLiteral("粗体"));
    m_italic = check(page, "propItalic", QStringLiteral("斜体"));
    m_underline = check(page, "propUnderline", QStringLiteral("下划线"));
    connect(m_bold, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.font.bold = on; }, QStringLiteral("粗体")); });
    connect(m_italic, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.font.italic = on; }, QStringLiteral("斜体")); });
    connect(m_underline, &QCheckBox::toggled, this, [this](bool on) {
        changeObject([&](LayoutObject& o) { o.font.underline = on; }, QStringLiteral("下划线"));
    });
    form->addRow(QStringLiteral("字号"), m_fontSize);
    m_styleRow = row(page, {m_bold, m_italic, m_underline});
    form->addRow(QStringLiteral("字形"), m_styleRow);

    m_colour = new QPushButton(QStringLiteral("颜色…"), page);
    m_colour->setObjectName(QStringLiteral("propColor"));
    m_colour->setToolTip(QStringLiteral("文字或线条的颜色"));
    connect(m_colour, &QPushButton::clicked, this, [this] { pickColour(false); });
    m_background = new QPushButton(QStringLiteral("底色…"), page);
    m_background->setObjectName(QStringLiteral("propBackground"));
    m_background->setToolTip(QStringLiteral("填充颜色；在颜色框中按“取消”保留原色，右键清除"));
    // The custom policy turns a right click into a signal instead of a menu. The handler uses it
    // to store an invalid colour, which means no background; the colour dialog cannot give that
    // result.
    m_background->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_background, &QPushButton::clicked, this, [this] { pickColour(true); });
    connect(m_background, &QPushButton::customContextMenuRequested, this,
            [this] { changeObject([](LayoutObject& o) { o.background = QColor(); }, QStringLiteral("清除底色")); });
    m_colourRow = row(page, {m_colour, m_background});
    form->addRow(QStringLiteral("颜色"), m_colourRow);

    m_frameLeft = check(page, "propFrameLeft", QStringLiteral("左"));
    m_frameTop = check(page, "propFrameTop", QStringLiteral("上"));
    m_frameRight = check(page, "propFrameRight", QStringLiteral("右"));
    m_frameBottom = check(page, "propFrameBottom", QStringLiteral("下"));
    for (QCheckBox* c : {m_frameLeft, m_frameTop, m_frameRight, m_frameBottom}) {
        // One handler serves all four sides and writes the whole set each time. That works because
        // loadObject() has set the four boxes from the object, so the three that were not clicked
        // repeat its present values.
        connect(c, &QCheckBox::toggled, this, [this] {
            const bool l = m_frameLeft->isChecked(), t = m_frameTop->isChecked(), r = m_frameRight->isChecked(),
                       b = m_frameBottom->isChecked();
            changeObject(
                [&](LayoutObject& o) {
                    o.frame.left = l;
                    o.frame.top = t;
                    o.frame.right = r;
                    o.frame.bottom = b;
                },
                QStringLiteral("修改边框"));
        });
    }
    // Line widths need finer values than mmBox() offers, so a second decimal is allowed: 0.25
    // would be rounded at one decimal. The minimum of 0.05 keeps a width from becoming zero; a
    // side is switched off by its check box.
    m_frameWidth = mmBox(page, "propFrameWidth", 0.05, 5);
    m_frameWidth->setDecimals(2);
    m_frameWidth->setSingleStep(0.1);
    m_frameWidth->setToolTip(QStringLiteral("边框线宽"));
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeObject([&](LayoutObject& o) { o.frame.widthMm = v; }, QStringLiteral("修改边框"));
    });
    m_frameRow = row(page, {m_frameLeft, m_frameTop, m_frameRight, m_frameBottom});
    form->addRow(QStringLiteral("边框"), m_frameRow);
    form->addRow(QStringLiteral("边框线宽"), m_frameWidth);

    m_hAlign = new QComboBox(page);
    m_hAlign->setObjectName(QStringLiteral("propHAlign"));
    // The index is cast straight to HAlign here and back in loadObject(), so the entries must
    // stand in the order of the enum's values. A new or moved entry on one side alone would
    // silently store a different alignment.
    m_hAlign->addItems(
        {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"), QStringLiteral("两端对齐")});
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        changeObject([&](LayoutObject& o) { o.hAlign = HAlign(i); }, QStringLiteral("修改对齐"));
    });
    m_vAlign = new QComboBox(page);
    m_vAlign->setObjectName(QStringLiteral("propVAlign"));
    // Tied to the order of VAlign in the same way.
    m_vAlign->addItems({QStringLiteral("顶端"), QStringLiteral("垂直居中"), QStringLiteral("底端")});
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        changeObject([&](LayoutObject& o) { o.vAlign = VAlign(i); }, QStringLiteral("修改对齐"));
    });
    form->addRow(QStringLiteral("水平对齐"), m_hAlign);
    form->addRow(QStringLiteral("垂直对齐"), m_vAlign);

    m_wordWrap = check(page, "propWordWrap", QStringLiteral("自动换行"));
    connect(m_wordWrap, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.wordWrap = on; }, QStringLiteral("自动换行")); });
    form->addRow(QString(), m_wordWrap);
    m_cells = new QSpinBox(page);
    m_cells->setObjectName(QStringLiteral("propCells"));
    m_cells->setRange(0, 64);
    // Shown in place of the number at the minimum, so 0 reads as "not divided".
    m_cells->setSpecialValueText(QStringLiteral("不分格"));
    m_cells->setKeyboardTracking(false);
    m_cells->setToolTip(QStringLiteral("套打金额栏：每格一个字符，从右边的格子填起"));
    connect(m_cells, &QSpinBox::valueChanged, this,
            [this](int v) { changeObject([&](LayoutObject& o) { o.cells = v; }, QStringLiteral("字格数")); });
    form->addRow(QStringLiteral("字格数"), m_cells);

    m_format = new QComboBox(page);
    m_format->setObjectName(QStringLiteral("propFormat"));
    m_format->setEditable(true);
    // A typed format is used without being added to the list of suggestions.
    m_format->setInsertPolicy(QComboBox::NoInsert);
    m_format->setToolTip(QStringLiteral("%2.2n：千分位两位小数；%2.0f：整数；%g：原样数字；yyyy-mm-dd：日期"));
    m_format->addItems({QString(), QStringLiteral("%2.2n"), QStringLiteral("%2.0n"), QStringLiteral("%2.4n"),
                        QStringLiteral("%2.2f"), QStringLiteral("%2.0f"), QStringLiteral("%g"),
                        QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy年mm月dd日")});
    // Picking from the list sends activated, typing ends with editingFinished, and one choice may
    // cause both. The second call finds the format already stored and returns.
    connect(m_format, &QComboBox::activated, this, &PropertyPanel::commitFormat);
    connect(m_format->lineEdit(), &QLineEdit::editingFinished, this, &PropertyPanel::commitFormat);
    form->addRow(QStringLiteral("显示格式"), m_format);

    m_visible = check(page, "propVisible", QStringLiteral("可见"));
    m_visible->setToolTip(QStringLiteral("不可见的对象不打印也不预览"));
    m_printable = check(page, "propPrintable", QStringLiteral("打印"));
    m_printable->setToolTip(QStringLiteral("不打印的对象只在预览中显示"));
    connect(m_visible, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.visible = on; }, QStringLiteral("可见")); });
    connect(m_printable, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.printable = on; }, QStringLiteral("打印")); });
    form->addRow(QString(), row(page, {m_visible, m_printable}));

    m_lineWidth = mmBox(page, "propLineWidth", 0.05, 10);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeObject([&](LayoutObject& o) { o.lineWidthMm = v; }, QStringLiteral("修改线宽"));
    });
    form->addRow(QStringLiteral("线宽"), m_lineWidth);

    m_barcodeType = new QComboBox(page);
    m_barcodeType->setObjectName(QStringLiteral("propBarcodeType"));
    // The index is cast to BarcodeType, so these entries too must keep the enum's order.
    m_barcodeType->addItems({QStringLiteral("Code 128"), QStringLiteral("EAN-13"), QStringLiteral("Code 39"),
                             QStringLiteral("二维码 (QR)")});
    connect(m_barcodeType, &QComboBox::currentIndexChanged, this, [this](int i) {
        changeObject([&](LayoutObject& o) { o.barcodeType = BarcodeType(i); }, QStringLiteral("条码类型"));
    });
    form->addRow(QStringLiteral("条码类型"), m_barcodeType);
    m_barcodeText = check(page, "propBarcodeText", QStringLiteral("显示条码文字"));
    connect(m_barcodeText, &QCheckBox::toggled, this, [this](bool on) {
        changeObject([&](LayoutObject& o) { o.barcodeShowText = on; }, QStringLiteral("条码文字"));
    });
    form->addRow(QString(), m_barcodeText);

    // The button's text tells whether a picture is set; loadObject() changes it to "replace" once
    // there is one.
    m_picture = new QPushButton(QStringLiteral("选择图片…"), page);
    m_picture->setObjectName(QStringLiteral("propPicture"));
    connect(m_picture, &QPushButton::clicked, this, &PropertyPanel::choosePicture);
    form->addRow(QStringLiteral("图片"), m_picture);
    m_keepAspect = check(page, "propKeepAspect", QStringLiteral("保持比例"));
    connect(m_keepAspect, &QCheckBox::toggled, this,
            [this](bool on) { changeObject([&](LayoutObject& o) { o.keepAspect = on; }, QStringLiteral("保持比例")); });
    form->addRow(QString(), m_keepAspect);
    return page;
}

// Builds the form for a band. The last five kinds of setting, from data source to column gap
// except the growth option, are shown by loadBand() for data bands only.
QWidget* PropertyPanel::buildBandPage()
{
    auto* page = new QWidget(this);
    auto* form = m_bandForm = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_bandName = new QLineEdit(page);
    m_bandName->setObjectName(QStringLiteral("bandName"));
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        const QString n = m_bandName->text().trimmed();
        changeBand([&](Band& b) { b.name = n; }, QStringLiteral("区域名称"));
    });
    form->addRow(QStringLiteral("名称"), m_bandName);
    m_bandKind = new QComboBox(page);
    m_bandKind->setObjectName(QStringLiteral("bandKind"));
    // Here the enum value is kept as item data, so unlike the alignment lists this one may be put
    // in any order. The handler reads the value back with itemData() and loadBand() finds the
    // entry with findData().
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::MasterData,
                       BandKind::MasterFooter, BandKind::Summary, BandKind::PageFooter, BandKind::Overlay})
        m_bandKind->addItem(bandKindCaption(k), int(k));
    connect(m_bandKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        const BandKind k = BandKind(m_bandKind->itemData(i).toInt());
        changeBand([&](Band& b) { b.kind = k; }, QStringLiteral("区域类型"));
    });
    form->addRow(QStringLiteral("类型"), m_bandKind);
    // At least 1 mm, so a band cannot be shrunk to nothing from this field.
    m_bandHeight = mmBox(page, "bandHeight", 1, 1000);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeBand([&](Band& b) { b.heightMm = v; }, QStringLiteral("改变区域高度")); });
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    m_bandSource = new QComboBox(page);
    m_bandSource->setObjectName(QStringLiteral("bandSource"));
    m_bandSource->setEditable(true);
    m_bandSource->setInsertPolicy(QComboBox::NoInsert);
    m_bandSource->setToolTip(QStringLiteral("每一行数据打印一次本区域"));
    // Shared by picking and typing. An emptied field stores an empty source, and a repeated call
    // with the same text leaves the layout equal, so no second undo step arises.
    auto commitSource = [this] {
        const QString s = m_bandSource->currentText().trimmed();
        changeBand([&](Band& b) { b.source = s; }, QStringLiteral("数据源"));
    };
    connect(m_bandSource, &QComboBox::activated, this, commitSource);
    connect(m_bandSource->lineEdit(), &QLineEdit::editingFinished, this, commitSource);
    form->addRow(QStringLiteral("数据源"), m_bandSource);
    m_canGrow = check(page, "bandCanGrow", QStringLiteral("随内容增高"));
    connect(m_canGrow, &QCheckBox::toggled, this,
            [this](bool on) { changeBand([&](Band& b) { b.canGrow = on; }, QStringLiteral("随内容增高")); });
    form->addRow(QString(), m_canGrow);
    m_fixedRows = new QSpinBox(page);
    m_fixedRows->setObjectName(QStringLiteral("bandFixedRows"));
    m_fixedRows->setRange(0, 500);
    // A value of 0 means the number of rows is not fixed.
    m_fixedRows->setSpecialValueText(QStringLiteral("不固定"));
    m_fixedRows->setKeyboardTracking(false);
    m_fixedRows->setToolTip(QStringLiteral("套打单据：每页固定行数，不足的以空行补齐"));
    connect(m_fixedRows, &QSpinBox::valueChanged, this,
            [this](int v) { changeBand([&](Band& b) { b.fixedRows = v; }, QStringLiteral("每页行数")); });
    form->addRow(QStringLiteral("每页行数"), m_fixedRows);
    m_columns = new QSpinBox(page);
    m_columns->setObjectName(QStringLiteral("bandColumns"));
    // One column is the ordinary case, so there is no zero or special text here.
    m_columns->setRange(1, 50);
    m_columns->setKeyboardTracking(false);
    m_columns->setToolTip(QStringLiteral("标签纸：一行排几个"));
    connect(m_columns, &QSpinBox::valueChanged, this,
            [this](int v) { changeBand([&](Band& b) { b.columns = v; }, QStringLiteral("列数")); });
    form->addRow(QStringLiteral("列数"), m_columns);
    m_columnWidth = mmBox(page, "bandColumnWidth", 0, 1000);
    // A width of 0 reads as "automatic"; it is stored as 0 in the band.
    m_columnWidth->setSpecialValueText(QStringLiteral("自动"));
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeBand([&](Band& b) { b.columnWidthMm = v; }, QStringLiteral("列宽")); });
    form->addRow(QStringLiteral("列宽"), m_columnWidth);
    m_columnGap = mmBox(page, "bandColumnGap", 0, 200);
    connect(m_columnGap, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeBand([&](Band& b) { b.columnGapMm = v; }, QStringLiteral("列间距")); });
    form->addRow(QStringLiteral("列间距"), m_columnGap);
    return page;
}

// Builds the form for the layout as a whole, shown when neither an object nor a band is selected.
// Its handlers go through changePage() and so need no selection.
QWidget* PropertyPanel::buildPagePage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_layoutName = new QLineEdit(page);
    m_layoutName->setObjectName(QStringLiteral("layoutName"));
    connect(m_layoutName, &QLineEdit::editingFinished, this, [this] {
        const QString n = m_layoutName->text().trimmed();
        changePage([&](Layout& l) { l.name = n; }, QStringLiteral("报表名称"));
    });
    form->addRow(QStringLiteral("报表名称"), m_layoutName);
    m_pageWidth = mmBox(page, "pageWidth", 10, 2000);
    m_pageHeight = mmBox(page, "pageHeight", 10, 5000);
    connect(m_pageWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changePage([&](Layout& l) { l.page.widthMm = v; }, QStringLiteral("纸张宽度")); });
    connect(m_pageHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changePage([&](Layout& l) { l.page.heightMm = v; }, QStringLiteral("纸张高度")); });
    form->addRow(QStringLiteral("纸张宽度"), m_pageWidth);
    form->addRow(QStringLiteral("纸张高度"), m_pageHeight);
    m_landscape = check(page, "pageLandscape", QStringLiteral("横向"));
    connect(m_landscape, &QCheckBox::toggled, this,
            [this](bool on) { changePage([&](Layout& l) { l.page.landscape = on; }, QStringLiteral("纸张方向")); });
    form->addRow(QStringLiteral("方向"), m_landscape);
    m_marginLeft = mmBox(page, "marginLeft", 0, 200);
    m_marginTop = mmBox(page, "marginTop", 0, 200);
    m_marginRight = mmBox(page, "marginRight", 0, 200);
    m_marginBottom = mmBox(page, "marginBottom", 0, 200);
    // Pairs each box with the PageSetup member it edits, so one handler covers all four margins.
    const QList<std::pair<QDoubleSpinBox*, double PageSetup::*>> margins = {
        {m_marginLeft, &PageSetup::marginLeftMm},
        {m_marginTop, &PageSetup::marginTopMm},
        {m_marginRight, &PageSetup::marginRightMm},
        {m_marginBottom, &PageSetup::marginBottomMm}};
    for (const auto& [box, member] : margins) {
        // The member pointer is captured by value, since the loop variable is gone by the time the
        // signal arrives.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, member](double v) {
            changePage([&](Layout& l) { l.page.*member = v; }, QStringLiteral("页边距"));
        });
    }
    form->addRow(QStringLiteral("左边距"), m_marginLeft);
    form->addRow(QStringLiteral("上边距"), m_marginTop);
    form->addRow(QStringLiteral("右边距"), m_marginRight);
    form->addRow(QStringLiteral("下边距"), m_marginBottom);
    m_copies = new QSpinBox(page);
    m_copies->setObjectName(QStringLiteral("pageCopies"));
    m_copies->setRange(1, 99);
    m_copies->setSuffix(QStringLiteral(" 份"));
    m_copies->setKeyboardTracking(false);
    connect(m_copies, &QSpinBox::valueChanged, this,
            [this](int v) { changePage([&](Layout& l) { l.page.copies = v; }, QStringLiteral("份数")); });
    form->addRow(QStringLiteral("份数"), m_copies);
    m_backgroundPicture = new QPushButton(QStringLiteral("选择底图…"), page);
    m_backgroundPicture->setObjectName(QStringLiteral("pageBackground"));
    m_backgroundPicture->setToolTip(QStringLiteral("套打用的空白单据扫描图，只在设计和预览时显示，不打印"));
    connect(m_backgroundPicture, &QPushButton::clicked, this, &PropertyPanel::chooseBackground);
    m_clearBackground = new QPushButton(QStringLiteral("清除"), page);
    m_clearBackground->setObjectName(QStringLiteral("pageClearBackground"));
    // Clearing is an ordinary edit, so undo brings the picture back.
    connect(m_clearBackground, &QPushButton::clicked, this,
            [this] { changePage([](Layout& l) { l.page.background.clear(); }, QStringLiteral("清除底图")); });
    form->addRow(QStringLiteral("套打底图"), row(page, {m_backgroundPicture, m_clearBackground}));
    auto* hint = new QLabel(QStringLiteral("单击区域或对象查看它的属性。"), page);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #607d8b"));
    form->addRow(hint);
    return page;
}

// Replaces the suggested data sources without touching the band. The shown text is saved first
// because clear() empties the edit line as well, and it is put back even when it is not among the
// new names.
void PropertyPanel::setSourceNames(const QStringList& names)
{
    const QString current = m_bandSource->currentText();
    m_updating = true;
    m_bandSource->clear();
    // The empty entry lets the user choose no data source from the list.
    m_bandSource->addItem(QString());
    m_bandSource->addItems(names);
    m_bandSource->setCurrentText(current);
    m_updating = false;
}

// Refills the panel from the document, for the most specific selection first: object, then band,
// then page. Every setter below may fire a change signal; with m_updating set, none of them
// becomes an edit. Without it, a value that a box rounds or limits would be written back merely by
// selecting an object.
void PropertyPanel::load()
{
    if (m_updating)
        return;
    m_updating = true;
    const DesignSelection sel = m_doc->selection();
    if (const LayoutObject* o = m_doc->selectedObject()) {
        m_pages->setCurrentIndex(2);
        m_heading->setText(QStringLiteral("%1属性").arg(objectKindCaption(o->kind)));
        loadObject(*o);
    } else if (const Band* b = m_doc->selectedBand()) {
        m_pages->setCurrentIndex(1);
        m_heading->setText(QStringLiteral("区域属性：%1").arg(bandKindCaption(b->kind)));
        loadBand(*b);
    } else {
        m_pages->setCurrentIndex(0);
        m_heading->setText(QStringLiteral("页面属性"));
        loadPage(m_doc->layout());
    }
    Q_UNUSED(sel);
    m_updating = false;
}

// Fills all fields, including those hidden for this kind, so none keeps a value of the object
// shown before. Row visibility follows at the end and depends on the kind alone.
void PropertyPanel::loadObject(const LayoutObject& o)
{
    const bool text = o.kind == ObjectKind::Text;
    const bool barcode = o.kind == ObjectKind::Barcode;
    const bool picture = o.kind == ObjectKind::Picture;
    const bool shape = o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle;
    m_name->setText(o.name);
    m_text->setText(o.text);
    m_x->setValue(o.rect.x());
    m_y->setValue(o.rect.y());
    m_w->setValue(o.rect.width());
    m_h->setValue(o.rect.height());
    // Built from the family alone, matching what the handler stores.
    m_font->setCurrentFont(QFont(o.font.family));
    m_fontSize->setValue(o.font.sizePt);
    m_bold->setChecked(o.font.bold);
    m_italic->setChecked(o.font.italic);
    m_underline->setChecked(o.font.underline);
    m_colour->setIcon(swatch(o.color));
    m_background->setIcon(swatch(o.background));
    m_frameLeft->setChecked(o.frame.left);
    m_frameTop->setChecked(o.frame.top);
    m_frameRight->setChecked(o.frame.right);
    m_frameBottom->setChecked(o.frame.bottom);
    m_frameWidth->setValue(o.frame.widthMm);
    // The reverse of the cast in the handler, resting on the same order of entries.
    m_hAlign->setCurrentIndex(int(o.hAlign));
    m_vAlign->setCurrentIndex(int(o.vAlign));
    m_wordWrap->setChecked(o.wordWrap);
    m_cells->setValue(o.cells);
    // The combo is editable, so a format outside the suggestions is shown as it is.
    m_format->setCurrentText(o.displayFormat);
    m_visible->setChecked(o.visible);
    m_printable->setChecked(o.printable);
    m_lineWidth->setValue(o.lineWidthMm);
    m_barcodeType->setCurrentIndex(int(o.barcodeType));
    m_barcodeText->setChecked(o.barcodeShowText);
    m_keepAspect->setChecked(o.keepAspect);
    m_picture->setText(o.picture.isEmpty() ? QStringLiteral("选择图片…") : QStringLiteral("更换图片…"));

    QFormLayout* f = m_objectForm;
    // setRowVisible() hides label and field together and closes the gap. Texts and barcodes share
    // this field, since a barcode's value is kept in the object's text.
    f->setRowVisible(m_text, text || barcode);
    // The label changes with the kind and has to be set both ways, because the same row serves the
    // next object as well.
    if (auto* label = qobject_cast<QLabel*>(f->labelForField(m_text)))
        label->setText(barcode ? QStringLiteral("条码值") : QStringLiteral("文本"));
    f->setRowVisible(m_font, text);
    f->setRowVisible(m_fontSize, text);
    f->setRowVisible(m_styleRow, text);
    // The row stays for everything but pictures, and the last line of this function narrows it
    // further: a rectangle gets both buttons, a line or a barcode only the first.
    f->setRowVisible(m_colourRow, !picture);
    f->setRowVisible(m_frameRow, text || picture);
    f->setRowVisible(m_frameWidth, text || picture);
    f->setRowVisible(m_hAlign, text);
    f->setRowVisible(m_vAlign, text);
    f->setRowVisible(m_wordWrap, text);
    f->setRowVisible(m_cells, text);
    f->setRowVisible(m_format, text);
    f->setRowVisible(m_lineWidth, shape);
    f->setRowVisible(m_barcodeType, barcode);
    f->setRowVisible(m_barcodeText, barcode);
    f->setRowVisible(m_picture, picture);
    f->setRowVisible(m_keepAspect, picture);
    m_background->setVisible(o.kind != ObjectKind::Line && !barcode);
}

// Hiding rows does not clear them. A band changed from data to another kind keeps its source and
// columns in the layout, and they reappear when the kind is changed back.
void PropertyPanel::loadBand(const Band& b)
{
    m_bandName->setText(b.name);
    // Looks up the entry by the stored enum value rather than by position.
    m_bandKind->setCurrentIndex(m_bandKind->findData(int(b.kind)));
    m_bandHeight->setValue(b.heightMm);
    m_bandSource->setCurrentText(b.source);
    m_canGrow->setChecked(b.canGrow);
    m_fixedRows->setValue(b.fixedRows);
    m_columns->setValue(b.columns);
    m_columnWidth->setValue(b.columnWidthMm);
    m_columnGap->setValue(b.columnGapMm);
    const bool data = b.kind == BandKind::MasterData;
    // The casts give the braced list one element type; the pointers have three different classes,
    // from which the loop could not deduce one.
    for (QWidget* w :
         {static_cast<QWidget*>(m_bandSource), static_cast<QWidget*>(m_fixedRows), static_cast<QWidget*>(m_columns),
          static_cast<QWidget*>(m_columnWidth), static_cast<QWidget*>(m_columnGap)})
        m_bandForm->setRowVisible(w, data);
}

void PropertyPanel::loadPage(const Layout& l)
{
    m_layoutName->setText(l.name);
    m_pageWidth->setValue(l.page.widthMm);
    m_pageHeight->setValue(l.page.heightMm);
    m_landscape->setChecked(l.page.landscape);
    m_marginLeft->setValue(l.page.marginLeftMm);
    m_marginTop->setValue(l.page.marginTopMm);
    m_marginRight->setValue(l.page.marginRightMm);
    m_marginBottom->setValue(l.page.marginBottomMm);
    // A stored count below 1 is shown as 1 but stays as it is in the layout until the user changes
    // the field.
    m_copies->setValue(std::max(1, l.page.copies));
    // With no background picture there is nothing to clear, and the other button offers to choose
    // rather than replace.
    m_clearBackground->setEnabled(!l.page.background.isEmpty());
    m_backgroundPicture->setText(l.page.background.isEmpty() ? QStringLiteral("选择底图…")
                                                             : QStringLiteral("更换底图…"));
}

// The way by which every object property reaches the document. It returns while load() is filling
// the fields and when no object is selected. The second test also guards the indexing below, as
// the selection's indices are -1 when nothing is chosen.
void PropertyPanel::changeObject(const std::function<void(LayoutObject&)>& change, const QString& what)
{
    if (m_updating || !m_doc->selectedObject())
        return;
    const DesignSelection s = m_doc->selection();
    // The change is made on a copy because edit() needs the old and the new layout side by side:
    // it compares them and keeps both states for undo. The selection stays the same.
    Layout l = m_doc->layout();
    change(l.bands[s.band].objects[s.object]);
    m_doc->edit(l, what);
}

// The counterpart for bands, with the same two checks: no edits during loading, and no use of the
// band index unless a band is there.
void PropertyPanel::changeBand(const std::function<void(Band&)>& change, const QString& what)
{
    if (m_updating || !m_doc->selectedBand())
        return;
    Layout l = m_doc->layout();
    change(l.bands[m_doc->selection().band]);
    m_doc->edit(l, what);
}

// Hands over the whole layout, not just its page, because the report name is stored in the layout
// itself. There is always a layout, so only m_updating is checked.
void PropertyPanel::changePage(const std::function<void(Layout&)>& change, const QString& what)
{
    if (m_updating)
        return;
    Layout l = m_doc->layout();
    change(l);
    m_doc->edit(l, what);
}

// Checks a typed name before it is stored. A name in use is refused and the old one put back; an
// unchanged one ends early, so merely leaving the field neither prompts nor edits.
void PropertyPanel::commitName()
{
    const LayoutObject* current = m_doc->selectedObject();
    if (m_updating || !current)
        return;
    const QString name = m_name->text().trimmed();
    if (name == current->name)
        return;
    const LayoutObject* other = m_doc->layout().findObject(name);
    // An empty name passes, so several objects may be unnamed. The pointer comparison lets the
    // lookup return the edited object itself; it works because both pointers refer to the
    // document's own layout, not to a copy.
    if (!name.isEmpty() && other && other != current) {
        // Copied before the prompt, so that nothing has to be read through `current` once the
        // prompt has returned.
        const QString old = current->name;
        Prompter::current().refuse(QStringLiteral("名称“%1”已被另一个对象使用，请换一个名称。").arg(name));
        // Putting the old name back must not count as an edit.
        m_updating = true;
        m_name->setText(old);
        m_updating = false;
        return;
    }
    changeObject([&](LayoutObject& o) { o.name = name; }, QStringLiteral("改名"));
}

// Works like commitName(): trim, stop when unchanged, check, then store or restore. It can be
// called twice for one choice, by the list and by the edit line.
void PropertyPanel::commitFormat()
{
    const LayoutObject* current = m_doc->selectedObject();
    if (m_updating || !current)
        return;
    const QString format = m_format->currentText().trimmed();
    if (format == current->displayFormat)
        return;
    // An empty format is accepted without a check and means that none is set.
    if (!format.isEmpty() && !isValidDisplayFormat(format)) {
        const QString old = current->displayFormat;
        // arg() replaces only the lowest-numbered marker, here %1, so %2.2n and %2.0f stay in the
        // message as the examples they are. A second arg() call would replace them.
        Prompter::current().refuse(
            QStringLiteral("显示格式“%1”无法识别。数字可用 %2.2n、%2.0f、%g，日期可用 yyyy-mm-dd。").arg(format));
        m_updating = true;
        m_format->setCurrentText(old);
        m_updating = false;
        return;
    }
    changeObject([&](LayoutObject& o) { o.displayFormat = format; }, QStringLiteral("显示格式"));
}

// The file is read and tested before anything changes, so a cancelled dialog or an unusable file
// leaves the object's picture as it was.
void PropertyPanel::choosePicture()
{
    const QString path = Prompter::current().openFile(QStringLiteral("选择图片"), QString(),
                                                      QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    QString error;
    const QByteArray bytes = readImageFile(path, &error);
    if (bytes.isEmpty()) {
        Prompter::current().refuse(error);
        return;
    }
    // The encoded bytes become part of the layout, which therefore does not depend on the file
    // afterwards. changeObject() looks up the selection again, now that the dialog has closed.
    changeObject([&](LayoutObject& o) { o.picture = bytes; }, QStringLiteral("图片"));
}

// The same steps as choosePicture(), but the bytes go to the page's background and no selection is
// needed.
void PropertyPanel::chooseBackground()
{
    const QString path = Prompter::current().openFile(QStringLiteral("选择套打底图"), QString(),
                                                      QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    QString error;
    const QByteArray bytes = readImageFile(path, &error);
    if (bytes.isEmpty()) {
        Prompter::current().refuse(error);
        return;
    }
    changePage([&](Layout& l) { l.page.background = bytes; }, QStringLiteral("套打底图"));
}

// Serves both colour buttons; `background` decides which colour is read, how the dialog is titled
// and which field is written.
void PropertyPanel::pickColour(bool background)
{
    const LayoutObject* o = m_doc->selectedObject();
    if (!o)
        return;
    // An unset background has no valid colour to start from, so the dialog opens on white.
    const QColor start = background ? (o->background.isValid() ? o->background : QColor(Qt::white)) : o->color;
    const QColor c = QColorDialog::getColor(start, this, background ? QStringLiteral("底色") : QStringLiteral("颜色"));
    // Cancelling returns an invalid colour. Storing it would wipe the present colour, so it ends
    // here.
    if (!c.isValid())
        return;
    // The conditional yields the chosen member itself, not a copy, so the assignment writes into
    // the object.
    changeObject([&](LayoutObject& obj) { (background ? obj.background : obj.color) = c; },
                 background ? QStringLiteral("底色") : QStringLiteral("颜色"));
}

} // namespace ostrel::report::ui
