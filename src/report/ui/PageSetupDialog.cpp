/*
 * Builds a modal form over a copy of a PageSetup and hands back the edited values on request. The
 * constructor creates the widgets, fills them from the given setup, picks the matching paper entry
 * and only then connects the change handlers. From there paper list and size boxes follow each
 * other: choosing a paper writes the sizes, and typing a size reselects the paper, with m_updating
 * stopping one from setting off the other. Nothing is written back to the caller. setup() reads
 * the widgets when asked, so the caller decides whether an accepted or a cancelled dialog counts.
 */
#include "report/ui/PageSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel::report::ui {

namespace {

// Shared look of the size and margin boxes. The range starts at 0, which suits margins; the paper
// boxes raise their minimum afterwards. One decimal means every value is a multiple of 0.1 mm,
// which the tolerance in sizeEdited() builds on.
QDoubleSpinBox* mmBox(QWidget* parent, double max, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setMinimumWidth(110);
    return box;
}

} // namespace

QList<PageSetupDialog::Paper> PageSetupDialog::papers()
{
    // The position in this list is also the index in the paper combo, so both handlers can use one
    // for the other. Sizes are matched by number, so two entries with the same size could not be
    // told apart.
    return {
        {QStringLiteral("A4 (210 × 297)"), 210, 297},     {QStringLiteral("A5 (148 × 210)"), 148, 210},
        {QStringLiteral("B5 (176 × 250)"), 176, 250},     {QStringLiteral("A3 (297 × 420)"), 297, 420},
        {QStringLiteral("二等分 (241 × 140)"), 241, 140}, {QStringLiteral("三等分 (241 × 93)"), 241, 93},
        {QStringLiteral("全张 (241 × 280)"), 241, 280},
    };
}

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper& p : papers())
        m_paper->addItem(p.name);
    // Comes after all named papers, so its index equals papers().size(), 7 with the present list.
    // sizeEdited() selects it by that number and paperChosen() recognises it by being out of the
    // list's range.
    m_paper->addItem(QStringLiteral("自定义"));
    m_width = mmBox(this, 2000, "paperWidth");
    m_height = mmBox(this, 5000, "paperHeight");
    m_width->setMinimum(10);
    m_height->setMinimum(10);

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("纸张大小"), m_paper);
    paperForm->addRow(QStringLiteral("宽度"), m_width);
    paperForm->addRow(QStringLiteral("高度"), m_height);

    m_portrait = new QRadioButton(QStringLiteral("纵向"), this);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"), this);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    auto* orientBox = new QGroupBox(QStringLiteral("方向"), this);
    auto* orientLayout = new QHBoxLayout(orientBox);
    orientLayout->addWidget(m_portrait);
    orientLayout->addWidget(m_landscape);
    orientLayout->addStretch();

    m_left = mmBox(this, 200, "marginLeft");
    m_top = mmBox(this, 200, "marginTop");
    m_right = mmBox(this, 200, "marginRight");
    m_bottom = mmBox(this, 200, "marginBottom");
    auto* marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    auto* marginGrid = new QGridLayout(marginBox);
    marginGrid->addWidget(new QLabel(QStringLiteral("左"), this), 0, 0);
    marginGrid->addWidget(m_left, 0, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("右"), this), 0, 2);
    marginGrid->addWidget(m_right, 0, 3);
    marginGrid->addWidget(new QLabel(QStringLiteral("上"), this), 1, 0);
    marginGrid->addWidget(m_top, 1, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("下"), this), 1, 2);
    marginGrid->addWidget(m_bottom, 1, 3);

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 99);
    m_copies->setSuffix(QStringLiteral(" 份"));
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    m_printer->setEditable(true);
    // The caption is only for show; the item data is an empty string, and that is what setup()
    // returns as the printer name when this entry stays selected.
    m_printer->addItem(QStringLiteral("(默认打印机)"), QString());
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_printer->addItem(name, name);
    auto* printBox = new QGroupBox(QStringLiteral("打印"), this);
    auto* printForm = new QFormLayout(printBox);
    printForm->addRow(QStringLiteral("打印机"), m_printer);
    printForm->addRow(QStringLiteral("份数"), m_copies);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientBox);
    layout->addWidget(marginBox);
    layout->addWidget(printBox);
    layout->addWidget(buttons);

    // Fill from the setup.
    m_updating = true;
    m_width->setValue(setup.widthMm);
    m_height->setValue(setup.heightMm);
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_left->setValue(setup.marginLeftMm);
    m_top->setValue(setup.marginTopMm);
    m_right->setValue(setup.marginRightMm);
    m_bottom->setValue(setup.marginBottomMm);
    // A stored count of 0 or less shows as one copy, the least the box accepts.
    m_copies->setValue(qMax(1, setup.copies));
    if (setup.printerName.isEmpty()) {
        m_printer->setCurrentIndex(0);
    } else {
        // The lookup goes by item data, not by caption. A printer that is not installed here is
        // added as an extra entry, so opening and accepting the dialog on another machine keeps
        // the name.
        int i = m_printer->findData(setup.printerName);
        if (i < 0) {
            m_printer->addItem(setup.printerName, setup.printerName);
            i = m_printer->count() - 1;
        }
        m_printer->setCurrentIndex(i);
    }
    m_updating = false;
    // Selects the paper entry for the filled-in size. It has to come after m_updating is cleared,
    // since sizeEdited() returns at once while the flag is set.
    sizeEdited();

    // Connected last, so that filling the fields above triggers neither handler.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
}

void PageSetupDialog::paperChosen(int index)
{
    if (m_updating)
        return;
    const QList<Paper> list = papers();
    if (index < 0 || index >= list.size())
        return; // custom: keep what is typed
    // Without the flag, going from A4 to A5 would pass through 148 × 297 after the first
    // setValue(); sizeEdited() would find no such paper and switch the list to the custom entry.
    m_updating = true;
    m_width->setValue(list[index].widthMm);
    m_height->setValue(list[index].heightMm);
    m_updating = false;
}

// Finds the paper whose width and height both match the boxes, or falls back to the custom entry.
// Orientation plays no part: 210 × 297 selects A4, while 297 × 210 is custom even with landscape
// checked.
void PageSetupDialog::sizeEdited()
{
    if (m_updating)
        return;
    const QList<Paper> list = papers();
    int match = int(list.size()); // custom
    for (int i = 0; i < list.size(); ++i) {
        // Half of the boxes' 0.1 mm step, so 210.0 matches 210 despite floating-point noise, but
        // 210.1 does not.
        if (std::abs(list[i].widthMm - m_width->value()) < 0.05
            && std::abs(list[i].heightMm - m_height->value()) < 0.05)
            match = i;
    }
    // Keeps paperChosen() from writing the paper's size back into the box that is being edited.
    m_updating = true;
    m_paper->setCurrentIndex(match);
    m_updating = false;
}

PageSetup PageSetupDialog::setup() const
{
    // Starting from the original carries over the fields that have no widget here.
    PageSetup s = m_setup;
    s.widthMm = m_width->value();
    s.heightMm = m_height->value();
    s.landscape = m_landscape->isChecked();
    s.marginLeftMm = m_left->value();
    s.marginTopMm = m_top->value();
    s.marginRightMm = m_right->value();
    s.marginBottomMm = m_bottom->value();
    s.copies = m_copies->value();
    const int i = m_printer->currentIndex();
    const QString typed = m_printer->currentText().trimmed();
    // In an editable combo the current index can still point at the last chosen entry while other
    // text has been typed. Only when the text equals that entry's caption is its data used;
    // otherwise the trimmed text is the printer name, and an emptied field gives an empty name.
    if (i >= 0 && m_printer->itemText(i) == m_printer->currentText())
        s.printerName = m_printer->itemData(i).toString();
    else
        s.printerName = typed;
    return s;
}

} // namespace ostrel::report::ui
