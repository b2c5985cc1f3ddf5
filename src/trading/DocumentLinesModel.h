#pragma once
#include "domain/TradingDocuments.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace ostrel {

struct DocumentKind;

// The lines of the trading document on screen, held in memory until the window
// saves them all with the header. 金额 follows 数量, the price and 折扣 as they
// are typed; text that is not a number never reaches a number field.
//
// A 选择 column is a tick of this screen only (the stored 选择 of a line is
// not shown): ticking is not a change of the document, and works on a locked
// document too, so a manager can tick lines of an approved order to delete.
class DocumentLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `fields`: the columns in the order shown.
    DocumentLinesModel(const DocumentKind& kind, const QStringList& fields, QObject* parent = nullptr);

    const QStringList& fields() const { return m_fields; }
    bool isNumberField(const QString& field) const;

    // Also marks the lines unchanged and clears the ticks; a sort chosen by a
    // title click stays in force.
    void setLines(const QList<DocumentLine>& lines);
    QList<DocumentLine> lines() const;
    void clear() { setLines({}); }
    bool isChanged() const { return m_changed; }
    void markUnchanged() { m_changed = false; }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    QVariant value(int row, const QString& field) const;
    bool setValue(int row, const QString& field, const QVariant& value);
    int appendLine(const QVariantMap& values = {}); // the new row
    void removeLine(int row);
    // One more of the line carrying this code (codes compared trimmed); -1 when there is none.
    int addOneOf(const QString& code);
    double sum(const QString& field) const;

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void setAllTicked(bool ticked);
    QList<int> tickedRows() const;
    // Removes the ticked lines; returns how many.
    int removeTicked();

    // Title-click sorting: numbers by value, texts as the language sorts them,
    // empty values first; lines that compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The line names no product yet (no 商品编号, no 名称): a pick fills it
    // rather than adding another.
    bool isWithoutProduct(int row) const;

    static QString notNumberText(const QString& text);
    static QString tooLargeText(const QString& text);
    static QString amountTooLargeText(const QString& text);

    // Asks the grid showing the lines to write the cell being typed into, so a
    // save, post or print takes what the user sees (DataGrid listens to aboutToSave()).
    void commitTyping() { emit aboutToSave(); }

signals:
    // A value was not stored; the text says why.
    void valueRefused(int row, const QString& field, const QString& reason);
    void aboutToSave();

private:
    void recomputeAmount(int row);
    void applySort();
    bool isTickColumn(int column) const;

    const DocumentKind& m_kind;
    QStringList m_fields;
    QList<DocumentLine> m_lines;
    QList<bool> m_ticks; // one per line
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_readOnly = false;
    bool m_changed = false;
};

} // namespace ostrel
