#include "trading/ReturnPickWindow.h"

#include "data/RecordBatch.h"
#include "domain/CompanySettings.h"
#include "trading/ReturnLinePicker.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// Decodes a literal as UTF-8, so that the Chinese field names and captions do not depend on the
// system's code page.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

ReturnPickWindow::ReturnPickWindow(Database& db, Receiver receiver, QWidget* parent)
    : QDialog(parent), m_db(db), m_receiver(std::move(receiver)), m_picker(new ReturnLinePicker(db, this))
{
    setObjectName(u("TxzthForm"));
    setWindowTitle(u("选择退货产品"));
    setSizeGripEnabled(true);
    resize(1000, 640);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u("shdloc"));
    m_search->setClearButtonEnabled(true);
    m_customer = new QLabel(this);
    m_customer->setObjectName(u("khlabel"));
    auto* ok = namedButton(this, "okButton", u("&T确定"));
    auto* close = namedButton(this, "closeButton", u("&X关闭"));

    m_notes = new DataGrid(this);
    m_notes->setObjectName(u("shdgrid"));
    m_notes->setModel(m_picker->notes());
    m_notes->setReadOnly(true);
    m_notes->setColumns({{.field = u("rid"), .visible = false},
                         {.field = u("日期"), .width = 110},
                         {.field = u("送货单号"), .width = 130},
                         {.field = u("客户名称"), .width = 200},
                         {.field = u("送货地址"), .width = 220},
                         {.field = u("联系电话"), .width = 120},
                         {.field = u("备注"), .width = 160}});
    m_notes->setSortMode(DataGrid::SortMode::None);
    m_notes->setFooterVisible(false);

    m_lines = new DataGrid(this);
    m_lines->setObjectName(u("shdspgrid"));
    m_lines->setModel(m_picker);
    m_lines->setColumns({
        {.field = u("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
        {.field = u("商品编号"), .width = 130, .readOnly = true},
        {.field = u("名称"), .width = 190, .readOnly = true},
        {.field = u("规格型号"), .width = 110, .readOnly = true},
        {.field = u("单位"), .width = 56, .readOnly = true},
        {.field = u("数量"), .width = 70, .readOnly = true, .number = GridColumn::Number::AsTyped},
        {.field = u("散数"), .width = 56, .readOnly = true, .number = GridColumn::Number::AsTyped},
        {.field = u("售价"), .width = 80, .readOnly = true, .number = GridColumn::Number::Price},
        {.field = u("金额"), .width = 90, .readOnly = true, .number = GridColumn::Number::Amount},
        {.field = u("备注"), .width = 160, .readOnly = true},
    });
    m_lines->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    m_lines->setSortMode(DataGrid::SortMode::None);
    m_lines->setFooterVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("送货单号、客户名称查找："), this));
    top->addWidget(m_search, 1);
    top->addSpacing(16);
    top->addWidget(m_customer, 1);

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(u("在送货产品的“选择”列打勾，按“确定”加入退货单"), this);
    hint->setStyleSheet(u("color: #6b7f99;"));
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notes, 1);
    layout->addWidget(m_lines, 1);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_picker->searchNotes(text);
        noteChanged(m_picker->notes()->rowCount() > 0 ? 0 : -1);
    });
    connect(m_notes, &DataGrid::currentCellChanged, this, [this](int row, int) { noteChanged(row); });
    connect(ok, &QPushButton::clicked, this, &ReturnPickWindow::accept);
    connect(close, &QPushButton::clicked, this, &ReturnPickWindow::reject);
}

// The notes are loaded before noteChanged() runs, as it reads the note number from their first
// row.
void ReturnPickWindow::start(const QString& customer)
{
    m_lines->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    {
        // Without the block, clearing a filled box would run a search for the previous customer,
        // whom the picker still holds here.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_picker->start(customer);
    m_customer->setText(u("客户：%1").arg(customer.trimmed()));
    noteChanged(m_picker->notes()->rowCount() > 0 ? 0 : -1);
}

// A negative row gives an empty number and so empties the line grid. A move along the same row
// brings the number already shown and returns early, without reading the lines again.
void ReturnPickWindow::noteChanged(int row)
{
    const QString number = row >= 0 ? m_picker->noteAt(row) : QString();
    if (number == m_picker->note() && row >= 0)
        return;
    if (row >= 0 && m_notes->currentRow() != row) {
        // Moving the current cell makes the grid report a change, which would come back here
        // before showNote() has stored the number and read the lines twice.
        const QSignalBlocker block(m_notes);
        m_notes->setCurrentCell(row, m_notes->columnOf(u("送货单号")));
    }
    m_picker->showNote(number);
}

// QDialog::accept() is deliberately not called, since it would close the window. Reading the
// ticked lines also clears their ticks, so a second click hands over nothing until new ticks are
// set.
void ReturnPickWindow::accept()
{
    // The window stays open for further notes.
    const QList<QVariantMap> lines = m_picker->tickedLines(m_picker->note());
    if (!lines.isEmpty() && m_receiver)
        m_receiver(lines);
}

} // namespace ostrel
