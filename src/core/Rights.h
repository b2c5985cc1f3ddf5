#pragma once
#include <QString>

namespace ostrel {

// The rights a user may hold (usertable.权限).
namespace Right {
inline const QString Manage = QStringLiteral("管理");
inline const QString Finance = QStringLiteral("财务");
inline const QString Operate = QStringLiteral("操作");
} // namespace Right

// The two gates in front of guarded functions.
enum class Gate {
    None,            // open to everyone
    Manage,          // 管理 only
    ManageOrFinance, // 管理 or 财务
};

// Exact comparison on the stored text, as the gates have always worked.
bool gatePasses(Gate gate, const QString& right);

} // namespace ostrel
