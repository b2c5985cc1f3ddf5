/*
 * Lets the user edit an InterfaceLabels through one text box per customer field and a check box
 * plus text box per line column. The constructor builds the widgets from two caption tables and
 * connects them so that a change goes straight into m_labels under its setlm field name. The first
 * showing loads the row, and showPending() then copies m_labels into the widgets. save() writes
 * m_labels, not the widgets, so a new widget needs its connection as well as its place in the
 * grid.
 */
#include "maintenance/InterfaceLabelsWindow.h"

#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Names longer than this would not fit any label or column title.
constexpr int MaxNameLength = 50;
// Fields stand in this many blocks side by side. A block takes three grid columns: caption or
// check box at c * 3, edit at c * 3 + 1, and a gap at c * 3 + 2.
constexpr int Columns = 3;

QLabel* heading(QWidget* parent)
{
    auto* l = new QLabel(u("新名称"), parent);
    l->setStyleSheet(u("color: #1f4e8c; font-weight: bold;"));
    return l;
}

// The object name is the setlm field the box edits, so a box can be found by its field.
QLineEdit* nameBox(const QString& objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMaxLength(MaxNameLength);
    e->setMinimumWidth(110);
    e->setClearButtonEnabled(true);
    return e;
}

} // namespace

InterfaceLabelsWindow::InterfaceLabelsWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(u("Tsetlm_Form"));
    setWindowTitle(u("设置修改软件界面"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto* note = new QLabel(u("(恢复原来名称，将设置的新名称清空即可)"), this);
    note->setObjectName(u("Label1"));
    note->setStyleSheet(u("color: #b3261e;"));
    layout->addWidget(note);

    // Customer area: the caption the user knows, and the setlm field it renames.
    const std::pair<const char*, const char*> customer[] = {
        {"客户编号", "客户编号"}, {"发货方式", "发货方式"}, {"送货车牌", "送货车牌"}, {"付款方式", "收款方式"},
        {"送货地址", "送货地址"}, {"联系电话", "联系电话"}, {"手机", "手机"},         {"联系人", "联系人"},
        {"开票方式", "开单人员"}, {"业务员", "业务员"},     {"订单号码", "订单号码"}, {"备注", "客户备注"},
    };
    auto* customerBox = new QGroupBox(u("客户资料栏目："), this);
    customerBox->setObjectName(u("GroupBox1"));
    auto* cg = new QGridLayout(customerBox);
    cg->setHorizontalSpacing(8);
    cg->setVerticalSpacing(6);
    // Rounds up so that the last, partly filled block still fits: 12 fields give (12 + 2) / 3 = 4
    // rows.
    const int customerRows = (int(std::size(customer)) + Columns - 1) / Columns;
    for (int c = 0; c < Columns; ++c) {
        cg->addWidget(heading(customerBox), 0, c * 3 + 1);
        // The gap belongs to the block on the left, hence - 1: columns 2 and 5. The first block
        // has none before it.
        if (c > 0)
            cg->setColumnMinimumWidth(c * 3 - 1, 18);
    }
    for (int i = 0; i < int(std::size(customer)); ++i) {
        // The setlm name, not the caption, is the key throughout; the box captioned 付款方式 edits
        // 收款方式.
        const QString field = u(customer[i].second);
        auto* label = new QLabel(u(customer[i].first), customerBox);
        auto* edit = nameBox(field, customerBox);
        label->setBuddy(edit);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_names.insert(field, edit);
        // Fills downwards, block by block, below the heading in row 0. With 4 rows, i = 5 lands in
        // row 1 + 1 = 2 and column 1 * 3 = 3.
        const int row = 1 + i % customerRows, col = (i / customerRows) * 3;
        cg->addWidget(label, row, col);
        cg->addWidget(edit, row, col + 1);
        // The lambda keeps its own copy of field, since the loop variable is gone by the time the
        // user types.
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) { m_labels.setName(field, t); });
    }
    layout->addWidget(customerBox);

    // Line columns: the check box caption and the column it governs.
    const std::pair<const char*, const char*> line[] = {
        {"采购单号", "采购单号"}, {"产品编号/条码", "商品编号"},
        {"品名", "名称"},         {"规格型号", "规格型号"},
        {"单位", "单位"},         {"数量", "数量"},
        {"单价", "售价"},         {"散数", "散数"},
        {"散数单价", "散数单价"}, {"折扣", "折扣"},
        {"税率", "税率"},         {"含税单价", "含税单价"},
        {"税额", "税额"},         {"金额", "金额"},
        {"产地", "产地"},         {"类别", "类别"},
        {"备注", "备注"},
    };
    auto* lineBox = new QGroupBox(u("送货商品表格栏目：(不需要显示的栏目，取消选择，按确定即可)"), this);
    lineBox->setObjectName(u("GroupBox2"));
    auto* lg = new QGridLayout(lineBox);
    lg->setHorizontalSpacing(8);
    lg->setVerticalSpacing(6);
    // 17 columns give (17 + 2) / 3 = 6 rows, so the third block has 5 entries.
    const int lineRows = (int(std::size(line)) + Columns - 1) / Columns;
    for (int c = 0; c < Columns; ++c) {
        lg->addWidget(heading(lineBox), 0, c * 3 + 1);
        if (c > 0)
            lg->setColumnMinimumWidth(c * 3 - 1, 18);
    }
    for (int i = 0; i < int(std::size(line)); ++i) {
        const QString field = u(line[i].second);
        auto* box = new QCheckBox(u(line[i].first), lineBox);
        box->setObjectName(field);
        // The check box bears the column's own name and the edit the name with "s", matching the
        // two setlm fields.
        auto* edit = nameBox(InterfaceLabels::titleField(field), lineBox);
        m_shown.insert(field, box);
        m_titles.insert(field, edit);
        const int row = 1 + i % lineRows, col = (i / lineRows) * 3;
        lg->addWidget(box, row, col);
        lg->addWidget(edit, row, col + 1);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { m_labels.setShown(field, on); });
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) { m_labels.setTitle(field, t); });
    }
    // Spare width goes to the edit columns 1, 4 and 7; captions and gaps keep their size.
    for (QGridLayout* g : {cg, lg})
        for (int c = 0; c < Columns; ++c)
            g->setColumnStretch(c * 3 + 1, 1);
    layout->addWidget(lineBox);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(u("确定 &T"), this);
    ok->setObjectName(u("Button1"));
    auto* close = new QPushButton(u("关闭 &X"), this);
    close->setObjectName(u("Button2"));
    for (QPushButton* b : {ok, close}) {
        // Push buttons in a QDialog are auto-default, so Enter in a text box would otherwise press
        // one of them and save or close.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &InterfaceLabelsWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void InterfaceLabelsWindow::showEvent(QShowEvent* event)
{
    // The row is read once; later showings go on from the edits not yet written.
    if (!m_read) {
        m_labels = InterfaceLabels::load(m_db);
        m_read = true;
    }
    // Runs before the base class handler, on every show event; refilling from m_labels loses
    // nothing because edits are already there.
    showPending();
    QDialog::showEvent(event);
}

void InterfaceLabelsWindow::showPending()
{
    // setText emits textChanged when the text differs, which stores the displayed text in m_labels
    // again; the loop walks the window's own hash, so that does not disturb it.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        it.value()->setText(m_labels.name(it.key()));
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        // Keeps setChecked from sending toggled, so filling in the box does not write to m_labels.
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(m_labels.isShown(it.key()));
    }
    for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
        it.value()->setText(m_labels.title(it.key()));
}

void InterfaceLabelsWindow::save()
{
    // Saving before the first showing reads the row first; otherwise the defaults in m_labels
    // would overwrite the stored names.
    if (!m_read) {
        m_labels = InterfaceLabels::load(m_db);
        m_read = true;
    }
    m_labels.save(m_db);
    // Comes after the write, so a receiver that reads setlm finds the new values.
    emit saved(m_labels);
    Prompter::current().succeed(u("设置已经保存！"));
}

} // namespace ostrel
