/*
 * Shows a prepared report page by page in a dialog and prints or exports those same pages. The
 * constructors build the widgets first and then pass the pages to setPrepared, which stores them
 * and points the view at the current one. Page moves go through setCurrentPage and zoom changes
 * through setZoom or setZoomMode; these end by calling refreshState, which brings buttons, boxes
 * and status text in line with the page and zoom. Changing the paper means preparing the pages
 * again, so it works just when the dialog was given a Report and not finished pages.
 */
#include "report/ui/ReportPreview.h"

#include "report/ui/PageSetupDialog.h"
#include "report/ui/PageView.h"
#include "report/ui/ReportIcons.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel::report {

using ui::Glyph;
using ui::glyphIcon;

namespace {

// Must stay in ascending order: zoomIn takes the first larger value from the front and zoomOut the
// first smaller one from the back. The zoom box is filled from it too.
const double ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// Turns a document name into one file name by replacing control characters and those Windows
// forbids, so "A/B:1" becomes "A_B_1". A name that is empty or blank gets the fallback, so the
// result is not empty.
QString fileSafe(QString s)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : s)
        if (bad.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("报表") : s;
}

} // namespace

ReportPreview::ReportPreview(const Report& report, QWidget* parent) : QDialog(parent)
{
    // Must come before setPrepared, which enables page setup according to whether m_report holds a
    // value.
    m_report = report;
    build();
    setPrepared(m_report->prepare());
}

// m_report stays empty here, so page setup remains disabled and applyPageSetup returns false.
ReportPreview::ReportPreview(const PreparedReport& pages, QWidget* parent) : QDialog(parent)
{
    build();
    setPrepared(pages);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::exec(const Report& report, QWidget* parent)
{
    ReportPreview preview(report, parent);
    return preview.exec();
}

// The dialog deletes itself when closed, also through the toolbar's close button, because reject
// honours WA_DeleteOnClose. Callers must not use the pointer after that.
ReportPreview* ReportPreview::open(const Report& report, QWidget* parent)
{
    auto* preview = new ReportPreview(report, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setModal(false);
    preview->show();
    return preview;
}

// Runs once per dialog, before setPrepared, since refreshState writes to the widgets and actions
// made here. The object names are lookup keys for action(), so a renamed action has to be renamed
// there as well.
void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The status bar below brings its own size grip.
    setSizeGripEnabled(false);
    resize(1000, 760);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("previewTools"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // Makes one action and puts it on the toolbar at the current end, so the order of these calls
    // is the order of the buttons. A shortcut, where given, is also shown in the tooltip.
    auto add = [this](const char* name, Glyph glyph, const QString& text, const QString& tip, const QKeySequence& key,
                      auto slot) {
        auto* a = new QAction(glyphIcon(glyph), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        m_toolBar->addAction(a);
        return a;
    };

    add("print", Glyph::Print, QStringLiteral("打印"), QStringLiteral("选择打印机并打印"), QKeySequence::Print,
        [this] { print(); });
    QAction* setupAction = add("pageSetup", Glyph::PageSetup, QStringLiteral("页面设置"),
                               QStringLiteral("纸张、方向、页边距和份数"), QKeySequence(), [this] { editPageSetup(); });
    setupAction->setEnabled(false); // enabled once we know there is a report to prepare again

    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    auto* pdf = exportMenu->addAction(QStringLiteral("导出 PDF 文件…"), this, [this] { exportPdf(); });
    pdf->setObjectName(QStringLiteral("exportPdf"));
    auto* png = exportMenu->addAction(QStringLiteral("导出 PNG 图片…"), this, [this] { exportImages("png"); });
    png->setObjectName(QStringLiteral("exportPng"));
    auto* jpg = exportMenu->addAction(QStringLiteral("导出 JPEG 图片…"), this, [this] { exportImages("jpg"); });
    jpg->setObjectName(QStringLiteral("exportJpeg"));
    auto* xlsx = exportMenu->addAction(QStringLiteral("导出 Excel 表格 (.xlsx)…"), this, [this] { exportXlsx(); });
    xlsx->setObjectName(QStringLiteral("exportXlsx"));
    auto* exportAction = new QAction(glyphIcon(Glyph::Export), QStringLiteral("导出"), this);
    exportAction->setObjectName(QStringLiteral("export"));
    exportAction->setToolTip(QStringLiteral("导出为 PDF、图片或 Excel 表格"));
    exportAction->setMenu(exportMenu);
    // Clicking the button itself exports a PDF; the arrow beside it opens the menu with the other
    // formats.
    connect(exportAction, &QAction::triggered, this, [this] { exportPdf(); });
    m_toolBar->addAction(exportAction);
    // The button exists once the action is on the toolbar, so this has to follow addAction.
    if (auto* b = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(exportAction)))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    m_toolBar->addSeparator();
    add("zoomIn", Glyph::ZoomIn, QStringLiteral("放大"), QStringLiteral("放大"), QKeySequence::ZoomIn,
        [this] { zoomIn(); });
    add("zoomOut", Glyph::ZoomOut, QStringLiteral("缩小"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
        [this] { zoomOut(); });
    add("fitWidth", Glyph::FitWidth, QStringLiteral("页宽"), QStringLiteral("按页宽显示"), QKeySequence(),
        [this] { setZoomMode(ZoomMode::FitWidth); });
    add("fitPage", Glyph::FitPage, QStringLiteral("整页"), QStringLiteral("显示整页"), QKeySequence(),
        [this] { setZoomMode(ZoomMode::FitPage); });
    add("actualSize", Glyph::ActualSize, QStringLiteral("实际大小"), QStringLiteral("按 100% 显示"),
        QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(1.0); });

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    // Typed values are applied but not added to the list, which keeps the indexes used below
    // fixed.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(QStringLiteral("显示比例"));
    m_zoomBox->setMinimumWidth(96);
    m_zoomBox->addItem(QStringLiteral("页宽"));
    m_zoomBox->addItem(QStringLiteral("整页"));
    for (double z : ZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    // The first two entries are fit modes and carry no data; zoom factors start at index 2. An
    // entry added in front would shift these tests.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            setZoomMode(ZoomMode::FitWidth);
        else if (i == 1)
            setZoomMode(ZoomMode::FitPage);
        else
            setZoom(m_zoomBox->itemData(i).toDouble());
    });
    // Also fires when the box loses focus. "150%" becomes setZoom(1.5), while zero, negative
    // numbers and words such as the fit mode names are dropped and the current state is written
    // back.
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString t = m_zoomBox->currentText();
        t.remove(QLatin1Char('%'));
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok && v > 0)
            setZoom(v / 100.0);
        else
            refreshState();
    });
    m_toolBar->addWidget(m_zoomBox);

    m_toolBar->addSeparator();
    add("firstPage", Glyph::First, QStringLiteral("首页"), QStringLiteral("第一页"),
        QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { firstPage(); });
    add("previousPage", Glyph::Previous, QStringLiteral("上一页"), QStringLiteral("上一页"), QKeySequence(),
        [this] { previousPage(); });

    auto* pageWidget = new QWidget(this);
    auto* pageLayout = new QHBoxLayout(pageWidget);
    pageLayout->setContentsMargins(6, 0, 6, 0);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(new QLabel(QStringLiteral("第"), pageWidget));
    m_pageBox = new QLineEdit(pageWidget);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAlignment(Qt::AlignCenter);
    m_pageBox->setFixedWidth(48);
    m_pageBox->setValidator(new QIntValidator(1, 99999, m_pageBox));
    m_pageBox->setToolTip(QStringLiteral("输入页码后按回车跳转"));
    // The box counts from 1 and setCurrentPage from 0. Numbers past the end are clamped there, so
    // 99 in a report of 5 pages shows page 5.
    connect(m_pageBox, &QLineEdit::returnPressed, this, [this] {
        setCurrentPage(m_pageBox->text().toInt() - 1);
        // Takes the focus out of the box, so that keyPressEvent treats the paging keys as page
        // moves again.
        m_view->setFocus();
    });
    pageLayout->addWidget(m_pageBox);
    m_pageTotal = new QLabel(pageWidget);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    pageLayout->addWidget(m_pageTotal);
    m_toolBar->addWidget(pageWidget);

    add("nextPage", Glyph::Next, QStringLiteral("下一页"), QStringLiteral("下一页"), QKeySequence(),
        [this] { nextPage(); });
    add("lastPage", Glyph::Last, QStringLiteral("末页"), QStringLiteral("最后一页"),
        QKeySequence(Qt::CTRL | Qt::Key_End), [this] { lastPage(); });

    // The expanding spacer pushes the close button to the far end of the toolbar.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    add("close", Glyph::Close, QStringLiteral("关闭"), QStringLiteral("关闭预览"), QKeySequence(),
        [this] { reject(); });

    m_view = new ui::PageView(this);
    // A fit scale depends on the size of the view, so it is worked out again; a fixed zoom is left
    // alone.
    connect(m_view, &ui::PageView::resized, this, [this] {
        if (m_zoomMode != ZoomMode::Fixed)
            setZoomMode(m_zoomMode);
    });
    // Walks the zoom steps one at a time: 2 from 100% leads through 125% to 150%, and negative
    // counts zoom out.
    connect(m_view, &ui::PageView::zoomStep, this, [this](int steps) {
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? zoomIn() : zoomOut();
    });
    connect(m_view, &ui::PageView::scrolledPast, this, [this](int dir) {
        const int before = m_page;
        setCurrentPage(m_page + dir);
        // Moves the bar just when the page really changed, so scrolling past the last page stays
        // put. Going forward starts at the top of the new page, going back at its bottom, which
        // makes scrolling feel continuous.
        if (m_page != before) {
            QScrollBar* bar = m_view->verticalScrollBar();
            bar->setValue(dir > 0 ? bar->minimum() : bar->maximum());
        }
    });

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("statusText"));
    status->addWidget(m_status, 1);
    m_warnings = new QLabel(status);
    m_warnings->setObjectName(QStringLiteral("warnings"));
    status->addPermanentWidget(m_warnings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);

    m_view->setFocus();
}

// Searches nested children too, so the export menu's entries are found; an unknown name gives
// null.
QAction* ReportPreview::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// The view receives addresses inside m_prepared, so the new pages must be stored before setPage is
// called, and setPage called again after each replacement.
void ReportPreview::setPrepared(PreparedReport pages)
{
    m_prepared = std::move(pages);
    if (auto* a = action(QStringLiteral("pageSetup")))
        a->setEnabled(m_report.has_value());
    // Keeps the reader's place where possible: index 7 becomes 4 when 5 pages remain. The inner
    // max keeps the upper bound at 0 for an empty report, as clamp needs bounds in order.
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
    if (m_prepared.warnings.isEmpty()) {
        m_warnings->clear();
        m_warnings->setToolTip(QString());
    } else {
        m_warnings->setText(QStringLiteral("⚠ %1 条提示").arg(m_prepared.warnings.size()));
        m_warnings->setToolTip(m_prepared.warnings.join(QLatin1Char('\n')));
    }
    m_view->setPage(m_prepared.pages.isEmpty() ? nullptr : &m_prepared.pages[m_page], &m_prepared.page);
    // Applies the current mode again, because the new pages may have another size.
    setZoomMode(m_zoomMode == ZoomMode::Fixed ? ZoomMode::Fixed : m_zoomMode);
    refreshState();
}

// Takes an index from 0 and clamps it, so callers may step past either end. Without pages it does
// nothing.
void ReportPreview::setCurrentPage(int index)
{
    if (m_prepared.pages.isEmpty())
        return;
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == m_page) {
        // Nothing moved, but the page box may still show a number that was clamped, so it is
        // rewritten.
        refreshState();
        return;
    }
    m_page = index;
    m_view->setPage(&m_prepared.pages[m_page], &m_prepared.page);
    if (m_zoomMode != ZoomMode::Fixed)
        setZoomMode(m_zoomMode); // pages of one report can differ in size
    refreshState();
    // Sent last, so that receivers find the view and the controls already on the new page.
    emit currentPageChanged(m_page);
}

void ReportPreview::firstPage()
{
    setCurrentPage(0);
}
void ReportPreview::previousPage()
{
    setCurrentPage(m_page - 1);
}
void ReportPreview::nextPage()
{
    setCurrentPage(m_page + 1);
}
// With no pages this passes -1, which setCurrentPage ignores as it returns early.
void ReportPreview::lastPage()
{
    setCurrentPage(pageCount() - 1);
}

// Computed from the view's real scale, so it is right in the fit modes too, where m_zoom may hold
// an older value. 1.0 means actual size.
double ReportPreview::zoom() const
{
    return m_view->scale() / m_view->actualSizeScale();
}

void ReportPreview::setZoom(double factor)
{
    m_zoomMode = ZoomMode::Fixed;
    // Limits the zoom to between 10% and 800%, so a typed 1000 ends at 800%. The value is kept for
    // later calls with ZoomMode::Fixed.
    m_zoom = std::clamp(factor, 0.1, 8.0);
    m_view->setScale(m_zoom * m_view->actualSizeScale());
    refreshState();
    emit zoomChanged();
}

// The fit modes leave m_zoom untouched, so switching to Fixed returns to the last zoom set by
// number.
void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    switch (mode) {
    case ZoomMode::Fixed:
        m_view->setScale(m_zoom * m_view->actualSizeScale());
        break;
    case ZoomMode::FitWidth:
        m_view->setScale(m_view->fitWidthScale());
        break;
    case ZoomMode::FitPage:
        m_view->setScale(m_view->fitPageScale());
        break;
    }
    refreshState();
    emit zoomChanged();
}

void ReportPreview::zoomIn()
{
    const double now = zoom();
    // Starts from the actual zoom, so a fit at 87% goes to 100%. The margin of 0.01 treats 99.6%
    // as 100% already, which makes the next step 125% and not a jump too small to see.
    for (double z : ZoomSteps)
        if (z > now + 0.01) {
            setZoom(z);
            return;
        }
    // Above the largest step the zoom grows by a quarter, from 400% to 500%, until setZoom caps
    // it.
    setZoom(now * 1.25);
}

void ReportPreview::zoomOut()
{
    const double now = zoom();
    for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
        if (*it < now - 0.01) {
            setZoom(*it);
            return;
        }
    // Below the smallest step it shrinks by the same ratio, from 25% to 20%, down to the lower
    // limit in setZoom.
    setZoom(now / 1.25);
}

// Derives every control from m_page, the page count and the zoom. Setting texts from code does not
// fire returnPressed, editingFinished or activated, so this cannot loop back into the page and
// zoom setters.
void ReportPreview::refreshState()
{
    const int n = pageCount();
    m_pageBox->setText(n == 0 ? QString() : QString::number(m_page + 1));
    m_pageBox->setEnabled(n > 1);
    m_pageTotal->setText(QStringLiteral("页，共 %1 页").arg(n));
    action(QStringLiteral("firstPage"))->setEnabled(m_page > 0);
    action(QStringLiteral("previousPage"))->setEnabled(m_page > 0);
    // With no pages the comparison is 0 < -1, so both forward buttons are disabled as well.
    action(QStringLiteral("nextPage"))->setEnabled(m_page < n - 1);
    action(QStringLiteral("lastPage"))->setEnabled(m_page < n - 1);
    action(QStringLiteral("print"))->setEnabled(n > 0);
    action(QStringLiteral("export"))->setEnabled(n > 0);

    const QString zoomText = m_zoomMode == ZoomMode::FitWidth  ? QStringLiteral("页宽")
                             : m_zoomMode == ZoomMode::FitPage ? QStringLiteral("整页")
                                                               : QStringLiteral("%1%").arg(qRound(zoom() * 100));
    m_zoomBox->setCurrentText(zoomText);

    const PageSetup& s = m_prepared.page;
    // The first arg call fills %1 to %3 together and the second fills %4. The 'g' format drops
    // trailing zeros, so 210 mm reads "210" and 215.9 mm "215.9".
    m_status->setText(n == 0 ? QStringLiteral("报表没有内容")
                             : QStringLiteral("纸张 %1 × %2 毫米%3    显示比例 %4%")
                                   .arg(QString::number(s.pageWidthMm(), 'g', 6),
                                        QString::number(s.pageHeightMm(), 'g', 6),
                                        s.landscape ? QStringLiteral("（横向）") : QString())
                                   .arg(qRound(zoom() * 100)));
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    // While a box is being edited, Home, End and the paging keys belong to it and must not turn
    // pages.
    if (m_pageBox->hasFocus() || m_zoomBox->hasFocus()) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// Prints all pages without a dialog or message; the caller has to look at the result.
OutputResult ReportPreview::printTo(QPrinter& printer)
{
    return ReportPrinter::printTo(printer, m_prepared, m_printOptions);
}

// Uses m_directPrint when it is set and otherwise the system print dialog. On both ways
// m_lastPrint and the printed signal follow success alone, not a cancelled or failed job.
void ReportPreview::print()
{
    if (m_prepared.isEmpty())
        return;
    if (m_directPrint) {
        const OutputResult result = m_directPrint(m_prepared, documentName());
        if (!result) {
            Prompter::current().refuse(result.error);
            return;
        }
        QStringList names;
        for (const QString& f : result.files)
            names << QDir::toNativeSeparators(f);
        m_status->setText(names.isEmpty() ? QStringLiteral("已发送到打印机")
                                          : QStringLiteral("已保存：%1").arg(names.join(QStringLiteral("，"))));
        m_lastPrint = result;
        emit printed();
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        Prompter::current().refuse(QStringLiteral("本机没有安装打印机。请用“导出”保存为PDF文件。"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Preselects a printer in the dialog; an empty name leaves Qt's default choice.
    const QString name = ReportPrinter::resolvePrinterName(m_prepared, m_printOptions);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    // Copies from the options win when positive, then those of the page setup, with at least 1:
    // options 0 and page setup 3 give 3.
    printer.setCopyCount(m_printOptions.copies > 0 ? m_printOptions.copies : std::max(1, m_prepared.page.copies));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Files are written by 导出, into a folder the user picks; the dialog offers printers only.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Pages are picked in a copy, so the preview keeps the whole report.
    PreparedReport chosen = m_prepared;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int from = std::clamp(printer.fromPage(), 1, pageCount());
        // The range counts from 1 and includes both ends, so 3 to 5 becomes mid(2, 3). A missing
        // end means the last page, and an end before the start is raised to it, so 5 to 3 prints
        // page 5.
        const int to = std::clamp(printer.toPage() > 0 ? printer.toPage() : pageCount(), from, pageCount());
        chosen.pages = m_prepared.pages.mid(from - 1, to - from + 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        chosen.pages = {m_prepared.pages[m_page]};
    }
    PrintOptions options = m_printOptions;
    options.copies = printer.copyCount();
    // Looked up after the dialog, as the user may have chosen another printer there.
    if (m_offsetOf)
        options.offsetMm = m_offsetOf(printer.printerName());
    const OutputResult result = ReportPrinter::printTo(printer, chosen, options);
    if (!result) {
        Prompter::current().refuse(QStringLiteral("打印失败：%1").arg(result.error));
        return;
    }
    m_status->setText(QStringLiteral("已发送到打印机 %1").arg(printer.printerName()));
    m_lastPrint = result;
    emit printed();
}

// Prepares the report again with the new paper and shows it, with the page index clamped by
// setPrepared. Returns false when the dialog was opened with finished pages.
bool ReportPreview::applyPageSetup(const PageSetup& setup)
{
    if (!m_report)
        return false;
    // Keep what the program filled in (texts, pictures, visibility) while the paper changes.
    Layout layout = m_report->effectiveLayout();
    layout.page = setup;
    m_report->setLayout(layout);
    setPrepared(m_report->prepare());
    return true;
}

void ReportPreview::editPageSetup()
{
    if (!m_report)
        return;
    // Starts from the setup of the pages on screen; cancelling leaves them as they are.
    ui::PageSetupDialog dialog(m_prepared.page, this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageSetup(dialog.setup());
}

// A name set on the dialog wins over the layout's name. The result can be empty, for which
// fileSafe has a fallback.
QString ReportPreview::documentName() const
{
    if (!m_documentName.trimmed().isEmpty())
        return m_documentName.trimmed();
    return m_report ? m_report->layout().name.trimmed() : QString();
}

// The suffix comes without its dot: a document "A/B" with "pdf" gives A_B.pdf in the documents
// folder, or in the home folder if there is none.
QString ReportPreview::suggestedFileName(const QString& suffix) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileSafe(documentName()) + QLatin1Char('.') + suffix);
}

// Shared end of the exports: tells the user how it went and turns the result into their return
// value. They also return false for an empty report or a cancelled file dialog, without a message.
bool ReportPreview::finishExport(const OutputResult& result)
{
    if (!result) {
        Prompter::current().refuse(QStringLiteral("导出失败：%1").arg(result.error));
        return false;
    }
    QStringList names;
    for (const QString& f : result.files)
        names << QDir::toNativeSeparators(f);
    m_status->setText(QStringLiteral("已导出：%1").arg(names.join(QStringLiteral("，"))));
    return true;
}

bool ReportPreview::exportPdf()
{
    if (m_prepared.isEmpty())
        return false;
    QString path = Prompter::current().saveFile(
        QStringLiteral("导出 PDF 文件"), suggestedFileName(QStringLiteral("pdf")), QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    // Any suffix the user typed is kept here, while the image and Excel exports insist on their
    // own.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return finishExport(ReportOutput::writePdf(m_prepared, path));
}

// "jpg" and "jpeg" in any case select JPEG; every other format gives PNG.
bool ReportPreview::exportImages(const QByteArray& format)
{
    if (m_prepared.isEmpty())
        return false;
    const bool jpeg = format.toLower() == "jpg" || format.toLower() == "jpeg";
    const QString suffix = jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
    const QString filter = jpeg ? QStringLiteral("JPEG 图片 (*.jpg *.jpeg)") : QStringLiteral("PNG 图片 (*.png)");
    QString path = Prompter::current().saveFile(
        jpeg ? QStringLiteral("导出 JPEG 图片") : QStringLiteral("导出 PNG 图片"), suggestedFileName(suffix), filter);
    if (path.isEmpty())
        return false;
    const QString given = QFileInfo(path).suffix().toLower();
    // writeImages is given just the path, so the suffix has to match the chosen format. For JPEG,
    // "a.png" becomes "a.png.jpg", while "a.jpeg" is left alone.
    if (jpeg ? (given != QLatin1String("jpg") && given != QLatin1String("jpeg")) : given != QLatin1String("png"))
        path += QLatin1Char('.') + suffix;
    return finishExport(ReportOutput::writeImages(m_prepared, path));
}

bool ReportPreview::exportXlsx()
{
    if (m_prepared.isEmpty())
        return false;
    QString path =
        Prompter::current().saveFile(QStringLiteral("导出 Excel 表格"), suggestedFileName(QStringLiteral("xlsx")),
                                     QStringLiteral("Excel 表格 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    // Another suffix is extended and not replaced, so "a.xls" is written as "a.xls.xlsx".
    if (QFileInfo(path).suffix().toLower() != QLatin1String("xlsx"))
        path += QStringLiteral(".xlsx");
    return finishExport(ReportOutput::writeXlsx(m_prepared, path));
}

} // namespace ostrel::report
