/*
 * Keeps a workstation's print target in an ini file and sends prepared reports there, either to a
 * printer with its own offset or to a new PDF file in a folder. The path of the ini file is shared
 * by the whole process and has to be set before current is called, which reads the settings afresh
 * for each job. Failures come back as an OutputResult with a message for the user. A test page
 * with rulers helps to find the offset of a printer.
 */
#include "printing/PrinterSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSettings>

namespace ostrel {

namespace {

const QString Group = QStringLiteral("printer");

// A local static exists from the first call on, whatever the start-up order of other globals. The
// returned reference lets setSettingsFile assign to it.
QString& settingsFilePath()
{
    static QString path;
    return path;
}

report::OutputResult failure(const QString& message)
{
    report::OutputResult r;
    r.ok = false;
    r.error = message;
    return r;
}

// A file name from a job name: characters no file system takes become "_".
QString fileStem(const QString& documentName)
{
    QString stem = documentName.trimmed();
    for (QChar& c : stem) {
        // Control characters are replaced along with the reserved ones: " A/12 " becomes "A_12".
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Reached only for a blank job name, since replaced characters still leave underscores.
    if (stem.isEmpty())
        stem = QStringLiteral("打印");
    // Limits the stem before the time, a counter and the extension are added, to keep the file
    // name within usual length limits.
    return stem.left(80);
}

report::PlacedItem line(double x1, double y1, double x2, double y2, double width, const QColor& color = Qt::black)
{
    report::PlacedItem item;
    item.kind = report::PlacedItem::Kind::Line;
    item.line = QLineF(x1, y1, x2, y2);
    item.lineWidthMm = width;
    item.color = color;
    // Normalized because a line may run right to left or upwards, which would give the rectangle a
    // negative size.
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    return item;
}

report::PlacedItem text(const QRectF& rect, const QString& value, double sizePt,
                        report::HAlign align = report::HAlign::Left, bool bold = false)
{
    report::PlacedItem item;
    item.kind = report::PlacedItem::Kind::Text;
    item.rect = rect;
    item.text = value;
    item.font.sizePt = sizePt;
    item.font.bold = bold;
    item.hAlign = align;
    item.vAlign = report::VAlign::Center;
    return item;
}

QString millimetres(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

void PrinterSettings::setOffset(const QString& printer, const QPointF& offsetMm)
{
    // QPointF::isNull is true when both coordinates are 0, so a zero offset deletes the entry and
    // the map holds only printers that need a shift.
    if (offsetMm.isNull())
        offsets.remove(printer);
    else
        offsets.insert(printer, offsetMm);
}

PrinterSettings PrinterSettings::fromSettings(QSettings& settings)
{
    PrinterSettings s;
    settings.beginGroup(Group);
    // Any value other than "pdf", a missing one included, selects the printer.
    s.target = settings.value(QStringLiteral("target")).toString() == QLatin1String("pdf") ? Target::PdfFolder
                                                                                           : Target::Printer;
    s.printerName = settings.value(QStringLiteral("name")).toString();
    s.pdfFolder = settings.value(QStringLiteral("pdfFolder")).toString();
    // Printer names may hold slashes and spaces, so they are values of an array, never keys.
    const int n = settings.beginReadArray(QStringLiteral("offsets"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(QStringLiteral("printer")).toString();
        const QPointF offset(settings.value(QStringLiteral("x")).toDouble(),
                             settings.value(QStringLiteral("y")).toDouble());
        // Going through setOffset drops entries with a zero offset. When a printer is listed
        // twice, the later entry decides.
        s.setOffset(name, offset);
    }
    settings.endArray();
    settings.endGroup();
    // A PDF target without a folder could not store anything, so it falls back to the printer.
    if (s.target == Target::PdfFolder && s.pdfFolder.isEmpty())
        s.target = Target::Printer;
    return s;
}

void PrinterSettings::writeTo(QSettings& settings) const
{
    // Removing the whole group first clears array entries left from a longer list: after going
    // from three offsets to one, the old second and third would otherwise stay in the file. It has
    // to happen before beginGroup, as the name would then be looked up inside the group.
    settings.remove(Group);
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("target"),
                      target == Target::PdfFolder ? QStringLiteral("pdf") : QStringLiteral("printer"));
    settings.setValue(QStringLiteral("name"), printerName);
    settings.setValue(QStringLiteral("pdfFolder"), pdfFolder);
    QStringList names = offsets.keys();
    // Sorted so that the same offsets are written in the same order each time.
    names.sort();
    settings.beginWriteArray(QStringLiteral("offsets"), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        settings.setArrayIndex(i);
        const QPointF o = offsets.value(names.at(i));
        settings.setValue(QStringLiteral("printer"), names.at(i));
        settings.setValue(QStringLiteral("x"), o.x());
        settings.setValue(QStringLiteral("y"), o.y());
    }
    settings.endArray();
    settings.endGroup();
}

PrinterSettings PrinterSettings::load(const QString& iniFile)
{
    // Without a file the settings keep their default values.
    if (iniFile.isEmpty())
        return {};
    QSettings settings(iniFile, QSettings::IniFormat);
    return fromSettings(settings);
}

void PrinterSettings::save(const QString& iniFile) const
{
    QSettings settings(iniFile, QSettings::IniFormat);
    writeTo(settings);
    // Writes the pending changes to the file now and not at some later point.
    settings.sync();
}

QString WorkstationPrinter::printerFor(const report::PreparedReport& report) const
{
    report::PrintOptions options;
    options.printerName = m_settings.printerName;
    return report::ReportPrinter::resolvePrinterName(report, options);
}

report::PrintOptions WorkstationPrinter::optionsFor(const report::PreparedReport& report) const
{
    report::PrintOptions options;
    options.printerName = printerFor(report);
    // The offset is looked up by the resolved printer name, not the configured one, so the shift
    // belongs to the printer that really gets the job.
    options.offsetMm = m_settings.offsetFor(options.printerName);
    return options;
}

report::OutputResult WorkstationPrinter::print(const report::PreparedReport& report, const QString& documentName) const
{
    if (report.pages.isEmpty())
        return failure(QStringLiteral("没有可打印的页面。"));
    // Branches off before any printer is looked up, so saving to a folder works on a computer
    // without printers. The offset is not applied there.
    if (m_settings.target == PrinterSettings::Target::PdfFolder)
        return printToFolder(report, documentName);

    const report::PrintOptions options = optionsFor(report);
    const QString name = options.printerName;
    // An empty name means that no printer could be resolved; the next check catches a name that
    // the system does not know. Each has its own message.
    if (name.isEmpty())
        return failure(noPrinterText());
    if (QPrinterInfo::printerInfo(name).isNull())
        return failure(missingPrinterText(name));
    report::OutputResult r = report::ReportPrinter::print(report, options);
    if (!r.ok)
        r.error = QStringLiteral("打印机“%1”不能打印：%2").arg(name, r.error);
    return r;
}

report::OutputResult WorkstationPrinter::printToFolder(const report::PreparedReport& report,
                                                       const QString& documentName) const
{
    const QString folder = m_settings.pdfFolder;
    // mkpath creates missing parent folders as well and succeeds when the folder is already there.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return failure(noFolderText(folder));
    const QDir dir(folder);
    const QString base = fileStem(documentName) + QLatin1Char('_')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The name is claimed by creating the file, so two jobs in the same second (or two
    // workstations sharing the folder) never write over each other.
    QString path;
    // The first try has no counter, the next ones end in "-2", "-3" and so on. The limit keeps the
    // loop from running without end.
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            dir.filePath(base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".pdf"));
        QFile claim(candidate);
        // NewOnly makes the open fail when the file exists, so checking and creating are one step.
        // Leaving the loop body destroys claim and closes the file before the PDF is written to
        // the same path.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = candidate;
            break;
        }
        // The open failed although no such file exists, so the name is not the problem and another
        // counter would not help.
        if (!claim.exists())
            return failure(noFolderText(folder));
    }
    if (path.isEmpty())
        return failure(noFolderText(folder));
    report::OutputResult r = report::ReportOutput::writePdf(report, path);
    if (!r.ok) {
        // Removes the claimed file, which would otherwise remain as an empty or partial PDF.
        QFile::remove(path);
        r.error = QStringLiteral("PDF文件“%1”保存失败：%2").arg(QDir::toNativeSeparators(path), r.error);
    }
    return r;
}

// Builds the page in millimetres on A4 paper. The offset is only printed as text here and moves no
// item, so the shift has to come from the print options.
report::PreparedReport WorkstationPrinter::testPage(const QString& printerName, const QPointF& offsetMm)
{
    report::PreparedReport r;
    r.page.widthMm = 210;
    r.page.heightMm = 297;
    // Zero margins make the coordinates start at the edge of the paper, which the rulers depend
    // on.
    r.page.marginLeftMm = r.page.marginTopMm = r.page.marginRightMm = r.page.marginBottomMm = 0;
    r.page.copies = 1;
    report::PreparedPage page;
    page.widthMm = 210;
    page.heightMm = 297;
    const double w = page.widthMm, h = page.heightMm;
    const QColor faint(170, 170, 170);

    // 1 cm squares over the page, the rulers from the paper's own edge.
    for (int x = 10; x < w; x += 10)
        page.items << line(x, 10, x, h, 0.1, faint);
    for (int y = 10; y < h; y += 10)
        page.items << line(10, y, w, y, 0.1, faint);
    // The range includes both edges, which gives 211 ticks for 210 mm.
    for (int x = 0; x <= w; ++x) {
        // Tens are tested before fives because they are multiples of both: 20 gets 6 mm, 15 gets 4
        // mm and 13 gets 2 mm.
        const double len = x % 10 == 0 ? 6 : x % 5 == 0 ? 4 : 2;
        page.items << line(x, 0, x, len, 0.15);
        // The edges get no number: the box is centred on its tick, so at 0 it would reach from -5
        // to 5 and run off the paper.
        if (x % 10 == 0 && x > 0 && x < w)
            page.items << text(QRectF(x - 5, 6, 10, 4), QString::number(x), 6, report::HAlign::Center);
    }
    for (int y = 0; y <= h; ++y) {
        const double len = y % 10 == 0 ? 6 : y % 5 == 0 ? 4 : 2;
        page.items << line(0, y, len, y, 0.15);
        // The numbers start at 6.5 mm, just past the longest tick.
        if (y % 10 == 0 && y > 0 && y < h)
            page.items << text(QRectF(6.5, y - 2, 10, 4), QString::number(y), 6);
    }
    // A cross 50 mm from the top and left edges: measured on paper it shows the offset.
    page.items << line(40, 50, 60, 50, 0.3) << line(50, 40, 50, 60, 0.3);
    page.items << text(QRectF(52, 51, 40, 5), QStringLiteral("(50, 50) 毫米"), 8);

    page.items << text(QRectF(70, 70, 120, 10), QStringLiteral("打印机测试页"), 18, report::HAlign::Left, true);
    page.items << text(QRectF(70, 82, 130, 6), QStringLiteral("打印机：%1").arg(printerName), 10);
    page.items << text(
        QRectF(70, 89, 130, 6),
        QStringLiteral("偏移：水平 %1 毫米，垂直 %2 毫米").arg(millimetres(offsetMm.x()), millimetres(offsetMm.y())),
        10);
    // If the cross measures 52 mm from the left edge and the horizontal offset is 1, the new
    // offset is 1 - 2 = -1.
    report::PlacedItem help =
        text(QRectF(70, 97, 125, 24),
             QStringLiteral("刻度从纸的左边和上边量起，小格 1 毫米，大格 10 毫米。用尺量十字中心到纸边的距离，"
                            "比 50 毫米多几毫米，就把偏移减去几毫米；少几毫米就加上几毫米。"),
             9);
    help.wordWrap = true;
    // text centres vertically by default; this longer paragraph starts at the top of its box
    // instead.
    help.vAlign = report::VAlign::Top;
    page.items << help;
    r.pages << page;
    return r;
}

void WorkstationPrinter::setSettingsFile(const QString& iniFile)
{
    settingsFilePath() = iniFile;
}

QString WorkstationPrinter::settingsFile()
{
    return settingsFilePath();
}

WorkstationPrinter WorkstationPrinter::current()
{
    // Settings are loaded on every call, so a saved change takes effect with the next job without
    // a restart.
    return WorkstationPrinter(PrinterSettings::load(settingsFilePath()));
}

report::OutputResult printOnWorkstationPrinter(const report::PreparedReport& report, const QString& documentName)
{
    return WorkstationPrinter::current().print(report, documentName);
}

} // namespace ostrel
