#pragma once
#include "domain/TradingDocuments.h"
#include "trading/DocumentLinesModel.h"
#include "trading/DocumentWindowLook.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace ostrel {

class Database;
class DataGrid;
class RecordBatch;

// The browse page of a trading document window: "智能查询" over the headers and,
// below them, the lines of the highlighted one. The highlighted row is the
// window's current document: moving to a row asks the window to make it
// current (highlighted()), and the window shows the current document here
// (setCurrent()); a row that is not the current document is never highlighted.
class DocumentBrowsePage : public QWidget {
    Q_OBJECT
public:
    DocumentBrowsePage(Database& db, const DocumentKind& kind, const DocumentWindowLook& look,
                       QWidget* parent = nullptr);
    ~DocumentBrowsePage() override;

    // Lists the headers matching the search text; the current document stays highlighted when listed.
    void search();
    // The document the window works on (empty: a new one) and the lines it has stored.
    void setCurrent(const QString& number, const QList<DocumentLine>& lines);
    // The number in the highlighted row; empty when none is.
    QString highlightedNumber() const;
    // The number in row `row` of the list; empty when there is none.
    QString numberAt(int row) const;
    // The stored ID of the line in row `row` of the lines below (0: none).
    qint64 lineIdAt(int row) const;
    DataGrid* lineGrid() const { return m_lineGrid; }

signals:
    void highlighted(const QString& number); // the user moved to another row
    void activated(const QString& number);   // a double click: to the entry page
    // The line popup of orders: it acts on the entry page, on the line shown here.
    void addLineRequested();
    void editLineRequested(qint64 lineId);
    void deleteLineRequested(qint64 lineId);

private:
    void highlight(const QString& number);

    Database& m_db;
    const DocumentKind& m_kind;
    DocumentWindowLook m_look;
    QString m_current;
    QList<DocumentLine> m_currentLines;
    bool m_highlighting = false;
    QString m_sort;
    Qt::SortOrder m_order = Qt::AscendingOrder;

    std::unique_ptr<RecordBatch> m_headers;
    DocumentLinesModel m_lines;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_remaining = nullptr;
    DataGrid* m_headerGrid = nullptr;
    DataGrid* m_lineGrid = nullptr;
};

} // namespace ostrel
