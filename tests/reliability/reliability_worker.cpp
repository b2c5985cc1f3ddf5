// One workstation for the reliability tests: opens the data the test prepared
// and runs one job on it, printing a line per finished step, so that the test
// can run several of them at once, follow them, and kill them part-way.
//
//   reliability_worker (--sqlite FILE | --pg-database NAME) --job JOB [options]
//
// Jobs: save (delivery notes), mark (a note's status), save-documents (new
// purchases, returns or orders, each posted or approved at once with --post),
// post-documents (post or approve the documents --numbers names, in turn).
//
// PostgreSQL: server, port and user come from OSTREL_TEST_PG (as for the tests),
// the database from --pg-database; nothing secret is passed on the command line.
//
// Lines printed:  ready | saved NUMBER | refused WHAT REASON | error WHAT MESSAGE
//                 | marked STATUS | posted NUMBER | finished
//                 | paper NUMBER (with --say-paper: a note the printer accepted, before its save)

#include "DocumentActions.h"
#include "NoteActions.h"

#include "data/DataFileLock.h"
#include "data/Database.h"
#include "printing/PrintLog.h"
#include "printing/RecordPrint.h"
#include "records/NoteStatusChange.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace ostrel;
using namespace ostrel::reliability;

namespace {

// Writes one report line to stdout. The test splits the worker's output at line breaks and
// compares whole lines, so a report has to stay on one line.
void say(const QString& line)
{
    QString text = line;
    // Database messages and refusals may span several lines; a break left inside would reach the
    // test as an extra step and shift the later ones.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks. Without the flush the test would wait for a line
    // that is already written, and a kill would lose the reports of steps already finished.
    std::fflush(stdout);
}

// With --gate each step waits for a line from the test; the end of input stops the job.
bool mayGo(bool gated)
{
    if (!gated)
        return true;
    // What the line says doesn't matter, and an empty one counts too. The read blocks until the
    // test writes or closes the pipe.
    std::string line;
    return bool(std::getline(std::cin, line));
}

// "K1001:2:3,K1002:1": code, 数量 and optionally 散数 per line.
QList<LineEntry> parseLines(const QString& text, QString* error)
{
    // Empty text gives an empty list and leaves the error untouched, so callers check both: a set
    // error means a malformed item, an empty list without one means that no lines were given.
    QList<LineEntry> lines;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // "K1001:2:3" gives code K1001, quantity 2 and loose 3; "K1002:1" leaves loose unset,
        // which differs from a loose count of 0. "K1001" alone has one part and is refused.
        bool ok = parts.size() >= 2 && parts.size() <= 3;
        LineEntry line;
        if (ok) {
            line.code = parts.at(0);
            line.quantity = parts.at(1).toDouble(&ok);
        }
        if (ok && parts.size() == 3)
            line.loose = parts.at(2).toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("bad line: ") + item;
            // One bad item drops the lines read before it too, so no job runs on part of what was
            // asked.
            return {};
        }
        lines.append(line);
    }
    return lines;
}

// Reports a wrong command line on stderr, which keeps it out of the step lines on stdout, and
// hands back exit code 2 for main to return.
int usage(const QString& why)
{
    std::fprintf(stderr, "reliability_worker: %s\n", why.toLocal8Bit().constData());
    return 2;
}

} // namespace

// Exit codes: 0 when the job ran to its end or its gate input ended, 2 for a wrong command line, 3
// when the data could not be opened or held. Refusals and database errors within a step are
// printed and leave the code at 0. A job's own options are checked after "ready", so exit code 2
// can still follow that line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite data file"),
                                    QStringLiteral("file"));
    const QCommandLineOption pgDatabase(QStringLiteral("pg-database"), QStringLiteral("PostgreSQL database"),
                                        QStringLiteral("name"));
    const QCommandLineOption job(QStringLiteral("job"), QStringLiteral("save | mark | save-documents | post-documents"),
                                 QStringLiteral("job"));
    const QCommandLineOption customer(QStringLiteral("customer"), QStringLiteral("customer name"),
                                      QStringLiteral("name"));
    const QCommandLineOption customerKey(QStringLiteral("customer-key"), QStringLiteral("cust.psid"),
                                         QStringLiteral("key"));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("CODE:数量[:散数],..."),
                                   QStringLiteral("lines"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("notes or documents to save / status changes"), QStringLiteral("n"));
    const QCommandLineOption numbers(QStringLiteral("numbers"),
                                     QStringLiteral("typed numbers, one note each; documents to post"),
                                     QStringLiteral("list"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("the computer's date, yyyy-MM-dd"),
                                   QStringLiteral("date"));
    const QCommandLineOption noteKey(QStringLiteral("note-key"), QStringLiteral("shd.rid to mark"),
                                     QStringLiteral("key"));
    const QCommandLineOption statuses(QStringLiteral("statuses"), QStringLiteral("statuses set in turn"),
                                      QStringLiteral("list"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("signed-in user"), QStringLiteral("name"));
    const QCommandLineOption gate(QStringLiteral("gate"), QStringLiteral("wait for a line on stdin before each step"));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("purchase | return | order"),
                                  QStringLiteral("kind"));
    const QCommandLineOption party(QStringLiteral("party"), QStringLiteral("supplier or customer of new documents"),
                                   QStringLiteral("name"));
    const QCommandLineOption post(QStringLiteral("post"), QStringLiteral("post (approve) each document saved"));
    const QCommandLineOption sayPaper(QStringLiteral("say-paper"), QStringLiteral("tell each note put on paper"));
    const QCommandLineOption holdPaper(QStringLiteral("hold-paper"),
                                       QStringLiteral("tell each note put on paper, then wait for a line before its save"));
    p.addOptions({sqlite, pgDatabase, job, customer, customerKey, lines, count, numbers, today, noteKey, statuses, user,
                  gate, kind, party, post, sayPaper, holdPaper});
    // On an unknown option or a missing value, process() prints the problem and ends the program
    // itself, so the code below sees a command line that parsed.
    p.process(app);

    ConnectionSettings settings;
    // With both options given, the SQLite file wins.
    if (p.isSet(sqlite)) {
        settings.dialect = Dialect::SQLite;
        settings.sqliteFile = p.value(sqlite);
    } else if (p.isSet(pgDatabase)) {
        settings = ConnectionSettings::fromPostgresKeywords(
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("OSTREL_TEST_PG")));
        // Set after the keywords are read, so that it replaces a database name they may carry.
        settings.databaseName = p.value(pgDatabase);
    } else {
        return usage(QStringLiteral("--sqlite or --pg-database is needed"));
    }

    Session session;
    session.storedName = p.isSet(user) ? p.value(user) : QStringLiteral("worker");
    session.enteredName = session.storedName;
    session.right = QStringLiteral("管理");
    // A fixed date makes the numbers predictable: the tests pass 2024-05-01 and expect notes
    // numbered from 2024050001. Text that isn't an ISO date gives an invalid QDate, caught below.
    const QDate date = p.isSet(today) ? QDate::fromString(p.value(today), Qt::ISODate) : QDate::currentDate();
    if (!date.isValid())
        return usage(QStringLiteral("bad --today"));
    const bool gated = p.isSet(gate);

    // Declared outside the try block because the jobs below use the database until main returns.
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(settings, Database::OpenMode::MustExist);
    } catch (const DbError& e) {
        std::fprintf(stderr, "reliability_worker: %s\n", e.message().toLocal8Bit().constData());
        return 3;
    }
    // A workstation on a data file holds it as the program does.
    std::shared_ptr<DataFileLock::Hold> inUse;
    // The hold is kept in a variable of main and so lasts for the whole job. When a restore has
    // the file exclusively, share() gives nothing and the worker leaves with 3 before printing
    // "ready", which the restore test checks.
    if (settings.dialect == Dialect::SQLite) {
        QString problem;
        inUse = DataFileLock::share(settings.sqliteFile, &problem);
        if (!inUse) {
            std::fprintf(stderr, "reliability_worker: %s\n", problem.toUtf8().constData());
            return 3;
        }
    }
    // Keeps a reference to the database but its own copy of the session, so the database must
    // outlive it.
    NoteActions actions(*db, session);
    // The tests wait for this line before they release a step or time a kill, so it comes after
    // the data is open and held.
    say(QStringLiteral("ready"));

    if (p.value(job) == QLatin1String("save")) {
        QString bad;
        const QList<LineEntry> entries = parseLines(p.value(lines), &bad);
        if (!bad.isEmpty() || entries.isEmpty())
            return usage(bad.isEmpty() ? QStringLiteral("--lines is needed") : bad);
        const QString name = p.value(customer);
        const qint64 key = p.value(customerKey).toLongLong();
        const QStringList typed = p.value(numbers).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Typed numbers set the step count themselves: "A-101,A-102" makes two steps whatever
        // --count says. A missing or unreadable --count gives 0, and the job goes straight to
        // "finished".
        const int steps = p.isSet(numbers) ? int(typed.size()) : p.value(count).toInt();
        for (int i = 0; i < steps; ++i) {
            QString shown = p.isSet(numbers) ? typed.at(i) : QString();
            // As at the entry page: the number is shown and the lines entered before the button is pressed.
            QString problem;
            // A failure here is kept, not printed, because the gate hasn't opened yet: the test
            // counts report lines to see who has taken the round, and an early line would pass for
            // a finished step.
            try {
                if (shown.isEmpty())
                    shown = actions.showNextNumber(date);
                problem = actions.enterLines(key, name, entries);
            } catch (const DbError& e) {
                problem = e.message();
            }
            // The gate stands between preparing and saving, so workstations released together
            // already have their number and lines and compete in the save itself.
            if (!mayGo(gated))
                break;
            if (!problem.isEmpty()) {
                say(QStringLiteral("error %1 %2").arg(shown, problem));
                // The error line stands for this step; going on to printDirect would add a second
                // line and put the step count out.
                continue;
            }
            try {
                const bool hold = p.isSet(holdPaper);
                // Runs inside printDirect, once the printer has accepted the note and before it is
                // saved. With --hold-paper it waits for input even without --gate, which gives the
                // test a fixed moment to kill the worker between paper and save.
                const auto paper = [hold](const QString& number) {
                    say(QStringLiteral("paper ") + number);
                    if (hold)
                        mayGo(true);
                };
                const NoteActions::Saved s =
                    actions.printDirect(name, shown, date,
                                        p.isSet(sayPaper) || hold ? paper : std::function<void(const QString&)>());
                // A saved note is reported under the number it was stored with, which with
                // automatic numbering need not be the one shown. A refusal names the shown number,
                // and the test matches its whole text.
                say(s.number.isEmpty() ? QStringLiteral("refused %1 %2").arg(shown, s.refusal)
                                       : QStringLiteral("saved ") + s.number);
            } catch (const DbError& e) {
                say(QStringLiteral("error %1 %2").arg(shown, e.message()));
            }
        }
    } else if (p.value(job) == QLatin1String("mark")) {
        const qint64 key = p.value(noteKey).toLongLong();
        const QStringList turns = p.value(statuses).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // toLongLong gives 0 for a missing or non-numeric key, so one test covers both.
        if (key == 0 || turns.isEmpty())
            return usage(QStringLiteral("--note-key and --statuses are needed"));
        const int steps = p.value(count).toInt();
        // The count is checked before the gate, so after its last step the worker doesn't wait for
        // another line.
        for (int i = 0; i < steps && mayGo(gated); ++i) {
            // The statuses repeat in turn: with "已作废,已打印" and a count of 6, steps 0, 2 and 4 void
            // the note and steps 1, 3 and 5 mark it printed.
            const QString status = turns.at(i % turns.size());
            try {
                const QString refused = actions.mark(key, status);
                say(refused.isEmpty() ? QStringLiteral("marked ") + status
                                      : QStringLiteral("refused %1 %2").arg(status, refused));
            } catch (const DbError& e) {
                say(QStringLiteral("error %1 %2").arg(status, e.message()));
            }
        }
    } else if (p.value(job) == QLatin1String("print-and-sign")) {
        // Step 1: the records page prints the note and a printer accepts it.
        // Step 2: its signed copy is scanned back.
        const qint64 key = p.value(noteKey).toLongLong();
        if (key == 0)
            return usage(QStringLiteral("--note-key is needed"));
        if (mayGo(gated)) {
            try {
                // A made-up result of one page, so no printer is needed; the user's name serves as
                // the printer's. Within this block the variable hides the command-line option of
                // the same name.
                report::OutputResult job;
                job.printer = session.storedName;
                job.pages = 1;
                // When several workstations print one unprinted note at once, the test expects
                // true for exactly one of them, and the goods to leave stock once.
                const bool counted = RecordPrint(*db).accepted(
                    key, {{}, PrintLog::Way::Record, QStringLiteral("通用格式"), job}, session);
                say(counted ? QStringLiteral("printed counted") : QStringLiteral("printed again"));
            } catch (const DbError& e) {
                say(QStringLiteral("error print ") + e.message());
            }
        }
        // Signing has a gate of its own and goes ahead even if the print failed, so the test finds
        // the print at step 0 and the signing at step 1.
        if (mayGo(gated)) {
            try {
                // Signing back takes the note's number, while the command line gives its key, so
                // the number is looked up first. The query is inside the try because it can fail
                // like the signing itself.
                const QString number =
                    db->scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), key}})
                        .toString();
                const NoteStatusChange::SignBack s = NoteStatusChange(*db, session).signBackScanned(number);
                say(s.signedBack ? QStringLiteral("signed") : QStringLiteral("refused ") + s.message);
            } catch (const DbError& e) {
                say(QStringLiteral("error sign ") + e.message());
            }
        }
    } else if (p.value(job) == QLatin1String("save-documents") || p.value(job) == QLatin1String("post-documents")) {
        const DocumentKind* documentKind = DocumentActions::kindNamed(p.value(kind));
        if (!documentKind)
            return usage(QStringLiteral("--kind purchase, return or order is needed"));
        DocumentActions documents(*db, session, *documentKind);
        // Shared by both document jobs, so a document posted right after its save and one posted
        // by number report in the same words. Errors are caught here, which lets the next document
        // go on.
        const auto postOne = [&](const QString& number) {
            try {
                const DocumentActions::Done d = documents.post(number);
                say(d.refusal.isEmpty() ? QStringLiteral("posted ") + number
                                        : QStringLiteral("refused %1 %2").arg(number, d.refusal));
            } catch (const DbError& e) {
                say(QStringLiteral("error %1 %2").arg(number, e.message()));
            }
        };
        if (p.value(job) == QLatin1String("save-documents")) {
            QString bad;
            const QList<LineEntry> entries = parseLines(p.value(lines), &bad);
            if (!bad.isEmpty() || entries.isEmpty())
                return usage(bad.isEmpty() ? QStringLiteral("--lines is needed") : bad);
            const int steps = p.value(count).toInt();
            // One gate line covers a whole document: with --post it releases both the save and the
            // posting, and gives two report lines.
            for (int i = 0; i < steps && mayGo(gated); ++i) {
                // Stays empty when the save is refused or throws, which is what keeps the posting
                // below from running on a document that wasn't stored.
                QString number;
                try {
                    const DocumentActions::Done d = documents.saveNew(p.value(party), entries, date);
                    number = d.number;
                    // Printed before the posting starts, so a worker killed between the two has
                    // still reported the save, and the test can demand that the document is
                    // stored.
                    say(number.isEmpty() ? QStringLiteral("refused new %1").arg(d.refusal)
                                         : QStringLiteral("saved ") + number);
                } catch (const DbError& e) {
                    say(QStringLiteral("error new %1").arg(e.message()));
                }
                if (!number.isEmpty() && p.isSet(post))
                    postOne(number);
            }
        } else {
            const QStringList toPost = p.value(numbers).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (toPost.isEmpty())
                return usage(QStringLiteral("--numbers is needed"));
            // Documents are posted in the order given; workers handed the same list and released
            // in step therefore meet on the same document in each round.
            for (int i = 0; i < toPost.size() && mayGo(gated); ++i)
                postOne(toPost.at(i));
        }
    } else {
        return usage(QStringLiteral("--job save, mark, print-and-sign, save-documents or post-documents"));
    }
    // Also printed when the gate input ended early. The tests take this line together with exit
    // code 0 as a clean end, which a killed worker can't show.
    say(QStringLiteral("finished"));
    return 0;
}
