/*
 * Puts a failure reason into Chinese by replacing the SQLite phrases found in it, using a table
 * built once on the first call.
 */
#include "maintenance/ChineseReasons.h"

#include <QList>
#include <QRegularExpression>

namespace ostrel {

QString inChinese(const QString& reason)
{
    // SQLite's texts (sqlite3_errstr and the messages its file checks give), longest first
    // where one holds another.
    static const QList<std::pair<const char*, const char*>> texts = {
        {"file is not a database", "文件不是数据库"},
        {"file is encrypted or is not a database", "文件已加密或不是数据库"},
        {"database disk image is malformed", "数据库文件已损坏"},
        {"database or disk is full", "磁盘已满"},
        {"disk I/O error", "磁盘读写错误"},
        {"unable to open database file", "无法打开数据库文件"},
        {"attempt to write a readonly database", "数据文件是只读的，不能写入"},
        {"database table is locked", "数据表正被使用（已锁定）"},
        {"database is locked", "数据文件正被其他程序使用（已锁定）"},
        {"access permission denied", "没有访问权限"},
        {"authorization denied", "没有访问权限"},
        {"out of memory", "内存不足"},
        {"query aborted", "操作已中止"},
        {"interrupted", "操作被中断"},
        {"string or blob too big", "数据太大"},
        {"large file support is disabled", "不支持大文件"},
        {"database schema has changed", "数据库结构已改变"},
        {"constraint failed", "数据不符合约束"},
        {"datatype mismatch", "数据类型不符"},
        {"locking protocol", "文件锁定出错"},
        {"bad parameter or other API misuse", "程序调用出错"},
        {"SQL logic error", "数据库语句出错"},
        {"unknown error", "未知错误"},
        {"not an error", "没有错误"},
    };
    QString shown = reason;
    // Pairs are applied in turn to the same text, so a reason with two phrases gets both: "unable
    // to open database file: disk I/O error" becomes "无法打开数据库文件: 磁盘读写错误". The Chinese texts hold
    // no Latin letters, so a later pair cannot match inside an earlier replacement. A reason
    // without a known phrase comes back unchanged.
    for (const auto& [english, chinese] : texts)
        shown.replace(QString::fromLatin1(english), QString::fromUtf8(chinese), Qt::CaseInsensitive);
    return shown;
}

} // namespace ostrel
