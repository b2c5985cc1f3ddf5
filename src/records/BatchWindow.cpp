/*
 * Builds the batch dialog and turns its buttons into calls on BatchList, which supplies the rows,
 * holds the ticks and carries out the chosen action. Search text and sort requests go straight
 * from the widgets to that list. The confirm button ends in applyChosen, which either hands over
 * to printTicked or asks the user, applies the action and reports the outcome. Printing goes
 * through BatchPrint instead, with the session and printer the window holds at that moment, and
 * the ticks are adjusted afterwards by what was really printed.
 */
#include "records/BatchWindow.h"

#include "records/BatchList.h"
#include "records/StatusLegend.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ostrel {

BatchWindow::BatchWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TpclForm"));
    setWindowTitle(QStringLiteral("批量处理"));
    m_list = new BatchList(db, this);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("LEDIT"));
    m_search->setClearButtonEnabled(true);
    m_all = new QPushButton(QStringLiteral("全选"), this);
    m_all->setObjectName(QStringLiteral("pbtn"));
    // An auto-default button in a dialog is clicked by Enter, so without this Enter in the search
    // box could change the ticks.
    m_all->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("智能查询："), this));
    top->addWidget(m_search, 1);
    top->addWidget(m_all);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("pclgrid"));
    m_grid->setModel(m_list);
    m_grid->setColumns({
        {.field = QStringLiteral("选择"), .sortable = false, .kind = GridColumn::Kind::Tick},
        {.field = QStringLiteral("日期"), .title = QStringLiteral("送货日期"), .width = 120},
        {.field = QStringLiteral("送货单号"), .width = 120},
        {.field = QStringLiteral("客户名称"), .width = 200},
    });
    m_grid->setFooterVisible(false);
    m_grid->setSortMode(DataGrid::SortMode::Signal);
    // The text in model column 1 picks the row colour. It is addressed by position, so this must
    // follow the model's column order.
    m_grid->setRowColorFunction(
        [this](int row) { return StatusLegend::color(m_list->data(m_list->index(row, 1)).toString()); });
    for (const QString& f : BatchList::fields().mid(1))
        m_grid->setColumnReadOnly(f, true);

    auto* choice = new QGroupBox(QStringLiteral("选择"), this);
    choice->setObjectName(QStringLiteral("zt"));
    auto* choices = new QGridLayout(choice);
    m_actions = new QButtonGroup(this);
    const QStringList names = BatchList::actionNames();
    // The button id is the index in actionNames(), and applyChosen casts that id back to
    // BatchList::Action, so the names and the enum must keep the same order. Five buttons fill a
    // row: index 7 lands in row 1, column 2.
    for (int i = 0; i < names.size(); ++i) {
        auto* radio = new QRadioButton(names[i], choice);
        radio->setObjectName(QStringLiteral("zt%1").arg(i));
        m_actions->addButton(radio, i);
        choices->addWidget(radio, i / 5, i % 5);
    }

    auto* ok = new QPushButton(QStringLiteral("确定&P"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭&X"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new StatusLegend(this));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* status = m_status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("  点击栏目标题可以排序"), status));
    status->addWidget(
        new QLabel(QStringLiteral("删除说明：未打印状态送货单才能删除，其它状态送货单需先修改为未打印再删除！"),
                   status),
        1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(choice);
    layout->addLayout(buttons);
    layout->addWidget(status);
    resize(900, 600);

    connect(m_search, &QLineEdit::textChanged, m_list, &BatchList::search);
    connect(m_all, &QPushButton::clicked, this, &BatchWindow::toggleAll);
    connect(ok, &QPushButton::clicked, this, &BatchWindow::applyChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &DataGrid::sortRequested, m_list, &BatchList::sortBy);
}

void BatchWindow::showEvent(QShowEvent* event)
{
    // Runs at each show, so the rows fit the text still standing in the search box from the last
    // time.
    m_list->search(m_search->text());
    QDialog::showEvent(event);
}

void BatchWindow::toggleAll()
{
    // The caption doubles as the toggle state, so its wording here and in the constructor must
    // stay the same. Ticking is limited to notes matching the search text; clearing is not.
    if (m_all->text() == QStringLiteral("全选")) {
        m_all->setText(QStringLiteral("反选"));
        m_list->tickAllMatching(m_search->text());
    } else {
        m_all->setText(QStringLiteral("全选"));
        m_list->clearTicks();
    }
}

void BatchWindow::applyChosen()
{
    const int chosen = m_actions->checkedId();
    if (chosen == int(BatchList::Action::Print)) {
        if (printTicked())
            emit notesChanged();
        return;
    }
    // With no radio button chosen the id is -1, which becomes None, as does an id above Delete.
    // The cast is made only for ids inside that range.
    const auto action =
        chosen < 0 || chosen > int(BatchList::Action::Delete) ? BatchList::Action::None : BatchList::Action(chosen);
    // Asked first, naming how many notes change, unless the rights refuse it anyway.
    if (action != BatchList::Action::None && BatchList::refusalFor(action, m_session).isEmpty()) {
        // Counted before anything is written, so the question can carry the numbers. With ticks
        // but no affected note the question is skipped and apply() still runs, which lets its
        // result text explain the case.
        const BatchList::Plan plan = m_list->plan(action);
        if (plan.ticked == 0) {
            Prompter::current().refuse(BatchList::noTicksText());
            return;
        }
        if (plan.affected > 0 && !Prompter::current().confirm(BatchList::questionText(action, plan)))
            return; // nothing changes; the ticks stay for another choice
    }
    // None and actions the rights refuse skip the questions and arrive here directly, so their
    // message comes from this outcome.
    const BatchList::Outcome outcome = m_list->apply(action, m_session);
    if (!outcome.refusal.isEmpty())
        Prompter::current().refuse(outcome.refusal);
    else if (const QString result = BatchList::resultText(action, outcome); !result.isEmpty())
        Prompter::current().inform(result);
    emit notesChanged();
}

bool BatchWindow::printTicked()
{
    // Taken once, so the sheets question and the run work on the same notes although dialogs open
    // in between.
    const QList<qint64> keys = m_list->tickedKeys();
    if (keys.isEmpty()) {
        Prompter::current().refuse(BatchPrint::noNotesText());
        return false;
    }
    BatchPrint batch(m_db, m_session, m_printer);
    // A default format that cannot print stops everything before the first note.
    if (const QString refusal = batch.check(); !refusal.isEmpty()) {
        Prompter::current().refuse(refusal);
        return false;
    }
    if (!Prompter::current().confirm(
            BatchList::questionText(BatchList::Action::Print, m_list->plan(BatchList::Action::Print))))
        return false;
    if (const QString sheets = batch.sheetsQuestion(keys); !sheets.isEmpty() && !Prompter::current().confirm(sheets))
        return false;

    QProgressDialog progress(QStringLiteral("正在准备打印…"), QStringLiteral("取消&C"), 0, int(keys.size()), this);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowTitle(QStringLiteral("批量打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; it stays until close() below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    m_status->showMessage(QStringLiteral("正在批量打印送货单…"));
    // done counts the notes finished before the current one: with done 2 and total 5 the label
    // names note 3 of 5. Returning false asks the run to stop.
    const BatchPrint::Result r = batch.run(keys, [&](int done, int total, const QString& number) {
        progress.setMaximum(total);
        if (!number.isEmpty())
            progress.setLabelText(
                QStringLiteral("正在打印送货单 %1（第 %2 张，共 %3 张）").arg(number).arg(done + 1).arg(total));
        progress.setValue(done); // a modal progress dialog handles events here, so 取消 is seen
        return !progress.wasCanceled();
    });
    progress.close();

    // Printed notes lose their ticks; a note that failed and those after it keep theirs,
    // so the rest can be printed again once the printer is ready.
    if (r.complete())
        m_list->clearTicks();
    else
        m_list->untick(r.printed);
    // The result stays a while, then the window's own texts come back.
    constexpr int shown = 15000;
    const QString done =
        QStringLiteral("已打印 %1 张送货单，其中 %2 张由未打印改为已打印。").arg(r.printed.size()).arg(r.counted);
    // A refusal shows no count, while an error or a cancel still reports the notes printed before
    // it.
    if (!r.refusal.isEmpty()) {
        m_status->clearMessage();
        Prompter::current().refuse(r.refusal);
    } else if (!r.error.isEmpty()) {
        m_status->showMessage(done, shown);
        Prompter::current().refuse(r.error);
    } else if (r.cancelled) {
        m_status->showMessage(QStringLiteral("批量打印已取消。") + done, shown);
    } else {
        m_status->showMessage(done, shown);
    }
    // True once the run was started, even after an error or a cancel, so applyChosen emits
    // notesChanged for notes printed up to then.
    return true;
}

} // namespace ostrel
