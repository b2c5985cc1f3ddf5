#pragma once
#include <QString>

namespace ostrel {

// The database engine tells why something failed in English ("file is not a
// database"); a user reads every reason in Chinese. Each engine text inside `reason`
// is put into Chinese; the rest of it stays as it is.
QString inChinese(const QString& reason);

} // namespace ostrel
