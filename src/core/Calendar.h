#pragma once
#include <QDate>
#include <QString>

namespace ostrel {

// Name shown in the status bar's weekday pane: "星期天" … "星期六".
QString weekdayName(const QDate& date);

// Folder name of a day's backups, yyyymmdd.
QString dayFolderName(const QDate& date);

} // namespace ostrel
