#include "masterdata/SupplierWindow.h"

#include "data/DbError.h"

namespace ostrel {

namespace {
MasterListWindow::Look supplierLook()
{
    return {
        .formName = QStringLiteral("TgysForm"),
        .title = QStringLiteral("供应商资料"),
        .searchName = QStringLiteral("gysloc"),
        .gridName = QStringLiteral("gysgrid"),
        .closeName = "BitBtn5",
        .closeAfterDelete = true,
        .deleteQuestion = QStringLiteral("您是否真的要删除这笔供应商记录吗?"),
        .countField = QStringLiteral("名称"),
        .countText = QStringLiteral("%1 个供应商"),
        .columns =
            {
                {.field = QStringLiteral("编号"),
                 .footer = GridColumn::FooterKind::Text,
                 .footerText = QStringLiteral("合计：")},
                {.field = QStringLiteral("名称"), .width = 220},
                {.field = QStringLiteral("EMAIL"), .width = 160},
                {.field = QStringLiteral("地址"), .width = 280},
            },
    };
}
} // namespace

SupplierWindow::SupplierWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : MasterListWindow(dataFolder, supplierLook(), parent), m_list(db)
{
    setRows(m_list.model());
}

void SupplierWindow::load(const QString& text)
{
    if (text.isEmpty())
        m_list.loadAll();
    else
        m_list.search(text);
}

QString SupplierWindow::write()
{
    try {
        m_list.save();
    } catch (const DbError& e) {
        return QStringLiteral("数据保存不成功！\n") + e.message();
    }
    return {};
}

void SupplierWindow::removeRow(int row)
{
    m_list.remove(row);
}

} // namespace ostrel
