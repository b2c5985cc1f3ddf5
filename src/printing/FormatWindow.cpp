/*
 * Runs the dialog that lists the stored layouts and prints, edits, adds or deletes them, or makes
 * one the default. The name box and the list row are kept in step by two connected signals:
 * printing and the default go by the name, design and delete by the store key of the row. A caller
 * sets the buttons and the note to print, then calls runModal(), which rereads the store before
 * showing. Printing fills a report from that note and previews it, and each accepted job comes
 * back through pagesPrinted() to the caller's callback. The window outlives a showing, so whatever
 * a caller sets stays until it is replaced.
 */
#include "printing/FormatWindow.h"

#include "data/Database.h"
#include "printing/LayoutStore.h"
#include "printing/PrinterSettings.h"
#include "printing/PrinterSettingsDialog.h"
#include "printing/RecordPrint.h"
#include "report/Report.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// Item data holding the row's store key. The item text is only the name, while design and delete
// need the key.
constexpr int KeyRole = Qt::UserRole + 1;

// Long values for the objects the note printing fills by name, so the designer marks a box
// that a long customer name, address, product name or total would not fit.
QHash<QString, QString> noteTestFills()
{
    const QString name = QStringLiteral("华东五金机电设备批发有限公司第二分公司");
    const QString address = QStringLiteral("广东省广州市天河区天河北路三百八十五号太古汇写字楼二座二十八楼二八零八室");
    const QString product = QStringLiteral("不锈钢加厚内六角圆柱头螺丝带弹簧垫圈");
    QHash<QString, QString> fills{{QStringLiteral("kfmc"), name},
                                  {QStringLiteral("shdz"), address},
                                  {QStringLiteral("gsdz"), address},
                                  {QStringLiteral("mxx"), QStringLiteral("￥1234567.89")},
                                  {QStringLiteral("shdbc"), QStringLiteral("SH-KH0015-20240507-012")},
                                  {QStringLiteral("dxje"), QStringLiteral("人民币壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分")}};
    for (int i = 1; i <= 6; ++i) {
        fills.insert(QStringLiteral("p%1").arg(i), product);
        fills.insert(QStringLiteral("s%1").arg(i), QStringLiteral("12345.5"));
        fills.insert(QStringLiteral("j%1").arg(i), QStringLiteral("12345.68"));
    }
    return fills;
}

// One runner shared by all format windows, created empty on first use. It is returned by reference
// so that setModalRunner() can assign it and runModal() can test and call it.
std::function<void(FormatWindow&)>& modalRunner()
{
    static std::function<void(FormatWindow&)> runner;
    return runner;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    QPushButton* b = namedButton(parent, name, caption);
    b->setMinimumWidth(110);
    return b;
}
} // namespace

FormatWindow::FormatWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    // instance() finds an existing window by this object name, so the two texts must stay the
    // same.
    setObjectName(QStringLiteral("TSprnForm"));
    setWindowTitle(QStringLiteral("报表格式"));
    setModal(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("REdit"));
    m_name->setPlaceholderText(QStringLiteral("在下面的列表中选择报表格式"));
    auto* makeDefaultButton = button(QStringLiteral("设为默认打印"), "BitBtn1", this);
    makeDefaultButton->setToolTip(QStringLiteral("送货单直接打印使用这个格式"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("rlist"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setMinimumSize(300, 320);

    m_defaultLabel = new QLabel(this);
    m_defaultLabel->setObjectName(QStringLiteral("defaultFormat"));
    m_defaultLabel->setStyleSheet(QStringLiteral("color: #6b7f99;"));

    m_add = button(QStringLiteral("加入 &T"), "addbtn", this);
    m_add->setToolTip(QStringLiteral("从报表格式文件加入一个新格式"));
    m_design = button(QStringLiteral("报表设置&S"), "setbtn", this);
    m_design->setToolTip(QStringLiteral("在报表设计器中修改选中的格式"));
    m_delete = button(QStringLiteral("删除 &D"), "delbtn", this);
    m_print = button(QStringLiteral("打印 &P"), "prnbtn", this);
    m_print->setToolTip(QStringLiteral("用上面的格式预览并打印"));
    auto* printerButton = button(QStringLiteral("打印机设置&R"), "prnsetbtn", this);
    printerButton->setToolTip(QStringLiteral("本机直接打印用的打印机（或PDF文件夹）和套打位置偏移"));
    auto* closeButton = button(QStringLiteral("关闭 &X"), "BitBtn2", this);

    // The inner layouts start without a parent and are taken over by the dialog's layout when they
    // are added to it below.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("报表名称："), this));
    top->addWidget(m_name, 1);
    top->addWidget(makeDefaultButton);

    auto* side = new QVBoxLayout;
    side->addWidget(m_print);
    side->addSpacing(8);
    side->addWidget(m_add);
    side->addWidget(m_design);
    side->addWidget(m_delete);
    side->addStretch(1);
    side->addWidget(printerButton);
    side->addWidget(closeButton);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(m_defaultLabel);

    connect(makeDefaultButton, &QPushButton::clicked, this, &FormatWindow::makeDefault);
    connect(m_add, &QPushButton::clicked, this, &FormatWindow::addLayoutFile);
    connect(m_design, &QPushButton::clicked, this, &FormatWindow::designSelected);
    connect(m_delete, &QPushButton::clicked, this, &FormatWindow::deleteSelected);
    connect(m_print, &QPushButton::clicked, this, &FormatWindow::printNamed);
    // The settings dialog is a temporary that lives until exec() returns, so each click starts a
    // new one from the settings file.
    connect(printerButton, &QPushButton::clicked, this,
            [this] { PrinterSettingsDialog(WorkstationPrinter::settingsFile(), this).exec(); });
    // reject() ends in the overridden done(), so this button also emits closed().
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The name box and the highlighted row are one choice: what is highlighted is what
    // 打印 prints and what 报表设置 and 删除 act on. A name no row carries highlights none.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the highlight is cleared, and the typed name must then survive.
        // Comparing the texts ends the round trip: clicking a row sets the box, the box calls
        // selectFormat(), and that finds the row already current.
        if (item && !item->text().isEmpty() && item->text() != m_name->text())
            m_name->setText(item->text());
    });
    // textChanged also fires for setText(), so a name set by code moves the highlight just as
    // typing does.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& name) { selectFormat(name); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // While 打印 is hidden, in the managing mode, a double click prints nothing. The box is set
        // first because printNamed() reads the name from there, not from the list.
        if (item && m_print->isVisible()) {
            m_name->setText(item->text());
            printNamed();
        }
    });

    prepareForPrinting();
    resize(520, 460);
}

// The search covers direct children of the top-level window only. A window made here becomes such
// a child, which lets the next call find it and ties its lifetime to that parent. A window found
// keeps the database it was made with; db matters only for a new one.
FormatWindow* FormatWindow::instance(Database& db, QWidget* anchor)
{
    QWidget* top = anchor ? anchor->window() : nullptr;
    if (top) {
        if (auto* w = top->findChild<FormatWindow*>(QStringLiteral("TSprnForm"), Qt::FindDirectChildrenOnly))
            return w;
    }
    return new FormatWindow(db, top);
}

void FormatWindow::setModalRunner(std::function<void(FormatWindow&)> runner)
{
    modalRunner() = std::move(runner);
}

void FormatWindow::setButtons(bool manage)
{
    // setVisible on a hidden window only records the wish; isHidden() tells it.
    m_add->setVisible(manage);
    m_delete->setVisible(manage);
    m_design->setVisible(manage);
    m_print->setVisible(!manage);
    // Enter in the name box prints when printing is what the caller offers.
    m_print->setDefault(!manage);
}

void FormatWindow::prepareForPrinting()
{
    setButtons(false);
}

void FormatWindow::prepareForManaging()
{
    setButtons(true);
}

// Keeps its own copy of the note. A saved key from an earlier showing is left in place, but
// fillFor() reads only what m_source selects.
void FormatWindow::setCurrentNote(const CurrentNote& note, NotePrinter::Lines lines)
{
    m_source = Source::CurrentNote;
    m_currentNote = note;
    m_lines = lines;
}

void FormatWindow::setSavedNote(qint64 noteKey)
{
    m_source = Source::SavedNote;
    m_savedNote = noteKey;
}

int FormatWindow::runModal()
{
    refresh();
    if (modalRunner()) {
        // The flag may still be true from the last showing. If the runner returns without closing
        // the window, done() is called for it, so closed() is emitted and result() is set just as
        // after a real showing.
        m_finished = false;
        modalRunner()(*this);
        if (!m_finished)
            done(QDialog::Rejected);
        return result();
    }
    return exec();
}

void FormatWindow::refresh()
{
    {
        // Emptying and refilling the list can change the current row, which would write into the
        // name box. The block ends with this scope, before the highlight is set again.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (const LayoutStore::Row& row : LayoutStore(m_db).rows()) {
            // Constructing the item with the list as parent appends it and gives the list
            // ownership, so rows appear in the store's order.
            auto* item = new QListWidgetItem(row.name, m_list);
            item->setData(KeyRole, row.key);
        }
    }
    showDefault();
    // Needed even after showDefault(): setText() with an unchanged text emits no signal, so the
    // rebuilt list would otherwise have no highlight.
    selectFormat(m_name->text());
}

// A stored default replaces whatever the box held, on every refresh, including those after adding
// and deleting. Code that wants another format chosen must set it after refresh().
void FormatWindow::showDefault()
{
    const QString name = LayoutStore(m_db).defaultFormat();
    // With no default stored the box keeps what it had.
    if (!name.isEmpty())
        m_name->setText(name);
    m_defaultLabel->setText(name.isEmpty() ? QStringLiteral("尚未设置默认打印格式")
                                           : QStringLiteral("默认打印格式：%1").arg(name));
}

QString FormatWindow::formatName() const
{
    return m_name->text();
}

void FormatWindow::setFormatName(const QString& name)
{
    m_name->setText(name);
}

bool FormatWindow::selectFormat(const QString& name)
{
    // The comparison is exact, letter case included, and the first matching row wins. Making it
    // current sends its name to the box through currentItemChanged.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == name) {
            m_list->setCurrentRow(i);
            m_list->scrollToItem(m_list->item(i));
            return true;
        }
    }
    const QSignalBlocker block(m_list);
    // With no current row, selectedKey() is empty, so 报表设置 and 删除 refuse instead of acting on the
    // row highlighted before. While "A格式" is being typed, "A格" highlights nothing unless a format
    // has that very name.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    return false;
}

QStringList FormatWindow::listedNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

std::optional<qint64> FormatWindow::selectedKey() const
{
    // Goes by the current item, not the selection, which is why selectFormat() resets both.
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(KeyRole).toLongLong();
}

QString FormatWindow::selectedName() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

void FormatWindow::makeDefault()
{
    // Only a stored format becomes the default: a typed name no row carries would show as
    // the default here and then stop every direct print. The default stays as it was.
    const QString name = m_name->text();
    if (name.isEmpty()) {
        Prompter::current().refuse(noFormatText());
        return;
    }
    if (!LayoutStore(m_db).find(name)) {
        Prompter::current().refuse(missingFormatText(name));
        return;
    }
    LayoutStore(m_db).setDefaultFormat(name);
    // Reads the default back from the store, so the label shows what was stored and not what was
    // typed.
    showDefault();
}

void FormatWindow::addLayoutFile()
{
    Prompter& prompter = Prompter::current();
    const QString path = prompter.openFile(QStringLiteral("加入报表格式"), QString(),
                                           QStringLiteral("报表格式文件 (*.json);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    report::Report check;
    // The file is parsed before a name is asked for, so an unusable one is refused without further
    // questions.
    if (!check.loadFromFile(path)) {
        prompter.refuse(
            QStringLiteral("“%1”不是可用的报表格式文件：%2").arg(QFileInfo(path).fileName(), check.errorString()));
        return;
    }
    // The suggested name drops only the last suffix: "送货单.v2.json" offers "送货单.v2". No value back
    // means the user cancelled.
    const std::optional<QString> name = prompter.inputText(QStringLiteral("加入报表格式"), QStringLiteral("报表名称："),
                                                           QFileInfo(path).completeBaseName());
    if (!name)
        return;
    // What is stored is the layout as read, in the store's own form.
    qint64 key = 0;
    const QString refusal = LayoutStore(m_db).add(*name, check.layout().toJson(), &key);
    if (!refusal.isEmpty()) {
        prompter.refuse(refusal);
        return;
    }
    refresh();
    // refresh() has just put the default into the box, so the new format is chosen again here.
    // Setting the text as well leaves the new name in the box even if no row matched it.
    selectFormat(name->trimmed());
    m_name->setText(name->trimmed());
}

void FormatWindow::designSelected()
{
    const std::optional<qint64> key = selectedKey();
    if (!key) {
        Prompter::current().refuse(chooseRowText());
        return;
    }
    const QString name = selectedName();
    // The designer lists the fields of the note this window prints, when there is one.
    report::Report report;
    // An empty text means the note was filled in; its overrides are then cleared before the layout
    // goes to the designer. Without a note, or when filling is refused, the other branch starts
    // afresh.
    if (fillFor(report, name).isEmpty()) {
        report.clearOverrides();
    } else {
        // Drops what a refused fill may have left. The layout is then read by key, and a row with
        // no bytes or unreadable ones opens as a blank layout, still with the note's fields bound.
        report.clear();
        const QByteArray bytes = LayoutStore(m_db).load(*key);
        if (bytes.isEmpty() || !report.loadFromData(bytes, name))
            report.setLayout(report::Layout{});
        NotePrinter::bindNoteFields(m_db, report);
    }
    // The save callback holds the key and name by value, so it keeps writing to this row even if
    // the highlight moves while the designer is open. The database is held by reference and must
    // outlive the designer.
    const qint64 row = *key;
    Database& db = m_db;
    // A row deleted meanwhile (here or on another workstation) is not brought back.
    m_designer = report::ReportDesigner::open(
        report,
        [&db, row, name](const QByteArray& json) {
            return LayoutStore(db).save(row, json) ? QString() : LayoutStore::goneText(name);
        },
        this);
    m_designer->setTestFills(noteTestFills());
    m_designer->setAttribute(Qt::WA_DeleteOnClose);
    // The designer deletes itself on closing; clearing the pointer keeps designer() from returning
    // a destroyed window.
    connect(m_designer, &QObject::destroyed, this, [this] { m_designer = nullptr; });
}

void FormatWindow::deleteSelected()
{
    const std::optional<qint64> key = selectedKey();
    if (!key) {
        Prompter::current().refuse(chooseRowText());
        return;
    }
    // The key was read before the question, so the row removed is the one highlighted when 删除 was
    // pressed.
    if (!Prompter::current().question(QStringLiteral("提示信息"), deleteQuestion(), Prompter::Icon::Question))
        return;
    LayoutStore(m_db).remove(*key);
    refresh();
}

// Returns an empty text when the report was filled, otherwise the reason to show the user. With no
// note set it returns the no-saved-note text and leaves the report untouched.
QString FormatWindow::fillFor(report::Report& report, const QString& name) const
{
    const NotePrinter printer(m_db, m_session);
    switch (m_source) {
    case Source::CurrentNote:
        return printer.load(report, name, m_currentNote, FillPurpose::Preview, m_lines);
    case Source::SavedNote:
        return printer.loadSaved(report, name, m_savedNote, FillPurpose::Preview);
    case Source::None:
        break;
    }
    return NotePrinter::noSavedNoteText();
}

void FormatWindow::printNamed()
{
    const QString name = m_name->text();
    // This name is refused before the store is searched, so it is turned away even if a layout is
    // stored under it.
    if (name == QStringLiteral("客户对账单")) {
        Prompter::current().refuse(customerStatementText());
        return;
    }
    if (name.isEmpty()) {
        Prompter::current().refuse(noFormatText());
        return;
    }
    // Only the format named is printed, never whichever row happened to be selected.
    if (!LayoutStore(m_db).find(name)) {
        Prompter::current().refuse(missingFormatText(name));
        return;
    }
    report::Report report;
    // Filling comes before the sheets question because sheetCount() is asked of the filled report.
    const QString refusal = fillFor(report, name);
    if (!refusal.isEmpty()) {
        Prompter::current().refuse(refusal);
        return;
    }
    // A note longer than a fixed-row form goes on several sheets: the user says so first.
    if (const QString sheets = LayoutFill::sheetsQuestion(name, report.sheetCount());
        !sheets.isEmpty() && !Prompter::current().confirm(sheets))
        return;
    // Recorded before anything is shown, since pagesPrinted() passes this name on with each job.
    m_printedFormat = name;
    // A replaced previewer gets the filled report and nothing more; whoever set it must call
    // pagesPrinted() itself to report a print.
    if (m_previewer) {
        m_previewer(report);
        return;
    }
    report::ReportPreview preview(report, this);
    // Jobs and exported files are named after the note, as direct print names them.
    const QString number = preview.prepared().isEmpty()
                               ? QString()
                               : preview.prepared().pages.first().textsOf(QStringLiteral("shdno")).value(0).trimmed();
    // The number is the trimmed first shdno text of the first page: " A0001 " gives "送货单A0001".
    // With no pages or no such text, the name is just "送货单".
    preview.setDocumentName(QStringLiteral("送货单") + number);
    useWorkstationPrinter(preview);
    // Capturing the local preview by reference holds because exec() blocks until it closes and the
    // connection ends with it. Printing twice from one preview runs the callback twice.
    connect(&preview, &report::ReportPreview::printed, this, [this, &preview] { pagesPrinted(preview.lastPrint()); });
    preview.exec();
}

void FormatWindow::pagesPrinted(const report::OutputResult& job)
{
    if (m_onPrinted)
        m_onPrinted(m_printedFormat, job);
}

void FormatWindow::done(int result)
{
    // Set first, so runModal() sees that the window was closed and does not close it again.
    // closed() comes last, when the dialog is already hidden and its result set.
    m_finished = true;
    QDialog::done(result);
    emit closed();
}

void printSavedNote(QWidget* parent, Database& db, const Session& session, qint64 noteKey)
{
    // Key 0 stands for no note: nothing is shown and the window's settings stay as they were.
    if (noteKey == 0)
        return;
    FormatWindow* window = FormatWindow::instance(db, parent);
    window->setSession(session);
    window->prepareForPrinting();
    window->setSavedNote(noteKey);
    // Each print a printer accepted is logged; a 未打印 note is counted out and becomes
    // 已打印 with its first. Closing the preview without printing changes nothing.
    window->setOnPrinted([&db, &session, noteKey](const QString& format, const report::OutputResult& job) {
        // This runs inside a signal from the preview, and exceptions must not pass through Qt's
        // event handling. A database error is shown here instead, and the preview stays open.
        try {
            RecordPrint(db).accepted(noteKey, {{}, PrintLog::Way::Record, format, job}, session);
        } catch (const DbError& e) {
            Prompter::current().message(QStringLiteral("信息"), e.message(), Prompter::Icon::Critical);
        }
    });
    window->runModal();
    // The callback refers to this call's db and session and to this note's key, while the window
    // lives on. Left set, it would book the next caller's prints on this note, through references
    // that may no longer be valid.
    window->setOnPrinted({});
}

} // namespace ostrel
