/*
 * Shows a tick box for each column of a bound grid and applies the ticks to that grid on
 * acceptance. Both bind() overloads turn the columns into the same records, each with a callback
 * that shows or hides its column, so the rest of the dialog need not know the kind of grid.
 * m_columns and m_boxes run in parallel: fill() rebuilds them together and accept() pairs them by
 * index. The callbacks hold plain pointers, so the grid must still exist when the dialog is
 * accepted.
 */
#include "widgets/ColumnChoiceDialog.h"

#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

ColumnChoiceDialog::ColumnChoiceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("选择打印栏目"));

    auto* group = new QGroupBox(QStringLiteral("选中要打印的内容"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Created without a parent; the scroll area takes ownership in setWidget().
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("CheckListBox1"));
    m_grid = new QGridLayout(inner);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_grid->setHorizontalSpacing(24);
    auto* scroll = new QScrollArea(group);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(scroll);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &ColumnChoiceDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ColumnChoiceDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(360, 380);
}

// Walks the header by visual position and keeps the model's column number in the callback. If
// column 3 was dragged to the front, visual 0 gives c = 3, so its box comes first and still
// switches column 3. Without a model the list is empty and earlier boxes are removed.
void ColumnChoiceDialog::bind(QTableView* view)
{
    QList<Column> columns;
    QHeaderView* header = view->horizontalHeader();
    const QAbstractItemModel* model = view->model();
    if (model) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            columns.append({model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), !view->isColumnHidden(c),
                            [view, c](bool on) { view->setColumnHidden(c, !on); }});
        }
    }
    fill(columns);
}

// The callback keeps the field name rather than a number, so it still finds its column if the
// columns are renumbered before the dialog is accepted.
void ColumnChoiceDialog::bind(DataGrid* grid)
{
    // Through the grid, so its own column set-up keeps the choice.
    QList<Column> columns;
    QTableView* view = grid->view();
    QHeaderView* header = view->horizontalHeader();
    if (view->model()) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const QString field = grid->fieldName(header->logicalIndex(visual));
            columns.append({grid->columnTitle(field), grid->isColumnVisible(field),
                            [grid, field](bool on) { grid->setColumnVisible(field, on); }});
        }
    }
    fill(columns);
}

void ColumnChoiceDialog::fill(const QList<Column>& columns)
{
    // Deleting a box also takes it out of the layout, so the dialog can be bound again to another
    // grid.
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_columns = columns;
    // Two columns of ticks, filled down the first, then the second.
    const int perColumn = (int(columns.size()) + 1) / 2;
    // With five columns perColumn is 3: indexes 0 to 2 fill rows 0 to 2 on the left, 3 and 4 fill
    // rows 0 and 1 on the right.
    for (int i = 0; i < columns.size(); ++i) {
        auto* box = new QCheckBox(columns[i].title);
        box->setChecked(columns[i].visible);
        m_grid->addWidget(box, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
        m_boxes.append(box);
    }
}

QStringList ColumnChoiceDialog::titles() const
{
    QStringList t;
    for (const Column& c : m_columns)
        t << c.title;
    return t;
}

// Changes the box only; the grid follows in accept(). When two columns share a title, the first
// one is taken.
bool ColumnChoiceDialog::setTicked(const QString& title, bool ticked)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].title == title) {
            m_boxes[i]->setChecked(ticked);
            return true;
        }
    }
    return false;
}

// The callbacks run for unchanged columns too, and before the base call, so the grid is up to date
// by the time the accepted signal is sent.
void ColumnChoiceDialog::accept()
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].show(m_boxes[i]->isChecked());
    QDialog::accept();
}

} // namespace ostrel
