/*
 * Describes the purchase, return and order windows as data and runs the one dialog that serves all
 * three: an entry page, a browse page and a button bar over a single CurrentDocument. Highlighting
 * a number in the browse list loads it into that document, so the buttons act on the same document
 * from either page. An action typically checks that it is allowed, writes the pending edits, does
 * its work and refreshes the browse list. A refused write goes through settleRefusal(), which
 * settles with the user whether the edits are kept or dropped.
 */
#include "trading/DocumentWindow.h"

#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "report/Report.h"
#include "report/ui/ReportPreview.h"
#include "trading/DocumentBrowsePage.h"
#include "trading/DocumentChoices.h"
#include "trading/DocumentEntryPage.h"
#include "trading/DocumentLinePickers.h"
#include "trading/DocumentPrint.h"
#include "trading/OrderCompletion.h"
#include "trading/OrderImport.h"
#include "domain/OrderLineTicks.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The names give the column order and are also the keys the values of a line are stored under, so
// they have to match the field names used for the lines.
QStringList lineColumns(const char* price)
{
    return {u("商品编号"), u("名称"), u("规格型号"), u("单位"), u("数量"), u(price),
            u("折扣"),     u("金额"), u("类别"),     u("产地"), u("备注")};
}

// `closeAfterDelete` moves the close button and with it the numbers addButtons() gives by
// position: without it BitBtn5 is save and BitBtn8 is close, with it BitBtn5 is close and BitBtn6
// is save.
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
    // Index 1 is the copy button, the second one stockButtons() puts in.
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
                    u("数量"),     u("散数"), u("售价"),     u("折扣"), u("金额"), u("备注")};
    l.hiddenFields = {u("类别"), u("产地")};
    // The line still carries the value under 售价; the pair only gives other words for it.
    l.titles = {{u("售价"), u("单价")}};
    l.browseLineFields = DocumentKind::returns().lineFields;
    l.buttons = stockButtons(u("打印退货单&P"), true);
    l.stateInButtonBar = true;
    l.pickMode = ProductPickMode::Return;
    l.linePicker = DocumentWindowLook::LinePicker::DeliveredLines;
    return l;
}

// The one look with a 选择 column, which the delete-ticked button relies on for its choice of lines,
// and the one with an undo button.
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
    // Ten buttons, which addButtons() names BitBtn1 to BitBtn10. An eleventh would be named
    // BitBtn11, the name importName takes below.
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

// The pages are built before the pickers and connections that use them. The first new document is
// made last, so signals sent while it is set up already find their slots connected.
DocumentWindow::DocumentWindow(Database& db, const Session& session, const DocumentKind& kind,
                               const DocumentWindowLook& look, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_look(look), m_doc(db, session, kind, look.gridFields)
{
    setObjectName(look.formName);
    setWindowTitle(look.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u("pages"));
    m_entry = new DocumentEntryPage(m_doc, look, m_pages);
    m_browse = new DocumentBrowsePage(db, kind, look, m_pages);
    m_pages->addTab(m_entry, look.entryPage);
    m_pages->addTab(m_browse, look.browsePage);

    auto* buttons = new QHBoxLayout;
    addButtons(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_entry, &DocumentEntryPage::productEntered, this, &DocumentWindow::enterProduct);
    connect(m_entry, &DocumentEntryPage::importRequested, this, &DocumentWindow::importLines);
    connect(m_entry, &DocumentEntryPage::addLineRequested, this, &DocumentWindow::addLine);
    connect(m_entry, &DocumentEntryPage::deleteLineRequested, this, &DocumentWindow::deleteLine);
    connect(m_entry, &DocumentEntryPage::tickAllRequested, this, &DocumentWindow::toggleAllTicks);
    m_pickers = new DocumentLinePickers(db, m_doc, m_entry, look, this,
                                        [this](const QList<QVariantMap>& lines, const QString& addedText) {
                                            return addPickedLines(lines, addedText);
                                        });
    m_pickers->wire(m_entry->pickItem());
    connect(m_pickers, &DocumentLinePickers::productWindowRequested, this,
            [this] { emit productPickRequested(m_look.pickMode, {}); });

    connect(m_browse, &DocumentBrowsePage::highlighted, this, [this](const QString& number) {
        if (!switchTo(number))
            documentLoaded(); // the highlight goes back to the document kept
    });
    connect(m_browse, &DocumentBrowsePage::activated, this, [this](const QString& number) {
        if (switchTo(number))
            m_pages->setCurrentIndex(0);
    });
    // Editing has to be opened before addLine(), which does nothing while the entry page is not in
    // editing.
    connect(m_browse, &DocumentBrowsePage::addLineRequested, this, [this] {
        if (m_doc.isNew())
            return;
        m_pages->setCurrentIndex(0);
        openEditing();
        addLine();
    });
    connect(m_browse, &DocumentBrowsePage::editLineRequested, this, [this](qint64 id) {
        toEntryLine(id);
        editDocument();
    });
    // deleteLine() works on the current line of the entry page, so the line chosen in the browse
    // page is made current there first.
    connect(m_browse, &DocumentBrowsePage::deleteLineRequested, this, [this](qint64 id) {
        toEntryLine(id);
        deleteLine();
    });
    connect(&m_doc, &CurrentDocument::loaded, this, &DocumentWindow::documentLoaded);

    newDocument();
}

DocumentWindow::~DocumentWindow() = default;

// The object names follow the position in the look, counted from 1, so moving a button in the list
// renames it and those after it.
void DocumentWindow::addButtons(QHBoxLayout* bar)
{
    int n = 0;
    for (const DocumentButton& b : m_look.buttons) {
        auto* button = namedButton(this, QStringLiteral("BitBtn%1").arg(++n).toLatin1().constData(), b.caption);
        if (!b.hint.isEmpty())
            button->setToolTip(b.hint);
        bar->addWidget(button);
        std::function<void()> act;
        // An action without a case here would leave `act` empty, and a click would then call an
        // empty std::function, which throws.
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
        // accept() ends in done(), so this button also writes the pending edits before the window
        // closes.
        case DocumentAction::Close: act = [this] { accept(); }; break;
        }
        connect(button, &QPushButton::clicked, this, act);
    }
    if (m_look.stateInButtonBar) {
        // The state box comes from the entry page; the window becomes its parent and shows it
        // beside the buttons.
        QLineEdit* state = m_entry->stateBox();
        state->setParent(this);
        bar->addSpacing(12);
        bar->addWidget(state);
    }
    bar->addStretch();
}

// Both columns go together, since the amount and the quantity would tell the price. The values
// stay in the lines and still count.
void DocumentWindow::setPricesHidden(bool hidden)
{
    m_entry->grid()->setColumnVisible(m_doc.kind().priceField, !hidden);
    m_entry->grid()->setColumnVisible(u("金额"), !hidden);
}

void DocumentWindow::setClock(Clock clock)
{
    m_doc.setClock(std::move(clock));
}

void DocumentWindow::setToday(const QDate& today)
{
    setClock(Clock::stoppedOn(today));
}

void DocumentWindow::showEvent(QShowEvent* event)
{
    // Runs before the search below, so the list is read after the orders have been brought up to
    // date.
    if (m_doc.kind().id == DocumentKind::Id::Order)
        OrderCompletion(m_db).run();
    // The window lives for the whole run: a new document nobody has typed into
    // is made again now, with today's date and number.
    if (m_doc.isNew() && !m_doc.isChanged())
        m_doc.startNew();
    refillChoices();
    m_browse->search();
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// accept() and reject() both end here, so the close button, Esc and the title bar pass the same
// check. Returning without the base call keeps the window open.
void DocumentWindow::done(int result)
{
    // Closing keeps what was typed, as leaving the original's grid wrote it;
    // a write that cannot be made is said and its edits may be dropped.
    if (!writePending(true))
        return;
    QDialog::done(result);
}

void DocumentWindow::refillChoices()
{
    const DocumentChoices choices(m_db, m_doc.kind());
    m_entry->setChoices(choices.warehouses(), choices.parties());
}

// Puts the browse page on the document in hand. A new document hands over no lines, since nothing
// of it is stored yet.
void DocumentWindow::documentLoaded()
{
    m_browse->setCurrent(m_doc.number(), m_doc.isNew() ? QList<DocumentLine>{} : m_doc.lines()->lines());
}

// True means the document may be left: the write went through, or the user agreed to drop the
// edits. On false the caller has to stop.
bool DocumentWindow::writePending(bool closing)
{
    // Taken before the write, which can turn a new document into a stored one; the browse list
    // does not have it yet and is searched again.
    const bool wasNew = m_doc.isNew();
    const DocumentResult r = m_doc.writePending();
    if (r.done) {
        if (wasNew && !m_doc.isNew())
            m_browse->search();
        return true;
    }
    return settleRefusal(r, closing);
}

// True is returned only after the edits were dropped with the user's consent. When the stored
// document has changed, dropping them is offered whatever `closing` says. Otherwise only a closing
// window offers it; in the remaining case the refusal is shown and the typing stays.
bool DocumentWindow::settleRefusal(const DocumentResult& refused, bool closing)
{
    const QString number = m_doc.number();
    const CurrentDocument::StoredChange change = m_doc.storedChange();
    if (change != CurrentDocument::StoredChange::None) {
        const QString text = CurrentDocument::storedChangeText(m_doc.kind(), change, number) + QLatin1Char('\n')
                             + CurrentDocument::dropEditsQuestion();
        if (!Prompter::current().question(u("信息"), text))
            return false;
        m_doc.dropEdits();
        m_browse->search();
        return true;
    }
    if (closing) {
        const QString text = refused.message + QLatin1Char('\n') + u("放弃这些修改并关闭窗口吗？");
        if (!Prompter::current().question(u("信息"), text))
            return false;
        m_doc.dropEdits();
        return true;
    }
    // A refusal without a text is passed over in silence.
    if (!refused.message.isEmpty())
        Prompter::current().refuse(refused.message);
    return false;
}

// Pending edits are written before load(), which replaces the document they belong to; if they are
// neither written nor dropped, the document stays. The number already in hand returns at once, so
// highlighting it again writes and reloads nothing.
bool DocumentWindow::switchTo(const QString& number)
{
    if (number == m_doc.number())
        return true;
    if (!writePending())
        return false;
    if (!m_doc.load(number)) {
        Prompter::current().refuse(TradingDocuments::missingText());
        // The list still offered a number that could not be loaded, so it is read again.
        m_browse->search();
        return false;
    }
    return true;
}

QString DocumentWindow::aboutThisDocument(const QString& question) const
{
    // Every question names the document it is about.
    return m_doc.isNew() ? question : question + QLatin1Char('\n') + CurrentDocument::numberLine(m_doc.number());
}

// The buttons serve both pages. The entry page shows the document they act on; in the browse page
// one has to be highlighted, or the action would hit a document the user has not chosen there.
bool DocumentWindow::documentInSight()
{
    if (m_pages->currentWidget() != m_browse || !m_browse->highlightedNumber().isEmpty())
        return true;
    Prompter::current().refuse(u("请先在列表中选中一张单据。"));
    return false;
}

// An id of 0 selects nothing; without that test it would match a line whose own id is 0.
void DocumentWindow::toEntryLine(qint64 lineId)
{
    m_pages->setCurrentIndex(0);
    const QList<DocumentLine> lines = m_doc.lines()->lines();
    for (int i = 0; i < lines.size(); ++i)
        if (lineId != 0 && lines.at(i).id == lineId)
            m_entry->setCurrentLine(i, u("商品编号"));
}

void DocumentWindow::openEditing()
{
    if (!m_entry->isEditing())
        m_entry->setEditing(true);
}

// The document in hand is about to be replaced, so its edits are written first. If that fails and
// the user does not drop them, the window stays on it.
void DocumentWindow::newDocument()
{
    if (!writePending())
        return;
    m_pages->setCurrentIndex(0);
    m_doc.startNew();
    refillChoices();
    m_entry->focusNumber();
}

void DocumentWindow::openDocument(const QString& number)
{
    if (!m_doc.load(number)) {
        Prompter::current().refuse(TradingDocuments::missingText());
        return;
    }
    m_pages->setCurrentIndex(0);
    m_browse->search();
}

// The result is false even when settleRefusal() drops the edits, because nothing was saved.
bool DocumentWindow::saveDocument()
{
    const DocumentResult r = m_doc.save();
    if (!r.done) {
        settleRefusal(r, false);
        return false;
    }
    m_pages->setCurrentIndex(0);
    m_browse->search();
    Prompter::current().succeed(r.message);
    return true;
}

void DocumentWindow::copyDocument()
{
    // isNew() is asked last on purpose: writePending() can store a typed new document, which can
    // then be copied. One that is still new after it is passed over.
    if (!documentInSight() || !writePending() || m_doc.isNew())
        return;
    const DocumentResult r = m_doc.copy();
    if (!r.done) {
        settleRefusal(r, false);
        return;
    }
    m_pages->setCurrentIndex(0);
    openEditing();
    m_browse->search();
    Prompter::current().succeed(r.message);
}

void DocumentWindow::editDocument()
{
    openEditing();
    m_pages->setCurrentIndex(0);
    // A line already current, such as one toEntryLine() has just chosen, is kept.
    if (m_entry->currentRow() < 0 && m_doc.lines()->rowCount() > 0)
        m_entry->setCurrentLine(0);
    m_entry->grid()->setFocus();
}

void DocumentWindow::deleteDocument()
{
    if (!documentInSight())
        return;
    // Brings the cell being typed into the lines first, so that isChanged() below counts it and
    // the user is asked before it is lost.
    m_doc.commitTyping();
    if (m_doc.isNew()) {
        // Nothing is stored yet: the typing is dropped, and no number is claimed.
        if (m_doc.isChanged()
            && !Prompter::current().question(u("提示信息"), u("这张单据还没有保存，您确定要放弃录入的内容吗?")))
            return;
        m_doc.remove();
        refillChoices();
        return;
    }
    // The refusal comes before the question, so nobody is asked to confirm a deletion that is not
    // allowed. remove() reports its own outcome, which is checked again after the answer.
    const DeleteCheck check = m_doc.checkDelete();
    if (!check.allowed()) {
        Prompter::current().refuse(check.refusal);
        return;
    }
    if (!Prompter::current().question(u("提示信息"), check.question))
        return;
    const DocumentResult r = m_doc.remove();
    if (!r.done) {
        Prompter::current().refuse(r.message);
        return;
    }
    // A deletion that went through may still have something to tell.
    if (!r.message.isEmpty())
        Prompter::current().inform(r.message);
    m_browse->search();
}

// The tests for a finished document and for missing lines come before writePending(), so a new
// document without lines is refused without being stored. The edits are written before post(), so
// posting works on what the user sees.
void DocumentWindow::postDocument()
{
    if (!documentInSight())
        return;
    const DocumentKind& kind = m_doc.kind();
    m_doc.commitTyping(); // the line being typed counts as a line
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.doneAgainText);
        return;
    }
    if (!m_doc.hasLines()) {
        Prompter::current().refuse(TradingDocuments::noLinesText(kind));
        return;
    }
    if (!writePending())
        return;
    const DocumentResult r = m_doc.post();
    // Searched whatever the outcome, so the list is up to date when the message appears.
    m_browse->search();
    if (r.done)
        Prompter::current().succeed(r.message);
    else if (!r.message.isEmpty())
        Prompter::current().refuse(r.message);
}

// A new document has nothing to undo and is passed over without a message.
void DocumentWindow::undoDocument()
{
    if (!documentInSight() || m_doc.isNew())
        return;
    const DocumentResult r = m_doc.undo();
    m_browse->search();
    if (r.done) {
        if (!r.message.isEmpty())
            Prompter::current().succeed(r.message);
    } else {
        Prompter::current().refuse(r.message);
    }
}

// True tells the caller to stop; the message has then been shown and the cursor put into the
// customer box. Kinds other than orders get false.
bool DocumentWindow::orderNeedsCustomer()
{
    if (m_doc.kind().id != DocumentKind::Id::Order || !m_entry->party().isEmpty())
        return false;
    Prompter::current().message(u("信息"), OrderImport::noCustomerText(), Prompter::Icon::Critical);
    m_entry->partyCombo()->setFocus();
    return true;
}

void DocumentWindow::addLine()
{
    if (m_doc.isDone()) {
        Prompter::current().refuse(m_doc.kind().addRefusedText);
        return;
    }
    // Outside editing this ends in silence: isEditing() is tested first, so the customer is not
    // asked for either.
    if (!m_entry->isEditing() || orderNeedsCustomer())
        return;
    const int row = m_doc.lines()->appendLine();
    m_entry->setCurrentLine(row);
    m_entry->grid()->setFocus();
}

void DocumentWindow::deleteLine()
{
    const int row = m_entry->currentRow();
    if (row < 0)
        return;
    const DocumentKind& kind = m_doc.kind();
    const QString title = kind.id == DocumentKind::Id::Return ? u("信息") : u("提示信息");
    // Asked before the test for a finished document, so there the refusal follows a yes.
    if (!Prompter::current().question(title, aboutThisDocument(kind.lineDeleteQuestionText)))
        return;
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.lineDeleteRefusedText);
        return;
    }
    // The line goes from memory; the stored document keeps it until it is next written.
    m_doc.lines()->removeLine(row);
}

// Several matches open a picker, one match adds that product, and no match adds a line with the
// typed text as its code. Typing an unknown "A1" twice gives one line: the first time it is
// appended with quantity 1, the second time addOneOf() finds it and makes it 2.
void DocumentWindow::enterProduct(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    const DocumentKind& kind = m_doc.kind();
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    openEditing();
    // Two matches are enough to know that the text is ambiguous.
    const QList<QVariantMap> found = DocumentChoices(m_db, kind).products(text, 2);
    if (found.size() > 1) {
        if (m_look.pickMode == ProductPickMode::Order)
            m_pickers->pickOrderProducts(text);
        else
            emit productPickRequested(m_look.pickMode, text);
        return;
    }
    DocumentLinesModel* lines = m_doc.lines();
    // A name or barcode that found a product is exchanged for the product's code, so a second scan
    // finds the line the first one made.
    const QString code = found.isEmpty() ? text : found.first().value(u("商品编号")).toString();
    int row = lines->addOneOf(code);
    if (row < 0) {
        // These values stand when nothing matched; a match replaces them as a whole.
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
        // Replaces a quantity the product may have brought along.
        values.insert(u("数量"), 1);
        row = lines->appendLine(values);
    }
    m_entry->setCurrentLine(row, u("数量"));
}

void DocumentWindow::takeProduct(const QVariantMap& product)
{
    const DocumentKind& kind = m_doc.kind();
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    // A pick adds a line: only a current line without a product (one just added)
    // is filled, never the line a scan has just counted.
    DocumentLinesModel* lines = m_doc.lines();
    int row = m_entry->currentRow();
    if (row < 0 || !lines->isWithoutProduct(row))
        row = lines->appendLine();
    // The product may carry more than a line holds, so keys that are not line fields of this kind
    // are left out.
    for (auto it = product.cbegin(); it != product.cend(); ++it)
        if (kind.lineFields.contains(it.key()))
            lines->setValue(row, it.key(), it.value());
    m_entry->setCurrentLine(row, u("数量"));
}

void DocumentWindow::print()
{
    // The report is loaded by the document's number, so the typing is written first. A document
    // still new after that has nothing to print.
    if (!documentInSight() || !writePending() || m_doc.isNew())
        return;
    report::Report report;
    const DocumentPrint::Result r =
        DocumentPrint(m_db, m_doc.documents()).load(report, m_look.layoutName, m_doc.number());
    if (r.outcome == DocumentPrint::Outcome::Failed)
        Prompter::current().refuse(r.error);
    // A layout that is missing and one that could not be read both end here; the second has
    // already been reported above.
    if (r.outcome != DocumentPrint::Outcome::Loaded)
        return; // an empty layout prints nothing
    report::ReportPreview::open(report, this);
}

// The page tells which way this press goes, and its caption is set afterwards to fit the ticks
// just made.
void DocumentWindow::toggleAllTicks()
{
    const bool tick = m_entry->tickAllTicks();
    m_doc.lines()->setAllTicked(tick);
    m_entry->setTickAllCaption(tick);
}

// The right to delete is tested before anything is asked. From there an open order loses the lines
// in memory and is written whole, while a finished one is changed in the database and then loaded
// again.
void DocumentWindow::deleteTickedLines()
{
    if (!OrderLineTicks::mayDelete(m_doc.state(), m_session)) {
        Prompter::current().refuse(OrderLineTicks::refusalText());
        return;
    }
    DocumentLinesModel* lines = m_doc.lines();
    if (lines->tickedRows().isEmpty())
        return;
    if (!Prompter::current().question(u("信息"), aboutThisDocument(OrderLineTicks::questionText())))
        return;
    if (!m_doc.isDone()) {
        // An open order: the lines go from the screen and the order is written whole.
        lines->removeTicked();
        // A new order stays in memory; taking lines out does not store it.
        if (!m_doc.isNew())
            writePending();
        return;
    }
    // An approved order is written by nobody here: the ticked stored lines go,
    // with the approval read again under lock.
    const QString number = m_doc.number();
    OrderLineTicks ticks(m_db);
    // Ticks stored earlier are cleared before those on screen are set, so an old one does not take
    // its line along.
    ticks.untickAll(number);
    // Lines without a stored id are skipped, as there is nothing in the database to tick.
    for (int row : lines->tickedRows())
        if (const qint64 id = lines->lines().at(row).id; id > 0)
            ticks.setTicked(id, true);
    // A negative result is the refusal; 0 is not treated as one.
    if (ticks.deleteTicked(number, m_session) < 0)
        Prompter::current().refuse(OrderLineTicks::refusalText());
    // Loaded again after a refusal too, since this way of deleting goes past the lines in memory.
    m_doc.load(number);
}

void DocumentWindow::importLines()
{
    const DocumentKind& kind = m_doc.kind();
    // An approved order is changed by nobody, the import included.
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    // The customer is asked for first: a new order is numbered only when it is written.
    if (orderNeedsCustomer())
        return;
    // A changed order is saved as well as a new one, because the load at the end replaces the
    // lines in memory and unsaved typing would be lost.
    if (m_entry->isEditing() && (m_doc.isNew() || m_doc.isChanged())) {
        // The header is written first, so a new order gets its number.
        const DocumentResult r = m_doc.save();
        if (!r.done) {
            settleRefusal(r, false);
            return;
        }
        m_browse->search();
    }
    // Read after the save, which is where a new order gets its number.
    const QString number = m_doc.number();
    QProgressBar* bar = m_entry->importBar();
    // Lives until the end of this function, and the progress connections made below end with it.
    OrderImport import(m_db);
    connect(&import.importer(), &SpreadsheetImport::progressStarted, this, [bar](int rows) {
        bar->setRange(0, rows);
        bar->setValue(0);
        bar->show();
    });
    connect(&import.importer(), &SpreadsheetImport::progressed, bar, &QProgressBar::setValue);
    connect(&import.importer(), &SpreadsheetImport::progressFinished, bar, &QWidget::hide);
    import.run(number, m_entry->party());
    // The import is not handed the lines in memory, so the order is loaded again to show what came
    // in.
    if (!number.isEmpty())
        m_doc.load(number);
}

// The lines go into memory first and are then saved with the whole document. False after a failed
// save does not take them out again; they stay unless the user agreed to drop the edits.
bool DocumentWindow::addPickedLines(const QList<QVariantMap>& picked, const QString& addedText)
{
    const DocumentKind& kind = m_doc.kind();
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.addRefusedText);
        return false;
    }
    DocumentLinesModel* lines = m_doc.lines();
    for (const QVariantMap& values : picked) {
        // appendLine() leaves the passed amount aside when the other values give one. For a line
        // of 2 at 10 charged at 23, whatever the rule makes of 2 and 10 is replaced by 23 below,
        // and 23 stands until a field the amount depends on changes.
        const int row = lines->appendLine(values);
        // A delivered line comes back at the amount charged (tax and loose pieces included).
        if (!values.value(u("金额")).isNull())
            lines->setValue(row, u("金额"), values.value(u("金额")));
    }
    const DocumentResult r = m_doc.save();
    if (!r.done) {
        settleRefusal(r, false);
        return false;
    }
    m_pages->setCurrentIndex(0);
    m_browse->search();
    Prompter::current().succeed(addedText);
    return true;
}

} // namespace ostrel
