#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ostrel {

inline const QString ProductTitle = QStringLiteral("Ostrel送货单打印管理软件 V3.2 专业版");
inline const QString MainWindowTitle = QStringLiteral("Ostrel送货单打印软件V3.2 专业版");
inline const QString TrayHint = QStringLiteral("Ostrel送货单打印软件 V3.2");

namespace AppLook {
// The styled look, or the platform's standard one.
void apply(bool standardLook);
bool isStandard();

QIcon programIcon();
// A round badge with one character, for toolbar buttons.
QIcon badge(const QString& glyph, const QColor& colour);
// The banner picture of the login, notes and about windows.
QPixmap banner(const QSize& size, const QString& subtitle);
} // namespace AppLook

} // namespace ostrel
