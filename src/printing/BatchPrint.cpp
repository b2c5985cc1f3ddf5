/*
 * Prints a list of saved delivery notes one after another with the default layout. load() reads
 * what all notes share, and check() uses it alone to report a refusal before anything is printed.
 * run() sorts the notes by number, then reads them in chunks; for each note it fills the one
 * shared report, prepares the pages, sends them to the printer function and records the print. The
 * first failure or a cancel ends the run, and the Result tells which notes had already gone out.
 * sheetsQuestion() separately works out whether the user should be asked about continuation
 * sheets.
 */
#include "printing/BatchPrint.h"

#include "core/ChineseAmount.h"
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "domain/Receivables.h"
#include "printing/LayoutFill.h"
#include "printing/LayoutStore.h"
#include "printing/NotePrinter.h"
#include "printing/PrinterSettings.h"
#include "printing/RecordPrint.h"
#include "report/Report.h"

#include <QHash>
#include <algorithm>

namespace ostrel {

namespace {

constexpr int Chunk = 100; // notes read per round: headers and lines in two statements

// "rid IN (:k0, :k1, ...)" with the keys bound.
QString keyList(const QList<qint64>& keys, QVariantMap& params)
{
    // Only placeholder names enter the SQL text; the keys travel in `params`. Keys 7 and 9 give
    // ":k0, :k1" with k0 = 7 and k1 = 9. An empty list would give an empty IN (), but the loops
    // here call this only while keys remain.
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        const QString n = QStringLiteral("k%1").arg(i);
        names << QLatin1Char(':') + n;
        params.insert(n, keys.at(i));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// What stays the same for every note of a run, read once by load().
struct BatchPrint::Loaded {
    QString formatName;
    report::Report report;
    QVariantMap company;
    // Column names of the line table, handed over with the lines so that they are known even for a
    // note without any.
    QStringList lineFields;
};

BatchPrint::BatchPrint(Database& db, const Session& session, Printer printer)
    : m_db(db), m_session(session), m_printer(std::move(printer))
{
    // The workstation's printer is captured by value, as the function outlives this constructor.
    if (!m_printer) {
        const WorkstationPrinter here = WorkstationPrinter::current();
        m_printer = [here](const report::PreparedReport& r, const QString& name) { return here.print(r, name); };
    }
}

// Returns the text to show the user, or an empty string when `loaded` is complete. After a refusal
// it is only partly filled and must not be used.
QString BatchPrint::load(Loaded& loaded) const
{
    LayoutStore store(m_db);
    loaded.formatName = store.defaultFormat();
    if (loaded.formatName.isEmpty())
        return NotePrinter::noDefaultText();
    const std::optional<QByteArray> bytes = store.load(loaded.formatName);
    // A layout stored with no bytes is refused like a missing one.
    if (!bytes || bytes->isEmpty())
        return NotePrinter::noLayoutText(loaded.formatName);
    if (!loaded.report.loadFromData(*bytes, loaded.formatName))
        return loaded.report.errorString();
    loaded.report.registerFunction(QStringLiteral("LTU"), layoutCapitals);
    loaded.company = NotePrinter(m_db, m_session).company();
    loaded.lineFields = m_db.columns(QStringLiteral("shdsp"));
    return {};
}

QString BatchPrint::check() const
{
    // Runs the same steps as run() and drops the result, so both refuse for the same reasons.
    Loaded loaded;
    return load(loaded);
}

QString BatchPrint::sheetsQuestion(const QList<qint64>& noteKeys) const
{
    const QString format = LayoutStore(m_db).defaultFormat();
    const FormatFamily family = formatFamily(format);
    const int rows = LayoutFill::rowCount(family);
    // With no row limit for this format there is nothing to ask; an empty text means print without
    // asking.
    if (rows == 0)
        return {};
    int sheets = 0;
    int longer = 0;
    for (qsizetype from = 0; from < noteKeys.size(); from += Chunk) {
        QVariantMap p;
        const QString in = keyList(noteKeys.mid(from, Chunk), p);
        // The LEFT JOIN keeps notes without lines, and COUNT(shdsp.spid) gives them 0 because it
        // skips nulls; COUNT(*) would give 1.
        for (const QVariantMap& r : m_db.rows(
                 QStringLiteral("SELECT shd.rid, COUNT(shdsp.spid) AS n FROM shd LEFT JOIN shdsp ON "
                                "shdsp.送货单号 = shd.送货单号 WHERE shd.rid IN (%1) GROUP BY shd.rid")
                     .arg(in),
                 p)) {
            const int s = LayoutFill::sheetCount(family, r.value(QStringLiteral("n")).toInt());
            // Notes needing 1, 1 and 3 sheets give sheets = 5 and longer = 1.
            sheets += s;
            longer += s > 1 ? 1 : 0;
        }
    }
    if (longer == 0)
        return {};
    return QStringLiteral("“%1”每张只能印%2行：勾选的送货单中有%3张超过%2行，要接着打印续页，共需%4张纸。\n"
                          "请放好纸，是否打印？")
        .arg(format)
        .arg(rows)
        .arg(longer)
        .arg(sheets);
}

void BatchPrint::fill(report::Report& report, const QString& formatName, const QVariantMap& company,
                      const Session& session, const QVariantMap& note, const QList<QVariantMap>& lines,
                      const QStringList& lineFields)
{
    // Nothing of the note before survives: every text, picture and visibility set for it goes.
    report.clearOverrides();
    report.bindSource(report::DataSource::fromRow(QStringLiteral("xhbdbst"), note));
    report.bindSource(report::DataSource::fromRows(QStringLiteral("sdbst"), lines, lineFields));

    const PrintSource source = PrintSource::ofSavedNote(note);

    NoteToPrint toPrint;
    toPrint.kind = NoteKind::Saved;
    toPrint.source = source;
    toPrint.header = note;
    toPrint.lines = lines;
    // A saved note prints its own salesman, not whatever the entry page shows now.
    toPrint.salesman = note.value(QStringLiteral("业务员")).toString();
    LayoutFill(report, company, session).fill(formatName, toPrint, FillPurpose::DirectPrint, false);
    // Only the General family has its date boxes set below; other formats keep what LayoutFill put
    // there.
    if (formatFamily(formatName) != FormatFamily::General)
        return;
    // The date boxes of a saved note come from its own date (2024年05月07日), not from
    // whatever the entry page shows.
    const QString& d = source.dateText;
    // In 2024年05月07日 the marks sit at 4 and 7, so the cuts below give 24, 05 and 07. A date
    // without leading zeros, such as 2024年5月7日, has only 9 characters and leaves the boxes as they
    // are.
    if (report.hasObject(QStringLiteral("yy")) && d.size() >= 11 && d.at(4) == u'年' && d.at(7) == u'月') {
        report.setText(QStringLiteral("yy"), d.mid(2, 2));
        report.setText(QStringLiteral("mm"), d.mid(5, 2));
        report.setText(QStringLiteral("dd"), d.mid(8, 2));
    }
}

BatchPrint::Result BatchPrint::run(const QList<qint64>& noteKeys, const Progress& progress)
{
    Result result;
    Loaded loaded;
    result.refusal = load(loaded);
    if (!result.refusal.isEmpty())
        return result;

    // The order first (keys and numbers only), then the notes chunk by chunk.
    struct Entry {
        qint64 key;
        QString number;
    };
    // All numbers are collected before any printing, because sorting inside each chunk would order
    // only 100 notes at a time.
    QList<Entry> order;
    for (qsizetype from = 0; from < noteKeys.size(); from += Chunk) {
        QVariantMap p;
        const QString in = keyList(noteKeys.mid(from, Chunk), p);
        for (const QVariantMap& r :
             m_db.rows(QStringLiteral("SELECT rid, 送货单号 FROM shd WHERE rid IN (%1)").arg(in), p))
            order.append({r.value(QStringLiteral("rid")).toLongLong(), r.value(QStringLiteral("送货单号")).toString()});
    }
    // Numbers compare as text, so "10" comes before "9"; equal numbers fall back to the key, which
    // keeps the order fixed.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        const int c = a.number.compare(b.number);
        return c != 0 ? c < 0 : a.key < b.key;
    });

    // Counts the notes found in the database, so it can be smaller than the number of keys passed
    // in.
    const int total = int(order.size());
    const bool printBalance = loaded.company.value(QStringLiteral("打印欠款")).toBool();
    for (int from = 0; from < total; from += Chunk) {
        const QList<Entry> chunk = order.mid(from, Chunk);
        QList<qint64> keys;
        for (const Entry& e : chunk)
            keys << e.key;
        QVariantMap p;
        const QString in = keyList(keys, p);
        // The query promises no row order, so the rows are looked up by key while `chunk` keeps
        // the sorted order.
        QHash<qint64, QVariantMap> notes;
        for (const QVariantMap& r : m_db.rows(QStringLiteral("SELECT * FROM shd WHERE rid IN (%1)").arg(in), p))
            notes.insert(r.value(QStringLiteral("rid")).toLongLong(), r);
        QStringList numbers;
        for (const Entry& e : chunk)
            numbers << e.number;
        const QSet<QString> printedBefore = PrintLog(m_db, m_session).logged(numbers);
        // Grouped by note number; ORDER BY spid makes each list come out in line order.
        QHash<QString, QList<QVariantMap>> lines;
        for (const QVariantMap& r :
             m_db.rows(QStringLiteral("SELECT * FROM shdsp WHERE 送货单号 IN "
                                      "(SELECT 送货单号 FROM shd WHERE rid IN (%1)) ORDER BY spid")
                           .arg(in),
                       p))
            lines[r.value(QStringLiteral("送货单号")).toString()].append(r);

        for (int i = 0; i < chunk.size(); ++i) {
            const Entry& e = chunk.at(i);
            // Asked before the note is touched, with the count of notes already handled. A false
            // stops the run here, and notes printed earlier stay in the result.
            if (progress && !progress(from + i, total, e.number)) {
                result.cancelled = true;
                return result;
            }
            const auto found = notes.constFind(e.key);
            if (found == notes.constEnd())
                continue; // deleted by another workstation since it was ticked
            QVariantMap note = found.value();
            const bool reprint =
                PrintLog::printedBefore(printedBefore.contains(e.number), note.value(QStringLiteral("状态")));
            // Set in both cases, with an empty text on a first print, so the field is there
            // whenever the layout is filled. This and the balance fields must be added before
            // fill() binds the note.
            note.insert(PrintLog::markField(), reprint ? PrintLog::markText() : QString());
            // The balance the note was first counted out with, as every print of it shows.
            NotePrinter::addSavedBalanceFields(m_db, note, printBalance);
            fill(loaded.report, loaded.formatName, loaded.company, m_session, note, lines.value(e.number),
                 loaded.lineFields);
            const report::PreparedReport pages = loaded.report.prepare();
            const report::OutputResult sent = m_printer(pages, QStringLiteral("送货单") + e.number);
            // The failed note is neither listed as printed nor logged, and no later note is tried.
            if (!sent.ok) {
                result.failedNumber = e.number;
                result.error = failedText(e.number, sent.error);
                return result;
            }
            // Listed before the database is touched, because the pages have already been accepted
            // by the printer.
            result.printed << e.key;
            result.printedNumbers << e.number;
            try {
                // Logged; only a note still 未打印 now is counted out, and only once.
                if (RecordPrint(m_db).accepted(e.key, {e.number, PrintLog::Way::Batch, loaded.formatName, sent},
                                               m_session))
                    ++result.counted;
            } catch (const DbError& err) {
                // Unlike a failed print, this note is in `printed` as well as in failedNumber: it
                // went out but could not be recorded.
                result.failedNumber = e.number;
                result.error = notMarkedText(e.number, err.message());
                return result;
            }
        }
    }
    // The closing call reports total of total with no number, and its answer is ignored. It also
    // comes when no note was found, as 0 of 0.
    if (progress)
        progress(total, total, {});
    return result;
}

} // namespace ostrel
