/*
 * Builds the system settings dialog and moves values between its widgets and two stores,
 * m_settings for the company record and m_lists for the choice lists with their entries. Each
 * showing reloads a store that has no pending changes and then fills the widgets from it. Edits go
 * back into the store field by field and reach the database later, through writeRecord() for the
 * record and saveLists() for the lists. The flag m_filling is up while the code itself sets
 * widgets, so that their change signals are not taken for edits. Other windows learn of finished
 * work through signals, which are emitted after the step has succeeded.
 */
#include "app/SettingsWindow.h"

#include "app/AppLook.h"
#include "core/NoteNumber.h"
#include "data/DbError.h"
#include "maintenance/ChineseReasons.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// These strings are the field keys handed to m_settings, so they must match the stored field names
// exactly and are not captions to be reworded.
const QString RuleField = QStringLiteral("月天格式");
const QString PrefixField = QStringLiteral("自定格式");
// A true value means the user types the numbers: the box bound to it is captioned as not
// generating them, and applyNumberingEnabled() then disables the rule group.
const QString TypedField = QStringLiteral("是否生成单号");
const QString DecimalsField = QStringLiteral("小数位数");
const QString RemarkField = QStringLiteral("送货单备注");
const QString PrintLogoField = QStringLiteral("是否打印标志");
const QString CustomerField = QStringLiteral("是否显示客户");
const QString FormatField = QStringLiteral("默认格式");

// The logo label is fixed to this size, and showLogo() scales the picture to what is left inside
// it, so a large picture cannot stretch the company group.
const QSize LogoFrame(168, 112);

// Without a buddy the label simply stands alone, since Qt accepts a null one.
QLabel* rightLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Nothing is loaded here. The widgets stay empty until showEvent() loads the stores and calls
// fill(), so a window that is made but not yet shown holds no values from the record.
SettingsWindow::SettingsWindow(Database& db, QWidget* parent) : QDialog(parent), m_settings(db), m_lists(db)
{
    setObjectName(QStringLiteral("Txhdwform"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowIcon(AppLook::programIcon());

    auto* left = new QVBoxLayout;
    left->addWidget(buildCompanyGroup());
    left->addWidget(buildNumberingGroup());
    left->addWidget(buildOptionsGroup());

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(buildListsGroup(), 2);

    auto* ok = namedButton(this, "BitBtn1", QStringLiteral("确定&T"));
    ok->setMinimumWidth(110);
    connect(ok, &QPushButton::clicked, this, &SettingsWindow::confirm);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    resize(1060, 700);
}

// Makes an edit tied to one field in both directions: m_lines lets fill() find it by field, and
// typing goes to m_settings at once. It listens to textEdited, which setText() does not emit, so
// it needs no m_filling guard as the other kinds of widget do.
QLineEdit* SettingsWindow::boundLine(const char* name, const QString& field)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    m_lines.insert(field, e);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& text) { m_settings.setValue(field, text); });
    return e;
}

// Ties a check box to a boolean field, with m_checks serving fill() in the same way as m_lines
// does for the edits. toggled is also emitted by setChecked(), hence the m_filling test.
QCheckBox* SettingsWindow::boundCheck(const char* name, const QString& caption, const QString& field)
{
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    m_checks.insert(field, c);
    // The numbering box is filled like the others but is not connected here, because its click has
    // to write the record at once; numberingClicked() does that.
    if (field != TypedField)
        connect(c, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_filling)
                m_settings.setValue(field, on);
        });
    return c;
}

QGroupBox* SettingsWindow::buildCompanyGroup()
{
    auto* box = new QGroupBox(QStringLiteral("公司资料设置"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int row = 0;
    // One caption and one edit across the three remaining columns. row is captured by reference,
    // so the calls below fill the grid from the top in the order they are written.
    auto wide = [&](const QString& caption, const char* name, const QString& field) {
        QLineEdit* edit = boundLine(name, field);
        grid->addWidget(rightLabel(caption, box, edit), row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    auto pair = [&](const QString& c1, const char* n1, const QString& f1, const QString& c2, const char* n2,
                    const QString& f2) {
        QLineEdit* first = boundLine(n1, f1);
        grid->addWidget(rightLabel(c1, box, first), row, 0);
        grid->addWidget(first, row, 1);
        // An empty second caption leaves the right half of the row free, and n2 is then not read;
        // the QQ row relies on this when it passes a null name.
        if (!c2.isEmpty()) {
            QLineEdit* second = boundLine(n2, f2);
            grid->addWidget(rightLabel(c2, box, second), row, 2);
            grid->addWidget(second, row, 3);
        }
        ++row;
    };
    wide(QStringLiteral("中文名称："), "zwmc", QStringLiteral("中文名称"));
    wide(QStringLiteral("英文名称："), "ywmc", QStringLiteral("英文名称"));
    wide(QStringLiteral("地址："), "gsdz", QStringLiteral("公司地址"));
    pair(QStringLiteral("电话："), "gsdh", QStringLiteral("公司电话"), QStringLiteral("传真："), "gscz",
         QStringLiteral("公司传真"));
    pair(QStringLiteral("网址："), "gswz", QStringLiteral("公司网址"), QStringLiteral("邮箱："), "gsyx",
         QStringLiteral("公司邮箱"));
    pair(QStringLiteral("手机："), "sj", QStringLiteral("手机"), QStringLiteral("联系人："), "lxr",
         QStringLiteral("联系人"));
    pair(QStringLiteral("QQ："), "qq", QStringLiteral("qq"), {}, nullptr, {});
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_logo = new QLabel(box);
    m_logo->setObjectName(QStringLiteral("gstb"));
    m_logo->setFixedSize(LogoFrame);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    m_logo->setStyleSheet(QStringLiteral("QLabel#gstb { background: white; color: #8a9bb0; }"));
    // Made in the order they stand, so Tab goes down the logo column as it is seen.
    QCheckBox* print = boundCheck("dybz", QStringLiteral("打印标志"), PrintLogoField);
    auto* add = namedButton(box, "jrbz", QStringLiteral("加入标志"));
    auto* remove = namedButton(box, "scbz", QStringLiteral("删除标志"));
    connect(add, &QPushButton::clicked, this, &SettingsWindow::addLogo);
    connect(remove, &QPushButton::clicked, this, &SettingsWindow::removeLogo);

    auto* logoColumn = new QVBoxLayout;
    auto* logoTitle = new QHBoxLayout;
    auto* logoLabel = new QLabel(QStringLiteral("标志："), box);
    logoLabel->setBuddy(m_logo);
    logoTitle->addWidget(logoLabel);
    logoTitle->addStretch();
    logoTitle->addWidget(print);
    logoColumn->addLayout(logoTitle);
    logoColumn->addWidget(m_logo, 0, Qt::AlignHCenter);
    auto* logoButtons = new QHBoxLayout;
    logoButtons->addWidget(add);
    logoButtons->addWidget(remove);
    logoColumn->addLayout(logoButtons);
    logoColumn->addStretch();

    auto* layout = new QHBoxLayout(box);
    layout->addLayout(grid, 1);
    layout->addSpacing(8);
    layout->addLayout(logoColumn);
    return box;
}

QWidget* SettingsWindow::buildNumberingGroup()
{
    m_rule = new QGroupBox(QStringLiteral("送货单号生成规则 "), this);
    m_rule->setObjectName(QStringLiteral("dhgz"));
    m_rules = new QButtonGroup(m_rule);
    auto* radios = new QHBoxLayout;
    // The rule's own text serves as button caption and as stored value: a click stores the
    // button's text and fill() checks the button whose text equals the record. Changing a caption
    // alone would break that match.
    const QStringList rules = {NumberingRule::Monthly, NumberingRule::Daily, NumberingRule::CustomPrefix,
                               NumberingRule::Continuous};
    for (int i = 0; i < rules.size(); ++i) {
        auto* r = new QRadioButton(rules[i], m_rule);
        r->setObjectName(QStringLiteral("dhgz%1").arg(i));
        m_rules->addButton(r, i);
        radios->addWidget(r);
        // The prefix edit belongs to the custom rule, so it is put directly behind that radio
        // button while the row is being built.
        if (rules[i] == NumberingRule::CustomPrefix) {
            m_prefix = boundLine("zdgs", PrefixField);
            m_prefix->setMaximumWidth(120);
            m_prefix->setToolTip(QStringLiteral("自定前缀：单号的前缀文字"));
            radios->addWidget(m_prefix);
            radios->addSpacing(10);
        }
    }
    radios->addStretch();
    // idClicked comes from a click and not from setChecked(), so fill() can set the radio buttons
    // without storing a rule.
    connect(m_rules, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.setValue(RuleField, m_rules->button(id)->text()); });

    auto* frame = new QVBoxLayout(m_rule);
    frame->addLayout(radios);

    // The check box sits outside the rule's group: it switches that group on and off.
    auto* holder = new QWidget(this);
    m_typed = boundCheck("sfscdh", QStringLiteral("不自动生成送货单号 (下次登录生效)"), TypedField);
    // clicked rather than toggled: setChecked() in fill() must not start the immediate write in
    // numberingClicked().
    connect(m_typed, &QCheckBox::clicked, this, &SettingsWindow::numberingClicked);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rule);
    layout->addWidget(m_typed);
    return holder;
}

QGroupBox* SettingsWindow::buildOptionsGroup()
{
    auto* box = new QGroupBox(QStringLiteral("功能设置"), this);
    box->setObjectName(QStringLiteral("GroupBox2"));

    m_decimals = new QSpinBox(box);
    m_decimals->setObjectName(QStringLiteral("xsws"));
    // setValue() clamps to this range, so a 0 handed over by fill() would be shown as 1. The
    // m_filling test below keeps such an adjusted number from being stored unasked.
    m_decimals->setRange(1, 8);
    connect(m_decimals, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_filling)
            m_settings.setValue(DecimalsField, n);
    });
    auto* top = new QGridLayout;
    top->addWidget(rightLabel(QStringLiteral("送货单单价显示"), box, m_decimals), 0, 0);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(m_decimals);
    decimals->addWidget(new QLabel(QStringLiteral("位小数"), box));
    decimals->addStretch();
    top->addLayout(decimals, 0, 1);

    // 默认格式: the layout direct print uses, one of the stored layouts.
    m_format = new QComboBox(box);
    m_format->setObjectName(QStringLiteral("mrgs"));
    // The width follows the minimum contents length set next, not the longest layout name, so a
    // long name does not widen the window.
    m_format->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_format->setMinimumContentsLength(8);
    // clear() and addItems() in fill() also change the current text. Without the guard, refilling
    // the list would overwrite the stored default layout with a passing value.
    connect(m_format, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_filling)
            m_settings.setValue(FormatField, name);
    });
    top->addWidget(rightLabel(QStringLiteral("默认打印格式"), box, m_format), 0, 2);
    top->addWidget(m_format, 0, 3);

    QLineEdit* issuer = boundLine("kdr", QStringLiteral("开单人"));
    top->addWidget(rightLabel(QStringLiteral("开单人"), box, issuer), 1, 0);
    top->addWidget(issuer, 1, 1);
    QLineEdit* deliverer = boundLine("shr", QStringLiteral("送货人"));
    top->addWidget(rightLabel(QStringLiteral("送货人"), box, deliverer), 1, 2);
    top->addWidget(deliverer, 1, 3);
    m_remark = new QPlainTextEdit(box);
    m_remark->setObjectName(QStringLiteral("shdbz"));
    m_remark->setFixedHeight(56);
    // Tab moves on to the next field here instead of being typed into the remark.
    m_remark->setTabChangesFocus(true);
    // QPlainTextEdit emits textChanged for setPlainText() as well, so this needs the guard that
    // the line edits can do without.
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_settings.setValue(RemarkField, m_remark->toPlainText());
    });
    auto* remarkLabel = rightLabel(QStringLiteral("送货单备注"), box, m_remark);
    remarkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(remarkLabel, 2, 0);
    top->addWidget(m_remark, 2, 1, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    // Each row holds object name, caption and field key. A plain yes/no option can be added here
    // alone, as boundCheck() takes care of filling and storing it.
    const QList<std::tuple<const char*, QString, QString>> checks = {
        {"sfsc", QStringLiteral("是否自动清除客户送货产品清单"), QStringLiteral("是否删除")},
        {"dyyhm", QStringLiteral("登录用户名为开单人"), QStringLiteral("打印用户名")},
        {"bxsdj", QStringLiteral("开单员不显示产品进价"), QStringLiteral("不显示单价")},
        {"bzzt", QStringLiteral("显示标准主题界面(下次登录生效)"), QStringLiteral("标准主题")},
        {"zjjh", QStringLiteral("自动追加进货新产品到产品资料"), QStringLiteral("是否追加进货商品")},
        {"zjsh", QStringLiteral("自动追加送货新产品到产品资料"), QStringLiteral("是否追加")},
        {"xskh", QStringLiteral("主画面显示客户详细资料"), CustomerField},
        {"dyqk", QStringLiteral("送货单打印上次欠款和累计欠款"), QStringLiteral("打印欠款")},
    };
    auto* options = new QGridLayout;
    // Two options to a row, filled from left to right: index 5 goes to row 5 / 2 = 2 and column 5
    // % 2 = 1.
    for (int i = 0; i < checks.size(); ++i) {
        const auto& [name, caption, field] = checks[i];
        options->addWidget(boundCheck(name, caption, field), i / 2, i % 2);
    }

    // This edit is bound to no field. Its text is read when correctCounter() runs, and neither
    // fill() nor the OK button touches it.
    m_counter = new QLineEdit(box);
    m_counter->setObjectName(QStringLiteral("eno"));
    m_counter->setMaximumWidth(90);
    m_counter->setPlaceholderText(QStringLiteral("如 0057"));
    auto* change = namedButton(box, "BitBtn3", QStringLiteral("修改"));
    connect(change, &QPushButton::clicked, this, &SettingsWindow::correctCounter);
    connect(m_counter, &QLineEdit::returnPressed, this, &SettingsWindow::correctCounter);
    auto* counter = new QHBoxLayout;
    auto* counterLabel = new QLabel(QStringLiteral("输入最大送货单号(后4位)"), box);
    counterLabel->setBuddy(m_counter);
    counter->addWidget(counterLabel);
    counter->addWidget(m_counter);
    counter->addWidget(change);
    counter->addStretch();
    auto* note = new QLabel(QStringLiteral("(说明：如因电脑日期不对引起单号重复，\n"
                                           "      可以在此修改，下一张送货单从所填单号加1开始。)"),
                            box);
    note->setObjectName(QStringLiteral("Label19"));
    note->setStyleSheet(QStringLiteral("color: #a03020;"));

    auto* reset = namedButton(box, "BitBtn2", QStringLiteral("系统初始化"));
    reset->setStyleSheet(QStringLiteral("QPushButton { color: #b3261e; }"));
    connect(reset, &QPushButton::clicked, this, &SettingsWindow::resetSystem);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(note, 1);
    lastRow->addWidget(reset, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addLayout(counter);
    layout->addLayout(lastRow);
    return box;
}

QGroupBox* SettingsWindow::buildListsGroup()
{
    auto* box = new QGroupBox(QStringLiteral("选择资料设置"), this);
    box->setObjectName(QStringLiteral("GroupBox3"));

    m_listGrid = new DataGrid(box);
    m_listGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_listGrid->setModel(m_lists.lists());
    m_listGrid->setColumns({{.field = QStringLiteral("资料类别"), .title = QStringLiteral("项目")}});
    m_listGrid->setSortMode(DataGrid::SortMode::None);
    // This grid inserts new rows itself, while the entry grid below only signals the wish, because
    // a new entry has to go through addEntry(), which can refuse it.
    m_listGrid->setAppendMode(DataGrid::AppendMode::InsertRows);
    m_listGrid->setFooterVisible(false);
    m_listGrid->view()->horizontalHeader()->setStretchLastSection(true);
    auto* listMenu = new QMenu(m_listGrid);
    listMenu->setObjectName(QStringLiteral("PopupMenu2"));
    listMenu->addAction(QStringLiteral("增加项目"), this, [this] {
        // The new row must be made current before edit(), which opens the editor on the current
        // index.
        const int row = m_lists.addList();
        m_listGrid->setCurrentCell(row, 0);
        m_listGrid->setFocus();
        m_listGrid->view()->edit(m_listGrid->view()->currentIndex());
    });
    listMenu->addAction(QStringLiteral("删除项目"), this, [this] {
        const int row = m_listGrid->currentRow();
        if (row < 0)
            return;
        // The name is read before the removal because the question has to show it.
        const QString name = m_lists.lists()->value(row, QStringLiteral("资料类别")).toString();
        if (!Prompter::current().confirm(
                QStringLiteral("您确定要删除项目“%1”吗?（保存后生效，它的选择项不再出现）").arg(name)))
            return;
        try {
            m_lists.removeList(row);
        } catch (const DbError& e) {
            Prompter::current().message(QStringLiteral("信息"), QStringLiteral("数据保存不成功！\n") + e.message(),
                                        Prompter::Icon::None);
            return;
        }
        // Removing a row can leave the grid's current row out of step with the store, so the
        // highlight is set again from m_lists.
        showChosenList();
    });
    m_listGrid->setRowMenu(listMenu);
    connect(m_listGrid, &DataGrid::currentCellChanged, this, [this](int row, int) {
        // Skips the moves made by showChosenList(), a move within the row that is already chosen,
        // such as to another column, and the loss of a current row (-1).
        if (m_filling || row == m_lists.chosenList() || row < 0)
            return;
        try {
            m_lists.chooseList(row);
        } catch (const DbError& e) {
            Prompter::current().message(QStringLiteral("信息"), QStringLiteral("数据保存不成功！\n") + e.message(),
                                        Prompter::Icon::None);
            // When the change of list fails, the highlight returns to the list m_lists still
            // reports as chosen, so both grids keep showing the same list.
            showChosenList();
        }
    });

    m_entryGrid = new DataGrid(box);
    m_entryGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_entryGrid->setModel(m_lists.entries());
    m_entryGrid->setColumns({{.field = QStringLiteral("名称"), .title = QStringLiteral("名称")}});
    m_entryGrid->setSortMode(DataGrid::SortMode::None);
    m_entryGrid->setAppendMode(DataGrid::AppendMode::Signal);
    m_entryGrid->setFooterVisible(false);
    m_entryGrid->view()->horizontalHeader()->setStretchLastSection(true);
    connect(m_entryGrid, &DataGrid::appendRequested, this, &SettingsWindow::addEntry);
    auto* entryMenu = new QMenu(m_entryGrid);
    entryMenu->setObjectName(QStringLiteral("PopupMenu1"));
    entryMenu->addAction(QStringLiteral("增加"), this, &SettingsWindow::addEntry)->setObjectName(QStringLiteral("N1"));
    entryMenu
        ->addAction(QStringLiteral("修改"), this,
                    [this] {
                        // Unlike editEntry(), the menu does not fall back to the first entry:
                        // without a current row it does nothing.
                        if (m_entryGrid->currentRow() < 0)
                            return;
                        m_entryGrid->setFocus();
                        m_entryGrid->view()->edit(m_entryGrid->view()->currentIndex());
                    })
        ->setObjectName(QStringLiteral("N2"));
    entryMenu->addAction(QStringLiteral("删除"), this, &SettingsWindow::deleteEntry)
        ->setObjectName(QStringLiteral("N3"));
    m_entryGrid->setRowMenu(entryMenu);

    auto* grids = new QHBoxLayout;
    grids->addWidget(m_listGrid, 2);
    grids->addWidget(m_entryGrid, 3);

    auto* add = namedButton(box, "BitBtn4", QStringLiteral("增加选择项&A"));
    auto* edit = namedButton(box, "BitBtn5", QStringLiteral("修改&E"));
    auto* remove = namedButton(box, "BitBtn6", QStringLiteral("删除&D"));
    auto* save = namedButton(box, "BitBtn7", QStringLiteral("保存&S"));
    connect(add, &QPushButton::clicked, this, &SettingsWindow::addEntry);
    connect(edit, &QPushButton::clicked, this, &SettingsWindow::editEntry);
    connect(remove, &QPushButton::clicked, this, &SettingsWindow::deleteEntry);
    connect(save, &QPushButton::clicked, this, &SettingsWindow::saveLists);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(edit, 0, 1);
    buttons->addWidget(remove, 1, 0);
    buttons->addWidget(save, 1, 1);

    auto* hint = new QLabel(QStringLiteral("右击“项目”可增加或删除项目；选择项的修改按“保存”写入。"), box);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #66778a;"));

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(grids, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    return box;
}

// The two stores are checked separately, so pending list edits do not stop the company record from
// being refreshed, or the other way round. Loading comes before filling, and both before the base
// class call.
void SettingsWindow::showEvent(QShowEvent* event)
{
    // Changes the user chose not to write stay in the window; otherwise it shows
    // the record as it is now (another window may have written it).
    if (!m_settings.hasPendingChanges())
        m_settings.load();
    if (!m_lists.hasPendingChanges())
        m_lists.load();
    fill();
    showChosenList();
    QDialog::showEvent(event);
}

// Copies the whole record into the widgets. m_filling stays up from the first setter to the last;
// a setter moved outside it would store its value as if the user had entered it.
void SettingsWindow::fill()
{
    m_filling = true;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        it.value()->setText(m_settings.value(it.key()).toString());
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setChecked(m_settings.value(it.key()).toBool());
    const QString rule = m_settings.value(RuleField).toString();
    // An exclusive group refuses to uncheck its checked button. Lifting that for the loop allows a
    // stored rule that matches no caption to leave all buttons unchecked.
    m_rules->setExclusive(false);
    for (QAbstractButton* b : m_rules->buttons())
        b->setChecked(b->text() == rule);
    m_rules->setExclusive(true);
    m_decimals->setValue(m_settings.priceDecimals());
    // Layouts may have been added or removed since the last showing; a default no
    // longer stored stays listed so that it is shown as it is, not changed unasked.
    QStringList formats = m_settings.layoutNames();
    const QString format = m_settings.value(FormatField).toString();
    if (!format.isEmpty() && !formats.contains(format))
        formats.prepend(format);
    m_format->clear();
    m_format->addItems(formats);
    // An empty default selects nothing (-1). Example: a default A with stored layouts B and C
    // gives the list A, B, C and index 0, while a default C gives B, C and index 1.
    m_format->setCurrentIndex(format.isEmpty() ? -1 : int(formats.indexOf(format)));
    m_remark->setPlainText(m_settings.value(RemarkField).toString());
    applyNumberingEnabled(m_settings.value(TypedField).toBool());
    showLogo();
    m_filling = false;
}

void SettingsWindow::showLogo()
{
    const QImage logo = m_settings.logo();
    // Without a logo the label shows a text instead, which also covers the moment after
    // removeLogo().
    if (logo.isNull()) {
        m_logo->setPixmap({});
        m_logo->setText(QStringLiteral("（无标志）"));
        return;
    }
    // Leaves 3 pixels on each side: 168 x 112 becomes 162 x 106. A picture of 400 x 200 is then
    // limited by its width and drawn at 162 x 81.
    const QSize room = m_logo->size() - QSize(6, 6);
    m_logo->setPixmap(QPixmap::fromImage(logo.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Numbers typed by hand need no rule, so the radio buttons and the prefix are switched off
// together. Called with the stored value while filling and after a successful write on a click.
void SettingsWindow::applyNumberingEnabled(bool typedNumbers)
{
    m_rule->setEnabled(!typedNumbers);
    m_prefix->setEnabled(!typedNumbers);
}

// The common way to write the record, for the OK button, for closing and for the numbering box. A
// failure is told to the user here, so callers only have to stop on false; recordWritten goes out
// only when the write succeeded.
bool SettingsWindow::writeRecord()
{
    try {
        m_settings.write();
    } catch (const DbError& e) {
        Prompter::current().refuse(QStringLiteral("系统设置没有保存：") + inChinese(e.message()));
        return false;
    }
    emit recordWritten();
    return true;
}

// Covers the company record alone. Pending list edits are not written by OK; they wait for
// saveLists().
void SettingsWindow::confirm()
{
    if (!writeRecord())
        return;
    accept();
}

// Also reached by Esc and the window's close button, which Qt leads to reject(). The conditions
// run in order: no pending changes closes at once, a declined question closes without writing, and
// only an accepted question tries the write. If that write fails the window stays open, so the
// edits can still be corrected or saved again.
void SettingsWindow::reject()
{
    if (m_settings.hasPendingChanges()
        && Prompter::current().question(QStringLiteral("信息"), QStringLiteral("您修改了这笔记录,要保存吗?"))
        && !writeRecord())
        return;
    QDialog::reject();
}

void SettingsWindow::addLogo()
{
    const QString path = Prompter::current().openFile(
        QStringLiteral("选择标志图片"), {},
        QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // The store answers with the reason for a refusal, and an empty answer means the picture was
    // taken. After a refusal the preview is left as it was.
    if (const QString why = m_settings.setLogoFromFile(path); !why.isEmpty()) {
        Prompter::current().refuse(why);
        return;
    }
    showLogo();
}

void SettingsWindow::removeLogo()
{
    m_settings.clearLogo();
    showLogo();
}

// Takes effect without waiting for OK. writeRecord() writes the record as a whole, so edits
// pending in other fields go with it. If it fails, the rule group is not switched and
// numberingSwitched is not emitted.
void SettingsWindow::numberingClicked()
{
    const bool typed = m_typed->isChecked();
    m_settings.setValue(TypedField, typed);
    if (!writeRecord())
        return;
    applyNumberingEnabled(typed);
    emit numberingSwitched(typed);
}

void SettingsWindow::correctCounter()
{
    // Comes before the correction, so directly connected slots have finished by the time the
    // counter is changed.
    emit entryPageWanted();
    if (const QString why = m_settings.correctCounter(m_counter->text()); !why.isEmpty()) {
        Prompter::current().refuse(why);
        // The refused text is kept and selected, so the next key typed replaces it.
        m_counter->setFocus();
        m_counter->selectAll();
        return;
    }
    emit counterCorrected();
    Prompter::current().message(QStringLiteral("信息"), SystemSettings::counterChangedText(),
                                Prompter::Icon::Information);
}

// The order matters: backup, question, reset. A failed backup ends the whole operation before
// anything is cleared. If the user declines the question, the backup has already been made but the
// reset does not run.
void SettingsWindow::resetSystem()
{
    emit entryPageWanted();
    // The way back is made before the question, so the question can say where it is.
    QString folder;
    QString problem;
    {
        // A range of 0 to 0 shows a busy bar until the first callback supplies the real total.
        QProgressDialog progress(QStringLiteral("系统初始化前正在备份数据…"), QString(), 0, 0, this);
        progress.setWindowTitle(QStringLiteral("系统初始化"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        // Otherwise the window would reset and hide itself on reaching the maximum, although the
        // backup call may not have returned yet.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        problem = m_settings.backupBeforeReset(m_backupRoot, &folder, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            // The backup runs in this thread, so events are handled here to get the bar painted.
            // User input is held back, so that a click cannot start another action in the middle
            // of the backup.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    if (!problem.isEmpty()) {
        Prompter::current().refuse(QStringLiteral("系统初始化前的备份没有完成，没有初始化，资料没有改变：")
                                   + inChinese(problem));
        return;
    }
    if (!Prompter::current().question(QStringLiteral("信息"),
                                      QStringLiteral("您是否确定要进行系统初始化操作，初始化后资料将被清除?\n"
                                                     "现在的数据已备份到“%1”。")
                                          .arg(folder)))
        return;
    try {
        m_settings.resetBusinessData();
    } catch (const DbError& e) {
        Prompter::current().refuse(QStringLiteral("系统初始化没有完成，资料没有改变：") + inChinese(e.message()));
        return;
    }
    // Emitted before the closing message, so directly connected listeners have already reacted
    // while the user is still reading it.
    emit businessDataReset();
    Prompter::current().message(QStringLiteral("信息"), QStringLiteral("系统已初始化！"), Prompter::Icon::Information);
}

// Moves the list grid's highlight to the store's chosen list. The flag keeps this move from coming
// back as a chooseList() call; with no list chosen (negative) the grid is left alone.
void SettingsWindow::showChosenList()
{
    m_filling = true;
    const int chosen = m_lists.chosenList();
    if (chosen >= 0)
        m_listGrid->setCurrentCell(chosen, 0);
    m_filling = false;
}

// Serves the button, the row menu and the grid's append signal. The store can fail with an
// exception, return a negative row when no list is chosen, or return the new row, which is then
// opened for typing.
void SettingsWindow::addEntry()
{
    int row = -1;
    try {
        row = m_lists.addEntry();
    } catch (const DbError& e) {
        Prompter::current().message(QStringLiteral("信息"), QStringLiteral("数据保存不成功！\n") + e.message(),
                                    Prompter::Icon::None);
        return;
    }
    if (row < 0) {
        Prompter::current().refuse(QStringLiteral("请先选择一个项目。"));
        return;
    }
    m_entryGrid->setCurrentCell(row, 0);
    m_entryGrid->setFocus();
    m_entryGrid->view()->edit(m_entryGrid->view()->currentIndex());
}

void SettingsWindow::editEntry()
{
    // With no current entry the button starts on the first one. In an empty grid the row stays
    // negative, so the grid gets the focus but no editor opens.
    if (m_entryGrid->currentRow() < 0 && m_lists.entries()->rowCount() > 0)
        m_entryGrid->setCurrentCell(0, 0);
    m_entryGrid->setFocus();
    if (m_entryGrid->currentRow() >= 0)
        m_entryGrid->view()->edit(m_entryGrid->view()->currentIndex());
}

// Asks no question first, unlike the removal of a whole list.
void SettingsWindow::deleteEntry()
{
    const int row = m_entryGrid->currentRow();
    if (row < 0)
        return;
    m_lists.removeEntry(row);
}

// Entries and lists are saved in separate steps, so a failure of the first does not keep the
// second from being tried, and each failure shows its own message. choiceListsSaved needs both: if
// the entries fail and the lists succeed, it is not emitted.
void SettingsWindow::saveLists()
{
    bool saved = true;
    try {
        m_lists.saveEntries();
    } catch (const DbError&) {
        saved = false;
        Prompter::current().message(QStringLiteral("信息"), QStringLiteral("数据保存不成功！"), Prompter::Icon::None);
    }
    try {
        m_lists.saveLists();
    } catch (const DbError& e) {
        saved = false;
        Prompter::current().message(QStringLiteral("信息"), QStringLiteral("数据保存不成功！\n") + e.message(),
                                    Prompter::Icon::None);
    }
    if (saved)
        emit choiceListsSaved();
}

} // namespace ostrel
