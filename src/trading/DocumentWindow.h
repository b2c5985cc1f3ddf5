#pragma once
#include "core/Session.h"
#include "domain/TradingDocuments.h"
#include "masterdata/ProductPicking.h"
#include "trading/CurrentDocument.h"
#include "trading/DocumentLinesModel.h"
#include "trading/DocumentWindowLook.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QHBoxLayout;
class QTabWidget;

namespace ostrel {

class Database;
class DocumentBrowsePage;
class DocumentEntryPage;
struct DocumentKind;
class DocumentLinePickers;

// The window of one kind of trading document: the entry page and the browse
// page over one current document (the highlighted browse row is it), and the
// buttons that save, copy, delete and post (or approve) it. The document is kept
// in memory and written whole: by "保存 &S", and before posting, copying,
// starting or opening another document, printing or closing. A write another
// workstation made impossible (the document posted, approved or deleted there)
// is said, with the offer to drop the edits, so the window can always be closed.
class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    DocumentWindow(Database& db, const Session& session, const DocumentKind& kind, const DocumentWindowLook& look,
                   QWidget* parent = nullptr);
    ~DocumentWindow() override;

    const DocumentKind& kind() const { return m_doc.kind(); }
    QString currentNumber() const { return m_doc.number(); } // empty while the document on screen is new
    DocumentLinesModel* lines() { return m_doc.lines(); }
    CurrentDocument& document() { return m_doc; }
    // The clock new documents, copies and numbers ask for today (tests move it).
    void setClock(Clock clock);
    void setToday(const QDate& today); // a clock stopped on that day
    // 不显示单价 for a user who is not 管理: the price and 金额 columns of the lines are hidden.
    void setPricesHidden(bool hidden);

public slots:
    void newDocument();    // "增加 &A"
    void copyDocument();   // "复制 &C"
    void editDocument();   // "修改 &E"
    void deleteDocument(); // "删除 &D"
    bool saveDocument();   // "保存 &S"
    void postDocument();   // "更新库存&U" / "审核 &U"
    void undoDocument();   // "反审核 &R"
    void deleteTickedLines(); // "删除所选产品&Q"
    void toggleAllTicks();    // "全选" / "反选"
    void importLines();       // "导入客户订单产品"
    void openDocument(const QString& number);
    void enterProduct(const QString& text); // the quick entry
    // A product chosen in the product window: its values into the current line
    // when that line is empty, else into a new line.
    void takeProduct(const QVariantMap& product);
    void addLine();
    void deleteLine();
    void print(); // "打印入库单&P": the stored layout in the preview

signals:
    // The product window should open in `mode`; its pick comes back through takeProduct().
    void productPickRequested(ProductPickMode mode, const QString& typed);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void addButtons(QHBoxLayout* bar);
    void refillChoices();
    void documentLoaded();
    // Writes the document on screen when it has changes; false when the action
    // should stop (the write was refused and the edits kept).
    bool writePending(bool closing = false);
    // A refused write: what another workstation did is read again and said, with
    // the offer to drop the edits (true: dropped). Closing also offers to drop
    // edits refused for any other reason.
    bool settleRefusal(const DocumentResult& refused, bool closing);
    // The browse row the user moved to becomes the current document.
    bool switchTo(const QString& number);
    // On the browse page the buttons act on the highlighted row; false (said) when none is.
    bool documentInSight();
    QString aboutThisDocument(const QString& question) const;
    // A browse line's popup acts on the entry page, on that line.
    void toEntryLine(qint64 lineId);
    void openEditing();
    bool orderNeedsCustomer();
    // Lines from a picker join the document on screen, which is then written.
    bool addPickedLines(const QList<QVariantMap>& picked, const QString& addedText);

    Database& m_db;
    Session m_session;
    DocumentWindowLook m_look;
    CurrentDocument m_doc;

    QTabWidget* m_pages = nullptr;
    DocumentEntryPage* m_entry = nullptr;
    DocumentBrowsePage* m_browse = nullptr;
    DocumentLinePickers* m_pickers = nullptr;
};

} // namespace ostrel
