/*
 * Shows a check box for each statement column and passes ticks straight to the shared
 * StatementColumns object. The boxes are created once from the master list and set to the current
 * state whenever the dialog is shown. Writing to the database is a separate step, taken by save(),
 * which also tells listeners that the setting was stored.
 */
#include "reports/summary/StatementColumnsWindow.h"

#include "reports/summary/StatementColumns.h"
#include "widgets/LabelSource.h"
#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

StatementColumnsWindow::StatementColumnsWindow(StatementColumns& columns, QWidget* parent)
    : QDialog(parent), m_columns(columns)
{
    setObjectName(u("TszdylmForm"));
    setWindowTitle(u("设置对账单打印栏目"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* group = new QGroupBox(u("显示的栏目"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    const auto& all = StatementColumns::columns();
    const int perColumn = 6;
    for (int i = 0; i < all.size(); ++i) {
        const StatementColumns::Column& c = all[i];
        auto* box = new QCheckBox(c.caption, group);
        box->setObjectName(c.setting);
        m_boxes.insert(c.setting, box);
        // Fills downwards, six to a column: box 7, counting from 0, lands in row 1 of column 1,
        // and the eighteen boxes make three full columns.
        grid->addWidget(box, i % perColumn, i / perColumn);
        const QString setting = c.setting;
        connect(box, &QCheckBox::toggled, this, [this, setting](bool on) { m_columns.setShown(setting, on); });
    }
    layout->addWidget(group);

    auto* note = new QLabel(u("说明：不需要打印的栏目，取消选择，按确定即可。"), this);
    note->setObjectName(u("Label1"));
    note->setStyleSheet(u("color: #1f4e8c;"));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(u("确定 &T"), this);
    ok->setObjectName(u("Button1"));
    auto* close = new QPushButton(u("关闭 &X"), this);
    close->setObjectName(u("Button2"));
    for (QPushButton* b : {ok, close}) {
        // Push buttons in a dialog are auto-default unless told otherwise; turning it off keeps
        // Enter from pressing one of them by accident.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &StatementColumnsWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The captions carry the names given to the columns they govern.
    LabelSource::askFor(this);
}

void StatementColumnsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A box that changes here fires toggled and calls setShown() with the value just read, so
    // refreshing the ticks does not alter the setting.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(m_columns.isShown(it.key()));
}

void StatementColumnsWindow::save()
{
    m_columns.save();
    // Sent after the write and before the message, so directly connected listeners have already
    // acted when the user is told.
    emit saved();
    Prompter::current().inform(u("设置已经保存！"));
}

} // namespace ostrel
