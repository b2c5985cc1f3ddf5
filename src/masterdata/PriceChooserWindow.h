#pragma once
#include "masterdata/ChooserList.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace ostrel {

class DataGrid;

// "选择客户" / "选择供应商": tick customers or suppliers and add a price row
// for each to the product window's current product. Opened without blocking.
class PriceChooserWindow : public QWidget {
    Q_OBJECT
public:
    PriceChooserWindow(Database& db, ChooserList::Kind kind, QWidget* parent = nullptr);

    ChooserList& list() { return m_list; }
    void setProductCode(const QString& code) { m_productCode = code; }
    QString productCode() const { return m_productCode; }

public slots:
    void toggleAll(); // "全选" / "反选"
    void confirm();   // "确定&T"

signals:
    void pricesAdded(); // the product window reloads its price grid

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Database& m_db;
    ChooserList m_list;
    QString m_productCode;
    QLineEdit* m_search;
    DataGrid* m_grid;
    QPushButton* m_all;
};

} // namespace ostrel
