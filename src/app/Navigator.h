#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace ostrel {

// The program's windows by function. Each is made once, on first use, and
// reused afterwards, so it keeps its state between showings.
enum class WindowId {
    CustomerOrders,  // 客户订单
    Purchases,       // 进货管理
    Returns,         // 送货退货
    Payments,        // 收款管理
    Products,        // 产品资料 (as the plain product list)
    Users,           // 用户管理
    CustomerList,    // 客户资料
    Suppliers,       // 供应商
    SystemSettings,  // 系统设置
    InterfaceLabels, // 界面设置
    ReportFormats,   // 报表设置
    BackupRestore,   // 备份恢复
    Statement,       // 送货对账单 (the summary window on its statement kind)
    Summary,         // 送货统计报表 (the summary window; its kind is set before showing)
    PurchaseStatement, // 进货对账单
    ReturnsStatement,  // 退货对账单
    Receivables,     // 客户应收款 / 客户账款统计
    Profit,          // 利润统计
    StockAlarm,      // 库存报警查询
    StockCard,       // 库存明细账
    About,           // 关于
    StartupNotes,    // 说明
    CustomerFinder,  // 客户查找
};

class Navigator {
public:
    enum class Mode { Modal, Modeless };
    using Factory = std::function<QWidget*(QWidget* parent)>;
    using Prepare = std::function<void(QWidget* window)>;

    explicit Navigator(QWidget* owner) : m_owner(owner) {}

    // A subsystem makes its window known here; `prepare` runs before every showing.
    void registerWindow(WindowId id, Factory factory, Prepare prepare = {});
    bool isAvailable(WindowId id) const { return m_factories.contains(id); }

    // Shows the window (creating it the first time). Modal windows block until
    // closed. Returns the window, or nullptr when no such window is installed
    // (the user is told so).
    QWidget* open(WindowId id, Mode mode, const Prepare& extraPrepare = {});
    // The existing instance, created if needed, without showing it.
    QWidget* instance(WindowId id);

private:
    struct Entry {
        Factory factory;
        Prepare prepare;
    };
    QWidget* m_owner;
    QHash<WindowId, Entry> m_factories;
    QHash<WindowId, QPointer<QWidget>> m_instances;
};

} // namespace ostrel
