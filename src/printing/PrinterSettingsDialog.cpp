/*
 * Lets the user edit one workstation's print settings and connects those settings to a report
 * preview. The dialog loads the settings file, fills the printer list, and from then on works on
 * its own copy until accept() writes it back. One pair of spin boxes serves all printers:
 * m_offsetPrinter names the printer whose offset they show, and keepOffset() must file their
 * values under that name before showOffset() moves on to another. settings() gathers the current
 * state for both saving and the test page, so a test prints with values not yet saved.
 */
#include "printing/PrinterSettingsDialog.h"

#include "report/ui/ReportPreview.h"

#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// The range and the single decimal also apply to values set from code: an offset of 60 read from
// the file shows as 50, and 50 is what settings() then returns.
QDoubleSpinBox* offsetBox(const QString& name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(-50, 50);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}
} // namespace

PrinterSettingsDialog::PrinterSettingsDialog(const QString& iniFile, QWidget* parent)
    : QDialog(parent), m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("PrinterSettingsDialog"));
    setWindowTitle(QStringLiteral("打印机设置"));

    auto* target = new QGroupBox(QStringLiteral("直接打印送往"), this);
    auto* targetGrid = new QGridLayout(target);
    m_usePrinter = new QRadioButton(QStringLiteral("打印机&P"), target);
    m_usePrinter->setObjectName(QStringLiteral("usePrinter"));
    m_printer = new QComboBox(target);
    m_printer->setObjectName(QStringLiteral("printerName"));
    m_printer->setMinimumWidth(280);
    m_usePdf = new QRadioButton(QStringLiteral("保存为PDF文件&F"), target);
    m_usePdf->setObjectName(QStringLiteral("usePdf"));
    m_folder = new QLineEdit(target);
    m_folder->setObjectName(QStringLiteral("pdfFolder"));
    m_folder->setPlaceholderText(QStringLiteral("每次打印在此文件夹中生成一个PDF文件"));
    m_browse = new QPushButton(QStringLiteral("浏览&B…"), target);
    m_browse->setObjectName(QStringLiteral("browseFolder"));
    // Push buttons in a dialog are auto-default unless told otherwise and would take over the
    // Enter key when focused. This is switched off here and on the test and cancel buttons so that
    // Enter keeps meaning 确定.
    m_browse->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    targetGrid->addWidget(m_usePrinter, 0, 0);
    targetGrid->addWidget(m_printer, 0, 1);
    targetGrid->addWidget(m_usePdf, 1, 0);
    targetGrid->addLayout(folderRow, 1, 1);
    targetGrid->setColumnStretch(1, 1);

    auto* offset = new QGroupBox(QStringLiteral("套打位置调整"), this);
    auto* offsetForm = new QFormLayout(offset);
    m_offsetFor = new QLabel(offset);
    m_offsetFor->setObjectName(QStringLiteral("offsetPrinter"));
    m_x = offsetBox(QStringLiteral("offsetX"), offset);
    m_y = offsetBox(QStringLiteral("offsetY"), offset);
    auto* xLabel = new QLabel(QStringLiteral("水平偏移&H"), offset);
    xLabel->setBuddy(m_x);
    auto* yLabel = new QLabel(QStringLiteral("垂直偏移&V"), offset);
    yLabel->setBuddy(m_y);
    offsetForm->addRow(QStringLiteral("打印机："), m_offsetFor);
    offsetForm->addRow(xLabel, m_x);
    offsetForm->addRow(yLabel, m_y);
    auto* hint = new QLabel(QStringLiteral("正数向右、向下移动，负数向左、向上移动。每台打印机分别保存。"), offset);
    hint->setWordWrap(true);
    offsetForm->addRow(hint);

    auto* test = new QPushButton(QStringLiteral("打印测试页&T"), this);
    test->setObjectName(QStringLiteral("testPage"));
    test->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确定&O"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消&C"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(target);
    layout->addWidget(offset);
    layout->addStretch();
    layout->addLayout(buttons);

    // The order matters: setAvailablePrinters() takes the chosen printer from m_loaded and the
    // offsets from m_offsets, so both must be filled first. The signals are connected only
    // afterwards, so filling the widgets does not run the handlers.
    m_loaded = PrinterSettings::load(m_iniFile);
    loadInto(m_loaded);
    setAvailablePrinters(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());

    // The two radio buttons share a parent and exclude each other, so watching this one covers a
    // change in either direction.
    connect(m_usePrinter, &QRadioButton::toggled, this, &PrinterSettingsDialog::updateEnabled);
    // When this fires the list already shows the new printer, while m_offsetPrinter still names
    // the previous one. keepOffset() therefore files the boxes under the previous printer before
    // showOffset() overwrites them; the other way round, the typed offset would be lost.
    connect(m_printer, &QComboBox::currentIndexChanged, this, [this] {
        keepOffset();
        showOffset();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            Prompter::current().chooseFolder(QStringLiteral("选择保存PDF文件的文件夹"), m_folder->text());
        // An empty answer leaves the folder already entered as it was.
        if (!folder.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(folder));
    });
    connect(test, &QPushButton::clicked, this, &PrinterSettingsDialog::printTestPage);
    connect(ok, &QPushButton::clicked, this, &PrinterSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

// Does not select the printer: the list has no entries yet, and setAvailablePrinters() does that
// from m_loaded.
void PrinterSettingsDialog::loadInto(const PrinterSettings& s)
{
    m_offsets = s.offsets;
    m_folder->setText(QDir::toNativeSeparators(s.pdfFolder));
    (s.target == PrinterSettings::Target::PdfFolder ? m_usePdf : m_usePrinter)->setChecked(true);
}

// Can be called again while the dialog is in use: the offset being typed is filed first, and the
// current choice is carried over to the new list. Only on the first call, with the list still
// empty, does the choice come from the loaded settings.
void PrinterSettingsDialog::setAvailablePrinters(const QStringList& names, const QString& defaultName)
{
    keepOffset();
    const QString chosen = m_printer->count() > 0 ? m_printer->currentData().toString() : m_loaded.printerName;
    m_defaultPrinter = defaultName;
    // Clearing and refilling the list changes its current index, which would otherwise run
    // keepOffset() and showOffset() on a half-filled list.
    const QSignalBlocker block(m_printer);
    m_printer->clear();
    m_printer->addItem(defaultName.isEmpty() ? QStringLiteral("系统默认打印机（本机没有打印机）")
                                             : QStringLiteral("系统默认打印机（%1）").arg(defaultName),
                       QString());
    // Each entry carries the bare printer name as its data and the default entry carries an empty
    // one. The code reads only the data, so added text such as “（找不到）” never gets into the
    // settings.
    for (const QString& n : names)
        m_printer->addItem(n, n);
    // A printer chosen earlier but gone now stays visible, so the user sees what is wrong.
    if (!chosen.isEmpty() && !names.contains(chosen))
        m_printer->addItem(QStringLiteral("%1（找不到）").arg(chosen), chosen);
    m_printer->setCurrentIndex(qMax(0, m_printer->findData(chosen)));
    m_offsetPrinter.clear();
    showOffset();
    updateEnabled();
}

// The default entry resolves to the real name of the default printer. With “A” as the default, the
// default entry and the entry “A” thus share one offset.
QString PrinterSettingsDialog::shownPrinter() const
{
    const QString chosen = m_printer->currentData().toString();
    return chosen.isEmpty() ? m_defaultPrinter : chosen;
}

// A zero offset is removed rather than stored, because looking up a missing printer gives zero as
// well. Without a printer there is no name to file under, so nothing is kept.
void PrinterSettingsDialog::keepOffset()
{
    if (!m_offsetPrinter.isEmpty()) {
        const QPointF o(m_x->value(), m_y->value());
        if (o.isNull())
            m_offsets.remove(m_offsetPrinter);
        else
            m_offsets.insert(m_offsetPrinter, o);
    }
}

void PrinterSettingsDialog::showOffset()
{
    m_offsetPrinter = shownPrinter();
    const QPointF o = m_offsets.value(m_offsetPrinter);
    m_x->setValue(o.x());
    m_y->setValue(o.y());
    m_offsetFor->setText(m_offsetPrinter.isEmpty() ? QStringLiteral("（没有打印机）") : m_offsetPrinter);
    updateEnabled();
}

// Offsets can be edited only when printing to a printer whose name is known. A PDF target, or the
// default entry without a default printer, disables the boxes but leaves their values.
void PrinterSettingsDialog::updateEnabled()
{
    const bool printer = m_usePrinter->isChecked();
    m_printer->setEnabled(printer);
    m_folder->setEnabled(!printer);
    m_browse->setEnabled(!printer);
    const bool offsets = printer && !m_offsetPrinter.isEmpty();
    m_x->setEnabled(offsets);
    m_y->setEnabled(offsets);
}

PrinterSettings PrinterSettingsDialog::settings() const
{
    PrinterSettings s;
    s.target = m_usePdf->isChecked() ? PrinterSettings::Target::PdfFolder : PrinterSettings::Target::Printer;
    s.printerName = m_printer->currentData().toString();
    // The field shows native separators, the settings hold forward slashes. Trimming makes a
    // folder of blanks count as empty, which the checks before testing and saving rely on.
    s.pdfFolder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    s.offsets = m_offsets;
    // Edits reach m_offsets only when the printer changes, so the values now in the boxes are
    // added to the returned copy. The dialog's own state stays untouched.
    if (!m_offsetPrinter.isEmpty())
        s.setOffset(m_offsetPrinter, QPointF(m_x->value(), m_y->value()));
    return s;
}

void PrinterSettingsDialog::printTestPage()
{
    const PrinterSettings s = settings();
    if (s.target == PrinterSettings::Target::PdfFolder && s.pdfFolder.isEmpty()) {
        Prompter::current().refuse(QStringLiteral("请先选择保存PDF文件的文件夹。"));
        return;
    }
    const WorkstationPrinter printer(s);
    const QString name = s.target == PrinterSettings::Target::PdfFolder ? QStringLiteral("PDF文件") : shownPrinter();
    // The page states the offset it is printed with. For the PDF folder that is zero under a fixed
    // label, as offsets belong to printers.
    const report::PreparedReport page = WorkstationPrinter::testPage(
        name, s.target == PrinterSettings::Target::PdfFolder ? QPointF() : s.offsetFor(name));
    const report::OutputResult r = printer.print(page, QStringLiteral("打印机测试页"));
    // Listed files mean the job went to the folder, so the message gives the path of the first; an
    // empty list means it went to the printer.
    if (!r.ok)
        Prompter::current().refuse(r.error);
    else if (!r.files.isEmpty())
        Prompter::current().succeed(
            QStringLiteral("测试页已保存为“%1”。").arg(QDir::toNativeSeparators(r.files.first())));
    else
        Prompter::current().succeed(QStringLiteral("测试页已送往打印机“%1”。").arg(name));
}

// Without a folder for the PDF target nothing is saved and the dialog stays open, with the focus
// on the field to fill in.
void PrinterSettingsDialog::accept()
{
    const PrinterSettings s = settings();
    if (s.target == PrinterSettings::Target::PdfFolder && s.pdfFolder.isEmpty()) {
        Prompter::current().refuse(QStringLiteral("请选择保存PDF文件的文件夹。"));
        m_folder->setFocus();
        return;
    }
    s.save(m_iniFile);
    QDialog::accept();
}

// Takes a snapshot: the options are worked out from the pages the preview holds at this moment,
// and the handlers keep the settings as they are now. Settings changed later reach the preview
// only through another call.
void useWorkstationPrinter(report::ReportPreview& preview)
{
    const WorkstationPrinter printer = WorkstationPrinter::current();
    preview.setPrintOptions(printer.optionsFor(preview.prepared()));
    // The handler owns a copy of the settings because the local printer is gone by the time the
    // preview asks for an offset.
    preview.setPrinterOffsets(
        [settings = printer.settings()](const QString& name) { return settings.offsetFor(name); });
    // A workstation printing into a folder (or without any printer) prints from the
    // preview as it prints everything else: no print dialog, and no file name to invent.
    if (printer.settings().target == PrinterSettings::Target::PdfFolder
        || QPrinterInfo::availablePrinterNames().isEmpty())
        preview.setDirectPrint([printer](const report::PreparedReport& pages, const QString& documentName) {
            return printer.print(pages, documentName);
        });
}

} // namespace ostrel
