/*
 * Builds the customer box, the note box and two hidden amount boxes, and keeps them in step with
 * one stored customer row. showCustomer() loads the row into the boxes, and finished edits go back
 * through write() under the same field names, which are also the keys of the two box maps. The
 * note number, the delivery date and the owed amount are not written to that row: the first two
 * follow the clock, the last follows the total passed in. draft() collects what the boxes show at
 * that moment for saving. An event filter on the boxes turns Enter into a walk from box to box.
 */
#include "entry/NoteHeaderPanel.h"

#include "core/NumberText.h"

#include "core/NoteNumber.h"
#include "domain/NoteNumbering.h"
#include "masterdata/BasicLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace ostrel {

namespace {
// A header box: the field it shows, its object name, its label's object name and caption, its grid cell.
struct BoxSpec {
    // UTF-8 text that serves both as key in the box map and as field name for reading and writing
    // the customer's row, so changing it changes which stored value the box shows.
    const char* field;
    const char* name;
    const char* labelName;
    QString caption;
    // The cell of the label; the box goes one column to the right, so 0, 2 puts the label in
    // column 2 and the box in column 3.
    int row, column;
};

// A label names its box, so a name given with "&" (interface labels) is that box's accelerator.
QLabel* label(const QString& text, const char* name, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

QString numberText(double v)
{
    return plainNumber(v, 15);
}
} // namespace

NoteHeaderPanel::NoteHeaderPanel(Database& db, QWidget* parent) : QWidget(parent), m_db(db), m_store(db)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildCustomerPanel(), 3);
    layout->addWidget(buildHeaderPanel(), 2);
    // The chain below copies the pointers, so all three builders have to run before it is filled;
    // a box created later would sit in it as null and break the loop that installs the filters.
    buildAmountBoxes();

    // Enter walks the header boxes in this order, then into the lines.
    m_chain = {m_number,
               m_customerBoxes.value(QStringLiteral("客户编号")),
               m_name,
               m_customerBoxes.value(QStringLiteral("联系人")),
               m_customerBoxes.value(QStringLiteral("送货地址")),
               m_customerBoxes.value(QStringLiteral("联系电话")),
               m_customerBoxes.value(QStringLiteral("手机")),
               m_customerBoxes.value(QStringLiteral("备注")),
               m_hidePrices,
               m_dateText,
               m_headerBoxes.value(QStringLiteral("发货方式")),
               m_headerBoxes.value(QStringLiteral("送货车牌")),
               m_headerBoxes.value(QStringLiteral("收款方式")),
               m_headerBoxes.value(QStringLiteral("开票方式")),
               m_headerBoxes.value(QStringLiteral("业务员")),
               m_orderNumber,
               m_received,
               m_owed};
    // In an editable combo box the keyboard focus is in the inner line edit, so the filter has to
    // sit there as well to see Enter.
    for (QWidget* w : std::as_const(m_chain)) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->lineEdit()->installEventFilter(this);
        w->installEventFilter(this);
    }
    // This box is not in the chain because enterChain() sends it to a fixed target, but it still
    // needs the filter for its Enter key.
    m_customerBoxes.value(QStringLiteral("传真"))->installEventFilter(this);
    showCustomer(0);
}

QWidget* NoteHeaderPanel::buildCustomerPanel()
{
    auto* box = new QGroupBox(QStringLiteral("客户资料"), this);
    box->setObjectName(QStringLiteral("kpan"));
    m_customerPanel = box;
    auto* grid = new QGridLayout(box);
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("custname"));
    m_name->setReadOnly(true);
    QFont f = m_name->font();
    f.setBold(true);
    m_name->setFont(f);
    auto* finder = new QToolButton(box);
    finder->setObjectName(QStringLiteral("SpeedButton11"));
    finder->setText(QStringLiteral("…"));
    finder->setToolTip(QStringLiteral("查找客户"));
    // QCursor::pos() gives screen coordinates, so a receiver that places a window inside another
    // widget has to map them first.
    connect(finder, &QToolButton::clicked, this, [this] { emit findCustomerRequested(QCursor::pos()); });
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(finder);

    const QList<BoxSpec> boxes = {
        {"客户编号", "khno", "kfbh", QStringLiteral("客户编号"), 0, 2},
        {"送货地址", "shdz", "lshdz", QStringLiteral("送货地址"), 1, 0},
        {"联系电话", "lxdh", "llxdh", QStringLiteral("电话"), 2, 0},
        {"手机", "sjedit", "lsj", QStringLiteral("手机"), 2, 2},
        {"联系人", "lxr", "llxr", QStringLiteral("联系人"), 3, 0},
        {"传真", "cz", nullptr, QStringLiteral("传真"), 3, 2},
        {"备注", "bz", "lbz", QStringLiteral("备  注"), 4, 0},
    };
    grid->addWidget(label(QStringLiteral("客户名称"), nullptr, box), 0, 0);
    grid->addLayout(nameRow, 0, 1);
    for (const BoxSpec& b : boxes) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(b.name));
        const QString field = QString::fromUtf8(b.field);
        m_customerBoxes.insert(field, edit);
        grid->addWidget(label(b.caption, b.labelName, box, edit), b.row, b.column);
        // Rows 1 and 4 hold a single box, which therefore spans columns 1 to 3; the other rows
        // hold two pairs of label and box.
        const bool wide = b.row == 1 || b.row == 4;
        grid->addWidget(edit, b.row, b.column + 1, 1, wide ? 3 : 1);
        // editingFinished does not fire for setText(), so loading a customer does not write the
        // loaded values back. The lambda copies field and edit because it runs long after the loop
        // variables are gone.
        connect(edit, &QLineEdit::editingFinished, this, [this, field, edit] { write(field, edit->text()); });
    }
    m_hidePrices = new QCheckBox(QStringLiteral("不打印单价、金额"), box);
    m_hidePrices->setObjectName(QStringLiteral("bdydj"));
    grid->addWidget(m_hidePrices, 5, 1, 1, 3);
    // clicked comes only from the user, while toggled would also fire for setChecked() in
    // showCustomer(). The stored value is the tick itself: true means prices are left off,
    // although the field name reads the other way round.
    connect(m_hidePrices, &QCheckBox::clicked, this,
            [this](bool checked) { write(QStringLiteral("是否打印单价"), checked); });
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* NoteHeaderPanel::buildHeaderPanel()
{
    auto* box = new QGroupBox(QStringLiteral("送货单"), this);
    box->setObjectName(QStringLiteral("titlepan"));
    auto* grid = new QGridLayout(box);
    m_number = new QLineEdit(box);
    m_number->setObjectName(QStringLiteral("shdno"));
    QFont f = m_number->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_number->setFont(f);
    m_number->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_datePicker = new QDateEdit(m_clock.today(), box);
    m_datePicker->setObjectName(QStringLiteral("kp"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateText = new QLineEdit(box);
    m_dateText->setObjectName(QStringLiteral("kpdate"));
    connect(m_datePicker, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { m_dateText->setText(deliveryDateText(d)); });
    // The picker got its date before the connection existed, so the first text has to be set by
    // hand.
    m_dateText->setText(deliveryDateText(m_datePicker->date()));
    // Starting point for catchUpWithToday(), which compares the date text with this day; it has to
    // match the text just set.
    m_seenDay = m_datePicker->date();

    grid->addWidget(label(QStringLiteral("送货单号"), nullptr, box), 0, 0);
    grid->addWidget(m_number, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("送货日期"), nullptr, box), 1, 0);
    grid->addWidget(m_datePicker, 1, 1);
    grid->addWidget(m_dateText, 1, 2, 1, 2);

    m_orderNumber = new QLineEdit(box);
    m_orderNumber->setObjectName(QStringLiteral("ddno"));
    connect(m_orderNumber, &QLineEdit::editingFinished, this,
            [this] { write(QStringLiteral("订单号码"), m_orderNumber->text()); });

    const QList<BoxSpec> combos = {
        {"送货车牌", "shcp", "lshcp", QStringLiteral("送货车牌"), 2, 0},
        {"开票方式", "kpfs", "lkdr", QStringLiteral("开票方式"), 2, 2},
        {"发货方式", "fhedit", "fhfs", QStringLiteral("发货方式"), 3, 0},
        {"收款方式", "skfs", "lskfs", QStringLiteral("付款方式"), 3, 2},
        {"业务员", "ywy", "lywy", QStringLiteral("业务员"), 4, 0},
    };
    for (const BoxSpec& c : combos) {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QString::fromLatin1(c.name));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        const QString field = QString::fromUtf8(c.field);
        m_headerBoxes.insert(field, combo);
        grid->addWidget(label(c.caption, c.labelName, box, combo), c.row, c.column);
        grid->addWidget(combo, c.row, c.column + 1);
        // Typed text arrives through editingFinished, an entry picked from the list through
        // activated. Neither fires for setEditText(), so loading and refilling cause no writes.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, field, combo] { write(field, combo->currentText()); });
        connect(combo, &QComboBox::activated, this, [this, field, combo] { write(field, combo->currentText()); });
    }
    grid->addWidget(label(QStringLiteral("订单号码"), "lddno", box, m_orderNumber), 4, 2);
    grid->addWidget(m_orderNumber, 4, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

void NoteHeaderPanel::buildAmountBoxes()
{
    m_received = new QLineEdit(this);
    m_received->setObjectName(QStringLiteral("ysje"));
    m_received->hide();
    m_owed = new QLineEdit(this);
    m_owed->setObjectName(QStringLiteral("qkje"));
    m_owed->setReadOnly(true);
    m_owed->hide();
    // Fires on each change of the text, also when showCustomer() loads another amount, so the owed
    // amount can be recalculated while typing; the write below waits for the end of editing.
    connect(m_received, &QLineEdit::textChanged, this, &NoteHeaderPanel::receivedChanged);
    connect(m_received, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_received->text().trimmed();
        // An empty box is written as an empty QVariant and not as 0, because showCustomer() shows
        // a null value as an empty box but a stored 0 as a number.
        write(QStringLiteral("已收金额"), t.isEmpty() ? QVariant() : QVariant(t.toDouble()));
    });
}

void NoteHeaderPanel::fillChoiceLists()
{
    const BasicLists lists(m_db);
    // Pairs of header field and list name. They differ for 收款方式, whose entries come from the list
    // 付款方式.
    const QList<std::pair<QString, QString>> fieldLists = {{QStringLiteral("送货车牌"), QStringLiteral("送货车牌")},
                                                           {QStringLiteral("开票方式"), QStringLiteral("开票方式")},
                                                           {QStringLiteral("发货方式"), QStringLiteral("发货方式")},
                                                           {QStringLiteral("收款方式"), QStringLiteral("付款方式")},
                                                           {QStringLiteral("业务员"), QStringLiteral("业务员")}};
    for (const auto& [field, list] : fieldLists) {
        QComboBox* combo = m_headerBoxes.value(field);
        // clear() empties the edit text and addItems() then selects the first entry, so the text
        // is kept here and put back afterwards, even when the new list does not contain it.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(lists.entries(list));
        combo->setEditText(text);
    }
}

QString NoteHeaderPanel::customerName() const
{
    return m_name->text();
}

void NoteHeaderPanel::showCustomer(qint64 psid)
{
    // From here on write() addresses this customer.
    m_psid = psid;
    // A field missing from the row reads as empty text, so nothing of the previous customer stays
    // in the boxes.
    const QVariantMap row = m_store.read(psid);
    m_name->setText(row.value(QStringLiteral("客户名称")).toString());
    for (auto it = m_customerBoxes.cbegin(); it != m_customerBoxes.cend(); ++it)
        it.value()->setText(row.value(it.key()).toString());
    for (auto it = m_headerBoxes.cbegin(); it != m_headerBoxes.cend(); ++it)
        it.value()->setEditText(row.value(it.key()).toString());
    m_orderNumber->setText(row.value(QStringLiteral("订单号码")).toString());
    m_hidePrices->setChecked(row.value(QStringLiteral("是否打印单价")).toBool());
    const QVariant received = row.value(QStringLiteral("已收金额"));
    m_received->setText(received.isNull() ? QString() : numberText(received.toDouble()));
    // Without a customer only these boxes are disabled, and enterChain() then skips them; the
    // combo boxes and the order number stay usable.
    for (QLineEdit* e : std::as_const(m_customerBoxes))
        e->setEnabled(psid != 0);
}

void NoteHeaderPanel::write(const QString& field, const QVariant& value)
{
    m_store.write(m_psid, field, value);
}

void NoteHeaderPanel::setCustomerDetailsVisible(bool visible)
{
    m_customerPanel->setVisible(visible);
}

void NoteHeaderPanel::prepareNumbering(bool typedNumbers)
{
    // The read-only flag is also the record of the numbering mode: catchUpWithToday() renews the
    // number only while the box is read-only.
    m_number->setReadOnly(!typedNumbers);
    if (typedNumbers)
        m_number->clear();
    else
        showNextNumber();
}

void NoteHeaderPanel::showNextNumber()
{
    // The day is read once, so the number and the day remembered for it agree even if midnight
    // passes in between.
    const QDate today = m_clock.today();
    const NoteNumbering::Parts next = NoteNumbering(m_db).next(today);
    m_numberShownOn = today;
    m_shownPrefix = next.prefix;
    m_number->setText(next.text());
}

// Gives a fresh number or an empty box without touching the read-only flag, so the mode must
// already be set by prepareNumbering() or switchNumbering().
void NoteHeaderPanel::renumber(bool typedNumbers)
{
    if (!typedNumbers)
        showNextNumber();
    else
        m_number->clear();
}

void NoteHeaderPanel::switchNumbering(bool typedNumbers)
{
    m_number->setReadOnly(!typedNumbers);
    if (!typedNumbers)
        showNextNumber();
}

QString NoteHeaderPanel::number() const
{
    return m_number->text();
}

void NoteHeaderPanel::focusNumber()
{
    m_number->setFocus();
}

void NoteHeaderPanel::setDeliveryDate(const QDate& date)
{
    m_datePicker->setDate(date);
    // The picker signals only when its date really changes. Setting the text here as well covers
    // the case where the picker already has this date but the text was edited by hand.
    m_dateText->setText(deliveryDateText(date));
}

void NoteHeaderPanel::resetDatePicker()
{
    // Without the blocker the picker's signal would overwrite the date text, which has to keep its
    // date.
    const QSignalBlocker block(m_datePicker);
    m_datePicker->setDate(m_clock.today());
}

void NoteHeaderPanel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    catchUpWithToday();
}

// Example: the last seen day is 1 May and today is 2 May. A text for 1 May moves to 2 May together
// with the picker; a text for 5 May stays. A number is renewed only if one was shown automatically
// on another day, so typed numbers are left alone.
void NoteHeaderPanel::catchUpWithToday()
{
    const QDate today = m_clock.today();
    // A date text that reads the day it then was is today's; any other day was chosen.
    if (today != m_seenDay && m_dateText->text() == deliveryDateText(m_seenDay))
        setDeliveryDate(today);
    // Moves on even when the date text was left alone, and only after the comparison above, which
    // needs the old day.
    m_seenDay = today;
    // The number's prefix and its restart follow the day (每月/每天从1开始).
    if (m_number->isReadOnly() && m_numberShownOn.isValid() && m_numberShownOn != today)
        showNextNumber();
}

QString NoteHeaderPanel::dateText() const
{
    return m_dateText->text();
}

NoteDraft NoteHeaderPanel::draft() const
{
    NoteDraft draft;
    draft.customerName = customerName();
    draft.shownNumber = m_number->text();
    draft.shownPrefix = m_shownPrefix;
    draft.dateText = dateText();
    for (auto it = m_customerBoxes.cbegin(); it != m_customerBoxes.cend(); ++it)
        draft.header.insert(it.key(), it.value()->text());
    for (auto it = m_headerBoxes.cbegin(); it != m_headerBoxes.cend(); ++it)
        draft.header.insert(it.key(), it.value()->currentText());
    draft.header.insert(QStringLiteral("订单号码"), m_orderNumber->text());
    // Received and owed are set only when their boxes hold text, so the draft can tell an empty
    // box from an amount of 0.
    if (!m_received->text().trimmed().isEmpty())
        draft.received = m_received->text().toDouble();
    if (!m_owed->text().trimmed().isEmpty())
        draft.owed = m_owed->text().toDouble();
    return draft;
}

void NoteHeaderPanel::showOwed(double total)
{
    const QString received = m_received->text().trimmed();
    // With a total of 120, a received amount of 20 shows 100 and an empty box shows 120; receiving
    // more than the total gives a negative amount. The result is not updated by itself, so the
    // caller repeats this when the total or the received amount changes.
    m_owed->setText(numberText(received.isEmpty() ? total : total - received.toDouble()));
}

void NoteHeaderPanel::enterChain(QWidget* from)
{
    if (from == m_customerBoxes.value(QStringLiteral("传真"))) {
        m_customerBoxes.value(QStringLiteral("手机"))->setFocus();
        return;
    }
    // indexOf() gives -1 for a widget outside the chain, and the walk then starts at the first
    // box. From the last box, or when no later one is visible and enabled, the loop ends and the
    // signal hands over to the lines.
    int i = int(m_chain.indexOf(from));
    for (++i; i < m_chain.size(); ++i) {
        QWidget* next = m_chain[i];
        // The received and owed boxes sit outside this panel: ask the page's window.
        if (next->isVisibleTo(window()) && next->isEnabled()) {
            next->setFocus();
            return;
        }
    }
    emit passedLastBox();
}

bool NoteHeaderPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget* w = qobject_cast<QWidget*>(watched);
            // The key comes from the inner line edit, but the chain holds the combo box, so step
            // up to the parent.
            if (w && qobject_cast<QComboBox*>(w->parentWidget()))
                w = w->parentWidget();
            if (w && (m_chain.contains(w) || w == m_customerBoxes.value(QStringLiteral("传真")))) {
                // Returning true keeps the key from the line edit, which would otherwise emit this
                // signal on Enter itself. Emitting it here stores the text before the focus moves
                // on.
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    emit edit->editingFinished();
                enterChain(w);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ostrel
