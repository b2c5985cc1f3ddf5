/*
 * Checks how a workstation's printer choice is kept in an ini file and how it decides where a job
 * goes: into a PDF folder, to a named printer, or to a refusal with a message. Tests fill or load
 * a PrinterSettings, hand it to a WorkstationPrinter and print a one-page report built here, whose
 * marker text is read back from the PDF when pdftotext is installed. The preview and the settings
 * dialog are driven through their actions and child widgets while a ScriptedPrompter collects the
 * messages. Output and ini files live in a temporary directory made by the test.
 */
#include "printing/PrinterSettings.h"
#include "printing/PrinterSettingsDialog.h"
#include "report/ui/ReportPreview.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;

namespace {

// Builds a report with one page and one text item, enough to recognise the job in its output.
// layoutPrinter plays the printer a layout asks for; left empty, the layout asks for none.
report::PreparedReport onePage(const QString& text, const QString& layoutPrinter = {})
{
    report::PreparedReport r;
    r.page.printerName = layoutPrinter;
    report::PreparedPage page;
    report::PlacedItem item;
    item.kind = report::PlacedItem::Kind::Text;
    item.objectName = QStringLiteral("shdno");
    item.rect = QRectF(20, 20, 80, 10);
    item.text = text;
    page.items << item;
    r.pages << page;
    return r;
}

// Returns the text of a PDF; the "-" argument makes pdftotext write to standard output. A tool
// that cannot start or needs over 20 seconds gives an empty string, just like a PDF without text,
// so callers look for the executable first.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrinterSettings : public QObject {
    Q_OBJECT
private slots:
    void roundTripThroughTheWorkstationFile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("workstation.ini"));
        {
            // Another group of the same file is left alone.
            QSettings other(ini, QSettings::IniFormat);
            // The enclosing block ends this object's life, and its destructor writes the key out
            // before the settings are saved to the same file.
            other.setValue(QStringLiteral("database/driver"), QStringLiteral("sqlite"));
        }
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        // QSettings treats a slash in a key as a group separator, so a name like this one shows
        // whether the offset stored for it comes back under the whole name. The characters outside
        // ASCII test the file's encoding as well.
        s.printerName = QStringLiteral("Office/Epson LQ-630K 针式");
        s.pdfFolder = dir.filePath(QStringLiteral("送货单PDF"));
        s.setOffset(s.printerName, QPointF(1.5, -2));
        s.setOffset(QStringLiteral("HP LaserJet"), QPointF(0, 0.5));
        s.setOffset(QStringLiteral("zero"), QPointF()); // no offset is not kept
        s.save(ini);

        const PrinterSettings back = PrinterSettings::load(ini);
        QCOMPARE(back.target, PrinterSettings::Target::PdfFolder);
        QCOMPARE(back.printerName, s.printerName);
        QCOMPARE(back.pdfFolder, s.pdfFolder);
        // Three offsets were set but two come back, as the zero one was dropped. offsetFor() gives
        // a zero point for a printer without an entry, so nothing is lost by that.
        QCOMPARE(back.offsets.size(), 2);
        QCOMPARE(back.offsetFor(s.printerName), QPointF(1.5, -2));
        QCOMPARE(back.offsetFor(QStringLiteral("HP LaserJet")), QPointF(0, 0.5));
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("database/driver")).toString(),
                 QStringLiteral("sqlite"));

        // Saving again with fewer offsets drops the old ones.
        PrinterSettings fewer = back;
        fewer.target = PrinterSettings::Target::Printer;
        // Removing the entry in memory is not enough: save() must also clear the old entry from
        // the file, or the next load would bring it back.
        fewer.offsets.remove(QStringLiteral("HP LaserJet"));
        fewer.save(ini);
        const PrinterSettings again = PrinterSettings::load(ini);
        QCOMPARE(again.target, PrinterSettings::Target::Printer);
        QCOMPARE(again.offsets.size(), 1);

        // No file, or no group: the system default printer, no offsets.
        const PrinterSettings none = PrinterSettings::load(dir.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(none.target, PrinterSettings::Target::Printer);
        QVERIFY(none.printerName.isEmpty());
        QVERIFY(none.offsets.isEmpty());
    }

    void pdfFolderGetsOneFilePerJob()
    {
        QTemporaryDir dir;
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        // Two levels are missing here, so the parent folder has to be made along with the folder
        // itself.
        s.pdfFolder = dir.filePath(QStringLiteral("新建/送货单")); // made when missing
        const WorkstationPrinter printer(s);
        // The slash in the job name would point into a subfolder if used as it is. It becomes an
        // underscore, which is why the file name below starts with 送货单A_0001_.
        const auto first = printer.print(onePage(QStringLiteral("送货单号0001")), QStringLiteral("送货单A/0001"));
        QVERIFY2(first.ok, qPrintable(first.error));
        // The job name is repeated on purpose while the content differs, so the text checks at the
        // end can tell the two files apart.
        const auto second = printer.print(onePage(QStringLiteral("送货单号0002")), QStringLiteral("送货单A/0001"));
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(first.files.size(), 1);
        QCOMPARE(second.files.size(), 1);
        QVERIFY(first.files.first() != second.files.first()); // same name, same second: no overwrite
        QCOMPARE(QDir(s.pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
        QVERIFY(QFileInfo(first.files.first()).fileName().startsWith(QStringLiteral("送货单A_0001_")));
        // Skipping ends the test at this point. The checks on names and file count stand before it
        // so that they also run on a machine without the tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY2(pdfText(first.files.first()).contains(QStringLiteral("送货单号0001")),
                 qPrintable(pdfText(first.files.first())));
        QVERIFY(pdfText(second.files.first()).contains(QStringLiteral("送货单号0002")));
    }

    // The preview's 打印 goes where every other print of this workstation goes: into its PDF
    // folder without a dialog, or, with no printer at all, to a clear refusal, never to a file
    // name the print dialog makes up. Exports are offered under the note's name in the
    // user's documents folder.
    void previewPrintsOnTheWorkstationPrinter_data()
    {
        QTest::addColumn<bool>("toFolder");
        QTest::newRow("pdf folder") << true;
        QTest::newRow("no printer") << false;
    }
    void previewPrintsOnTheWorkstationPrinter()
    {
        QFETCH(bool, toFolder);
        // The print dialog is modal and would hold the test until somebody closed it, so this case
        // runs just where no printer is installed.
        if (!toFolder && !QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer: the print dialog would open");
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("workstation.ini"));
        const QString folder = dir.filePath(QStringLiteral("PDF"));
        PrinterSettings s;
        s.target = toFolder ? PrinterSettings::Target::PdfFolder : PrinterSettings::Target::Printer;
        s.pdfFolder = toFolder ? folder : QString();
        s.save(ini);
        // The settings file path is static and shared by the whole process, so it is kept and put
        // back after the trigger. No check stands in between, since a failing one would return
        // early and leave later tests on this temporary file.
        const QString keep = WorkstationPrinter::settingsFile();
        WorkstationPrinter::setSettingsFile(ini);
        // Has to exist before the print action is triggered, so that a refusal lands here and not
        // in a real message box.
        ScriptedPrompter prompter;

        report::ReportPreview preview(onePage(QStringLiteral("A0008")));
        useWorkstationPrinter(preview);
        preview.setDocumentName(QStringLiteral("送货单A0008"));
        // A spy counts from the moment it is connected, so it is set up before the trigger.
        QSignalSpy printed(&preview, &report::ReportPreview::printed);
        preview.action(QStringLiteral("print"))->trigger();
        WorkstationPrinter::setSettingsFile(keep);

        // With no printer the folder was never made; QDir then lists nothing, which is what that
        // case expects.
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (toFolder) {
            QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
            QCOMPARE(printed.size(), 1);
            QCOMPARE(files.size(), 1);
            QVERIFY(files.first().startsWith(QStringLiteral("送货单A0008_")));
        } else {
            QCOMPARE(prompter.texts(), QStringList{WorkstationPrinter::noPrinterText()});
            // A refused job must not report itself as printed, or whoever listens to the signal
            // would take the note for done.
            QCOMPARE(printed.size(), 0);
            QVERIFY(files.isEmpty());
        }

        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Both sides go through absoluteFilePath() so that they are compared as full paths. The
        // file need not exist, as this is just a suggestion.
        QCOMPARE(QFileInfo(preview.suggestedFileName(QStringLiteral("pdf"))).absoluteFilePath(),
                 QFileInfo(QDir(documents).filePath(QStringLiteral("送货单A0008.pdf"))).absoluteFilePath());
    }

    void folderThatCannotBeMadeIsAClearError()
    {
        QTemporaryDir dir;
        // A plain file in the way makes creating the folder fail without touching permissions, so
        // the test also holds for a user who may write anywhere.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        s.pdfFolder = dir.filePath(QStringLiteral("file/sub")); // a file stands where the folder would be
        const auto r = WorkstationPrinter(s).print(onePage(QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, WorkstationPrinter::noFolderText(s.pdfFolder));
    }

    // Each row gives the printer chosen in the settings, the one the layout names, and the printer
    // and offset that should result. The settings win over the layout, and the offset is looked up
    // by the resulting name: with Epson chosen and HP in the layout, Epson's offset would apply.
    void printerAndOffsetChosenPerJob_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("layoutPrinter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("chosen printer wins") << "Epson"
                                             << "Layout"
                                             << "Epson" << QPointF(1.5, -2);
        QTest::newRow("else the layout's") << ""
                                           << "HP"
                                           << "HP" << QPointF(0, 0.5);
        QTest::newRow("no offset kept") << "Other"
                                        << ""
                                        << "Other" << QPointF();
    }
    void printerAndOffsetChosenPerJob()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, layoutPrinter);
        QFETCH(QString, expected);
        QFETCH(QPointF, offset);
        PrinterSettings s;
        s.printerName = chosen;
        s.setOffset(QStringLiteral("Epson"), QPointF(1.5, -2));
        s.setOffset(QStringLiteral("HP"), QPointF(0, 0.5));
        // This works out the options without sending a job, so the made-up printer names need not
        // exist on the machine.
        const report::PrintOptions o = WorkstationPrinter(s).optionsFor(onePage(QStringLiteral("x"), layoutPrinter));
        QCOMPARE(o.printerName, expected);
        QCOMPARE(o.offsetMm, offset);
    }

    void missingPrinterIsNamed()
    {
        PrinterSettings s;
        // The target stays at its default, so the job goes the printer way and must fail on the
        // name instead of falling back to another printer.
        s.printerName = QStringLiteral("Gone Printer 2");
        const auto r = WorkstationPrinter(s).print(onePage(QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, WorkstationPrinter::missingPrinterText(QStringLiteral("Gone Printer 2")));
        // A layout naming a printer this desk lacks says so too.
        const auto l =
            WorkstationPrinter(PrinterSettings{}).print(onePage(QStringLiteral("x"), QStringLiteral("Far Away")));
        QVERIFY(!l.ok);
        // Looks for the name inside the message, leaving the rest of the wording open.
        QVERIFY2(l.error.contains(QStringLiteral("Far Away")), qPrintable(l.error));
    }

    void testPageCarriesRulerAndOffset()
    {
        // The offset is passed in, not read from settings, so a test page can show values that
        // have not been saved yet.
        const report::PreparedReport page = WorkstationPrinter::testPage(QStringLiteral("Epson"), QPointF(1.5, -2));
        QCOMPARE(page.pages.size(), 1);
        QStringList texts;
        int lines = 0;
        for (const report::PlacedItem& i : page.pages.first().items) {
            if (i.kind == report::PlacedItem::Kind::Text)
                texts << i.text;
            else if (i.kind == report::PlacedItem::Kind::Line)
                ++lines;
        }
        QVERIFY(texts.contains(QStringLiteral("打印机：Epson")));
        // Offsets are written with one decimal, so -2 appears as -2.0.
        QVERIFY(texts.contains(QStringLiteral("偏移：水平 1.5 毫米，垂直 -2.0 毫米")));
        QVERIFY(texts.contains(QStringLiteral("100")));
        QVERIFY(lines > 500); // a tick per millimetre along two edges

        QTemporaryDir dir;
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        s.pdfFolder = dir.path();
        // The test page goes through the same print() as any other report, here into the folder.
        const auto r = WorkstationPrinter(s).print(page, QStringLiteral("打印机测试页"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // An if instead of QSKIP: without the tool the test still counts as passed on the checks
        // above.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QVERIFY(pdfText(r.files.first()).contains(QStringLiteral("打印机测试页")));
    }

    void dialogKeepsAnOffsetPerPrinter()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("workstation.ini"));
        PrinterSettings start;
        // This printer is deliberately absent from the list given to the dialog below, as if it
        // had been removed since the settings were saved.
        start.printerName = QStringLiteral("Gone");
        start.setOffset(QStringLiteral("Epson"), QPointF(1, 2));
        start.save(ini);
        ScriptedPrompter prompter;
        PrinterSettingsDialog d(ini);
        // Replaces the machine's own printers with a fixed list and default, so the item texts and
        // indexes below are the same everywhere.
        d.setAvailablePrinters({QStringLiteral("Epson"), QStringLiteral("HP")}, QStringLiteral("HP"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The widgets are found by object name; findChild() gives null for a name it does not
        // know, so renaming one in the dialog breaks this test.
        auto* printer = d.findChild<QComboBox*>(QStringLiteral("printerName"));
        auto* x = d.findChild<QDoubleSpinBox*>(QStringLiteral("offsetX"));
        auto* y = d.findChild<QDoubleSpinBox*>(QStringLiteral("offsetY"));
        // The missing printer stays listed and chosen, marked as not found.
        QCOMPARE(printer->currentText(), QStringLiteral("Gone（找不到）"));
        QCOMPARE(printer->itemText(0), QStringLiteral("系统默认打印机（HP）"));

        // Searches by item data, which holds the plain printer name; the shown text can carry
        // additions such as the not-found mark.
        printer->setCurrentIndex(printer->findData(QStringLiteral("Epson")));
        QCOMPARE(x->value(), 1.0);
        QCOMPARE(y->value(), 2.0);
        x->setValue(-0.5);
        // Switching away must store the x just typed under Epson before the fields are filled for
        // the default printer. Its offset is kept under its real name, HP, as the saved values
        // show at the end.
        printer->setCurrentIndex(0); // the default printer, HP
        QCOMPARE(x->value(), 0.0);
        y->setValue(3);
        printer->setCurrentIndex(printer->findData(QStringLiteral("Epson")));
        // Coming back shows the edited -0.5 and not the 1 from the file, so edits are held per
        // printer until the dialog is accepted.
        QCOMPARE(x->value(), -0.5);

        // PDF without a folder is refused and nothing is saved.
        d.findChild<QRadioButton*>(QStringLiteral("usePdf"))->setChecked(true);
        // The offset fields are switched off while PDF output is chosen.
        QVERIFY(!x->isEnabled());
        d.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        QCOMPARE(prompter.lastText(), QStringLiteral("请选择保存PDF文件的文件夹。"));
        QVERIFY(d.isVisible());
        // Read from the file again, not from the dialog: the refused OK must leave the stored
        // target as it was.
        QCOMPARE(PrinterSettings::load(ini).target, PrinterSettings::Target::Printer);

        const QString folder = dir.filePath(QStringLiteral("pdf"));
        d.findChild<QLineEdit*>(QStringLiteral("pdfFolder"))->setText(folder);
        // Saves a picture of the dialog when the variable is set; the checks do not depend on it.
        if (qEnvironmentVariableIsSet("OSTREL_SHOT_DIR"))
            d.grab().save(qEnvironmentVariable("OSTREL_SHOT_DIR") + QStringLiteral("/printersettings.png"));
        // The file still names the printer as target at this point, so a PDF in the new folder
        // shows that the test page uses the values now in the dialog.
        d.findChild<QPushButton*>(QStringLiteral("testPage"))->click();
        QVERIFY2(prompter.lastText().startsWith(QStringLiteral("测试页已保存为")), qPrintable(prompter.lastText()));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        d.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        QVERIFY(!d.isVisible());

        const PrinterSettings saved = PrinterSettings::load(ini);
        QCOMPARE(saved.target, PrinterSettings::Target::PdfFolder);
        QCOMPARE(saved.pdfFolder, folder);
        // The chosen printer is saved even though the target is the PDF folder, so switching back
        // later finds it again.
        QCOMPARE(saved.printerName, QStringLiteral("Epson"));
        // Epson started at (1, 2) and had x changed to -0.5, giving (-0.5, 2). HP started without
        // an offset and got y = 3, giving (0, 3).
        QCOMPARE(saved.offsetFor(QStringLiteral("Epson")), QPointF(-0.5, 2));
        QCOMPARE(saved.offsetFor(QStringLiteral("HP")), QPointF(0, 3));
    }
};

QTEST_MAIN(TestPrinterSettings)
#include "tst_printersettings.moc"
