#include "trading/DocumentWindow.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentSearch.h"
#include "report/Report.h"
#include "report/ui/ReportPreview.h"
#include "trading/DocumentChoices.h"
#include "trading/DocumentPrint.h"
#include "trading/OrderCompletion.h"
#include "trading/OrderImport.h"
#include "domain/OrderLineTicks.h"
#include "trading/OrderProductPicker.h"
#include "trading/ProductTickWindow.h"
#include "trading/PurchaseProductPicker.h"
#include "trading/ReturnLinePicker.h"
#include "trading/ReturnPickWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList lineColumns(const char* price)
{
    return {u("商品编号"), u("名称"), u("规格型号"), u("单位"), u("数量"), u(price),
            u("折扣"),     u("金额"), u("类别"),     u("产地"), u("备注")};
}

QList<GridColumn> columnsOf(const DocumentKind& kind, const DocumentWindowLook& look, const QStringList& fields,
                            bool ellipsis)
{
    QList<GridColumn> columns;
    for (const QString& f : fields) {
        GridColumn c{.field = f};
        if (look.hiddenFields.contains(f))
            c.visible = false;
        if (f == u("选择")) {
            c.kind = GridColumn::Kind::Tick;
            c.width = 44;
        }
        if (f == u("商品编号") && ellipsis)
            c.kind = GridColumn::Kind::Ellipsis;
        if (f == look.totalLabelField) {
            c.footer = GridColumn::FooterKind::Text;
            c.footerText = look.totalLabel;
        }
        if (f == u("数量") || f == u("折扣") || f == u("送货数量") || f == u("剩余数量"))
            c.number = GridColumn::Number::AsTyped;
        if (f == u("数量") || f == u("金额") || f == u("送货数量") || f == u("剩余数量"))
            c.footer = GridColumn::FooterKind::Sum;
        if (f == kind.priceField)
            c.number = GridColumn::Number::Price;
        if (f == u("金额"))
            c.number = GridColumn::Number::Amount;
        if (f == u("折扣"))
            c.title = u("折扣(%)");
        if (look.titles.contains(f))
            c.title = look.titles.value(f);
        if (f == u("名称"))
            c.width = 180;
        if (f == u("商品编号"))
            c.width = 130;
        if (f == u("订单日期") || f == u("送货日期"))
            c.width = 100;
        columns << c;
    }
    return columns;
}

QList<DocumentButton> stockButtons(const QString& printCaption, bool closeAfterDelete)
{
    using A = DocumentAction;
    QList<DocumentButton> b{{A::Add, u("增加 &A"), {}},
                            {A::Copy, u("复制 &C"), {}},
                            {A::Edit, u("修改 &E"), {}},
                            {A::Delete, u("删除 &D"), {}}};
    if (closeAfterDelete)
        b << DocumentButton{A::Close, u("关闭 &X"), {}};
    b << DocumentButton{A::Save, u("保存 &S"), {}} << DocumentButton{A::Post, u("更新库存&U"), {}}
      << DocumentButton{A::Print, printCaption, {}};
    if (!closeAfterDelete)
        b << DocumentButton{A::Close, u("关闭 &X"), {}};
    return b;
}
} // namespace

DocumentWindowLook DocumentWindowLook::purchase()
{
    DocumentWindowLook l;
    l.formName = u("TJhForm");
    l.caption = u("进货入库--过账后不能再修改，自动更新库存，有错误请开新单进行冲帐调整库存，数量可以为负数。");
    l.entryPage = u("录入进货");
    l.browsePage = u("进货浏览");
    l.title = u("进货入库");
    l.numberName = u("jcdno");
    l.numberLabel = u("进货单号");
    l.partyLabel = u("供应商");
    l.partyComboName = u("sgys");
    l.partyEditName = u("gysedit");
    l.gridName = u("jhgrid");
    l.gridHint = u("鼠标右键选择弹出菜单功能进行增加进货货品");
    l.searchName = u("jhloc");
    l.browseHeaderGridName = u("jhmgrid");
    l.browseLineGridName = u("jhdgrid");
    l.pickItem = u("选择产品&S");
    l.layoutName = u("入库单");
    l.quickLabel = u("编号/条码/名称/\n拼音码/五笔码  输入");
    l.gridFields = lineColumns("进价");
    l.browseLineFields = DocumentKind::purchase().lineFields;
    l.buttons = stockButtons(u("打印入库单&P"), false);
    l.buttons[1].hint = u("复制当前记录，生成新的进货记录。");
    l.pickMode = ProductPickMode::Purchase;
    l.linePicker = DocumentWindowLook::LinePicker::SupplierProducts;
    return l;
}

DocumentWindowLook DocumentWindowLook::returns()
{
    DocumentWindowLook l;
    l.formName = u("TthForm");
    l.caption = u("送货退货");
    l.entryPage = u("录入退货");
    l.browsePage = u("退货浏览");
    l.numberName = u("thdno");
    l.numberLabel = u("退货单号");
    l.partyLabel = u("客户");
    l.partyComboName = u("skh");
    l.partyEditName = u("khedit");
    l.gridName = u("thgrid");
    l.searchName = u("thloc");
    l.browseHeaderGridName = u("thmgrid");
    l.browseLineGridName = u("thdgrid");
    l.pickItem = u("选择送货产品&S");
    l.layoutName = u("退货单");
    l.gridFields = {u("商品编号"), u("名称"), u("规格型号"), u("类别"), u("产地"), u("单位"),
                    u("数量"),     u("售价"), u("折扣"),     u("金额"), u("备注")};
    l.hiddenFields = {u("类别"), u("产地")};
    l.titles = {{u("售价"), u("单价")}};
    l.browseLineFields = DocumentKind::returns().lineFields;
    l.buttons = stockButtons(u("打印退货单&P"), true);
    l.stateInButtonBar = true;
    l.pickMode = ProductPickMode::Return;
    l.linePicker = DocumentWindowLook::LinePicker::DeliveredLines;
    return l;
}

DocumentWindowLook DocumentWindowLook::order()
{
    using A = DocumentAction;
    DocumentWindowLook l;
    l.formName = u("TddglForm");
    l.caption = u("订单管理");
    l.entryPage = u("  录入订单  ");
    l.browsePage = u("订单记录、送货数量 查询");
    l.title = u("订单输入");
    l.numberName = u("ddno");
    l.numberLabel = u("订单编号：");
    l.warehouseLabel = u("仓库：");
    l.warehouseComboName = u("ck");
    l.warehouseEditName.clear();
    l.operatorLabel = u("操作员：");
    l.dateLabel = u("订单日期：");
    l.partyLabel = u("客户名称：");
    l.partyComboName = u("khmc");
    l.gridName = u("ddd");
    l.gridHint = u("鼠标右键选择弹出菜单功能进行增加订单产品");
    l.searchName = u("jhloc");
    l.browseHeaderGridName = u("ddmgrid");
    l.browseLineGridName = u("dddgrid");
    l.layoutName = u("客户订单");
    l.quickLabel = u("编号/条码/名称/\n拼音码/五笔码  输入：");
    l.gridFields = {u("选择"), u("订单日期"), u("送货日期"), u("合同货号"), u("类别"), u("商品编号"), u("名称"),
                    u("规格型号"), u("单位"), u("数量"), u("售价"), u("金额"), u("备注")};
    l.browseLineFields = {u("订单日期"), u("送货日期"), u("合同货号"), u("类别"), u("商品编号"),
                          u("名称"), u("规格型号"), u("单位"), u("数量"), u("送货数量"),
                          u("剩余数量"), u("售价"), u("金额"), u("备注")};
    l.titles = {{u("合同货号"), u("合同号")}, {u("类别"), u("批号")}, {u("数量"), u("订单数量")},
                {u("售价"), u("单价")}, {u("单据编号"), u("订单编号")}, {u("工号"), u("操作员")}};
    l.totalLabelField = u("规格型号");
    l.totalLabel = u("合计");
    l.buttons = {{A::Add, u("增加 &A"), {}},          {A::Copy, u("复制 &C"), {}},
                 {A::Edit, u("修改 &E"), {}},         {A::Delete, u("删除订单&D"), {}},
                 {A::Close, u("关闭 &X"), {}},        {A::Save, u("保存 &S"), {}},
                 {A::Post, u("审核 &U"), {}},         {A::Undo, u("反审核 &R"), {}},
                 {A::DeleteTicked, u("删除所选产品&Q"), {}}, {A::Print, u("打印 &P"), {}}};
    l.pickMode = ProductPickMode::Order;
    l.linePicker = LinePicker::OrderProducts;
    l.tickAllName = u("ddqx");
    l.remainingName = u("kc");
    l.importName = u("BitBtn11");
    l.editOnRequest = true;
    l.sortable = true;
    l.appendPastEnd = true;
    l.browseLineMenu = true;
    return l;
}

DocumentWindow::DocumentWindow(Database& db, const Session& session, const DocumentKind& kind,
                               const DocumentWindowLook& look, QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_session(session),
      m_docs(db, session, kind),
      m_look(look),
      m_today(QDate::currentDate()),
      m_editing(!look.editOnRequest),
      m_lines(kind, look.gridFields),
      m_browseLines(kind, look.browseLineFields.isEmpty() ? kind.lineFields : look.browseLineFields)
{
    setObjectName(look.formName);
    setWindowTitle(look.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_browseLines.setReadOnly(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u("pages"));
    auto* entry = new QWidget(m_pages);
    auto* browse = new QWidget(m_pages);
    m_pages->addTab(entry, look.entryPage);
    m_pages->addTab(browse, look.browsePage);
    buildEntryPage(entry);
    buildBrowsePage(browse);

    auto* buttons = new QHBoxLayout;
    addButtons(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    newDocument();
}

void DocumentWindow::addButtons(QHBoxLayout* bar)
{
    int n = 0;
    for (const DocumentButton& b : m_look.buttons) {
        auto* button = namedButton(this, QStringLiteral("BitBtn%1").arg(++n).toLatin1().constData(), b.caption);
        if (!b.hint.isEmpty())
            button->setToolTip(b.hint);
        bar->addWidget(button);
        std::function<void()> act;
        switch (b.action) {
        case DocumentAction::Add: act = [this] { newDocument(); openEditing(); }; break;
        case DocumentAction::Copy: act = [this] { copyDocument(); }; break;
        case DocumentAction::Edit: act = [this] { editDocument(); }; break;
        case DocumentAction::Delete: act = [this] { deleteDocument(); }; break;
        case DocumentAction::Save: act = [this] { saveDocument(); }; break;
        case DocumentAction::Post: act = [this] { postDocument(); }; break;
        case DocumentAction::Undo: act = [this] { undoDocument(); }; break;
        case DocumentAction::DeleteTicked: act = [this] { deleteTickedLines(); }; break;
        case DocumentAction::Print: act = [this] { print(); }; break;
        case DocumentAction::Close: act = [this] { accept(); }; break;
        }
        connect(button, &QPushButton::clicked, this, act);
    }
    if (m_look.stateInButtonBar) {
        m_stateBox->setParent(this);
        bar->addSpacing(12);
        bar->addWidget(m_stateBox);
    }
    bar->addStretch();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::setPricesHidden(bool hidden)
{
    m_grid->setColumnVisible(m_docs.kind().priceField, !hidden);
    m_grid->setColumnVisible(u("金额"), !hidden);
}

void DocumentWindow::setToday(const QDate& today)
{
    m_today = today;
    if (m_number.isEmpty() && !isChanged())
        newDocument();
}

void DocumentWindow::buildEntryPage(QWidget* page)
{
    const DocumentKind& kind = m_docs.kind();
    auto* top = new QHBoxLayout;
    if (!m_look.title.isEmpty()) {
        auto* title = new QLabel(m_look.title, page);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        f.setBold(true);
        title->setFont(f);
        top->addWidget(title);
    }
    m_stateBox = new QLineEdit(page);
    m_stateBox->setObjectName(u("ztedit"));
    m_stateBox->setReadOnly(true);
    m_stateBox->setMaximumWidth(120);
    if (!m_look.stateInButtonBar)
        top->addWidget(m_stateBox);
    if (!m_look.quickLabel.isEmpty()) {
        top->addSpacing(24);
        top->addWidget(new QLabel(m_look.quickLabel, page));
        m_quick = new QLineEdit(page);
        m_quick->setObjectName(u("sp"));
        m_quick->setMinimumWidth(220);
        top->addWidget(m_quick);
        connect(m_quick, &QLineEdit::returnPressed, this, [this] {
            const QString text = m_quick->text();
            m_quick->clear();
            enterProduct(text);
            m_quick->setFocus();
        });
    }
    if (!m_look.importName.isEmpty()) {
        top->addSpacing(24);
        auto* import = namedButton(page, m_look.importName.toLatin1().constData(), u("导入客户订单产品"));
        top->addWidget(import);
        m_importBar = new QProgressBar(page);
        m_importBar->setObjectName(u("ProgressBar1"));
        m_importBar->setMaximumWidth(200);
        m_importBar->hide();
        top->addWidget(m_importBar);
        connect(import, &QPushButton::clicked, this, &DocumentWindow::importLines);
    }
    top->addStretch();

    m_headerPanel = new QWidget(page);
    m_headerPanel->setObjectName(u("tpan"));
    auto* grid = new QGridLayout(m_headerPanel);
    m_numberBox = new QLineEdit(m_headerPanel);
    m_numberBox->setObjectName(m_look.numberName);
    m_numberBox->setReadOnly(true);
    // A drop-down with a box beside it, or one typed into when the kind has no box.
    const auto pair = [this](const QString& comboName, const QString& editName, QComboBox*& combo, QLineEdit*& edit) {
        combo = new QComboBox(m_headerPanel);
        combo->setObjectName(comboName);
        combo->setMinimumWidth(140);
        if (editName.isEmpty()) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            edit = combo->lineEdit();
        } else {
            edit = new QLineEdit(m_headerPanel);
            edit->setObjectName(editName);
            // Choosing in the drop-down copies the choice into the field it serves.
            connect(combo, &QComboBox::textActivated, edit, &QLineEdit::setText);
        }
    };
    pair(m_look.warehouseComboName, m_look.warehouseEditName, m_warehouseCombo, m_warehouseEdit);
    pair(m_look.partyComboName, m_look.partyEditName, m_partyCombo, m_partyEdit);
    m_operatorEdit = new QLineEdit(m_headerPanel);
    m_operatorEdit->setObjectName(u("czedit"));
    m_datePicker = new QDateEdit(m_headerPanel);
    m_datePicker->setObjectName(u("sdt"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(u("yyyy-MM-dd"));
    m_dateEdit = new DateBox(m_headerPanel);
    m_dateEdit->setObjectName(u("dtedit"));

    // Two rows with the same columns: a label, the picker or number, the typed box,
    // then the warehouse/party label, its drop-down and its box, then the operator.
    const bool boxes = !m_look.warehouseEditName.isEmpty();
    grid->addWidget(new QLabel(m_look.numberLabel, m_headerPanel), 0, 0);
    grid->addWidget(m_numberBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(m_look.warehouseLabel, m_headerPanel), 0, 3);
    grid->addWidget(m_warehouseCombo, 0, 4, 1, boxes ? 1 : 2);
    if (boxes)
        grid->addWidget(m_warehouseEdit, 0, 5);
    grid->addWidget(new QLabel(m_look.operatorLabel, m_headerPanel), 0, 6);
    grid->addWidget(m_operatorEdit, 0, 7);
    grid->addWidget(new QLabel(m_look.dateLabel, m_headerPanel), 1, 0);
    grid->addWidget(m_datePicker, 1, 1);
    grid->addWidget(m_dateEdit, 1, 2);
    grid->addWidget(new QLabel(m_look.partyLabel, m_headerPanel), 1, 3);
    grid->addWidget(m_partyCombo, 1, 4, 1, boxes ? 1 : 2);
    if (boxes)
        grid->addWidget(m_partyEdit, 1, 5, 1, 3);
    if (!m_look.tickAllName.isEmpty()) {
        m_tickAll = namedButton(m_headerPanel, m_look.tickAllName.toLatin1().constData(), u("全选"));
        grid->addWidget(m_tickAll, 1, 6, 1, 2, Qt::AlignLeft);
        connect(m_tickAll, &QPushButton::clicked, this, &DocumentWindow::toggleAllTicks);
    }
    for (int c : {1, 2, 4, 7})
        grid->setColumnStretch(c, 1);
    grid->setColumnStretch(5, 2);

    connect(m_datePicker, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showingHeader)
            m_dateEdit->setDate(d);
    });
    for (QLineEdit* e : {m_warehouseEdit, m_operatorEdit, static_cast<QLineEdit*>(m_dateEdit), m_partyEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_showingHeader)
                m_headerChanged = true;
        });

    m_grid = new DataGrid(page);
    m_grid->setObjectName(m_look.gridName);
    m_grid->setModel(&m_lines);
    m_grid->setColumns(columnsOf(kind, m_look, m_look.gridFields, true));
    m_grid->setSortMode(m_look.sortable ? DataGrid::SortMode::Model : DataGrid::SortMode::None);
    m_grid->setFirstSortOrder(Qt::AscendingOrder);
    if (m_look.appendPastEnd) {
        m_grid->setAppendMode(DataGrid::AppendMode::Signal);
        connect(m_grid, &DataGrid::appendRequested, this, &DocumentWindow::addLine);
    }
    if (!m_look.gridHint.isEmpty())
        m_grid->setHint(m_look.gridHint);
    connect(&m_lines, &DocumentLinesModel::valueRefused, this,
            [](int, const QString&, const QString& reason) { Prompter::current().refuse(reason); });

    m_lineMenu = new QMenu(m_grid);
    m_lineMenu->setObjectName(u("linemenu"));
    QAction* pick = nullptr;
    if (!m_look.pickItem.isEmpty()) {
        pick = m_lineMenu->addAction(m_look.pickItem);
        pick->setObjectName(u("pickitem"));
    }
    QAction* addItem = m_lineMenu->addAction(u("增加 &A"));
    addItem->setObjectName(u("additem"));
    connect(addItem, &QAction::triggered, this, &DocumentWindow::addLine);
    QAction* editItem = m_lineMenu->addAction(u("修改 &E"));
    editItem->setObjectName(u("edititem"));
    connect(editItem, &QAction::triggered, this, [this] { m_grid->setFocus(); });
    QAction* deleteItem = m_lineMenu->addAction(u("删除 &D"));
    deleteItem->setObjectName(u("deleteitem"));
    connect(deleteItem, &QAction::triggered, this, &DocumentWindow::deleteLine);
    m_grid->setRowMenu(m_lineMenu);
    wireLinePicker(pick);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_headerPanel);
    layout->addWidget(m_grid, 1);
}

void DocumentWindow::buildBrowsePage(QWidget* page)
{
    const DocumentKind& kind = m_docs.kind();
    m_search = new QLineEdit(page);
    m_search->setObjectName(m_look.searchName);
    m_search->setClearButtonEnabled(true);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("智能查询："), page));
    top->addWidget(m_search, 1);
    if (!m_look.remainingName.isEmpty()) {
        m_remaining = new QCheckBox(u("只显示有剩余数量的订单"), page);
        m_remaining->setObjectName(m_look.remainingName);
        top->addSpacing(16);
        top->addWidget(m_remaining);
        connect(m_remaining, &QCheckBox::toggled, this, [this] { search(m_search->text()); });
    }

    m_browse = std::make_unique<RecordBatch>(m_db, kind.headerTable, u("rid"), DocumentSearch::fields(kind));
    m_browse->setPageSize(200);
    m_browseGrid = new DataGrid(page);
    m_browseGrid->setObjectName(m_look.browseHeaderGridName);
    m_browseGrid->setModel(m_browse.get());
    m_browseGrid->setReadOnly(true);
    m_browseGrid->setFooterVisible(false); // nothing to add up over headers
    // Names of suppliers and customers are long; the other columns keep the usual width.
    QList<GridColumn> headerColumns{{.field = u("rid"), .visible = false},
                                    {.field = u("单据编号"), .width = 130},
                                    {.field = kind.partyField, .width = 240},
                                    {.field = u("仓库名称"), .width = 120}};
    for (GridColumn& c : headerColumns)
        if (m_look.titles.contains(c.field))
            c.title = m_look.titles.value(c.field);
    for (const QString& f : {u("工号")})
        if (m_look.titles.contains(f))
            headerColumns << GridColumn{.field = f, .title = m_look.titles.value(f)};
    m_browseGrid->setColumns(headerColumns, DataGrid::UnlistedColumns::Shown);
    m_browseGrid->setSortMode(m_look.sortable ? DataGrid::SortMode::Signal : DataGrid::SortMode::None);
    m_browseGrid->setFirstSortOrder(Qt::AscendingOrder);
    connect(m_browseGrid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        m_browseSort = m_browseGrid->fieldName(column);
        m_browseOrder = order;
        search(m_search->text());
    });

    m_browseLineGrid = new DataGrid(page);
    m_browseLineGrid->setObjectName(m_look.browseLineGridName);
    m_browseLineGrid->setModel(&m_browseLines);
    m_browseLineGrid->setReadOnly(true);
    DocumentWindowLook browseLook = m_look;
    browseLook.hiddenFields.clear();
    m_browseLineGrid->setColumns(columnsOf(kind, browseLook, m_browseLines.fields(), false));
    m_browseLineGrid->setSortMode(m_look.sortable ? DataGrid::SortMode::Model : DataGrid::SortMode::None);
    m_browseLineGrid->setFirstSortOrder(Qt::AscendingOrder);
    if (m_look.browseLineMenu) {
        // The same popup as the entry page's: it acts there, on the document and line shown here.
        auto* menu = new QMenu(m_browseLineGrid);
        menu->setObjectName(u("browselinemenu"));
        connect(menu->addAction(u("增加 &A")), &QAction::triggered, this, [this] {
            if (openFromBrowse(-1)) {
                openEditing();
                addLine();
            }
        });
        connect(menu->addAction(u("修改 &E")), &QAction::triggered, this, [this] {
            if (openFromBrowse(m_browseLineGrid->currentRow()))
                editDocument();
        });
        connect(menu->addAction(u("删除 &D")), &QAction::triggered, this, [this] {
            if (openFromBrowse(m_browseLineGrid->currentRow()))
                deleteLine();
        });
        m_browseLineGrid->setRowMenu(menu);
    }

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_browseGrid, 1);
    layout->addWidget(m_browseLineGrid, 1);

    connect(m_search, &QLineEdit::textChanged, this, &DocumentWindow::search);
    connect(m_browseGrid, &DataGrid::currentCellChanged, this, [this](int row, int) { browseRowChanged(row); });
    connect(m_browseGrid, &DataGrid::cellDoubleClicked, this, [this](const QModelIndex& index) {
        const QString number = m_browse->value(index.row(), u("单据编号")).toString();
        if (!number.isEmpty() && writePending())
            openDocument(number);
    });
}

void DocumentWindow::showEvent(QShowEvent* event)
{
    if (m_docs.kind().id == DocumentKind::Id::Order)
        OrderCompletion(m_db).run();
    refillChoices();
    search(m_search->text());
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void DocumentWindow::done(int result)
{
    // Closing keeps what was typed, as leaving the original's grid wrote it.
    if (!writePending())
        return;
    QDialog::done(result);
}

void DocumentWindow::refillChoices()
{
    const DocumentChoices choices(m_db, m_docs.kind());
    const QString warehouse = m_warehouseCombo->currentText();
    m_warehouseCombo->clear();
    m_warehouseCombo->addItems(choices.warehouses());
    m_warehouseCombo->setCurrentIndex(m_warehouseCombo->findText(warehouse));
    const QString party = m_partyCombo->currentText();
    m_partyCombo->clear();
    m_partyCombo->addItems(choices.parties());
    m_partyCombo->setCurrentIndex(m_partyCombo->findText(party));
}

DocumentHeader DocumentWindow::headerOnScreen() const
{
    DocumentHeader h;
    h.number = m_number;
    h.date = m_dateEdit->date();
    h.party = m_partyEdit->text().trimmed();
    h.warehouse = m_warehouseEdit->text().trimmed();
    h.operatorName = m_operatorEdit->text().trimmed();
    h.state = m_state;
    return h;
}

void DocumentWindow::showHeader(const DocumentHeader& header)
{
    m_showingHeader = true;
    m_number = header.number;
    m_state = header.state;
    m_numberBox->setText(header.number.isEmpty() ? m_docs.nextNumber(m_today) : header.number);
    m_stateBox->setText(header.state);
    m_warehouseEdit->setText(header.warehouse);
    m_operatorEdit->setText(header.operatorName);
    m_dateEdit->setDate(header.date);
    m_datePicker->setDate(header.date.isValid() ? header.date : m_today);
    m_partyEdit->setText(header.party);
    m_showingHeader = false;
    m_headerChanged = false;
    if (m_tickAll)
        m_tickAll->setText(u("全选")); // the lines shown anew carry no ticks
    setLocked(m_docs.kind().isDone(header.state));
}

bool DocumentWindow::openFromBrowse(int lineRow)
{
    const int row = m_browseGrid->currentRow();
    const QString number = row >= 0 ? m_browse->value(row, u("单据编号")).toString() : QString();
    if (number.isEmpty() || !writePending())
        return false;
    const qint64 lineId = lineRow >= 0 && lineRow < m_browseLines.rowCount() ? m_browseLines.lines().at(lineRow).id : 0;
    openDocument(number);
    const QList<DocumentLine> lines = m_lines.lines();
    for (int i = 0; i < lines.size(); ++i)
        if (lineId != 0 && lines.at(i).id == lineId)
            m_grid->setCurrentCell(i, std::max(0, int(m_lines.fields().indexOf(u("商品编号")))));
    return true;
}

void DocumentWindow::openEditing()
{
    if (m_editing)
        return;
    m_editing = true;
    setLocked(m_docs.kind().isDone(m_state));
}

void DocumentWindow::setLocked(bool locked)
{
    // A locked document keeps its ticks working (a manager deletes ticked lines of an approved order).
    const bool ticks = m_look.gridFields.contains(u("选择"));
    m_headerPanel->setEnabled(!locked && m_editing);
    if (m_tickAll)
        m_tickAll->setEnabled(m_editing);
    m_lines.setReadOnly(locked);
    m_grid->setEnabled(m_editing);
    m_grid->setReadOnly(locked && !ticks);
    m_grid->setEllipsisColumn(u("商品编号"), !locked);
}

bool DocumentWindow::isChanged() const
{
    return m_headerChanged || m_lines.isChanged();
}

bool DocumentWindow::writePending()
{
    if (!isChanged() || m_docs.kind().isDone(m_state))
        return true;
    // A new document nobody has typed into is not worth a number.
    if (m_number.isEmpty() && m_lines.rowCount() == 0 && m_partyEdit->text().trimmed().isEmpty()
        && m_warehouseEdit->text().trimmed().isEmpty())
        return true;
    const DocumentResult r = m_docs.save(headerOnScreen(), m_lines.lines(), m_today);
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return false;
    }
    openDocument(r.number);
    return true;
}

void DocumentWindow::newDocument()
{
    if (!writePending())
        return;
    m_pages->setCurrentIndex(0);
    DocumentHeader h;
    h.date = m_today;
    h.operatorName = m_session.storedName;
    showHeader(h);
    m_lines.clear();
    refillChoices();
    m_numberBox->setFocus();
}

void DocumentWindow::openDocument(const QString& number)
{
    const std::optional<DocumentHeader> h = m_docs.header(number);
    if (!h) {
        Prompter::current().refuse(TradingDocuments::missingText());
        return;
    }
    showHeader(*h);
    m_lines.setLines(m_docs.lines(number));
    m_pages->setCurrentIndex(0);
    search(m_search->text());
}

bool DocumentWindow::saveDocument()
{
    const DocumentResult r = m_docs.save(headerOnScreen(), m_lines.lines(), m_today);
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return false;
    }
    openDocument(r.number);
    Prompter::current().succeed(r.message);
    return true;
}

void DocumentWindow::copyDocument()
{
    if (!writePending())
        return;
    if (m_number.isEmpty())
        return;
    const DocumentResult r = m_docs.copy(m_number, m_today);
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return;
    }
    openDocument(r.number);
    openEditing();
    Prompter::current().succeed(r.message);
}

void DocumentWindow::editDocument()
{
    openEditing();
    m_pages->setCurrentIndex(0);
    if (m_grid->currentRow() < 0 && m_lines.rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

void DocumentWindow::deleteDocument()
{
    if (m_number.isEmpty()) {
        newDocument(); // nothing stored yet: the typing is dropped
        return;
    }
    const DeleteCheck check = m_docs.checkDelete(m_number);
    if (!check.allowed()) {
        Prompter::current().refuse(check.refusal);
        return;
    }
    if (!Prompter::current().question(u("提示信息"), check.question))
        return;
    const DocumentResult r = m_docs.remove(m_number);
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return;
    }
    m_headerChanged = false;
    m_lines.markUnchanged();
    if (!r.message.isEmpty())
        Prompter::current().inform(r.message);
    newDocument();
    search(m_search->text());
}

void DocumentWindow::postDocument()
{
    if (m_docs.kind().isDone(m_state)) {
        Prompter::current().refuse(m_docs.kind().doneAgainText);
        return;
    }
    if (m_number.isEmpty() || isChanged()) {
        const DocumentResult saved = m_docs.save(headerOnScreen(), m_lines.lines(), m_today);
        if (!saved.done) {
            Prompter::current().refuse(saved.message);
            return;
        }
        m_number = saved.number;
    }
    const DocumentResult r = m_docs.post(m_number);
    openDocument(m_number);
    if (r.done)
        Prompter::current().succeed(r.message);
    else
        Prompter::current().refuse(r.message);
}

bool DocumentWindow::orderNeedsCustomer()
{
    if (m_docs.kind().id != DocumentKind::Id::Order || !m_partyEdit->text().trimmed().isEmpty())
        return false;
    Prompter::current().message(u("信息"), OrderImport::noCustomerText(), Prompter::Icon::Critical);
    m_partyCombo->setFocus();
    return true;
}

void DocumentWindow::addLine()
{
    if (m_docs.kind().isDone(m_state)) {
        Prompter::current().refuse(m_docs.kind().addRefusedText);
        return;
    }
    if (!m_editing || orderNeedsCustomer())
        return;
    const int row = m_lines.appendLine();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void DocumentWindow::deleteLine()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const DocumentKind& kind = m_docs.kind();
    const QString title = kind.id == DocumentKind::Id::Return ? u("信息") : u("提示信息");
    if (!Prompter::current().question(title, kind.lineDeleteQuestionText))
        return;
    if (kind.isDone(m_state)) {
        Prompter::current().refuse(kind.lineDeleteRefusedText);
        return;
    }
    m_lines.removeLine(row);
}

void DocumentWindow::enterProduct(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    const DocumentKind& kind = m_docs.kind();
    if (kind.isDone(m_state)) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    openEditing();
    const QList<QVariantMap> found = DocumentChoices(m_db, kind).products(text, 2);
    if (found.size() > 1) {
        if (m_look.pickMode == ProductPickMode::Order)
            pickOrderProducts(text);
        else
            emit productPickRequested(m_look.pickMode, text);
        return;
    }
    const QString code = found.isEmpty() ? text : found.first().value(u("商品编号")).toString();
    int row = m_lines.addOneOf(code);
    if (row < 0) {
        QVariantMap values{{u("商品编号"), text}};
        if (!found.isEmpty()) {
            switch (kind.id) {
            case DocumentKind::Id::Purchase: values = ProductPicking::purchaseLine(found.first()); break;
            case DocumentKind::Id::Return: values = ProductPicking::returnLine(found.first()); break;
            case DocumentKind::Id::Order: values = ProductPicking::orderLine(found.first()); break;
            }
        }
        // A scanned product is counted in, at its own price, without the list discount.
        values.remove(u("折扣"));
        values.insert(u("数量"), 1);
        row = m_lines.appendLine(values);
    }
    m_grid->setCurrentCell(row, m_lines.fields().indexOf(u("数量")));
}

void DocumentWindow::takeProduct(const QVariantMap& product)
{
    const DocumentKind& kind = m_docs.kind();
    if (kind.isDone(m_state)) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    int row = m_grid->currentRow();
    if (row < 0)
        row = m_lines.appendLine();
    for (auto it = product.cbegin(); it != product.cend(); ++it)
        if (kind.lineFields.contains(it.key()))
            m_lines.setValue(row, it.key(), it.value());
}

void DocumentWindow::search(const QString& text)
{
    const DocumentStatement s = DocumentSearch::statement(
        m_db, m_docs.kind(), text, m_remaining && m_remaining->isChecked(), m_browseSort, m_browseOrder);
    m_browse->load(s.where, s.order, s.params);
    browseRowChanged(m_browse->rowCount() > 0 ? 0 : -1);
}

void DocumentWindow::browseRowChanged(int row)
{
    const QString number = row >= 0 ? m_browse->value(row, u("单据编号")).toString() : QString();
    m_browseLines.setLines(number.isEmpty() ? QList<DocumentLine>{} : m_docs.lines(number));
}

void DocumentWindow::print()
{
    if (!writePending() || m_number.isEmpty())
        return;
    report::Report report;
    const DocumentPrint::Result r = DocumentPrint(m_db, m_docs).load(report, m_look.layoutName, m_number);
    if (r.outcome == DocumentPrint::Outcome::Failed)
        Prompter::current().refuse(r.error);
    if (r.outcome != DocumentPrint::Outcome::Loaded)
        return; // an empty layout prints nothing
    report::ReportPreview::open(report, this);
}

void DocumentWindow::undoDocument()
{
    if (m_number.isEmpty())
        return;
    const DocumentResult r = m_docs.undo(m_number);
    openDocument(m_number);
    if (r.done) {
        if (!r.message.isEmpty())
            Prompter::current().succeed(r.message);
    } else {
        Prompter::current().refuse(r.message);
    }
}

void DocumentWindow::toggleAllTicks()
{
    if (!m_tickAll)
        return;
    const bool tick = m_tickAll->text() == u("全选");
    m_lines.setAllTicked(tick);
    m_tickAll->setText(tick ? u("反选") : u("全选"));
}

void DocumentWindow::deleteTickedLines()
{
    if (!OrderLineTicks::mayDelete(m_state, m_session)) {
        Prompter::current().refuse(OrderLineTicks::refusalText());
        return;
    }
    if (m_lines.tickedRows().isEmpty())
        return;
    if (!Prompter::current().question(u("信息"), OrderLineTicks::questionText()))
        return;
    if (!m_docs.kind().isDone(m_state)) {
        // An open order: the lines go from the screen and the order is written whole.
        m_lines.removeTicked();
        if (m_number.isEmpty() || writePending())
            return;
        openDocument(m_number); // refused (approved meanwhile): show what is stored
        return;
    }
    // An approved order is written by nobody here: the ticked stored lines go,
    // with the approval read again under lock.
    OrderLineTicks ticks(m_db);
    ticks.untickAll(m_number);
    for (int row : m_lines.tickedRows())
        if (const qint64 id = m_lines.lines().at(row).id; id > 0)
            ticks.setTicked(id, true);
    if (ticks.deleteTicked(m_number, m_session) < 0)
        Prompter::current().refuse(OrderLineTicks::refusalText());
    openDocument(m_number);
}

void DocumentWindow::pickOrderProducts(const QString& text)
{
    if (m_docs.kind().isDone(m_state)) {
        Prompter::current().refuse(m_docs.kind().addRefusedText);
        return;
    }
    openEditing();
    ProductTickWindow picker(
        m_db, new OrderProductPicker(m_db),
        {.formName = u("TxzddForm"),
         .columns = {{.field = u("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
                     {.field = u("商品编号"), .width = 130},
                     {.field = u("名称"), .width = 190},
                     {.field = u("规格型号"), .width = 110},
                     {.field = u("颜色"), .width = 70},
                     {.field = u("单位"), .width = 56},
                     {.field = u("售价"), .title = u("单价"), .width = 80, .number = GridColumn::Number::Price},
                     {.field = u("备注"), .width = 180}},
         .hint = u("在“选择”列打勾，按“确定”加入订单")},
        [this](const QList<QVariantMap>& lines) { return addPickedLines(lines, OrderProductPicker::addedText()); },
        this);
    picker.restart(text);
    picker.exec();
}

void DocumentWindow::importLines()
{
    QString number = m_number;
    const QString customer = m_partyEdit->text().trimmed();
    if (m_editing && !customer.isEmpty()) {
        // The header is written first, so a new order gets its number.
        m_headerChanged = true;
        if (!writePending())
            return;
        number = m_number;
    }
    OrderImport import(m_db);
    connect(&import.importer(), &SpreadsheetImport::progressStarted, this, [this](int rows) {
        m_importBar->setRange(0, rows);
        m_importBar->setValue(0);
        m_importBar->show();
    });
    connect(&import.importer(), &SpreadsheetImport::progressed, m_importBar, &QProgressBar::setValue);
    connect(&import.importer(), &SpreadsheetImport::progressFinished, m_importBar, &QWidget::hide);
    import.run(number, customer);
    if (!number.isEmpty())
        openDocument(number);
}

// ---- line pickers

namespace {
// A double click anywhere on the lines, an empty grid included.
class DoubleClicks : public QObject {
public:
    DoubleClicks(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};
} // namespace

void DocumentWindow::wireLinePicker(QAction* pickItem)
{
    const auto productWindow = [this] { emit productPickRequested(m_look.pickMode, {}); };
    switch (m_look.linePicker) {
    case DocumentWindowLook::LinePicker::OrderProducts:
        connect(m_grid, &DataGrid::ellipsisClicked, this, [this] { pickOrderProducts({}); });
        break;
    case DocumentWindowLook::LinePicker::ProductWindow:
        connect(pickItem, &QAction::triggered, this, productWindow);
        connect(m_grid, &DataGrid::ellipsisClicked, this, productWindow);
        break;
    case DocumentWindowLook::LinePicker::SupplierProducts: {
        connect(pickItem, &QAction::triggered, this, &DocumentWindow::openLinePicker);
        // An open picker offers the prices of the supplier the header names now.
        const auto follow = [this] {
            if (m_purchasePicker && m_purchasePicker->isVisible())
                followSupplier(false);
        };
        connect(m_partyEdit, &QLineEdit::editingFinished, this, follow);
        connect(m_partyCombo, &QComboBox::textActivated, this, follow);
        connect(m_grid, &DataGrid::ellipsisClicked, this, &DocumentWindow::openLinePicker);
        m_grid->view()->viewport()->installEventFilter(new DoubleClicks(m_grid, [this] { openLinePicker(); }));
        break;
    }
    case DocumentWindowLook::LinePicker::DeliveredLines: {
        connect(pickItem, &QAction::triggered, this, &DocumentWindow::openLinePicker);
        connect(m_grid, &DataGrid::ellipsisClicked, this, productWindow);
        auto* button = namedButton(m_headerPanel, "Button1", u("选择送货产品"));
        static_cast<QGridLayout*>(m_headerPanel->layout())->addWidget(button, 1, 8);
        connect(button, &QPushButton::clicked, this, &DocumentWindow::openLinePicker);
        break;
    }
    }
}

void DocumentWindow::openLinePicker()
{
    const DocumentKind& kind = m_docs.kind();
    if (kind.isDone(m_state)) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    const QString party = m_partyEdit->text().trimmed();
    if (m_look.linePicker == DocumentWindowLook::LinePicker::SupplierProducts) {
        if (!m_purchasePicker) {
            m_purchasePicker = new ProductTickWindow(
                m_db, new PurchaseProductPicker(m_db),
                {.formName = u("TxzjhcpForm"),
                 .columns = {{.field = u("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
                             {.field = u("商品编号"), .width = 130},
                             {.field = u("名称"), .width = 190},
                             {.field = u("规格型号"), .width = 110},
                             {.field = u("单位"), .width = 56},
                             {.field = u("进价"), .title = u("单价"), .width = 80,
                              .number = GridColumn::Number::Price},
                             {.field = u("供应商名称"), .width = 180},
                             {.field = u("备注"), .width = 160}},
                 .priceField = u("进价"),
                 .hint = u("在“选择”列打勾，按“确定”加入进货单")},
                [this](const QList<QVariantMap>& lines) {
                    return addPickedLines(lines, PurchaseProductPicker::addedText());
                },
                this);
            connect(this, &QDialog::finished, m_purchasePicker, &QDialog::reject);
        }
        // Beside the window: the picker keeps its ticks while it is open for the same supplier.
        followSupplier(!m_purchasePicker->isVisible());
        m_purchasePicker->setPriceVisible(m_grid->isColumnVisible(kind.priceField));
        m_purchasePicker->show();
        m_purchasePicker->raise();
        m_purchasePicker->activateWindow();
        return;
    }
    if (party.isEmpty()) {
        Prompter::current().refuse(ReturnLinePicker::noCustomerText());
        return;
    }
    if (!m_returnPicker)
        m_returnPicker = new ReturnPickWindow(
            m_db,
            [this](const QList<QVariantMap>& lines) { return addPickedLines(lines, ReturnLinePicker::addedText()); },
            this);
    m_returnPicker->start(party);
    m_returnPicker->open();
}

void DocumentWindow::followSupplier(bool afresh)
{
    if (!m_purchasePicker)
        return;
    auto* offered = static_cast<PurchaseProductPicker*>(m_purchasePicker->list());
    const QString party = m_partyEdit->text().trimmed();
    if (!afresh && offered->supplier() == party)
        return;
    offered->start(party);
    m_purchasePicker->restart();
    m_purchasePicker->setContext(party.isEmpty() ? QString() : u("供应商：%1").arg(party));
}

bool DocumentWindow::addPickedLines(const QList<QVariantMap>& picked, const QString& addedText)
{
    const DocumentKind& kind = m_docs.kind();
    if (kind.isDone(m_state)) {
        Prompter::current().refuse(kind.addRefusedText);
        return false;
    }
    for (const QVariantMap& values : picked) {
        const int row = m_lines.appendLine(values);
        // A delivered line comes back at the amount charged (tax and loose pieces included).
        if (!values.value(u("金额")).isNull())
            m_lines.setValue(row, u("金额"), values.value(u("金额")));
    }
    const DocumentResult r = m_docs.save(headerOnScreen(), m_lines.lines(), m_today);
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return false;
    }
    openDocument(r.number);
    Prompter::current().succeed(addedText);
    return true;
}

} // namespace ostrel
