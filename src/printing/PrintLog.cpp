/*
 * Records accepted prints in print_log and answers whether a note was printed before. That answer
 * joins two sources, the log rows and the status on the saved note, while record writes to the log
 * alone. The caller passes the reprint flag to record and has to work it out beforehand, because
 * the new row itself makes printedBefore true for that number.
 */
#include "printing/PrintLog.h"

#include "core/NoteStatus.h"
#include "data/Database.h"

#include <QDir>
#include <QSysInfo>

namespace ostrel {

namespace {
QString u(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

QString PrintLog::wayText(Way way)
{
    // There is no default case, so a compiler can warn about an enumerator without a text.
    switch (way) {
    case Way::Direct:
        return u("直接打印");
    case Way::Preview:
        return u("预览打印");
    case Way::Record:
        return u("记录打印");
    case Way::Batch:
        return u("批量打印");
    }
    return {};
}

QString PrintLog::workstation()
{
    return QSysInfo::machineHostName();
}

bool PrintLog::printedBefore(bool logged, const QVariant& status)
{
    // The null test matters: a null status turns into an empty string, which differs from
    // Unprinted and would count as printed.
    return logged || (!status.isNull() && status.toString() != NoteStatus::Unprinted);
}

bool PrintLog::printedBefore(const QString& number) const
{
    // No saved note, or one without a status: only the log can tell.
    const QVariant status = m_db.scalar(u("SELECT 状态 FROM shd WHERE 送货单号 = :n"), {{u("n"), number}});
    return printedBefore(logged({number}).contains(number), status);
}

QSet<QString> PrintLog::logged(const QStringList& numbers) const
{
    QSet<QString> found;
    // Without numbers the statement would end in "IN ()", which many databases reject.
    if (numbers.isEmpty())
        return found;
    QVariantMap p;
    QStringList names;
    // Two numbers give the placeholders ":n0, :n1" with values bound under n0 and n1, so the note
    // numbers never become part of the SQL text. The list is not split here: it needs one bound
    // parameter per number.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        names << QStringLiteral(":n%1").arg(i);
        p.insert(QStringLiteral("n%1").arg(i), numbers.at(i));
    }
    for (const QString& n :
         m_db.texts(u("SELECT DISTINCT 送货单号 FROM print_log WHERE 送货单号 IN (%1)").arg(names.join(u(", "))), p))
        found.insert(n);
    return found;
}

void PrintLog::record(const Print& print, bool reprint) const
{
    QStringList files;
    for (const QString& f : print.job.files)
        files << QDir::toNativeSeparators(f);
    // Written files take precedence over the printer name, and several files share the one column.
    const QString target = files.isEmpty() ? print.job.printer : files.join(u("，"));
    m_db.insert(u("print_log"),
                {{u("送货单号"), print.number},
                 {u("打印时间"), QDateTime::currentDateTime()},
                 {u("工作站"), workstation()},
                 {u("操作员"), m_session.enteredName},
                 {u("方式"), wayText(print.way)},
                 {u("报表格式"), print.layout},
                 {u("打印机"), target},
                 {u("页数"), print.job.pages},
                 {u("补打"), reprint}},
                u("id"));
}

QList<PrintLog::Row> PrintLog::of(const QString& number) const
{
    QList<Row> rows;
    // Values are taken by position, so the SELECT list and the fields of Row have to keep the same
    // order.
    for (const QVariantList& r :
         m_db.table(u("SELECT 打印时间, 工作站, 操作员, 方式, 报表格式, 打印机, 页数, 补打 FROM print_log "
                      "WHERE 送货单号 = :n ORDER BY 打印时间, id"),
                    {{u("n"), number}}))
        rows.append({r.value(0).toDateTime(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                     r.value(4).toString(), r.value(5).toString(), r.value(6).toInt(), r.value(7).toBool()});
    return rows;
}

} // namespace ostrel
