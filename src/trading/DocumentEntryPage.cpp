/*
 * Shows the current document's header and lines, and writes each header value back as it is typed.
 * In the other direction `loaded` runs showDocument(), which fills the boxes and then calls
 * showState(), while `stateChanged` runs showState() alone. m_showing keeps the two directions
 * apart: while it is true, the boxes' change handlers write nothing. What can be edited follows
 * from m_doc.isDone() and m_editing together. Adding, deleting, importing and ticking lines are
 * passed on as signals.
 */
#include "trading/DocumentEntryPage.h"

#include "domain/DocumentKind.h"
#include "trading/CurrentDocument.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// `doc` is kept by reference and must outlive the page. The three builders come before
// showDocument(), which writes to the widgets they make. A look with editOnRequest starts disabled
// until setEditing(true).
DocumentEntryPage::DocumentEntryPage(CurrentDocument& doc, const DocumentWindowLook& look, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_look(look), m_editing(!look.editOnRequest)
{
    auto* top = new QHBoxLayout;
    buildTop(top);
    buildHeader();
    buildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_headerPanel);
    layout->addWidget(m_grid, 1);

    connect(&m_doc, &CurrentDocument::loaded, this, &DocumentEntryPage::showDocument);
    connect(&m_doc, &CurrentDocument::stateChanged, this, &DocumentEntryPage::showState);
    showDocument();
}

void DocumentEntryPage::buildTop(QHBoxLayout* top)
{
    if (!m_look.title.isEmpty()) {
        auto* title = new QLabel(m_look.title, this);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        f.setBold(true);
        title->setFont(f);
        top->addWidget(title);
    }
    m_stateBox = new QLineEdit(this);
    m_stateBox->setObjectName(u("ztedit"));
    m_stateBox->setReadOnly(true);
    m_stateBox->setMaximumWidth(120);
    // The box is made in either case, because showState() writes to it; with stateInButtonBar it
    // is only left out of this row and can be fetched through stateBox().
    if (!m_look.stateInButtonBar)
        top->addWidget(m_stateBox);
    if (!m_look.quickLabel.isEmpty()) {
        top->addSpacing(24);
        top->addWidget(new QLabel(m_look.quickLabel, this));
        m_quick = new QLineEdit(this);
        m_quick->setObjectName(u("sp"));
        m_quick->setMinimumWidth(220);
        top->addWidget(m_quick);
        connect(m_quick, &QLineEdit::returnPressed, this, [this] {
            const QString text = m_quick->text();
            // The text is taken and the box cleared before the signal, so the handler already
            // finds it empty. Focus comes back afterwards, even if the handler moved it, ready for
            // the next entry.
            m_quick->clear();
            emit productEntered(text);
            m_quick->setFocus();
        });
    }
    if (!m_look.importName.isEmpty()) {
        top->addSpacing(24);
        // The temporary from toLatin1() lives until the end of this statement, long enough for the
        // call. The look's button names must therefore be plain Latin-1.
        auto* import = namedButton(this, m_look.importName.toLatin1().constData(), u("导入客户订单产品"));
        top->addWidget(import);
        m_importBar = new QProgressBar(this);
        m_importBar->setObjectName(u("ProgressBar1"));
        m_importBar->setMaximumWidth(200);
        m_importBar->hide();
        top->addWidget(m_importBar);
        connect(import, &QPushButton::clicked, this, &DocumentEntryPage::importRequested);
    }
    top->addStretch();
}

void DocumentEntryPage::buildHeader()
{
    m_headerPanel = new QWidget(this);
    m_headerPanel->setObjectName(u("tpan"));
    auto* grid = new QGridLayout(m_headerPanel);
    m_numberBox = new QLineEdit(m_headerPanel);
    m_numberBox->setObjectName(m_look.numberName);
    m_numberBox->setReadOnly(true);
    // A drop-down with a box beside it, or one typed into when the kind has no box.
    const auto pair = [this](const QString& comboName, const QString& editName, QComboBox*& combo, QLineEdit*& edit) {
        // Either way `edit` ends up as the one field that holds the value: its own box, or the
        // line editor inside the drop-down. The handlers and showDocument() can then use
        // m_warehouseEdit and m_partyEdit without knowing which it is.
        combo = new QComboBox(m_headerPanel);
        combo->setObjectName(comboName);
        combo->setMinimumWidth(140);
        if (editName.isEmpty()) {
            // setEditable() must come first, since lineEdit() is null on a drop-down that is not
            // editable. NoInsert keeps Enter from adding the typed text to the list.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            edit = combo->lineEdit();
        } else {
            edit = new QLineEdit(m_headerPanel);
            edit->setObjectName(editName);
            // Choosing in the drop-down copies the choice into the field it serves.
            connect(combo, &QComboBox::textActivated, edit, &QLineEdit::setText);
        }
    };
    pair(m_look.warehouseComboName, m_look.warehouseEditName, m_warehouseCombo, m_warehouseEdit);
    pair(m_look.partyComboName, m_look.partyEditName, m_partyCombo, m_partyEdit);
    m_operatorEdit = new QLineEdit(m_headerPanel);
    m_operatorEdit->setObjectName(u("czedit"));
    m_datePicker = new QDateEdit(m_headerPanel);
    m_datePicker->setObjectName(u("sdt"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(u("yyyy-MM-dd"));
    m_dateEdit = new DateBox(m_headerPanel);
    m_dateEdit->setObjectName(u("dtedit"));

    // Two rows with the same columns: a label, the picker or number, the typed box,
    // then the warehouse/party label, its drop-down and its box, then the operator.
    const bool boxes = !m_look.warehouseEditName.isEmpty();
    grid->addWidget(new QLabel(m_look.numberLabel, m_headerPanel), 0, 0);
    grid->addWidget(m_numberBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(m_look.warehouseLabel, m_headerPanel), 0, 3);
    // Without a box the drop-down also takes the box's column. The warehouse's edit name decides
    // this for both rows, so a look has to give edit names to both fields or to neither.
    grid->addWidget(m_warehouseCombo, 0, 4, 1, boxes ? 1 : 2);
    if (boxes)
        grid->addWidget(m_warehouseEdit, 0, 5);
    grid->addWidget(new QLabel(m_look.operatorLabel, m_headerPanel), 0, 6);
    grid->addWidget(m_operatorEdit, 0, 7);
    grid->addWidget(new QLabel(m_look.dateLabel, m_headerPanel), 1, 0);
    grid->addWidget(m_datePicker, 1, 1);
    grid->addWidget(m_dateEdit, 1, 2);
    grid->addWidget(new QLabel(m_look.partyLabel, m_headerPanel), 1, 3);
    grid->addWidget(m_partyCombo, 1, 4, 1, boxes ? 1 : 2);
    if (boxes)
        grid->addWidget(m_partyEdit, 1, 5, 1, 3);
    if (!m_look.tickAllName.isEmpty()) {
        m_tickAll = namedButton(m_headerPanel, m_look.tickAllName.toLatin1().constData(), u("全选"));
        // In a look with boxes the party box spans these same cells, columns 6 and 7 of row 1.
        grid->addWidget(m_tickAll, 1, 6, 1, 2, Qt::AlignLeft);
        connect(m_tickAll, &QPushButton::clicked, this, &DocumentEntryPage::tickAllRequested);
    }
    for (int c : {1, 2, 4, 7})
        grid->setColumnStretch(c, 1);
    grid->setColumnStretch(5, 2);

    // Every box writes the current document as it is typed.
    connect(m_datePicker, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // The picker never writes the document itself: it fills m_dateEdit, whose textChanged then
        // does. The guard matters for a document without a date, for which showDocument() sets the
        // picker to today; unguarded, that would put today into the empty box.
        if (!m_showing)
            m_dateEdit->setDate(d);
    });
    // The text goes on exactly as typed, half-written dates included, whereas the other boxes pass
    // trimmed text.
    connect(m_dateEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_doc.setDateText(text);
    });
    // A choice from the drop-down arrives here too, because it changes the text of this field.
    connect(m_warehouseEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_doc.setWarehouse(text.trimmed());
    });
    connect(m_partyEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_doc.setParty(text.trimmed());
    });
    connect(m_operatorEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_doc.setOperatorName(text.trimmed());
    });
}

void DocumentEntryPage::buildGrid()
{
    const DocumentKind& kind = m_doc.kind();
    m_grid = new DataGrid(this);
    m_grid->setObjectName(m_look.gridName);
    // The grid works directly on the document's own line model, so cell edits need no copying back
    // as the header boxes do.
    m_grid->setModel(m_doc.lines());
    m_grid->setColumns(documentColumns(kind, m_look, m_look.gridFields, true));
    m_grid->setSortMode(m_look.sortable ? DataGrid::SortMode::Model : DataGrid::SortMode::None);
    m_grid->setFirstSortOrder(Qt::AscendingOrder);
    if (m_look.appendPastEnd) {
        m_grid->setAppendMode(DataGrid::AppendMode::Signal);
        connect(m_grid, &DataGrid::appendRequested, this, &DocumentEntryPage::addLineRequested);
    }
    if (!m_look.gridHint.isEmpty())
        m_grid->setHint(m_look.gridHint);
    // A refused value is said at once, in the cell's moment, and the cell keeps its old value.
    connect(m_doc.lines(), &DocumentLinesModel::valueRefused, this,
            [](int, const QString&, const QString& reason) { Prompter::current().refuse(reason); });

    m_lineMenu = new QMenu(m_grid);
    m_lineMenu->setObjectName(u("linemenu"));
    // m_pickItem stays null when the look names no such item, and pickItem() then returns null.
    if (!m_look.pickItem.isEmpty()) {
        m_pickItem = m_lineMenu->addAction(m_look.pickItem);
        m_pickItem->setObjectName(u("pickitem"));
    }
    QAction* addItem = m_lineMenu->addAction(u("增加 &A"));
    addItem->setObjectName(u("additem"));
    connect(addItem, &QAction::triggered, this, &DocumentEntryPage::addLineRequested);
    QAction* editItem = m_lineMenu->addAction(u("修改 &E"));
    editItem->setObjectName(u("edititem"));
    // Lines are edited in their cells, so this item only gives the grid the focus.
    connect(editItem, &QAction::triggered, this, [this] { m_grid->setFocus(); });
    QAction* deleteItem = m_lineMenu->addAction(u("删除 &D"));
    deleteItem->setObjectName(u("deleteitem"));
    connect(deleteItem, &QAction::triggered, this, &DocumentEntryPage::deleteLineRequested);
    m_grid->setRowMenu(m_lineMenu);
}

QString DocumentEntryPage::party() const
{
    return m_partyEdit->text().trimmed();
}

// A value missing from the list gives -1 from findText() and also shows as blank. In an editable
// drop-down, setting the index rewrites the typed text as well, so callers set the field's text
// after this call, or a name that is not in the list would be lost.
void DocumentEntryPage::showChoice(QComboBox* combo, const QString& value)
{
    // The drop-down shows the field's own value: an empty field leaves it blank,
    // never the choice of the document shown before.
    combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findText(value));
}

void DocumentEntryPage::setChoices(const QStringList& warehouses, const QStringList& parties)
{
    // The old value is restored at the end, so a call made while the page is already showing
    // something does not end that state early.
    const bool showing = m_showing;
    m_showing = true; // refilling an editable drop-down is no typing
    // Clearing an editable drop-down empties its text, and adding items to an empty one selects
    // the first. Unguarded, either change would be written into the document as its warehouse or
    // party.
    m_warehouseCombo->clear();
    m_warehouseCombo->addItems(warehouses);
    m_partyCombo->clear();
    m_partyCombo->addItems(parties);
    showChoice(m_warehouseCombo, m_doc.header().warehouse);
    showChoice(m_partyCombo, m_doc.header().party);
    // Only an editable drop-down lost its text in the refill; a separate box is untouched by the
    // list.
    if (m_warehouseCombo->isEditable())
        m_warehouseEdit->setText(m_doc.header().warehouse);
    if (m_partyCombo->isEditable())
        m_partyEdit->setText(m_doc.header().party);
    m_showing = showing;
}

void DocumentEntryPage::showDocument()
{
    const DocumentHeader& h = m_doc.header();
    // Without the flag, a warehouse that is not in an editable drop-down's list would be blanked
    // by showChoice() and written to the document as empty.
    m_showing = true;
    m_numberBox->setText(m_doc.shownNumber());
    showChoice(m_warehouseCombo, h.warehouse);
    showChoice(m_partyCombo, h.party);
    m_warehouseEdit->setText(h.warehouse);
    m_operatorEdit->setText(h.operatorName);
    m_dateEdit->setDate(h.date);
    // A QDateEdit cannot be empty, so a document without a valid date shows today here, while
    // m_dateEdit is given the document's own date.
    m_datePicker->setDate(h.date.isValid() ? h.date : m_doc.today());
    m_partyEdit->setText(h.party);
    m_showing = false;
    if (m_tickAll)
        m_tickAll->setText(u("全选")); // the lines shown anew carry no ticks
    showState();
}

void DocumentEntryPage::showState()
{
    m_stateBox->setText(m_doc.state());
    // A locked document keeps its ticks working (a manager deletes ticked lines of an approved order).
    const bool locked = m_doc.isDone();
    const bool ticks = m_look.gridFields.contains(u("选择"));
    // The header needs both conditions: an open document and editing switched on. The grid is
    // enabled by m_editing alone, so the lines of a locked document can still be reached.
    m_headerPanel->setEnabled(!locked && m_editing);
    if (m_tickAll)
        m_tickAll->setEnabled(m_editing);
    m_doc.lines()->setReadOnly(locked);
    m_grid->setEnabled(m_editing);
    // With a tick column the grid stays writable on a locked document, and only the line model is
    // set read-only.
    m_grid->setReadOnly(locked && !ticks);
    m_grid->setEllipsisColumn(u("商品编号"), !locked);
}

// Goes through showState(), so the lock still counts: setEditing(true) on a finished document
// leaves the header disabled.
void DocumentEntryPage::setEditing(bool editing)
{
    m_editing = editing;
    showState();
}

void DocumentEntryPage::setTickAllCaption(bool ticked)
{
    if (m_tickAll)
        m_tickAll->setText(ticked ? u("反选") : u("全选"));
}

// The caption is the only record of what the next click does: "全选" means tick, "反选" means the
// opposite. A change of either text must be made here, in setTickAllCaption(), showDocument() and
// buildHeader() alike. Without the button the answer is false.
bool DocumentEntryPage::tickAllTicks() const
{
    return m_tickAll && m_tickAll->text() == u("全选");
}

void DocumentEntryPage::focusNumber()
{
    m_numberBox->setFocus();
}

int DocumentEntryPage::currentRow() const
{
    return m_grid->currentRow();
}

void DocumentEntryPage::setCurrentLine(int row, const QString& field)
{
    // An unknown field gives -1 from indexOf() and falls back to the first column below.
    const int column = field.isEmpty() ? 0 : int(m_doc.lines()->fields().indexOf(field));
    m_grid->setCurrentCell(row, std::max(0, column));
}

} // namespace ostrel
