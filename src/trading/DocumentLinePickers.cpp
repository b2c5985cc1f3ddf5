/*
 * Connects the entry page's gestures to the windows that offer products or delivered lines, and
 * passes the chosen rows to m_add; no line is written here. wire() selects the gestures by the
 * look's linePicker. The order picker exists for a single modal run, while the purchase and return
 * pickers are made on first use and kept in members. All three are refused once the document is
 * done.
 */
#include "trading/DocumentLinePickers.h"

#include "domain/DocumentKind.h"
#include "trading/CurrentDocument.h"
#include "trading/DocumentEntryPage.h"
#include "trading/OrderProductPicker.h"
#include "trading/ProductTickWindow.h"
#include "trading/PurchaseProductPicker.h"
#include "trading/ReturnLinePicker.h"
#include "trading/ReturnPickWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// The window is the QObject parent, so it destroys this object with itself; it is also the parent
// given to the picker windows.
DocumentLinePickers::DocumentLinePickers(Database& db, CurrentDocument& doc, DocumentEntryPage* entry,
                                         const DocumentWindowLook& look, QDialog* window, AddLines add)
    : QObject(window), m_db(db), m_doc(doc), m_entry(entry), m_look(look), m_window(window), m_add(std::move(add))
{
}

void DocumentLinePickers::pickOrderProducts(const QString& text)
{
    if (m_doc.isDone()) {
        Prompter::current().refuse(m_doc.kind().addRefusedText);
        return;
    }
    // An order page may still be disabled at this point, so editing is switched on before lines
    // can arrive. It stays on even if the picker is closed without a choice.
    m_entry->setEditing(true);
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
        [this](const QList<QVariantMap>& lines) { return m_add(lines, OrderProductPicker::addedText()); },
        m_window);
    // The list is started with the text before exec(), which blocks until the window closes;
    // `picker` can therefore live on the stack. The grid's ellipsis button passes an empty text.
    picker.restart(text);
    picker.exec();
}

namespace {
// A double click anywhere on the lines, an empty grid included.
class DoubleClicks : public QObject {
public:
    DoubleClicks(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_action();
        // False lets the event go on to the view, which still handles the double click itself.
        return false;
    }

private:
    std::function<void()> m_action;
};
} // namespace

// Meant to run once per page, as a second call would double every connection. OrderProducts
// ignores pickItem; the other cases connect it, so their looks must name a pick item for the entry
// page to create.
void DocumentLinePickers::wire(QAction* pickItem)
{
    const auto productWindow = [this] { emit productWindowRequested(); };
    switch (m_look.linePicker) {
    case DocumentWindowLook::LinePicker::OrderProducts:
        connect(m_entry->grid(), &DataGrid::ellipsisClicked, this, [this] { pickOrderProducts({}); });
        break;
    case DocumentWindowLook::LinePicker::ProductWindow:
        connect(pickItem, &QAction::triggered, this, productWindow);
        connect(m_entry->grid(), &DataGrid::ellipsisClicked, this, productWindow);
        break;
    case DocumentWindowLook::LinePicker::SupplierProducts: {
        connect(pickItem, &QAction::triggered, this, &DocumentLinePickers::open);
        // An open picker offers the prices of the supplier the header names now.
        const auto follow = [this] {
            // A hidden picker is skipped, because open() starts it afresh anyway.
            if (m_purchasePicker && m_purchasePicker->isVisible())
                followSupplier(false);
        };
        connect(m_entry->partyEdit(), &QLineEdit::editingFinished, this, follow);
        // The entry page connected this signal first, to copy the choice into its party box. Qt
        // calls slots in the order of connection, so party() already returns the new name when
        // `follow` runs.
        connect(m_entry->partyCombo(), &QComboBox::textActivated, this, follow);
        connect(m_entry->grid(), &DataGrid::ellipsisClicked, this, &DocumentLinePickers::open);
        // Item views receive mouse events on their viewport, so the filter goes there and also
        // catches clicks below the last row. The grid owns the filter object.
        m_entry->grid()->view()->viewport()->installEventFilter(new DoubleClicks(m_entry->grid(), [this] { open(); }));
        break;
    }
    case DocumentWindowLook::LinePicker::DeliveredLines: {
        connect(pickItem, &QAction::triggered, this, &DocumentLinePickers::open);
        connect(m_entry->grid(), &DataGrid::ellipsisClicked, this, productWindow);
        auto* button = namedButton(m_entry->headerPanel(), "Button1", u("选择送货产品"));
        // The cast relies on the entry page giving its header panel a QGridLayout. Column 8 is the
        // first one free, since that page fills 0 to 7.
        static_cast<QGridLayout*>(m_entry->headerPanel()->layout())->addWidget(button, 1, 8);
        connect(button, &QPushButton::clicked, this, &DocumentLinePickers::open);
        break;
    }
    }
}

void DocumentLinePickers::open()
{
    const DocumentKind& kind = m_doc.kind();
    if (m_doc.isDone()) {
        Prompter::current().refuse(kind.addRefusedText);
        return;
    }
    const QString party = m_entry->party();
    if (m_look.linePicker == DocumentWindowLook::LinePicker::SupplierProducts) {
        // Created once, so the connection to the window's finished() below is also made once; it
        // closes the picker along with the window it stands beside.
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
                    return m_add(lines, PurchaseProductPicker::addedText());
                },
                m_window);
            connect(m_window, &QDialog::finished, m_purchasePicker, &QDialog::reject);
        }
        // Beside the window: the picker keeps its ticks while it is open for the same supplier.
        followSupplier(!m_purchasePicker->isVisible());
        // Read again at each opening, so a price column hidden in the entry grid is hidden in the
        // picker too.
        m_purchasePicker->setPriceVisible(m_entry->grid()->isColumnVisible(kind.priceField));
        m_purchasePicker->show();
        m_purchasePicker->raise();
        m_purchasePicker->activateWindow();
        return;
    }
    // Only the return picker needs a party. The purchase picker has returned above and opens
    // without a supplier as well.
    if (party.isEmpty()) {
        Prompter::current().refuse(ReturnLinePicker::noCustomerText());
        return;
    }
    if (!m_returnPicker)
        m_returnPicker = new ReturnPickWindow(
            m_db,
            [this](const QList<QVariantMap>& lines) { return m_add(lines, ReturnLinePicker::addedText()); },
            m_window);
    m_returnPicker->start(party);
    m_returnPicker->open();
}

// `afresh` forces a new list even for the same supplier; otherwise only a changed name does. With
// the picker open for A, leaving the party box unchanged keeps the ticks, while changing it to B
// starts the list again for B.
void DocumentLinePickers::followSupplier(bool afresh)
{
    if (!m_purchasePicker)
        return;
    // The cast holds because open() builds m_purchasePicker with a PurchaseProductPicker as its
    // list.
    auto* offered = static_cast<PurchaseProductPicker*>(m_purchasePicker->list());
    const QString party = m_entry->party();
    if (!afresh && offered->supplier() == party)
        return;
    // The supplier is set before restart(), so that the window starts again with the new one.
    offered->start(party);
    m_purchasePicker->restart();
    m_purchasePicker->setContext(party.isEmpty() ? QString() : u("供应商：%1").arg(party));
}

} // namespace ostrel
