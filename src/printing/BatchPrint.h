#pragma once
#include "core/Session.h"
#include "report/ReportOutput.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace ostrel::report {
class Report;
}

namespace ostrel {

class Database;

// Prints many saved notes, one print job each, on the company's default format and
// this workstation's printer, in note-number order. A note still 未打印 has its goods
// counted out and becomes 已打印 in one transaction once its job was accepted; a note
// printed before is printed again and nothing else changes. The first job that fails
// stops the run: that note and the ones after it stay as they were.
class BatchPrint {
public:
    // Sends one prepared note; documentName names the job ("送货单A0001").
    using Printer = std::function<report::OutputResult(const report::PreparedReport&, const QString& documentName)>;
    // Called before each note (done notes so far, all notes, the number about to print)
    // and once at the end with done == total; returning false stops before that note.
    using Progress = std::function<bool(int done, int total, const QString& number)>;

    struct Result {
        QString refusal;       // nothing was started, for this reason
        QList<qint64> printed; // keys of the notes whose jobs were accepted, in order
        QStringList printedNumbers;
        int counted = 0;      // of those, the ones counted out and marked 已打印
        QString failedNumber; // the note the run stopped at
        QString error;        // for the user, naming that note
        bool cancelled = false;
        bool complete() const { return refusal.isEmpty() && error.isEmpty() && !cancelled; }
    };

    // Without a printer, this workstation's printer (or PDF folder) as set when constructed.
    BatchPrint(Database& db, const Session& session, Printer printer = {});

    // Why the default format cannot print saved notes, or empty when it can.
    QString check() const;
    // What the user is asked first when some of these notes take several sheets of the
    // default format (a fixed-row form); empty when every note fits on one.
    QString sheetsQuestion(const QList<qint64>& noteKeys) const;
    // Prints the notes with these keys (shd.rid), in 送货单号 order whatever the order given.
    Result run(const QList<qint64>& noteKeys, const Progress& progress = {});

    // Fills a loaded note layout (any family) for one saved note: its row of shd and its lines.
    static void fill(report::Report& report, const QString& formatName, const QVariantMap& company,
                     const Session& session, const QVariantMap& note, const QList<QVariantMap>& lines,
                     const QStringList& lineFields = {});

    static QString noNotesText() { return QStringLiteral("请先勾选要打印的送货单。"); }
    static QString failedText(const QString& number, const QString& why)
    {
        return QStringLiteral("送货单 %1 打印失败：%2\n这张及以后的送货单没有打印，状态和库存没有改变。")
            .arg(number, why);
    }
    static QString notMarkedText(const QString& number, const QString& why)
    {
        return QStringLiteral("送货单 %1 已打印，但没能改为已打印状态：%2\n以后的送货单没有打印。").arg(number, why);
    }

private:
    struct Loaded;
    QString load(Loaded& loaded) const;

    Database& m_db;
    Session m_session;
    Printer m_printer;
};

} // namespace ostrel
