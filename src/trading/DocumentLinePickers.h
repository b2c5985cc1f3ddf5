#pragma once
#include "trading/DocumentWindowLook.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>

class QAction;
class QDialog;

namespace ostrel {

class CurrentDocument;
class Database;
class DocumentEntryPage;
class ProductTickWindow;
class ReturnPickWindow;

// Where the lines of a trading document are picked from besides the quick
// entry, by the look's LinePicker: the products the document's supplier offers
// (a picker beside the window that follows the header's supplier), the
// customer's delivery notes (modal, from the popup and "选择送货产品"), every
// product with ticks (orders, modal), or the product window (asked for by
// productWindowRequested()). The picked lines go to `add`, which writes them
// with the document; a posted or approved document takes none.
class DocumentLinePickers : public QObject {
    Q_OBJECT
public:
    using AddLines = std::function<bool(const QList<QVariantMap>& lines, const QString& addedText)>;

    DocumentLinePickers(Database& db, CurrentDocument& doc, DocumentEntryPage* entry, const DocumentWindowLook& look,
                        QDialog* window, AddLines add);

    // Connects the popup's pick item, the code column's button and the grid's double click.
    void wire(QAction* pickItem);
    void open();
    // The order product picker, narrowed by `text` (several products matched the quick entry).
    void pickOrderProducts(const QString& text);

signals:
    void productWindowRequested();

private:
    // The purchase picker lists the header's supplier; afresh: also when it already does
    // (search, ticks and "全选" start over).
    void followSupplier(bool afresh);

    Database& m_db;
    CurrentDocument& m_doc;
    DocumentEntryPage* m_entry;
    DocumentWindowLook m_look;
    QDialog* m_window;
    AddLines m_add;
    ProductTickWindow* m_purchasePicker = nullptr;
    ReturnPickWindow* m_returnPicker = nullptr;
};

} // namespace ostrel
