#pragma once
#include "report/ReportOutput.h"

#include <QHash>
#include <QPointF>
#include <QString>

class QSettings;

namespace ostrel {

// Where this workstation prints the notes it prints without a dialog: a printer
// (the system default unless one is chosen), or a folder that receives every
// print job as a PDF file of its own, for a desk without a printer. Each printer
// keeps its own X/Y offset in millimetres, to align pre-printed forms with the
// paper as that printer feeds it.
//
// Kept in the workstation's settings file, group [printer].
struct PrinterSettings {
    enum class Target { Printer, PdfFolder };

    Target target = Target::Printer;
    QString printerName;             // empty: the layout's printer, else the system default
    QString pdfFolder;               // Target::PdfFolder
    QHash<QString, QPointF> offsets; // printer name → offset in mm (x right, y down)

    QPointF offsetFor(const QString& printer) const { return offsets.value(printer); }
    void setOffset(const QString& printer, const QPointF& offsetMm);

    static PrinterSettings fromSettings(QSettings& settings);
    void writeTo(QSettings& settings) const;
    // The same through a settings file (ini) path.
    static PrinterSettings load(const QString& iniFile);
    void save(const QString& iniFile) const;
};

// Prints on this workstation's printer as the settings say, without a dialog.
class WorkstationPrinter {
public:
    explicit WorkstationPrinter(PrinterSettings settings) : m_settings(std::move(settings)) {}

    // documentName names the job (and the PDF file in the folder: "送货单A0001" gives
    // 送货单A0001_20260105-093012.pdf, with -2, -3... when that name is taken).
    report::OutputResult print(const report::PreparedReport& report, const QString& documentName = {}) const;

    // The printer a job would go to: the chosen one, else the layout's, else the default.
    QString printerFor(const report::PreparedReport& report) const;
    // What a job is sent with: that printer and its offset.
    report::PrintOptions optionsFor(const report::PreparedReport& report) const;
    const PrinterSettings& settings() const { return m_settings; }

    // A page of 1 cm squares with millimetre ticks along the top and left edges and the
    // printer's name and offset, for checking the alignment of a printer.
    static report::PreparedReport testPage(const QString& printerName, const QPointF& offsetMm);

    // The workstation's settings file, set once at start; without one the defaults hold.
    static void setSettingsFile(const QString& iniFile);
    static QString settingsFile();
    static WorkstationPrinter current();

    static QString noPrinterText()
    {
        return QStringLiteral("本机没有安装打印机。请在“报表设置 → 打印机设置”中选择打印机，或选择保存PDF文件的文件夹。");
    }
    static QString missingPrinterText(const QString& name)
    {
        return QStringLiteral("找不到打印机“%1”。请在“报表设置 → 打印机设置”中重新选择打印机。").arg(name);
    }
    static QString noFolderText(const QString& folder)
    {
        return QStringLiteral("无法在文件夹“%1”中保存PDF文件。请在“报表设置 → 打印机设置”中重新选择文件夹。").arg(folder);
    }

private:
    report::OutputResult printToFolder(const report::PreparedReport& report, const QString& documentName) const;
    PrinterSettings m_settings;
};

// Every print without a dialog goes here: this workstation's printer with its offset,
// or its PDF folder.
report::OutputResult printOnWorkstationPrinter(const report::PreparedReport& report, const QString& documentName = {});

} // namespace ostrel
