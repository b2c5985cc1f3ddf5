/*
 * Shows the receipts of the filtered customers, and lets one receipt at a time be typed into an
 * entry panel and written through Payments. The window has two states, browsing and entering.
 * While browsing, the panel mirrors the grid's current row; while entering, list changes leave the
 * panel alone, so typed text survives a new filter or a reload. A save passes from the panel's raw
 * text through the checks and questions of writeEntry() to the database, after which the list is
 * read again. The key being edited is fixed when entering begins, so moving the highlight cannot
 * redirect the write.
 */
#include "trading/PaymentWindow.h"

#include "core/NumberText.h"
#include "data/DataLocation.h"
#include "data/DbError.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
const QString ExportName = QStringLiteral("收款管理");
} // namespace

PaymentWindow::PaymentWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_db(db), m_dataFolder(dataFolder), m_payments(db)
{
    setObjectName(u("TSkForm"));
    setWindowTitle(u("收款管理"));
    setSizeGripEnabled(true);
    // The grid takes its model from m_payments here, but the receipts are first asked for in
    // showEvent().
    buildControls();
    resize(760, 560);
}

void PaymentWindow::buildControls()
{
    auto* add = namedButton(this, "BitBtn1", u("增加&A"));
    auto* edit = namedButton(this, "BitBtn2", u("修改&E"));
    auto* remove = namedButton(this, "BitBtn3", u("删除&D"));
    m_save = namedButton(this, "BitBtn6", u("保存&S"));
    auto* excel = namedButton(this, "BitBtn4", u("导出Excel&O"));
    auto* wps = namedButton(this, "BitBtn7", u("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, "BitBtn5", u("关闭&X"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, remove, m_save, excel, wps, close})
        buttons->addWidget(b);
    buttons->addStretch();

    // The customer filter and what that customer still owes.
    m_customerFilter = new FilterBox(this);
    m_customerFilter->setObjectName(u("skh"));
    m_customerFilter->setMinimumWidth(220);
    // What a customer owes is summed over all its notes: asked after a pause in typing, not per keystroke.
    m_customerFilter->setDebounceInterval(250);
    m_owed = new QLineEdit(this);
    m_owed->setObjectName(u("wsk"));
    m_owed->setReadOnly(true);
    m_owed->setFocusPolicy(Qt::NoFocus);
    m_owed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_owed->setFixedWidth(140);
    auto* query = new QHBoxLayout;
    query->addWidget(new QLabel(u("查询："), this));
    auto* nameLabel = new QLabel(u("客户名称"), this);
    nameLabel->setBuddy(m_customerFilter);
    query->addWidget(nameLabel);
    query->addWidget(m_customerFilter, 1);
    query->addSpacing(16);
    auto* owedLabel = new QLabel(u("未收款："), this);
    owedLabel->setBuddy(m_owed);
    query->addWidget(owedLabel);
    query->addWidget(m_owed);

    // The entry panel, open only while a receipt is added or changed.
    m_panel = new QFrame(this);
    m_panel->setObjectName(u("skpan"));
    static_cast<QFrame*>(m_panel)->setFrameShape(QFrame::StyledPanel);
    m_date = new DateBox(m_panel);
    m_date->setObjectName(u("rq"));
    m_date->calendarButton()->setObjectName(u("srq"));
    m_customer = new FilterBox(m_panel);
    m_customer->setObjectName(u("khmc"));
    m_customer->setMinimumWidth(220);
    m_amount = new QLineEdit(m_panel);
    m_amount->setObjectName(u("skje"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setFixedWidth(120);
    auto* entry = new QHBoxLayout(m_panel);
    const std::pair<const char*, QWidget*> cells[] = {
        {"日 期", m_date}, {"客户名称", m_customer}, {"收款金额", m_amount}};
    for (const auto& [caption, box] : cells) {
        auto* label = new QLabel(u(caption), m_panel);
        label->setBuddy(box);
        entry->addWidget(label);
        entry->addWidget(box, box == m_customer ? 1 : 0);
        entry->addSpacing(10);
    }
    // Only setEntering() opens the panel, so what it shows while browsing cannot be typed over.
    m_panel->setEnabled(false);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("skgrid"));
    m_grid->setModel(m_payments.list());
    m_grid->setReadOnly(true);
    // Rows stay in the order of the query, newest first; the headers offer no other sorting.
    m_grid->setSortMode(DataGrid::SortMode::None);
    // The footer under 收款金额 is not added up by the grid: showTotal() supplies it from a database
    // sum, because the list may hold only part of the receipts.
    m_grid->setColumns(
        {
            {.field = u("日期"), .title = u("日期"), .width = 120, .alignment = Qt::AlignCenter},
            {.field = u("客户名称"),
             .title = u("客户名称"),
             .width = 380,
             .footer = GridColumn::FooterKind::Text,
             .footerText = u("合计")},
            {.field = u("收款金额"),
             .title = u("收款金额"),
             .width = 140,
             .number = GridColumn::Number::Amount,
             .footer = GridColumn::FooterKind::Value},
        },
        DataGrid::UnlistedColumns::Hidden);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(query);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);

    setTabOrder(m_date, m_customer);
    setTabOrder(m_customer, m_amount);
    setTabOrder(m_amount, m_save);

    connect(add, &QPushButton::clicked, this, &PaymentWindow::addReceipt);
    connect(edit, &QPushButton::clicked, this, &PaymentWindow::editReceipt);
    connect(remove, &QPushButton::clicked, this, &PaymentWindow::deleteReceipt);
    connect(m_save, &QPushButton::clicked, this, &PaymentWindow::saveReceipt);
    connect(excel, &QPushButton::clicked, this, &PaymentWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &PaymentWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_customerFilter, &FilterBox::filterChanged, this, &PaymentWindow::filterChanged);
    // Enter walks the panel: date, customer, amount, then the save button.
    connect(m_date, &QLineEdit::returnPressed, m_customer, qOverload<>(&QWidget::setFocus));
    connect(m_customer, &QLineEdit::returnPressed, m_amount, qOverload<>(&QWidget::setFocus));
    connect(m_amount, &QLineEdit::returnPressed, m_save, qOverload<>(&QWidget::setFocus));
    // Leaving the customer box is noticed in eventFilter(), which checks the name at once instead
    // of waiting for the save.
    m_customer->installEventFilter(this);
    // Without the m_editing test, moving through the grid or reloading it would overwrite a
    // receipt being typed.
    connect(m_grid, &DataGrid::currentCellChanged, this, [this](int row, int) {
        if (!m_editing)
            showRow(row);
    });
    // Each reset of the list, whether from a filter or a reload, brings the footer total up to
    // date.
    connect(m_payments.list(), &QAbstractItemModel::modelReset, this, &PaymentWindow::showTotal);
}

// Takes effect from the next export, as exporter() builds its GridExport anew for each one.
void PaymentWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// The filter text stays as the user left it, so no change signal would come by itself;
// filterChanged() is called directly to read the list and the owed figure again.
void PaymentWindow::showEvent(QShowEvent* event)
{
    m_date->calendar()->setSelectedDate(QDate::currentDate());
    const QStringList names = m_payments.customerNames();
    m_customerFilter->setChoices(names);
    m_customer->setChoices(names);
    // Notes and receipts may have changed while the window was away.
    filterChanged(m_customerFilter->text());
    QDialog::showEvent(event);
}

// Lists the receipts for the text and, unless one is being entered, puts the first of them in the
// panel. An empty result passes -1, which clears the panel.
void PaymentWindow::filterChanged(const QString& text)
{
    m_payments.show(text);
    showOwed();
    if (!m_editing)
        showRow(m_payments.list()->rowCount() > 0 ? 0 : -1);
}

// The figure follows the text of the filter box, not the customer of the highlighted row.
void PaymentWindow::showOwed()
{
    m_owed->setText(plainNumber(m_payments.account(m_customerFilter->text()).owed));
}

void PaymentWindow::showTotal()
{
    m_grid->setFooterValue(u("收款金额"), m_payments.listedTotal());
}

// Copies a list row into the panel and remembers its key, which deleteReceipt() uses while
// browsing. A row outside the list, such as -1, empties the boxes and sets the key to 0, so there
// is nothing to delete.
void PaymentWindow::showRow(int row)
{
    PagedRows* list = m_payments.list();
    if (row < 0 || row >= list->rowCount()) {
        m_date->clear();
        m_customer->clear();
        m_amount->clear();
        m_shownKey = 0;
    } else {
        m_date->setDate(list->value(row, u("日期")).toDate());
        m_customer->setText(list->value(row, u("客户名称")).toString());
        const QVariant amount = list->value(row, u("收款金额"));
        // An amount missing in the database shows as an empty box, not as 0.
        m_amount->setText(amount.isNull() ? QString() : plainNumber(amount.toDouble()));
        m_shownKey = m_payments.key(row);
    }
    // Taken back from the boxes after they are filled, so that the way they format a date or
    // number does not count as a change in entryChanged().
    m_shownEntry = entry();
}

// Compares the text, not the values: 100 retyped as 100.0 counts as changed.
bool PaymentWindow::entryChanged() const
{
    const ReceiptEntry now = entry();
    return now.date != m_shownEntry.date || now.customer != m_shownEntry.customer || now.amount != m_shownEntry.amount;
}

void PaymentWindow::setEntering(bool on)
{
    m_editing = on;
    // The panel must be enabled before the date box is given the focus, since a disabled widget
    // cannot take it.
    m_panel->setEnabled(on);
    if (on)
        m_date->setFocus();
}

ReceiptEntry PaymentWindow::entry() const
{
    return {m_date->text(), m_customer->text(), m_amount->text()};
}

QWidget* PaymentWindow::partOf(ReceiptProblem::Part part) const
{
    switch (part) {
    case ReceiptProblem::Part::Date:
        return m_date;
    case ReceiptProblem::Part::Customer:
        return m_customer;
    case ReceiptProblem::Part::Amount:
        return m_amount;
    }
    return m_date;
}

// Opens the panel with today's date and nothing else filled in. Nothing reaches the database
// before the save.
void PaymentWindow::addReceipt()
{
    // A receipt still open is written first, as a new one takes its place.
    if (m_editing && !saveReceipt())
        return;
    // Key 0 makes writeEntry() insert a receipt instead of updating one.
    m_editedKey = 0;
    m_shownKey = 0;
    m_date->setDate(QDate::currentDate());
    m_customer->clear();
    m_amount->clear();
    m_shownEntry = entry();
    setEntering(true);
}

// Does nothing while a receipt is open, since showRow() would replace the typed text, nor when no
// row is highlighted.
void PaymentWindow::editReceipt()
{
    if (m_editing)
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // Kept apart from the grid's row, because a new filter may move or remove that row before the
    // save.
    m_editedKey = m_payments.key(row);
    showRow(row);
    setEntering(true);
}

// Checks first, then asks about a doubtful amount, then writes; a refused check or a declined
// doubt puts the focus on the box to correct. If the receipt has been deleted elsewhere and the
// user declines to store it as new, the result is still true: the entry closes and nothing is
// written.
bool PaymentWindow::writeEntry(const ReceiptEntry& typed)
{
    if (const auto problem = m_payments.problem(typed)) {
        Prompter::current().refuse(problem->text);
        partOf(problem->part)->setFocus();
        return false;
    }
    if (const auto doubt = m_payments.doubt(typed);
        doubt && !Prompter::current().question(u("提示信息"), *doubt, Prompter::Icon::Question)) {
        m_amount->setFocus();
        return false;
    }
    try {
        if (m_editedKey == 0) {
            m_payments.add(typed);
        } else if (!m_payments.change(m_editedKey, typed)) {
            // Deleted on another workstation meanwhile: what was typed is kept only if the user wants it.
            if (Prompter::current().question(u("提示信息"), Payments::saveGoneAsNewQuestion(),
                                             Prompter::Icon::Question))
                m_payments.add(typed);
        }
    } catch (const DbError& e) {
        Prompter::current().refuse(u("数据保存不成功！\n") + e.message());
        return false;
    }
    return true;
}

// True also when nothing was being entered, so addReceipt() and done() can take false to mean that
// the entry is still open.
bool PaymentWindow::saveReceipt()
{
    if (m_editing) {
        if (!writeEntry(entry()))
            return false;
        // Entering ends before the reload, so that the panel may follow the grid again; showRow()
        // then replaces the typed text with what is stored.
        setEntering(false);
        m_payments.reload();
        showRow(m_grid->currentRow() >= 0 ? m_grid->currentRow() : 0);
    }
    m_panel->setEnabled(false);
    if (!m_customerFilter->text().isEmpty())
        showOwed();
    return true;
}

void PaymentWindow::deleteReceipt()
{
    // The receipt the entry panel shows, being edited or not, whatever row is highlighted meanwhile.
    const int row = m_grid->currentRow();
    // A new receipt has no stored row, so its key of 0 must not be mistaken for having nothing to
    // delete.
    const bool newReceipt = m_editing && m_editedKey == 0;
    const qint64 key = m_editing ? m_editedKey : m_shownKey;
    if (!newReceipt && key == 0)
        return;
    QString question = u("您是否确定要删除这笔收款记录吗?");
    // The extra warning appears only when typed changes to a stored receipt would be lost with it.
    if (m_editing && !newReceipt && entryChanged())
        question = u("这笔收款记录的修改还没有保存，删除后修改的内容也不再保留。\n") + question;
    if (!Prompter::current().question(u("提示信息"), question, Prompter::Icon::Question))
        return;
    if (newReceipt) {
        // Never written: the entry is simply dropped.
        setEntering(false);
        showRow(row);
        return;
    }
    bool removed = false;
    try {
        removed = m_payments.remove(key);
    } catch (const DbError& e) {
        Prompter::current().refuse(u("数据保存不成功！\n") + e.message());
        return;
    }
    // A receipt already gone is reported, but the steps below still run, so the list stops showing
    // it.
    if (!removed)
        Prompter::current().refuse(Payments::goneText());
    setEntering(false);
    m_payments.reload();
    showOwed();
    // Stays near the old place: with row 4 highlighted and four rows left, row 3 is shown. With
    // none left the result is -1, which clears the panel.
    showRow(qMin(qMax(row, 0), m_payments.list()->rowCount() - 1));
}

bool PaymentWindow::checkCustomer()
{
    if (m_payments.customerExists(m_customer->text()))
        return true;
    // The message box can itself move the focus; the flag keeps eventFilter() from starting a
    // second check meanwhile.
    m_checking = true;
    Prompter::current().message(u("信息"), Payments::unknownCustomerText(), Prompter::Icon::Warning);
    m_checking = false;
    // After the focus change under way has settled.
    QTimer::singleShot(0, m_customer, [this] { m_customer->setFocus(); });
    return false;
}

// Only watches: the event goes on to the base class, so the box still handles its own loss of
// focus.
bool PaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_customer && event->type() == QEvent::FocusOut && m_editing && !m_checking) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Its own drop-down list and another window taking the focus are no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !m_customer->choicesVisible())
            checkCustomer();
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by the button, Escape or the title bar ends up here, as QDialog's close handling calls
// reject(), which calls done(). Returning without the base call leaves the window open.
void PaymentWindow::done(int result)
{
    // Closing writes a receipt still being typed; one that cannot be written keeps the
    // window open unless the user gives the typing up (the stored receipt stays as it was).
    if (m_editing && !saveReceipt()) {
        if (!Prompter::current().question(u("提示信息"), dropEditQuestion(), Prompter::Icon::Question))
            return;
        // The abandoned text is replaced by the current row, or cleared when there is none, so it
        // does not reappear when the window is shown again.
        setEntering(false);
        showRow(m_grid->currentRow());
    }
    QDialog::done(result);
}

GridExport PaymentWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void PaymentWindow::exportToExcel()
{
    exporter().toExcel(ExportGrid::fromView(*m_grid->view()), ExportName);
}

void PaymentWindow::exportToWps()
{
    // Success is announced only when the file was written.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), ExportName).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

} // namespace ostrel
