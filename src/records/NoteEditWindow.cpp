/*
 * Shows one saved note in a modal dialog and passes edits to a NoteEditor, which keeps the values
 * and does the writing. Typing in a box calls the editor, the editor signals each header field
 * that changed, and showField puts the value back on screen, so derived fields such as 欠款金额 follow
 * by themselves. m_filling marks the moments when the window itself fills the boxes, so that those
 * changes are not taken for edits. open() must succeed before editing makes sense; it leaves
 * everything locked until the stored status has been checked. Products come from a pick window
 * that is made once and reused.
 */
#include "records/NoteEditWindow.h"
#include "widgets/LabelSource.h"

#include "data/DbError.h"
#include "data/RecordBatch.h"
#include "domain/CompanySettings.h"
#include "entry/ProductPickWindow.h"
#include "masterdata/BasicLists.h"
#include "records/NoteEditor.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The lines in the order the window shows them; the rest are kept but hidden.
QStringList windowLineFields()
{
    // The fields named here come first and the remaining ones from allLineFields() follow without
    // duplicates: 数量 is already listed and is skipped, 散数 is appended. Fields left out of the
    // result would be unknown to the editor's line model.
    QStringList r;
    for (const char* f :
         {"商品编号", "名称", "规格型号", "产地", "单位", "数量", "售价", "折扣", "金额", "类别", "备注"})
        r << u(f);
    for (const QString& f : NoteEditor::allLineFields()) {
        if (!r.contains(f))
            r << f;
    }
    return r;
}

// Gives the shortest form without grouping, whatever the workstation's locale: 1234.50 becomes
// "1234.5". A null or empty value gives an empty text and not "0", so an unset amount can be told
// from a zero one.
QString plainNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || v.toString().isEmpty())
        return {};
    return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

QString headerText(const QString& field, const QVariant& v)
{
    if (field == u("已收金额") || field == u("欠款金额"))
        return plainNumber(v);
    if (field == u("日期2")) {
        // The program's date form, not the workstation's locale (which may read "13 Dec 2026").
        const QDate d = v.toDate();
        // A value that does not convert to a date is shown as it is stored, so odd data stays
        // visible.
        return d.isValid() ? d.toString(QLatin1String(DateBox::DisplayFormat)) : v.toString();
    }
    return v.toString();
}
} // namespace

NoteEditWindow::NoteEditWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_editor(new NoteEditor(db, windowLineFields(), this))
{
    setObjectName(u("TShdxgForm"));
    setWindowTitle(u("送货单记录修改"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(1000, 620);

    // The panel must exist before buildHeader runs, because lineEdit and comboBox create their
    // boxes as children of m_panel.
    m_panel = new QWidget(this);
    m_panel->setObjectName(u("titlepan"));
    buildHeader(m_panel);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("hgrid"));
    m_grid->setModel(m_editor->lines());
    configureGrid();

    auto* ebtn = new QPushButton(u("修改 &E"), this);
    ebtn->setObjectName(u("ebtn"));
    auto* sbtn = new QPushButton(u("保存 &S"), this);
    sbtn->setObjectName(u("sbtn"));
    auto* close = new QPushButton(u("关闭 &X"), this);
    close->setObjectName(u("BitBtn3"));
    // Keeps Enter in a header box from clicking one of these buttons, which could save or close in
    // the middle of typing.
    for (QPushButton* b : {ebtn, sbtn, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ebtn);
    buttons->addWidget(sbtn);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(ebtn, &QPushButton::clicked, this, &NoteEditWindow::startEditing);
    connect(sbtn, &QPushButton::clicked, this, &NoteEditWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_editor, &NoteEditor::headerChangedSignal, this, &NoteEditWindow::showField);
    // The 产地 column follows the names and choices of the interface labels.
    LabelSource::askFor(this);
}

// Makes a box, registers it under its field for showHeader and showField, and sends typing to the
// editor. textEdited comes only from the user and not from setText, so filling the box causes no
// write back and m_filling need not be asked.
QLineEdit* NoteEditWindow::lineEdit(const char* name, const char* field)
{
    auto* e = new QLineEdit(m_panel);
    e->setObjectName(u(name));
    const QString f = u(field);
    m_edits.insert(f, e);
    connect(e, &QLineEdit::textEdited, this, [this, f](const QString& text) { m_editor->setHeader(f, text); });
    return e;
}

// The counterpart of lineEdit for drop-downs. currentTextChanged also comes when the program
// changes the text or the items, so the handler has to ignore it while m_filling is set. NoInsert
// keeps typed text from being added to the choices.
QComboBox* NoteEditWindow::comboBox(const char* name, const char* field)
{
    auto* c = new QComboBox(m_panel);
    c->setObjectName(u(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(8);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const QString f = u(field);
    m_combos.insert(f, c);
    connect(c, &QComboBox::currentTextChanged, this, [this, f](const QString& text) {
        if (!m_filling)
            m_editor->setHeader(f, text);
    });
    return c;
}

void NoteEditWindow::buildHeader(QWidget* panel)
{
    // The picker only writes: it is not in m_edits, so showHeader leaves it alone, and open() puts
    // it on today. The note's own date is seen in the two read-only boxes beside it, which follow
    // through setDeliveryDate and showField.
    m_date = new QDateEdit(panel);
    m_date->setObjectName(u("kp"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QLatin1String(DateBox::DisplayFormat));
    m_date->setLocale(DateBox::calendarLocale());
    m_dateText = new QLineEdit(panel);
    m_dateText->setObjectName(u("kpdate"));
    m_dateText->setReadOnly(true);
    m_date2 = new QLineEdit(panel);
    m_date2->setObjectName(u("shrq"));
    m_date2->setReadOnly(true);
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_filling)
            m_editor->setDeliveryDate(d);
    });

    QLineEdit* number = lineEdit("shdno", "送货单号");
    m_customer = new QComboBox(panel);
    m_customer->setObjectName(u("custname"));
    m_customer->setEditable(true);
    m_customer->setInsertPolicy(QComboBox::NoInsert);
    m_customer->setMinimumContentsLength(14);
    m_customer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Registered by hand because this box calls chooseCustomer and not setHeader. That runs at
    // each change of the text, and as soon as the text equals a known customer's name, the address
    // and contact fields are replaced by that customer's.
    m_combos.insert(u("客户名称"), m_customer);
    connect(m_customer, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_filling)
            m_editor->chooseCustomer(name);
    });

    QLineEdit* address = lineEdit("shdz", "送货地址");
    QLineEdit* phone = lineEdit("lxdh", "联系电话");
    QComboBox* plate = comboBox("shcp", "送货车牌");
    QComboBox* invoicing = comboBox("kpfs", "开票方式");
    QComboBox* salesperson = comboBox("ywy", "业务员");
    QComboBox* shipping = comboBox("fhedit", "发货方式");
    QComboBox* payment = comboBox("skfs", "收款方式");
    QLineEdit* code = lineEdit("khno", "客户编号");
    QLineEdit* order = lineEdit("ddno", "订单号码");
    QLineEdit* contact = lineEdit("lxr", "联系人");
    QLineEdit* mobile = lineEdit("sjedit", "手机");
    // The label placed for this box reads 物料批号, but the field it edits is 其它1. The payment box
    // likewise edits 收款方式 under the label 付款方式. The field name decides what is saved.
    QLineEdit* batch = lineEdit("wlph", "其它1");
    QLineEdit* remark = lineEdit("bz", "备注");

    // 已收金额 sets 欠款金额 as it is typed; a text that is no number is named when the box is left.
    m_received = new QLineEdit(panel);
    m_received->setObjectName(u("ysje"));
    m_received->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The result is ignored here because a number may be half typed, such as a lone minus sign;
    // the header then keeps its last valid amount until the text is a number again.
    connect(m_received, &QLineEdit::textEdited, this, [this](const QString& text) { m_editor->setReceived(text); });
    // Locking the panel can take the focus from this box and so end its editing; the isEnabled()
    // check keeps the message away in that case.
    connect(m_received, &QLineEdit::editingFinished, this, [this] {
        if (m_panel->isEnabled() && !m_editor->setReceived(m_received->text()))
            Prompter::current().refuse(u("已收金额“%1”不是有效的数字!").arg(m_received->text()));
    });
    // 欠款金额 is the line total less 已收金额, kept by the editor; typing it would be overwritten.
    m_owed = new QLineEdit(panel);
    m_owed->setObjectName(u("qkje"));
    m_owed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_owed->setReadOnly(true);
    m_edits.insert(u("已收金额"), m_received);
    m_edits.insert(u("欠款金额"), m_owed);
    m_edits.insert(u("日期"), m_dateText);
    m_edits.insert(u("日期2"), m_date2);

    auto* dates = new QHBoxLayout;
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(m_date, 3);
    dates->addWidget(m_dateText, 3);
    dates->addWidget(m_date2, 2);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    // Each logical column takes two grid columns, label then box. Column 1 has its label in grid
    // column 2 and its box in 3; a span of 2 at column 0 would cover grid columns 1 to 3.
    auto place = [&](int row, int col, const char* label, QWidget* w, int span = 1) {
        auto* l = new QLabel(u(label), panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    };
    // Like place, for a group of boxes. A layout cannot be a label's buddy, so the widget that
    // gets the focus is passed separately.
    auto placeLayout = [&](int row, int col, const char* label, QLayout* inner, QWidget* buddy) {
        auto* l = new QLabel(u(label), panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        grid->addWidget(l, row, col * 2);
        grid->addLayout(inner, row, col * 2 + 1);
    };
    placeLayout(0, 0, "送货日期", dates, m_date);
    place(0, 1, "送货单号", number);
    place(0, 2, "客户名称", m_customer);
    place(1, 0, "送货地址", address);
    place(1, 1, "联系电话", phone);
    place(1, 2, "联系人", contact);
    place(2, 0, "手机", mobile);
    place(2, 1, "客户编号", code);
    place(2, 2, "订单号码", order);
    place(3, 0, "送货车牌", plate);
    place(3, 1, "开票方式", invoicing);
    place(3, 2, "业务员", salesperson);
    place(4, 0, "发货方式", shipping);
    place(4, 1, "付款方式", payment);
    place(4, 2, "物料批号：", batch);
    place(5, 0, "备  注", remark);
    place(5, 1, "已收金额", m_received);
    place(5, 2, "欠款金额", m_owed);
    // Only the box columns stretch, the labels keep their width. The first box column then gets
    // twice the share, as it holds three date boxes.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    grid->setColumnStretch(1, 2);
}

void NoteEditWindow::configureGrid()
{
    // Only the listed columns are shown; the note's other line fields stay hidden.
    using Footer = GridColumn::FooterKind;
    using Number = GridColumn::Number;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_grid->setColumns(
        {
            {.field = u("商品编号"), .title = u("商品编号/条码"), .width = 130, .kind = GridColumn::Kind::Ellipsis},
            {.field = u("名称"), .title = u("品 名"), .width = 180},
            {.field = u("规格型号"),
             .title = u("规格型号"),
             .width = 110,
             .footer = Footer::Text,
             .footerText = u("合计：")},
            {.field = u("产地"), .title = u("产地"), .width = 70},
            {.field = u("单位"), .title = u("单位"), .width = 50},
            {.field = u("数量"),
             .title = u("数量"),
             .width = 70,
             .alignment = right,
             .number = Number::AsTyped,
             .footer = Footer::Sum},
            {.field = u("售价"), .title = u("售价"), .width = 80, .alignment = right, .number = Number::Price},
            {.field = u("折扣"), .title = u("折扣"), .width = 60, .alignment = right, .number = Number::AsTyped},
            {.field = u("金额"),
             .title = u("金额"),
             .width = 90,
             .alignment = right,
             .number = Number::Amount,
             .footer = Footer::Sum},
            {.field = u("类别"), .title = u("类别"), .visible = false},
            {.field = u("备注"), .title = u("备注"), .width = 150},
        },
        DataGrid::UnlistedColumns::Hidden);
    m_grid->setHint(u("双击打开商品资料，可以选择输入送货商品。"));
    // Read once, when the window is built; a later change of the setting shows in the next window
    // made.
    m_grid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    m_grid->setAlternateRowColor(QColor(192, 220, 192));
    // deleteLine passes the grid's current row to the editor unchanged, which relies on the grid
    // showing the lines in the model's order.
    m_grid->setSortMode(DataGrid::SortMode::None);
    m_grid->setReadOnly(true);
    m_grid->setFooterVisible(true);
    connect(m_grid, &DataGrid::ellipsisClicked, this, [this] { pickProducts(); });
    // A double click is checked here and again in pickProducts, which the ellipsis reaches without
    // a check of its own.
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this] {
        if (!m_grid->isReadOnly())
            pickProducts();
    });

    m_lineMenu = new QMenu(this);
    m_lineMenu->setObjectName(u("xgpop"));
    QAction* edit = m_lineMenu->addAction(u("修改"));
    edit->setObjectName(u("xgN1"));
    connect(edit, &QAction::triggered, this, &NoteEditWindow::editLines);
    QAction* del = m_lineMenu->addAction(u("删除"));
    del->setObjectName(u("xgN2"));
    connect(del, &QAction::triggered, this, &NoteEditWindow::deleteLine);
    m_grid->setRowMenu(m_lineMenu);
}

// Must be called with m_filling set. Clearing and refilling a box changes its current text, which
// would otherwise be written into the header of the note loaded before. Each field named here must
// have been registered in m_combos by buildHeader, since the pointer is used unchecked.
void NoteEditWindow::fillChoices()
{
    const BasicLists lists(m_db);
    const std::pair<const char*, QStringList> choices[] = {
        {"送货车牌", lists.vehiclePlates()},  {"开票方式", lists.invoicingMethods()},
        {"业务员", lists.salespeople()},      {"发货方式", lists.shippingMethods()},
        {"收款方式", lists.paymentMethods()}, {"客户名称", NoteEditor::customerNames(m_db)},
    };
    for (const auto& [field, items] : choices) {
        QComboBox* c = m_combos.value(u(field));
        c->clear();
        c->addItems(items);
    }
    m_grid->setPickList(u("产地"), lists.colours());
}

// The choices are filled before the note is loaded, and showHeader comes last, so the note's own
// texts replace whatever the refilling left in the drop-downs. When the note is gone the function
// returns before the boxes are refreshed, so the caller should not show the window.
bool NoteEditWindow::open(qint64 noteKey)
{
    m_filling = true;
    fillChoices();
    m_filling = false;
    if (!m_editor->load(noteKey))
        return false;
    {
        // Without the blocker, moving the picker to today would fire dateChanged and overwrite the
        // delivery date of the note just loaded.
        const QSignalBlocker block(m_date);
        m_date->setDate(m_clock.today());
    }
    showHeader();
    setEditing(false);
    return true;
}

// Needed after each load, because the editor's load() emits no signal per field. The flag matters
// most for 客户名称: without it, showing the stored name would run chooseCustomer and replace the
// address saved with the note.
void NoteEditWindow::showHeader()
{
    m_filling = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(headerText(it.key(), m_editor->header(it.key())));
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it)
        it.value()->setEditText(m_editor->header(it.key()).toString());
    m_filling = false;
}

void NoteEditWindow::showField(const QString& field)
{
    const QString text = headerText(field, m_editor->header(field));
    m_filling = true;
    // Text that is already right is left alone, since setting it again would move the cursor of
    // the box being typed in. After 12, typing on to 12.0 gives an equal number, so the editor
    // sends no signal and the typed zero stays.
    if (QLineEdit* e = m_edits.value(field); e && e->text() != text)
        e->setText(text);
    if (QComboBox* c = m_combos.value(field); c && c->currentText() != text)
        c->setEditText(text);
    // Set to false and not to its former value, so this must not run inside another fill.
    m_filling = false;
}

void NoteEditWindow::setEditing(bool on)
{
    m_panel->setEnabled(on);
    m_grid->setReadOnly(!on);
}

// Changes are offered only while the note is still 未打印 as stored; otherwise says why not.
bool NoteEditWindow::stillUnprinted(const QString& refusal)
{
    // Asks the database and not the loaded copy, as the note may have been printed elsewhere while
    // this window was open.
    if (m_editor->isUnprintedNow())
        return true;
    Prompter::current().refuse(refusal);
    return false;
}

void NoteEditWindow::startEditing()
{
    if (stillUnprinted(NoteEditor::notUnprintedText()))
        setEditing(true);
}

// The save button is outside the locked panel, so this can run without 修改 having been pressed; the
// editor then finds no changed header field. Each way out shows a message except the one for no
// loaded note.
void NoteEditWindow::save()
{
    if (!m_editor->isLoaded())
        return;
    try {
        const NoteEditor::Outcome outcome = m_editor->save();
        if (!outcome.refusal.isEmpty()) {
            // A note printed meanwhile stays as it is; a taken number can be changed again.
            if (outcome.refusal == NoteEditor::notUnprintedText())
                setEditing(false);
            Prompter::current().refuse(outcome.refusal);
            return;
        }
    } catch (const DbError&) {
        // Nothing was written; the edits stay on screen to be saved again.
        Prompter::current().refuse(NoteEditor::failedText());
        return;
    }
    // The editor has reloaded the note by now, so the boxes are refreshed from what was stored,
    // for example a number with its outer blanks removed.
    showHeader();
    setEditing(false);
    Prompter::current().succeed(NoteEditor::savedText());
}

// Unlocks the lines only; the header panel keeps its state, unlike with startEditing.
void NoteEditWindow::editLines()
{
    if (stillUnprinted(u("送货单不是未打印状态，不能再修改!")))
        m_grid->setReadOnly(false);
}

void NoteEditWindow::deleteLine()
{
    if (!stillUnprinted(u("送货单记录不是未打印状态，不能删除资料!")))
        return;
    const int row = m_grid->currentRow();
    if (row < 0 || !Prompter::current().confirm(u("您真的要删除这个记录吗?")))
        return;
    try {
        // Written at once, without waiting for 保存. The editor checks the status again inside its
        // transaction, because the question above can stay open for any length of time.
        const NoteEditor::Outcome outcome = m_editor->deleteLineNow(row);
        if (!outcome.refusal.isEmpty())
            Prompter::current().refuse(outcome.refusal);
    } catch (const DbError& e) {
        Prompter::current().message(u("错误"), e.message(), Prompter::Icon::Critical);
    }
}

// The receiver is set once and adds the chosen products to whichever note the editor holds at that
// time, so the same pick window serves each note opened here.
ProductPickWindow* NoteEditWindow::pickWindow()
{
    if (!m_pick) {
        m_pick = new ProductPickWindow(m_db, this);
        m_pick->setEditorReceiver([this](const QList<QVariantMap>& products) { m_editor->addProducts(products); });
    }
    return m_pick;
}

void NoteEditWindow::pickProducts()
{
    if (m_grid->isReadOnly() || !m_editor->isLoaded())
        return;
    ProductPickWindow* pick = pickWindow();
    // Takes the customer from the header as edited, so a name changed but not yet saved already
    // counts.
    pick->start(m_editor->header(u("客户名称")).toString());
    pick->exec();
}

} // namespace ostrel
