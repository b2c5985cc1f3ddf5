#include "trading/DocumentWindow.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentSearch.h"
#include "report/Report.h"
#include "report/ui/ReportPreview.h"
#include "trading/DocumentChoices.h"
#include "trading/DocumentPrint.h"
#include "trading/PurchasePickWindow.h"
#include "trading/PurchaseProductPicker.h"
#include "trading/ReturnLinePicker.h"
#include "trading/ReturnPickWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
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

QList<GridColumn> columnsOf(const DocumentKind& kind, const QStringList& fields, const QStringList& hidden,
                            bool ellipsis)
{
    QList<GridColumn> columns;
    for (const QString& f : fields) {
        GridColumn c{.field = f};
        if (hidden.contains(f))
            c.visible = false;
        if (f == u("商品编号") && ellipsis)
            c.kind = GridColumn::Kind::Ellipsis;
        if (f == u("单位")) {
            c.footer = GridColumn::FooterKind::Text;
            c.footerText = u("合计：");
        }
        if (f == u("数量") || f == u("折扣"))
            c.number = GridColumn::Number::AsTyped;
        if (f == u("数量") || f == u("金额"))
            c.footer = GridColumn::FooterKind::Sum;
        if (f == kind.priceField) {
            c.number = GridColumn::Number::Price;
            if (kind.id != DocumentKind::Id::Purchase)
                c.title = u("单价");
        }
        if (f == u("金额"))
            c.number = GridColumn::Number::Amount;
        if (f == u("折扣"))
            c.title = u("折扣(%)");
        if (f == u("名称"))
            c.width = 180;
        if (f == u("商品编号"))
            c.width = 130;
        columns << c;
    }
    return columns;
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
    l.printCaption = u("打印入库单&P");
    l.layoutName = u("入库单");
    l.quickEntry = true;
    l.gridFields = lineColumns("进价");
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
    l.printCaption = u("打印退货单&P");
    l.layoutName = u("退货单");
    l.gridFields = {u("商品编号"), u("名称"), u("规格型号"), u("类别"), u("产地"), u("单位"),
                    u("数量"),     u("售价"), u("折扣"),     u("金额"), u("备注")};
    l.hiddenFields = {u("类别"), u("产地")};
    l.pickMode = ProductPickMode::Return;
    l.linePicker = DocumentWindowLook::LinePicker::DeliveredLines;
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
      m_lines(kind, look.gridFields),
      m_browseLines(kind, kind.lineFields)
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

    auto* add = namedButton(this, "BitBtn1", u("增加 &A"));
    auto* copy = namedButton(this, "BitBtn2", u("复制 &C"));
    copy->setToolTip(kind.id == DocumentKind::Id::Purchase ? u("复制当前记录，生成新的进货记录。") : QString());
    auto* edit = namedButton(this, "BitBtn3", u("修改 &E"));
    auto* remove = namedButton(this, "BitBtn4", u("删除 &D"));
    auto* save = namedButton(this, "BitBtn5", u("保存 &S"));
    auto* post = namedButton(this, "BitBtn6", u("更新库存&U"));
    auto* print = namedButton(this, "BitBtn7", look.printCaption);
    auto* close = namedButton(this, "BitBtn8", u("关闭 &X"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, copy, edit, remove, save, post, print, close})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DocumentWindow::newDocument);
    connect(copy, &QPushButton::clicked, this, &DocumentWindow::copyDocument);
    connect(edit, &QPushButton::clicked, this, &DocumentWindow::editDocument);
    connect(remove, &QPushButton::clicked, this, &DocumentWindow::deleteDocument);
    connect(save, &QPushButton::clicked, this, &DocumentWindow::saveDocument);
    connect(post, &QPushButton::clicked, this, &DocumentWindow::postDocument);
    connect(print, &QPushButton::clicked, this, &DocumentWindow::print);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    newDocument();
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
    top->addWidget(m_stateBox);
    if (m_look.quickEntry) {
        top->addSpacing(24);
        top->addWidget(new QLabel(u("编号/条码/名称/\n拼音码/五笔码  输入"), page));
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
    top->addStretch();

    m_headerPanel = new QWidget(page);
    m_headerPanel->setObjectName(u("tpan"));
    auto* grid = new QGridLayout(m_headerPanel);
    m_numberBox = new QLineEdit(m_headerPanel);
    m_numberBox->setObjectName(m_look.numberName);
    m_numberBox->setReadOnly(true);
    m_warehouseCombo = new QComboBox(m_headerPanel);
    m_warehouseCombo->setObjectName(u("sck"));
    m_warehouseEdit = new QLineEdit(m_headerPanel);
    m_warehouseEdit->setObjectName(u("ckedit"));
    m_operatorEdit = new QLineEdit(m_headerPanel);
    m_operatorEdit->setObjectName(u("czedit"));
    m_datePicker = new QDateEdit(m_headerPanel);
    m_datePicker->setObjectName(u("sdt"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(u("yyyy-MM-dd"));
    m_dateEdit = new DateBox(m_headerPanel);
    m_dateEdit->setObjectName(u("dtedit"));
    m_partyCombo = new QComboBox(m_headerPanel);
    m_partyCombo->setObjectName(m_look.partyComboName);
    m_partyEdit = new QLineEdit(m_headerPanel);
    m_partyEdit->setObjectName(m_look.partyEditName);

    // Two rows with the same columns: a label, the picker or number, the typed box,
    // then the warehouse/party label, its drop-down and its box, then the operator.
    grid->addWidget(new QLabel(m_look.numberLabel, m_headerPanel), 0, 0);
    grid->addWidget(m_numberBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(u("仓库"), m_headerPanel), 0, 3);
    grid->addWidget(m_warehouseCombo, 0, 4);
    grid->addWidget(m_warehouseEdit, 0, 5);
    grid->addWidget(new QLabel(u("操作员"), m_headerPanel), 0, 6);
    grid->addWidget(m_operatorEdit, 0, 7);
    grid->addWidget(new QLabel(u("日期"), m_headerPanel), 1, 0);
    grid->addWidget(m_datePicker, 1, 1);
    grid->addWidget(m_dateEdit, 1, 2);
    grid->addWidget(new QLabel(m_look.partyLabel, m_headerPanel), 1, 3);
    grid->addWidget(m_partyCombo, 1, 4);
    grid->addWidget(m_partyEdit, 1, 5, 1, 3);
    for (int c : {1, 2, 4, 7})
        grid->setColumnStretch(c, 1);
    grid->setColumnStretch(5, 2);
    m_warehouseCombo->setMinimumWidth(140);
    m_partyCombo->setMinimumWidth(140);

    // Choosing in a drop-down or the picker copies the choice into the field it serves.
    connect(m_warehouseCombo, &QComboBox::textActivated, m_warehouseEdit, &QLineEdit::setText);
    connect(m_partyCombo, &QComboBox::textActivated, m_partyEdit, &QLineEdit::setText);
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
    m_grid->setColumns(columnsOf(kind, m_look.gridFields, m_look.hiddenFields, true));
    m_grid->setSortMode(DataGrid::SortMode::None);
    if (!m_look.gridHint.isEmpty())
        m_grid->setHint(m_look.gridHint);
    connect(&m_lines, &DocumentLinesModel::valueRefused, this,
            [](int, const QString&, const QString& reason) { Prompter::current().refuse(reason); });

    m_lineMenu = new QMenu(m_grid);
    m_lineMenu->setObjectName(u("linemenu"));
    QAction* pick = m_lineMenu->addAction(m_look.pickItem);
    pick->setObjectName(u("pickitem"));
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

    m_browse = std::make_unique<RecordBatch>(m_db, kind.headerTable, u("rid"), DocumentSearch::fields(kind));
    m_browse->setPageSize(200);
    m_browseGrid = new DataGrid(page);
    m_browseGrid->setObjectName(m_look.browseHeaderGridName);
    m_browseGrid->setModel(m_browse.get());
    m_browseGrid->setReadOnly(true);
    // Names of suppliers and customers are long; the other columns keep the usual width.
    m_browseGrid->setColumns({{.field = u("rid"), .visible = false},
                              {.field = u("单据编号"), .width = 130},
                              {.field = kind.partyField, .width = 240},
                              {.field = u("仓库名称"), .width = 120}},
                             DataGrid::UnlistedColumns::Shown);

    m_browseLineGrid = new DataGrid(page);
    m_browseLineGrid->setObjectName(m_look.browseLineGridName);
    m_browseLineGrid->setModel(&m_browseLines);
    m_browseLineGrid->setReadOnly(true);
    m_browseLineGrid->setColumns(columnsOf(kind, kind.lineFields, {}, false));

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
    setLocked(m_docs.kind().isDone(header.state));
}

void DocumentWindow::setLocked(bool locked)
{
    m_headerPanel->setEnabled(!locked);
    m_lines.setReadOnly(locked);
    m_grid->setReadOnly(locked);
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
    Prompter::current().succeed(r.message);
}

void DocumentWindow::editDocument()
{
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

void DocumentWindow::addLine()
{
    if (m_docs.kind().isDone(m_state)) {
        Prompter::current().refuse(m_docs.kind().addRefusedText);
        return;
    }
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
    const QString title = kind.id == DocumentKind::Id::Purchase ? u("提示信息") : u("信息");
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
    const QList<QVariantMap> found = DocumentChoices(m_db, kind).products(text, 2);
    if (found.size() > 1) {
        emit productPickRequested(m_look.pickMode, text);
        return;
    }
    const QString code = found.isEmpty() ? text : found.first().value(u("商品编号")).toString();
    int row = m_lines.addOneOf(code);
    if (row < 0) {
        QVariantMap values = found.isEmpty()
                                 ? QVariantMap{{u("商品编号"), text}}
                                 : (kind.id == DocumentKind::Id::Purchase ? ProductPicking::purchaseLine(found.first())
                                                                          : ProductPicking::returnLine(found.first()));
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
    const DocumentStatement s = DocumentSearch::statement(m_db, m_docs.kind(), text);
    m_browse->load(s.tail, s.params);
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
    case DocumentWindowLook::LinePicker::ProductWindow:
        connect(pickItem, &QAction::triggered, this, productWindow);
        connect(m_grid, &DataGrid::ellipsisClicked, this, productWindow);
        break;
    case DocumentWindowLook::LinePicker::SupplierProducts:
        connect(pickItem, &QAction::triggered, this, &DocumentWindow::openLinePicker);
        connect(m_grid, &DataGrid::ellipsisClicked, this, &DocumentWindow::openLinePicker);
        m_grid->view()->viewport()->installEventFilter(new DoubleClicks(m_grid, [this] { openLinePicker(); }));
        break;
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
            m_purchasePicker = new PurchasePickWindow(
                m_db,
                [this](const QList<QVariantMap>& lines) {
                    return addPickedLines(lines, PurchaseProductPicker::addedText());
                },
                this);
            connect(this, &QDialog::finished, m_purchasePicker, &QDialog::reject);
        }
        // Beside the window: the picker keeps its ticks while it is open for the same supplier.
        if (!m_purchasePicker->isVisible() || m_purchasePicker->picker()->supplier() != party)
            m_purchasePicker->start(party);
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
