/*
 * Shows a UserList as a grid beside one set of entry fields: what the user types goes straight
 * into the list's row and is echoed into the grid, and saveUsers() has the list write it all. The
 * grid's current row is the one link between fields and list, so grid row i has to stay list row
 * i; fillGrid() restores that after rows are added or removed. Refills by the program are told
 * apart from user input by m_filling and by listening to textEdited and activated. Fields open for
 * typing in addUser() and editUser(), and close again on a cell change or a successful save.
 */
#include "app/UserWindow.h"

#include "app/AppLook.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ostrel {

UserWindow::UserWindow(Database& db, const Session& session, QWidget* parent) : QDialog(parent), m_list(db, session)
{
    setObjectName(QStringLiteral("TepassForm"));
    setWindowTitle(QStringLiteral("增加用户、设置权限、密码"));
    setWindowIcon(AppLook::programIcon());

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("yhedit"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("mmedit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_job = new QLineEdit(this);
    m_job->setObjectName(QStringLiteral("zwedit"));
    m_right = new QComboBox(this);
    m_right->setObjectName(QStringLiteral("qxedit"));
    // The first choice doubles as the fallback that showCurrent() selects when a row's right is
    // not among the choices.
    m_right->addItems(UserList::rightChoices());
    m_jobLabel = new QLabel(QStringLiteral("职务："), this);
    m_jobLabel->setObjectName(QStringLiteral("zwlab"));
    m_rightLabel = new QLabel(QStringLiteral("权限："), this);
    m_rightLabel->setObjectName(QStringLiteral("qxlab"));
    auto* note = new QLabel(QStringLiteral("(管理权限可以操作所有功能)"), this);
    note->setStyleSheet(QStringLiteral("color: #a03020;"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户："), this), 0, 0, Qt::AlignRight);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0, Qt::AlignRight);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(m_jobLabel, 2, 0, Qt::AlignRight);
    fields->addWidget(m_job, 2, 1);
    fields->addWidget(m_rightLabel, 3, 0, Qt::AlignRight);
    fields->addWidget(m_right, 3, 1);
    fields->addWidget(note, 4, 0, 1, 2);
    fields->setRowStretch(5, 1);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("用户"), QStringLiteral("职务"), QStringLiteral("权限")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setMinimumWidth(320);

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default from the start, so Enter in a line edit would
        // otherwise press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_add = makeButton("BitBtn1", QStringLiteral("&A增加"));
    auto* edit = makeButton("BitBtn2", QStringLiteral("&E修改"));
    auto* save = makeButton("BitBtn3", QStringLiteral("&S保存"));
    m_delete = makeButton("BitBtn4", QStringLiteral("&D删除"));
    auto* close = makeButton("BitBtn5", QStringLiteral("&X关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_add, edit, save, m_delete, close})
        buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 0);
    top->addWidget(m_grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(640, 320);

    // Decided once, from the session the list was built with. Hiding is for the eye; the list
    // checks the right itself, and append() answers -1 to a user who may not add.
    const bool managing = m_list.managing();
    for (QWidget* w : std::initializer_list<QWidget*>{m_job, m_jobLabel, m_right, m_rightLabel, m_add, m_delete})
        w->setVisible(managing);

    connect(m_add, &QPushButton::clicked, this, &UserWindow::addUser);
    connect(edit, &QPushButton::clicked, this, &UserWindow::editUser);
    connect(save, &QPushButton::clicked, this, &UserWindow::saveUsers);
    connect(m_delete, &QPushButton::clicked, this, &UserWindow::deleteUser);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Leaving a cell ends editing, even for another column of the same row, so typing cannot run
    // on into a row the user merely clicked. While fillGrid() works, the signal is ignored because
    // grid and list may not match yet.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling) {
            setEditing(false);
            showCurrent();
        }
    });
    // The grid follows only when the list took the change, so it keeps showing what the list
    // holds.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_list.setName(current(), text))
            m_grid->item(current(), 0)->setText(text);
    });
    // textEdited is not sent by clear() in showCurrent(), so walking through the rows leaves their
    // passwords alone.
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_list.setPassword(current(), text); });
    connect(m_job, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_list.setJob(current(), text))
            m_grid->item(current(), 1)->setText(text);
    });
    // activated reports a choice by the user, not the setCurrentIndex() calls made here or in
    // showCurrent(). The refusal is asked for before setRight(), whose plain false could not say
    // why.
    connect(m_right, &QComboBox::activated, this, [this](int index) {
        const QString right = m_right->itemText(index);
        if (const QString refusal = m_list.rightRefusal(current(), right); !refusal.isEmpty()) {
            Prompter::current().refuse(refusal);
            m_right->setCurrentIndex(qMax(0, m_right->findText(m_list.row(current()).right))); // the right it keeps
            return;
        }
        if (m_list.setRight(current(), right))
            m_grid->item(current(), 2)->setText(right);
    });
    setEditing(false);
}

void UserWindow::showEvent(QShowEvent* event)
{
    // The list is read on the first showing; pending changes survive closing.
    if (!m_loaded) {
        m_list.load();
        // Set after load() returns, so a load that throws is tried again at the next showing.
        m_loaded = true;
        fillGrid();
    }
    QDialog::showEvent(event);
}

int UserWindow::current() const
{
    return m_grid->currentRow();
}

void UserWindow::fillGrid()
{
    // setRowCount(), setItem() and setCurrentCell() run while the rows are half replaced; with the
    // flag up the fields are refreshed once, at the end, from a complete grid.
    m_filling = true;
    // Read before setRowCount(), which can move the current row. With row 4 of five current and
    // one row deleted, qMin(4, 3) selects row 3; with no current row (-1) the first row is taken.
    const int keep = qMax(0, current());
    m_grid->setRowCount(m_list.count());
    for (int i = 0; i < m_list.count(); ++i) {
        const UserList::Row& r = m_list.row(i);
        // The table owns its items and deletes the one that setItem() replaces.
        m_grid->setItem(i, 0, new QTableWidgetItem(r.name));
        m_grid->setItem(i, 1, new QTableWidgetItem(r.job));
        m_grid->setItem(i, 2, new QTableWidgetItem(r.right));
    }
    if (m_list.count() > 0)
        m_grid->setCurrentCell(qMin(keep, m_list.count() - 1), 0);
    m_filling = false;
    showCurrent();
}

void UserWindow::showCurrent()
{
    // Without a current row the fields are filled from an empty Row, which blanks them. Setting
    // the texts here does not send textEdited, so nothing flows back into the list.
    const int i = current();
    const bool has = i >= 0 && i < m_list.count();
    const UserList::Row empty;
    const UserList::Row& r = has ? m_list.row(i) : empty;
    m_name->setText(r.name);
    // A password is not shown, not even its length; the placeholder tells whether one is stored.
    m_password->clear();
    m_password->setPlaceholderText(r.hasPassword ? QStringLiteral("（已设密码，不改请留空）") : QString());
    m_job->setText(r.job);
    m_right->setCurrentIndex(qMax(0, m_right->findText(r.right)));
}

void UserWindow::setEditing(bool editing)
{
    for (QLineEdit* e : {m_name, m_password, m_job})
        e->setReadOnly(!editing);
    // A combo box has no read-only mode, so it is disabled instead.
    m_right->setEnabled(editing);
}

void UserWindow::addUser()
{
    const int i = m_list.append();
    if (i < 0)
        return;
    // The new row must exist in the grid before it can be made current. That move sends
    // currentCellChanged, which closes the fields, so setEditing(true) has to come after it.
    fillGrid();
    m_grid->setCurrentCell(i, 0);
    setEditing(true);
    m_name->setFocus();
}

void UserWindow::editUser()
{
    if (current() < 0)
        return;
    setEditing(true);
    m_name->setFocus();
}

void UserWindow::saveUsers()
{
    const QString problem = m_list.save();
    // On a refusal the fields and the grid stay as they are, so the user can correct the entry and
    // save again.
    if (!problem.isEmpty()) {
        Prompter::current().refuse(problem);
        return;
    }
    setEditing(false);
    fillGrid();
    Prompter::current().succeed(QStringLiteral("资料已保存!"));
}

void UserWindow::deleteUser()
{
    if (current() < 0)
        return;
    // Asked before the confirmation, so the user does not confirm a deletion that is then turned
    // down.
    if (const QString refusal = m_list.removeRefusal(current()); !refusal.isEmpty()) {
        Prompter::current().refuse(refusal);
        return;
    }
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除这笔用户记录吗?")))
        return;
    // This takes the row out of the list; the database follows at the next save. The same index
    // stays current afterwards, so the next user moves up into the selection.
    m_list.remove(current());
    fillGrid();
}

} // namespace ostrel
