#pragma once
#include "masterdata/MasterListWindow.h"
#include "masterdata/SupplierList.h"

namespace ostrel {

// "供应商资料": the suppliers as an editable list, with search and export. A
// supplier deleted here goes with the next save.
class SupplierWindow : public MasterListWindow {
    Q_OBJECT
public:
    SupplierWindow(Database& db, const QString& dataFolder, QWidget* parent = nullptr);

    SupplierList& list() { return m_list; }

protected:
    void load(const QString& text) override;
    QString write() override;
    void removeRow(int row) override;

private:
    SupplierList m_list;
};

} // namespace ostrel
