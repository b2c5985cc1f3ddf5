/*
 * Collects the fields of a new customer and adds it through CustomerBook beside or below the
 * selected one. The caller runs prepare before each exec and reads addedPsid afterwards; a value
 * other than 0 means a customer was added. A refused or incomplete entry keeps the dialog open
 * with its text intact.
 */
#include "masterdata/NewCustomerDialog.h"

#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

NewCustomerDialog::NewCustomerDialog(Database& db, QWidget* parent) : QDialog(parent), m_book(db)
{
    setObjectName(QStringLiteral("TAcustform"));
    setWindowTitle(QStringLiteral("新建客户"));
    setModal(true);

    auto* form = new QFormLayout;
    // The order is binding: confirm reads the boxes by position, 0 for the code up to 6 for the
    // remark, and Enter moves through them in the same sequence.
    const QList<std::pair<const char*, QString>> boxes = {
        {"khno", QStringLiteral("客户编号")}, {"khmc", QStringLiteral("客户名称")},
        {"shdz", QStringLiteral("送货地址")}, {"lxdh", QStringLiteral("联系电话")},
        {"sj", QStringLiteral("手机")},       {"lxr", QStringLiteral("联系人")},
        {"bz", QStringLiteral("备注")}};
    for (const auto& [name, caption] : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(280);
        // Lets eventFilter see Enter before the box does.
        edit->installEventFilter(this);
        form->addRow(caption, edit);
        m_edits << edit;
    }
    m_edits[1]->setMaxLength(255);
    m_hidePrices = new QCheckBox(QStringLiteral("不打印单价、金额"), this);
    m_hidePrices->setObjectName(QStringLiteral("dj"));
    form->addRow(QString(), m_hidePrices);
    // Never shown; it only carries the mode letter that prepare sets.
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("sx"));
    m_mode->hide();

    auto* ok = new QPushButton(QStringLiteral("确定&T"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // Without autoDefault the dialog does not pick this button as the one that Enter presses.
    ok->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭&X"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Ties the window to the layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &NewCustomerDialog::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void NewCustomerDialog::prepare(CustomerBook::Place place, std::optional<qint64> selected)
{
    m_place = place;
    m_selected = selected;
    // Cleared so that a cancelled run does not report the customer added in an earlier one.
    m_added = 0;
    m_mode->setText(place == CustomerBook::Place::Child ? QStringLiteral("x") : QStringLiteral("s"));
    setWindowTitle(place == CustomerBook::Place::Child ? QStringLiteral("新建客户（下级客户）")
                                                       : QStringLiteral("新建客户"));
    for (QLineEdit* e : std::as_const(m_edits))
        e->clear();
    // Focus starts in the name box, not the code box above it.
    m_edits[1]->setFocus();
}

bool NewCustomerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter acts like Tab. From the last box focus passes to the check box, which has no
            // filter. Returning true stops the key there, so it cannot also trigger a dialog
            // action.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewCustomerDialog::confirm()
{
    CustomerBook::Fields f;
    f.code = m_edits[0]->text();
    f.name = m_edits[1]->text();
    f.address = m_edits[2]->text();
    f.phone = m_edits[3]->text();
    f.mobile = m_edits[4]->text();
    f.contact = m_edits[5]->text();
    f.remark = m_edits[6]->text();
    f.hidePrices = m_hidePrices->isChecked();
    const CustomerBook::Outcome out = m_book.add(m_place, m_selected, f);
    // The entries stay in the boxes, so the user can correct the name and confirm again.
    if (!out.refusal.isEmpty()) {
        Prompter::current().refuse(out.refusal);
        m_edits[1]->setFocus();
        return;
    }
    if (!out.done()) { // an empty name: nothing to add, the dialog stays
        m_edits[1]->setFocus();
        return;
    }
    // Set before accept, because the caller reads it as soon as exec returns.
    m_added = out.psid;
    accept();
}

} // namespace ostrel
