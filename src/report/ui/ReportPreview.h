#pragma once

// The print preview: shows prepared pages exactly as the engine paints them (objects marked
// not printable and the scanned form background included), with zoom, page navigation,
// printing through the print dialog, page setup and export to PDF, images and .xlsx.
//
//   ReportPreview::exec(report, this);           // modal
//   ReportPreview::open(report, this);           // modeless, deletes itself when closed

#include "report/Report.h"
#include "report/ReportOutput.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QToolBar;

namespace ostrel::report {

namespace ui {
class PageView;
}

class ReportPreview : public QDialog {
    Q_OBJECT

public:
    enum class ZoomMode { Fixed, FitWidth, FitPage };

    // Prepares `report` (a copy is kept, so page setup can prepare it again).
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);
    // Pages prepared elsewhere; page setup is not offered (nothing to prepare again).
    explicit ReportPreview(const PreparedReport& pages, QWidget* parent = nullptr);
    ~ReportPreview() override;

    static int exec(const Report& report, QWidget* parent = nullptr);
    static ReportPreview* open(const Report& report, QWidget* parent = nullptr);
    using QDialog::exec;
    using QDialog::open;

    const PreparedReport& prepared() const { return m_prepared; }
    int pageCount() const { return int(m_prepared.pages.size()); }
    int currentPage() const { return m_page; } // 0-based

    ZoomMode zoomMode() const { return m_zoomMode; }
    double zoom() const;         // 1.0 = actual size on screen
    void setZoom(double factor); // switches to ZoomMode::Fixed
    void setZoomMode(ZoomMode mode);

    // The workstation's printer and alignment, used when printing from the preview.
    void setPrintOptions(const PrintOptions& options) { m_printOptions = options; }
    PrintOptions printOptions() const { return m_printOptions; }
    // The alignment of whichever printer the user picks in the print dialog.
    void setPrinterOffsets(std::function<QPointF(const QString& printerName)> offsetOf)
    {
        m_offsetOf = std::move(offsetOf);
    }
    // Where 打印 sends the pages without the print dialog (a workstation that prints into a
    // PDF folder, or has no printer); the answer is shown when it is a failure.
    using DirectPrint = std::function<OutputResult(const PreparedReport& pages, const QString& documentName)>;
    void setDirectPrint(DirectPrint print) { m_directPrint = std::move(print); }
    // Names the print job and the file names export suggests ("送货单A0008"); the
    // layout's name unless set.
    void setDocumentName(const QString& name) { m_documentName = name; }
    QString documentName() const;
    // What export proposes: the document name in the user's documents folder.
    QString suggestedFileName(const QString& suffix) const;

    // Paper, orientation, margins, copies and printer; prepares the report again.
    // False when the pages came prepared (nothing to prepare again).
    bool applyPageSetup(const PageSetup& setup);
    PageSetup pageSetup() const { return m_prepared.page; }

    // Prints onto a printer that is already set up (the print dialog's, or a PDF printer).
    OutputResult printTo(QPrinter& printer);

    QAction* action(const QString& objectName) const; // toolbar actions by object name
    // Where the pages of the last accepted print went (printer or files) and how many there were.
    const OutputResult& lastPrint() const { return m_lastPrint; }

public slots:
    void setCurrentPage(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void print();         // with the print dialog, or straight to the direct print
    void editPageSetup(); // with the page setup dialog
    bool exportPdf();     // file name through the prompter
    bool exportImages(const QByteArray& format = "png");
    bool exportXlsx();

signals:
    void currentPageChanged(int index);
    void zoomChanged();
    void printed(); // pages were accepted by a printer from the print dialog

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void setPrepared(PreparedReport pages);
    void refreshState();
    bool finishExport(const OutputResult& result);

    std::optional<Report> m_report;
    PreparedReport m_prepared;
    PrintOptions m_printOptions;
    std::function<QPointF(const QString&)> m_offsetOf;
    DirectPrint m_directPrint;
    OutputResult m_lastPrint;
    QString m_documentName;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::FitWidth;
    double m_zoom = 1.0;

    ui::PageView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_warnings = nullptr;
};

} // namespace ostrel::report
