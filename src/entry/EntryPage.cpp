#include "entry/EntryPage.h"

#include "core/ChineseAmount.h"
#include "core/Money.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "entry/NoteSaver.h"
#include "printing/FormatWindow.h"
#include "printing/NotePrinter.h"
#include "printing/PrinterSettings.h"
#include "report/Report.h"
#include "report/ReportOutput.h"
#include "report/ui/ReportPreview.h"
#include "entry/OrderPickWindow.h"
#include "entry/ProductPickWindow.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}
} // namespace

EntryPage::EntryPage(Database& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("entryPage"));
    m_lines = new WorkingLines(db, this);

    auto* top = new QHBoxLayout;
    top->addWidget(buildCustomerPanel(), 3);
    top->addWidget(buildHeaderPanel(), 2);

    buildGrid();

    m_capitals = new QLineEdit(this);
    m_capitals->setObjectName(QStringLiteral("jedx"));
    QFont big = m_capitals->font();
    big.setPointSizeF(big.pointSizeF() * 1.15);
    big.setBold(true);
    m_capitals->setFont(big);
    m_capitals->setStyleSheet(QStringLiteral("color: #b3261e;"));
    auto* saveLater = new QPushButton(QStringLiteral("以后打印&K"), this);
    saveLater->setObjectName(QStringLiteral("BitBtn19"));
    saveLater->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("金额(大写)："), this));
    bottom->addWidget(m_capitals, 1);
    auto* clearNote = new QLabel(QStringLiteral("(送货产品清单可设置自动清除)"), this);
    clearNote->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    bottom->addWidget(clearNote);
    bottom->addSpacing(16);
    bottom->addWidget(saveLater);
    auto* print = new QPushButton(QStringLiteral("送货单直接打印&Y"), this);
    print->setObjectName(QStringLiteral("BitBtn10"));
    print->setToolTip(QStringLiteral("按 系统设置 默认送货单格式 直接打印 送货单"));
    print->setAutoDefault(false);
    bottom->addWidget(print);
    auto* previewPrintButton = new QPushButton(QStringLiteral("送货单预览打印&V"), this);
    previewPrintButton->setObjectName(QStringLiteral("BitBtn18"));
    previewPrintButton->setToolTip(QStringLiteral("选择报表格式预览打印，关闭后保存送货单"));
    previewPrintButton->setAutoDefault(false);
    bottom->addWidget(previewPrintButton);
    auto* preview = new QPushButton(QStringLiteral("预览&K"), this);
    preview->setObjectName(QStringLiteral("BitBtn36"));
    preview->setAutoDefault(false);
    bottom->addWidget(preview);
    auto* printNote = new QLabel(QStringLiteral("(打印后自动保存送货单记录)"), this);
    printNote->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    bottom->addWidget(printNote);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(buildQuickStrip());
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(saveLater, &QPushButton::clicked, this, &EntryPage::saveForLater);
    connect(preview, &QPushButton::clicked, this, &EntryPage::previewNote);
    connect(previewPrintButton, &QPushButton::clicked, this, &EntryPage::previewPrint);
    connect(print, &QPushButton::clicked, this, &EntryPage::printDirect);
    connect(m_lines, &WorkingLines::totalsChanged, this, &EntryPage::updateTotals);
    connect(m_lines, &WorkingLines::editRefused, this, [](const QString& reason) { Prompter::current().refuse(reason); });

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
    for (QWidget* w : std::as_const(m_chain)) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->lineEdit()->installEventFilter(this);
        w->installEventFilter(this);
    }
    m_customerBoxes.value(QStringLiteral("传真"))->installEventFilter(this);
    updateTotals(0);
    setCustomer(0, QString());
}

QWidget* EntryPage::buildCustomerPanel()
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
    connect(finder, &QToolButton::clicked, this, [this] {
        if (m_finder)
            m_finder(QCursor::pos());
    });
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(finder);

    struct Box {
        const char* field;
        const char* name;
        const char* labelName;
        QString caption;
        int row, column;
    };
    const QList<Box> boxes = {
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
    for (const Box& b : boxes) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(b.name));
        const QString field = QString::fromUtf8(b.field);
        m_customerBoxes.insert(field, edit);
        grid->addWidget(label(b.caption, b.labelName, box), b.row, b.column);
        const bool wide = b.row == 1 || b.row == 4;
        grid->addWidget(edit, b.row, b.column + 1, 1, wide ? 3 : 1);
        connect(edit, &QLineEdit::editingFinished, this, [this, field, edit] { writeCustomerField(field, edit->text()); });
    }
    m_hidePrices = new QCheckBox(QStringLiteral("不打印单价、金额"), box);
    m_hidePrices->setObjectName(QStringLiteral("bdydj"));
    grid->addWidget(m_hidePrices, 5, 1, 1, 3);
    connect(m_hidePrices, &QCheckBox::clicked, this,
            [this](bool checked) { writeCustomerField(QStringLiteral("是否打印单价"), checked); });
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* EntryPage::buildHeaderPanel()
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
    m_datePicker = new QDateEdit(QDate::currentDate(), box);
    m_datePicker->setObjectName(QStringLiteral("kp"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateText = new QLineEdit(box);
    m_dateText->setObjectName(QStringLiteral("kpdate"));
    connect(m_datePicker, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { m_dateText->setText(deliveryDateText(d)); });
    m_dateText->setText(deliveryDateText(m_datePicker->date()));

    grid->addWidget(label(QStringLiteral("送货单号"), nullptr, box), 0, 0);
    grid->addWidget(m_number, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("送货日期"), nullptr, box), 1, 0);
    grid->addWidget(m_datePicker, 1, 1);
    grid->addWidget(m_dateText, 1, 2, 1, 2);

    m_orderNumber = new QLineEdit(box);
    m_orderNumber->setObjectName(QStringLiteral("ddno"));
    connect(m_orderNumber, &QLineEdit::editingFinished, this,
            [this] { writeCustomerField(QStringLiteral("订单号码"), m_orderNumber->text()); });

    struct Combo {
        const char* field;
        const char* name;
        const char* labelName;
        QString caption;
        int row, column;
    };
    const QList<Combo> combos = {
        {"送货车牌", "shcp", "lshcp", QStringLiteral("送货车牌"), 2, 0},
        {"开票方式", "kpfs", "lkdr", QStringLiteral("开票方式"), 2, 2},
        {"发货方式", "fhedit", "fhfs", QStringLiteral("发货方式"), 3, 0},
        {"收款方式", "skfs", "lskfs", QStringLiteral("付款方式"), 3, 2},
        {"业务员", "ywy", "lywy", QStringLiteral("业务员"), 4, 0},
    };
    for (const Combo& c : combos) {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QString::fromLatin1(c.name));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        const QString field = QString::fromUtf8(c.field);
        m_headerBoxes.insert(field, combo);
        grid->addWidget(label(c.caption, c.labelName, box), c.row, c.column);
        grid->addWidget(combo, c.row, c.column + 1);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, field, combo] { writeCustomerField(field, combo->currentText()); });
        connect(combo, &QComboBox::activated, this,
                [this, field, combo] { writeCustomerField(field, combo->currentText()); });
    }
    grid->addWidget(label(QStringLiteral("订单号码"), "lddno", box), 4, 2);
    grid->addWidget(m_orderNumber, 4, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* EntryPage::buildQuickStrip()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    auto* quickLabel = new QLabel(QStringLiteral("快捷"), strip);
    QFont f = quickLabel->font();
    f.setBold(true);
    quickLabel->setFont(f);
    m_quick = new QLineEdit(strip);
    m_quick->setObjectName(QStringLiteral("sp"));
    m_quick->setPlaceholderText(QStringLiteral("产品编号、条码、名称或拼音码，按回车"));
    m_quick->setMinimumWidth(300);
    m_quick->installEventFilter(this);
    m_temp = new QLineEdit(strip);
    m_temp->setObjectName(QStringLiteral("tempedit"));
    m_temp->setFixedWidth(0);
    m_temp->setFrame(false);
    m_received = new QLineEdit(strip);
    m_received->setObjectName(QStringLiteral("ysje"));
    m_received->hide();
    m_owed = new QLineEdit(strip);
    m_owed->setObjectName(QStringLiteral("qkje"));
    m_owed->setReadOnly(true);
    m_owed->hide();
    connect(m_received, &QLineEdit::textChanged, this, [this] { updateTotals(m_lines->total()); });
    connect(m_received, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_received->text().trimmed();
        writeCustomerField(QStringLiteral("已收金额"), t.isEmpty() ? QVariant() : QVariant(t.toDouble()));
    });
    connect(m_quick, &QLineEdit::returnPressed, this, [this] { m_temp->setFocus(); });

    auto note = [strip](const QString& text) {
        auto* l = new QLabel(text, strip);
        l->setStyleSheet(QStringLiteral("color: #6b7f99;"));
        return l;
    };
    row->addWidget(quickLabel);
    row->addWidget(new QLabel(QStringLiteral("输入"), strip));
    row->addWidget(m_quick);
    row->addWidget(m_temp);
    row->addWidget(note(QStringLiteral("(支持条码枪扫描)")));
    row->addWidget(note(QStringLiteral("(鼠标右键增加送货产品)")));
    row->addSpacing(12);
    m_pickProductsButton = new QPushButton(QStringLiteral("选择产品资料&S"), strip);
    m_pickProductsButton->setObjectName(QStringLiteral("xzcpButton"));
    m_pickOrdersButton = new QPushButton(QStringLiteral("选择订单产品&D"), strip);
    m_pickOrdersButton->setObjectName(QStringLiteral("xzddButton"));
    for (QPushButton* b : {m_pickProductsButton, m_pickOrdersButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    m_productsButton = new QPushButton(QStringLiteral("&M商品"), strip);
    m_productsButton->setObjectName(QStringLiteral("spzlButton"));
    m_productsButton->setAutoDefault(false);
    m_productsButton->hide();
    row->addWidget(m_productsButton);
    connect(m_pickProductsButton, &QPushButton::clicked, this, &EntryPage::pickProducts);
    connect(m_pickOrdersButton, &QPushButton::clicked, this, &EntryPage::pickOrderLines);
    connect(m_productsButton, &QPushButton::clicked, this, [this] {
        if (m_productBrowser)
            m_productBrowser();
    });
    row->addStretch();
    row->addWidget(m_received);
    row->addWidget(m_owed);
    return strip;
}

void EntryPage::buildGrid()
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("hgrid"));
    m_grid->setModel(m_lines);
    m_grid->setHint(QStringLiteral("可保留送货清单，下次输入数量即可，有数量才会打印送货单。"));
    using Footer = GridColumn::FooterKind;
    m_grid->setColumns({
        {.field = QStringLiteral("商品编号"), .title = QStringLiteral("产品编号/条码"), .width = 120},
        {.field = QStringLiteral("名称"), .title = QStringLiteral("品 名"), .width = 180},
        {.field = QStringLiteral("规格型号"), .footer = Footer::Text, .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("数量"), .title = QStringLiteral("送货数量"), .footer = Footer::Sum},
        {.field = QStringLiteral("售价"), .title = QStringLiteral("单价")},
        {.field = QStringLiteral("折扣"), .title = QStringLiteral("折扣(%)")},
        {.field = QStringLiteral("税率"), .title = QStringLiteral("税率(%)")},
        {.field = QStringLiteral("金额"), .footer = Footer::Sum, .footerGroupDigits = true},
        {.field = QStringLiteral("备注"), .width = 140},
        {.field = QStringLiteral("条码"), .visible = false},
        {.field = QStringLiteral("单位数量"), .visible = false},
        {.field = QStringLiteral("散数单位"), .visible = false},
    });
    m_grid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    m_grid->setSortMode(DataGrid::SortMode::None);

    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(QStringLiteral("选择产品"), this, &EntryPage::browseProducts);
    menu->addSeparator();
    menu->addAction(QStringLiteral("增加"), this, &EntryPage::addLine);
    menu->addAction(QStringLiteral("修改"), this, [this] {
        const QModelIndex i = m_grid->currentIndex();
        if (i.isValid())
            m_grid->view()->edit(m_grid->view()->currentIndex());
    });
    menu->addAction(QStringLiteral("删除"), this, &EntryPage::deleteLine);
    menu->addSeparator();
    menu->addAction(QStringLiteral("全部删除"), this, &EntryPage::deleteAllLines);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, &EntryPage::browseProducts);
}

void EntryPage::fillChoiceLists()
{
    const QString listQuery = QStringLiteral("SELECT DISTINCT zlmc.名称 FROM zllb INNER JOIN zlmc ON zllb.zid = zlmc.ZID "
                                             "WHERE zllb.资料类别 = :x AND zlmc.名称 IS NOT NULL ORDER BY zlmc.名称");
    const QList<std::pair<QString, QString>> lists = {{QStringLiteral("送货车牌"), QStringLiteral("送货车牌")},
                                                      {QStringLiteral("开票方式"), QStringLiteral("开票方式")},
                                                      {QStringLiteral("发货方式"), QStringLiteral("发货方式")},
                                                      {QStringLiteral("收款方式"), QStringLiteral("付款方式")},
                                                      {QStringLiteral("业务员"), QStringLiteral("业务员")}};
    for (const auto& [field, list] : lists) {
        QComboBox* combo = m_headerBoxes.value(field);
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(m_db.texts(listQuery, {{QStringLiteral("x"), list}}));
        combo->setEditText(text);
    }
    m_grid->setPickList(QStringLiteral("单位"), m_db.texts(listQuery, {{QStringLiteral("x"), QStringLiteral("单位")}}));
    m_grid->setPickList(QStringLiteral("产地"), m_db.texts(listQuery, {{QStringLiteral("x"), QStringLiteral("颜色")}}));
}

void EntryPage::setProductBrowser(std::function<void()> browser)
{
    m_productBrowser = std::move(browser);
    m_productsButton->setVisible(bool(m_productBrowser));
}

QString EntryPage::customerName() const
{
    return m_name->text();
}

void EntryPage::setCustomer(qint64 psid, const QString& name)
{
    m_psid = psid;
    showCustomer();
    m_lines->load(psid ? m_name->text() : QString(), psid);
    // A pick list left open beside the page adds to the customer shown here.
    if (m_productPick)
        m_productPick->followCustomer(psid ? m_name->text() : QString());
    Q_UNUSED(name);
}

void EntryPage::showCustomer()
{
    const auto rows = m_psid ? m_db.rows(QStringLiteral("SELECT * FROM cust WHERE psid = :p"), {{QStringLiteral("p"), m_psid}})
                             : QList<QVariantMap>();
    const QVariantMap row = rows.value(0);
    m_name->setText(row.value(QStringLiteral("客户名称")).toString());
    for (auto it = m_customerBoxes.cbegin(); it != m_customerBoxes.cend(); ++it)
        it.value()->setText(row.value(it.key()).toString());
    for (auto it = m_headerBoxes.cbegin(); it != m_headerBoxes.cend(); ++it)
        it.value()->setEditText(row.value(it.key()).toString());
    m_orderNumber->setText(row.value(QStringLiteral("订单号码")).toString());
    m_hidePrices->setChecked(row.value(QStringLiteral("是否打印单价")).toBool());
    const QVariant received = row.value(QStringLiteral("已收金额"));
    m_received->setText(received.isNull() ? QString() : numberText(received.toDouble()));
    const bool enabled = m_psid != 0;
    for (QLineEdit* e : std::as_const(m_customerBoxes))
        e->setEnabled(enabled);
    m_grid->setEnabled(enabled);
    m_quick->setEnabled(enabled);
    m_pickProductsButton->setEnabled(enabled);
    m_pickOrdersButton->setEnabled(enabled);
}

void EntryPage::writeCustomerField(const QString& field, const QVariant& value)
{
    if (m_psid == 0)
        return;
    m_db.execute(QStringLiteral("UPDATE cust SET %1 = :v WHERE psid = :p").arg(field),
                 {{QStringLiteral("v"), value}, {QStringLiteral("p"), m_psid}});
}

void EntryPage::updateTotals(double total)
{
    const double t = round4(total);
    m_capitals->setText(amountInWords(t));
    const QString received = m_received->text().trimmed();
    m_owed->setText(numberText(received.isEmpty() ? t : t - received.toDouble()));
}

void EntryPage::prepareNumbering(bool typedNumbers)
{
    m_typedNumbers = typedNumbers;
    m_number->setReadOnly(!typedNumbers);
    if (typedNumbers)
        m_number->clear();
    else
        showNextNumber();
}

void EntryPage::showNextNumber()
{
    const NoteNumbering::Parts next = NoteNumbering(m_db).next(QDate::currentDate());
    m_shownPrefix = next.prefix;
    m_number->setText(next.text());
}

QString EntryPage::shownNumber() const
{
    return m_number->text();
}

void EntryPage::setDeliveryDate(const QDate& date)
{
    m_datePicker->setDate(date);
    m_dateText->setText(deliveryDateText(date));
}

void EntryPage::resetDatePicker()
{
    const QSignalBlocker block(m_datePicker);
    m_datePicker->setDate(QDate::currentDate());
}

void EntryPage::setCustomerDetailsVisible(bool visible)
{
    m_customerPanel->setVisible(visible);
}

void EntryPage::enterChain(QWidget* from)
{
    if (from == m_customerBoxes.value(QStringLiteral("传真"))) {
        m_customerBoxes.value(QStringLiteral("手机"))->setFocus();
        return;
    }
    int i = int(m_chain.indexOf(from));
    for (++i; i < m_chain.size(); ++i) {
        QWidget* next = m_chain[i];
        if (next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus();
            return;
        }
    }
    m_grid->setFocus();
    if (m_lines->rowCount() > 0 && m_grid->currentRow() < 0)
        m_grid->setCurrentCell(0, 0);
}

bool EntryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quick && event->type() == QEvent::FocusOut && !m_quick->text().isEmpty()) {
        quickEnter();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget* w = qobject_cast<QWidget*>(watched);
            if (w && qobject_cast<QComboBox*>(w->parentWidget()))
                w = w->parentWidget();
            if (w && (m_chain.contains(w) || w == m_customerBoxes.value(QStringLiteral("传真")))) {
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    emit edit->editingFinished();
                enterChain(w);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntryPage::quickEnter()
{
    const QString text = m_quick->text();
    if (text.isEmpty())
        return;
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return;
    }
    const QuickEntry::Result r = QuickEntry(m_db).enter(text, m_psid, customerName());
    if (r.outcome == QuickEntry::Outcome::SeveralMatch) {
        if (m_productPicker)
            m_productPicker();
        return;
    }
    m_quick->clear();
    m_lines->reload();
    const int row = m_lines->rowOfLine(r.lineId);
    if (row >= 0)
        m_grid->setCurrentCell(row, m_lines->fieldIndex(QStringLiteral("数量")));
    m_quick->setFocus();
}

void EntryPage::receivePickedLine(const QVariantMap& values)
{
    if (m_psid == 0)
        return;
    int row = m_grid->currentRow();
    if (row < 0 || row >= m_lines->rowCount())
        row = m_lines->rowCount() > 0 ? m_lines->rowCount() - 1 : m_lines->addLine();
    // The picked product's values land on the line together or not at all.
    Transaction tx(m_db);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (WorkingLines::fields().contains(it.key()))
            m_lines->edit(row, it.key(), it.value());
    }
    if (values.contains(QStringLiteral("psid")))
        m_db.execute(QStringLiteral("UPDATE cust_sp SET psid = :p WHERE id = :id"),
                     {{QStringLiteral("p"), values.value(QStringLiteral("psid"))}, {QStringLiteral("id"), m_lines->lineId(row)}});
    tx.commit();
    m_grid->setCurrentCell(row, m_lines->fieldIndex(QStringLiteral("数量")));
}

bool EntryPage::refuseWithoutCustomer()
{
    if (m_psid != 0)
        return false;
    Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
    return true;
}

ProductPickWindow* EntryPage::preparedProductPick()
{
    if (!m_productPick) {
        m_productPick = new ProductPickWindow(m_db, this);
        connect(m_productPick, &ProductPickWindow::linesAdded, m_lines, &WorkingLines::reload);
    }
    // A window left open beside the page is hidden first, so it can come back modal.
    m_productPick->hide();
    m_productPick->clearMode();
    m_productPick->start(customerName());
    return m_productPick;
}

void EntryPage::pickProducts()
{
    if (refuseWithoutCustomer())
        return;
    ProductPickWindow* w = preparedProductPick();
    w->setModal(true);
    w->exec();
}

void EntryPage::browseProducts()
{
    if (refuseWithoutCustomer())
        return;
    ProductPickWindow* w = preparedProductPick();
    w->setModal(false);
    w->show();
    w->raise();
    w->activateWindow();
}

void EntryPage::pickOrderLines()
{
    if (refuseWithoutCustomer())
        return;
    OrderPickWindow w(m_db, m_session, this);
    connect(&w, &OrderPickWindow::linesAdded, m_lines, &WorkingLines::reload);
    w.start(customerName());
    w.exec();
}

void EntryPage::addLine()
{
    if (m_psid == 0)
        return;
    const int row = m_lines->addLine();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void EntryPage::deleteLine()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_lines->rowCount())
        return;
    if (!Prompter::current().question(QStringLiteral("提示信息"), QStringLiteral("您是否确定要删除这笔记录吗?")))
        return;
    m_lines->removeLine(row);
}

void EntryPage::deleteAllLines()
{
    if (m_psid == 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否确定要删除这客户的所有送货清单记录吗?")))
        return;
    m_lines->removeAll();
}

bool EntryPage::readyToSave()
{
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return false;
    }
    if (m_number->text().trimmed().isEmpty()) {
        Prompter::current().refuse(NoteSaver::noNumberText());
        m_number->setFocus();
        return false;
    }
    return true;
}

NoteDraft EntryPage::draftFromPage() const
{
    NoteDraft draft;
    draft.customerName = customerName();
    draft.shownNumber = m_number->text();
    draft.shownPrefix = m_shownPrefix;
    draft.dateText = m_dateText->text();
    for (auto it = m_customerBoxes.cbegin(); it != m_customerBoxes.cend(); ++it)
        draft.header.insert(it.key(), it.value()->text());
    for (auto it = m_headerBoxes.cbegin(); it != m_headerBoxes.cend(); ++it)
        draft.header.insert(it.key(), it.value()->currentText());
    draft.header.insert(QStringLiteral("订单号码"), m_orderNumber->text());
    draft.amountInWords = m_capitals->text();
    if (!m_received->text().trimmed().isEmpty())
        draft.received = m_received->text().toDouble();
    if (!m_owed->text().trimmed().isEmpty())
        draft.owed = m_owed->text().toDouble();
    return draft;
}

void EntryPage::afterSave(const QString& number)
{
    if (!CompanySettings::load(m_db).typedNumbers)
        showNextNumber();
    else
        m_number->clear();
    showCustomer();
    m_lines->reload();
    emit noteSaved(number);
}

void EntryPage::saveForLater()
{
    if (!readyToSave())
        return;
    const NotePrintFlow::Outcome r = NotePrintFlow(m_db, m_session).saveForLater(draftFromPage());
    if (!r.saved()) {
        Prompter::current().refuse(r.refusal);
        return;
    }
    afterSave(r.number);
    Prompter::current().refuse(QStringLiteral("送货单已经保存!"));
}

void EntryPage::printDirect()
{
    if (!readyToSave())
        return;
    // This workstation's printer with its offset, or its PDF folder.
    const auto printer = [this](const report::PreparedReport& pages, const QString& documentName) {
        return m_printer ? m_printer(pages) : printOnWorkstationPrinter(pages, documentName).error;
    };
    finish(NotePrintFlow(m_db, m_session).printDirect(draftFromPage(), noteFromPage({}), printer));
}

void EntryPage::finish(const NotePrintFlow::Outcome& outcome)
{
    if (!outcome.saved()) {
        Prompter::current().refuse(outcome.refusal);
        m_lines->reload();
        return;
    }
    afterSave(outcome.number);
}

CurrentNote EntryPage::noteFromPage(const QString& number) const
{
    CurrentNote note;
    note.psid = m_psid;
    note.customerName = customerName();
    note.source.number = number;
    note.source.barcodeValue = number;
    note.source.dateText = m_dateText->text();
    note.source.amountInWords = m_capitals->text();
    note.source.total = m_lines->total();
    return note;
}

QString EntryPage::numberToPrint(const QString& shown)
{
    // The number the note would be saved under, as the counter stands now. The
    // claim is rolled back: nothing is numbered by a plain preview.
    Transaction peek(m_db);
    return NoteNumbering(m_db).claim(shown, m_shownPrefix).number;
}

FormatWindow* EntryPage::formatWindowFor(const CurrentNote& note, NotePrinter::Lines lines)
{
    FormatWindow* window = FormatWindow::instance(m_db, this);
    window->setSession(m_session);
    window->prepareForPrinting();
    window->setCurrentNote(note, lines);
    window->setPreviewer(m_previewer);
    return window;
}

void EntryPage::previewPrint()
{
    if (!readyToSave())
        return;
    const auto window = [this](const CurrentNote& note) {
        formatWindowFor(note, NotePrinter::Lines::WithQuantity)->runModal();
    };
    finish(NotePrintFlow(m_db, m_session).previewPrint(draftFromPage(), noteFromPage({}), window));
}

void EntryPage::previewNote()
{
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return;
    }
    // An empty number box: nothing to show.
    if (m_number->text().trimmed().isEmpty())
        return;
    // Every working line, quantity or not; nothing is saved, counted out or numbered.
    formatWindowFor(noteFromPage(numberToPrint(m_number->text())), NotePrinter::Lines::All)->runModal();
    m_lines->reload();
}

} // namespace ostrel
