// Several workstations on one data file or one PostgreSQL database, each a
// process of its own (reliability_worker), saving notes and changing their
// status, saving and posting purchases, returns and orders at once, and being
// killed part-way. Afterwards the data must still hold together: every number
// once, every note and document whole, stock in step with the notes and their
// statuses and with the posted documents.

#include "core/NoteNumber.h"
#include "data/DataFileLock.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "domain/NoteNumbering.h"
#include "domain/TradingDocuments.h"
#include "domain/StockMoves.h"
#include "entry/NoteSaver.h"
#include "maintenance/DataBackup.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <optional>
#include <memory>
#include <vector>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

const QDate Apr30(2024, 4, 30);
const QDate May1(2024, 5, 1);
const QDate May2(2024, 5, 2);
const int StepTimeoutMs = 20000; // one step of every workstation; a hung one fails the test
const double StartStock = 1000;

// K1001 comes in dozens, K1002 in eights, K1003 only whole.
const QString WholeUnits = QStringLiteral("K1001:2,K1002:1,K1003:4");
const QString WithLoosePieces = QStringLiteral("K1001:2:3,K1002:1:1,K1003:4");
const int LinesPerNote = 3;
// A purchase, return or order: K1002 is in sp twice, K1003 goes the other way.
const QString DocumentLines = QStringLiteral("K1001:2,K1002:3,K1003:-1");
const int LinesPerDocument = 3;

// The ledger's opening rows for the products just added, as the upgrade writes them.
void addOpeningRows(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO stock_moves (商品编号, 数量, 结存, 单据类型) SELECT 商品编号, 库存, 库存, '期初' "
                              "FROM sp WHERE NOT EXISTS (SELECT 1 FROM stock_moves m WHERE m.商品编号 = sp.商品编号)"));
}

void addProducts(Database& db)
{
    const struct {
        const char* code;
        const char* name;
        QVariant perUnit;
    } products[] = {{"K1001", "螺丝", 12.0}, {"K1002", "垫片", 8.0}, {"K1003", "胶带", QVariant()}};
    for (const auto& p : products)
        db.insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), QString::fromUtf8(p.code)},
                   {QStringLiteral("名称"), QString::fromUtf8(p.name)},
                   {QStringLiteral("售价"), 6.0},
                   {QStringLiteral("单位数量"), p.perUnit},
                   {QStringLiteral("库存"), StartStock}},
                  QStringLiteral("编号"));
    addOpeningRows(db);
}

// The same code on a second product row, as a list imported twice leaves it: a posted
// document raises the stock of both.
void addProductTwice(Database& db, const QString& code)
{
    db.insert(QStringLiteral("sp"),
              {{QStringLiteral("商品编号"), code},
               {QStringLiteral("名称"), QStringLiteral("重复")},
               {QStringLiteral("库存"), StartStock}},
              QStringLiteral("编号"));
    db.insert(QStringLiteral("stock_moves"),
              {{QStringLiteral("商品编号"), code}, {QStringLiteral("数量"), StartStock},
               {QStringLiteral("单据类型"), QStringLiteral("期初")}},
              QStringLiteral("id"));
}

qint64 addCustomer(Database& db, const QString& name)
{
    return db.insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), name}}, QStringLiteral("psid"));
}

void setNumbering(Database& db, const QString& rule, bool typed, qint64 counter, const QString& storedPrefix)
{
    db.execute(QStringLiteral("UPDATE 销货单位 SET 月天格式 = :r, 是否生成单号 = :t"),
               {{QStringLiteral("r"), rule}, {QStringLiteral("t"), typed}});
    db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n, 送货单日期 = :p"),
               {{QStringLiteral("n"), counter}, {QStringLiteral("p"), storedPrefix}});
}

QString customerName(int i)
{
    return QStringLiteral("客户%1").arg(i);
}

// --- one workstation -------------------------------------------------------

class Workstation {
public:
    Workstation(const TestDatabase& t, const QStringList& job)
    {
        const ConnectionSettings& s = t.settings();
        QStringList args;
        if (s.dialect == Dialect::SQLite)
            args << QStringLiteral("--sqlite") << s.sqliteFile;
        else
            args << QStringLiteral("--pg-database") << s.databaseName;
        m_process.setProgram(QStringLiteral(RELIABILITY_WORKER));
        m_process.setArguments(args + job);
        m_process.start();
    }
    ~Workstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QStringList lines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
        return m_lines;
    }
    bool ready() { return lines().contains(QStringLiteral("ready")); }
    // The lines of finished steps (saved, refused, marked, error).
    QStringList steps()
    {
        QStringList s = lines();
        s.removeAll(QStringLiteral("ready"));
        s.removeAll(QStringLiteral("finished"));
        s.removeIf([](const QString& line) { return line.startsWith(QLatin1String("paper ")); });
        return s;
    }
    // The numbers of the notes a printer accepted (--say-paper), in turn.
    QStringList papers()
    {
        QStringList p;
        for (const QString& line : lines()) {
            if (line.startsWith(QLatin1String("paper ")))
                p << line.mid(6);
        }
        return p;
    }
    bool exited() { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    bool finishedCleanly()
    {
        return exited() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0
               && lines().contains(QStringLiteral("finished"));
    }
    void go() { m_process.write("go\n"); }
    void endInput() { m_process.closeWriteChannel(); }
    void kill()
    {
        m_process.kill(); // SIGKILL: no clean-up of any kind in the worker
        m_process.waitForFinished(5000);
    }
    QString describe()
    {
        return QStringLiteral("[worker %1: %2 | stderr: %3]")
            .arg(m_process.arguments().join(QLatin1Char(' ')), lines().join(QStringLiteral(" / ")),
                 QString::fromUtf8(m_process.readAllStandardError()).trimmed());
    }

private:
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

using Workstations = std::vector<std::unique_ptr<Workstation>>;

template <typename Pred> bool waitAll(Workstations& ws, Pred pred, int timeoutMs = StepTimeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            for (auto& w : ws) {
                if (!pred(*w))
                    return false;
            }
            return true;
        },
        timeoutMs);
}

QString describeAll(Workstations& ws)
{
    QString text;
    for (auto& w : ws)
        text += QLatin1Char('\n') + w->describe();
    return text;
}

// Lets every workstation take its next step at the same moment and waits until each has.
bool lockstepRound(Workstations& ws, int round)
{
    for (auto& w : ws)
        w->go();
    return waitAll(ws, [&](Workstation& w) { return w.steps().size() > round || w.exited(); });
}

bool finishAll(Workstations& ws)
{
    for (auto& w : ws)
        w->endInput();
    return waitAll(ws, [](Workstation& w) { return w.exited(); });
}

// --- what the data must look like ------------------------------------------

QStringList numbersSavedTwice(Database& db)
{
    return db.texts(QStringLiteral("SELECT 送货单号 || ' x' || count(*) FROM shd GROUP BY 送货单号 HAVING count(*) > 1 "
                                   "ORDER BY 送货单号"));
}

// Empty when every note has exactly its lines and every line its note.
QString broken(Database& db, int linesPerNote)
{
    QStringList problems;
    const QStringList bare = db.texts(QStringLiteral(
        "SELECT 送货单号 FROM shd WHERE NOT EXISTS (SELECT 1 FROM shdsp WHERE shdsp.送货单号 = shd.送货单号)"));
    if (!bare.isEmpty())
        problems << QStringLiteral("notes without lines: ") + bare.join(QLatin1Char(','));
    const QStringList orphans = db.texts(QStringLiteral("SELECT DISTINCT 送货单号 FROM shdsp WHERE NOT EXISTS (SELECT "
                                                        "1 FROM shd WHERE shd.送货单号 = shdsp.送货单号)"));
    if (!orphans.isEmpty())
        problems << QStringLiteral("lines without a note: ") + orphans.join(QLatin1Char(','));
    const QStringList partial = db.texts(
        QStringLiteral("SELECT 送货单号 || ' has ' || count(*) FROM shdsp GROUP BY 送货单号 HAVING count(*) <> :n"),
        {{QStringLiteral("n"), linesPerNote}});
    if (!partial.isEmpty())
        problems << QStringLiteral("notes with a wrong number of lines (each has %1): ").arg(linesPerNote)
                        + partial.join(QLatin1Char(','));
    return problems.join(QStringLiteral("; "));
}

qint64 cents(double v)
{
    return std::llround(v * 100);
}

// The stock a line moves, in cents: 数量 + 散数 ÷ 单位数量 rounded to cents, halves to even.
qint64 lineCents(const QVariantMap& line)
{
    qint64 c = cents(line.value(QStringLiteral("数量")).toDouble());
    const QVariant loose = line.value(QStringLiteral("散数"));
    const double perUnit = line.value(QStringLiteral("单位数量")).toDouble();
    if (!loose.isNull() && perUnit != 0)
        c += qint64(std::nearbyint(loose.toDouble() * 100 / perUnit));
    return c;
}

const DocumentKind& documentKind(const QString& name)
{
    if (name == QLatin1String("purchase"))
        return DocumentKind::purchase();
    if (name == QLatin1String("return"))
        return DocumentKind::returns();
    return DocumentKind::order();
}

// Empty when every product's ledger adds up to its 库存.
QString ledgerOutOfStep(const Database& db)
{
    return StockMoves::differenceTexts(StockMoves::differences(db)).join(QStringLiteral("; "));
}

// Empty when the moving-average cost of every product on one row is what its ledger gives,
// replayed in the order the moves were written: a priced purchase averages its price into the
// stock it found (its price alone when there was none), anything else leaves the cost alone.
QString averageOutOfStep(const Database& db)
{
    QStringList problems;
    for (const QVariantMap& p : db.rows(QStringLiteral("SELECT 商品编号, 进价, 平均进价 FROM sp WHERE 商品编号 IN "
                                                       "(SELECT 商品编号 FROM sp GROUP BY 商品编号 HAVING COUNT(*) = 1)"))) {
        const QString code = p.value(QStringLiteral("商品编号")).toString();
        std::optional<double> average;
        for (const QVariantMap& m : db.rows(QStringLiteral("SELECT 数量, 结存, 单位成本, 单据类型 FROM stock_moves "
                                                           "WHERE 商品编号 = :c ORDER BY id"),
                                            {{QStringLiteral("c"), code}})) {
            const double q = m.value(QStringLiteral("数量")).toDouble();
            const QVariant cost = m.value(QStringLiteral("单位成本"));
            if (m.value(QStringLiteral("单据类型")).toString() != QStringLiteral("进货单") || cost.isNull() || q <= 0)
                continue;
            const double before = m.value(QStringLiteral("结存")).toDouble() - q;
            const double was = average ? *average
                                       : (p.value(QStringLiteral("进价")).isNull() ? cost.toDouble()
                                                                                  : p.value(QStringLiteral("进价")).toDouble());
            average = before <= 0 ? cost.toDouble() : (before * was + q * cost.toDouble()) / (before + q);
        }
        const QVariant stored = p.value(QStringLiteral("平均进价"));
        if (average && (stored.isNull() || std::abs(stored.toDouble() - *average) > 1e-6 * std::max(1.0, *average)))
            problems << QStringLiteral("%1 平均进价 %2, the ledger gives %3").arg(code, stored.toString()).arg(*average);
    }
    return problems.join(QStringLiteral("; "));
}

// Empty when 库存 of every product row is its start value less the goods of the notes whose
// goods are out, plus the lines of the posted purchases and returns, and the ledger adds up to it.
QString stockOutOfStep(Database& db)
{
    static const QStringList out = {QStringLiteral("已打印"), QStringLiteral("已签回"), QStringLiteral("已收款"),
                                    QStringLiteral("已过账"), QStringLiteral("外发单")};
    QMap<QString, qint64> expected;
    for (const QString& code : db.texts(QStringLiteral("SELECT 商品编号 FROM sp")))
        expected[code] = cents(StartStock);
    const auto lines = db.rows(QStringLiteral("SELECT shd.状态, shdsp.商品编号, shdsp.数量, shdsp.散数, shdsp.单位数量 "
                                              "FROM shdsp JOIN shd ON shd.送货单号 = shdsp.送货单号"));
    for (const QVariantMap& line : lines) {
        if (out.contains(line.value(QStringLiteral("状态")).toString()))
            expected[line.value(QStringLiteral("商品编号")).toString()] -= lineCents(line);
    }
    for (const DocumentKind* kind : {&DocumentKind::purchase(), &DocumentKind::returns(), &DocumentKind::order()}) {
        if (!kind->movesStock)
            continue;
        for (const QVariantMap& line :
             db.rows(QStringLiteral("SELECT d.商品编号, d.数量 FROM %1 d JOIN %2 m ON m.单据编号 = d.单据编号 "
                                    "WHERE m.状态 = :done")
                         .arg(kind->lineTable, kind->headerTable),
                     {{QStringLiteral("done"), kind->doneState}}))
            expected[line.value(QStringLiteral("商品编号")).toString()] +=
                cents(line.value(QStringLiteral("数量")).toDouble());
    }
    QStringList problems;
    if (const QString ledger = ledgerOutOfStep(db); !ledger.isEmpty())
        problems << ledger;
    for (const QVariantMap& p : db.rows(QStringLiteral("SELECT 商品编号, 库存 FROM sp ORDER BY 商品编号"))) {
        const QString code = p.value(QStringLiteral("商品编号")).toString();
        const qint64 have = cents(p.value(QStringLiteral("库存")).toDouble());
        if (have != expected.value(code))
            problems << QStringLiteral("%1 库存 %2, expected %3")
                            .arg(code)
                            .arg(have / 100.0, 0, 'f', 2)
                            .arg(expected.value(code) / 100.0, 0, 'f', 2);
    }
    return problems.join(QStringLiteral("; "));
}

// Empty when every document of the kind has exactly its lines and every line its document.
QString documentsBroken(Database& db, const DocumentKind& kind, int linesPerDocument)
{
    QStringList problems;
    const QStringList bare = db.texts(QStringLiteral("SELECT 单据编号 FROM %1 m WHERE NOT EXISTS "
                                                     "(SELECT 1 FROM %2 d WHERE d.单据编号 = m.单据编号)")
                                          .arg(kind.headerTable, kind.lineTable));
    if (!bare.isEmpty())
        problems << QStringLiteral("documents without lines: ") + bare.join(QLatin1Char(','));
    const QStringList orphans = db.texts(QStringLiteral("SELECT DISTINCT 单据编号 FROM %2 d WHERE NOT EXISTS "
                                                        "(SELECT 1 FROM %1 m WHERE m.单据编号 = d.单据编号)")
                                             .arg(kind.headerTable, kind.lineTable));
    if (!orphans.isEmpty())
        problems << QStringLiteral("lines without a document: ") + orphans.join(QLatin1Char(','));
    const QStringList partial = db.texts(
        QStringLiteral("SELECT 单据编号 || ' has ' || count(*) FROM %1 GROUP BY 单据编号 HAVING count(*) <> :n")
            .arg(kind.lineTable),
        {{QStringLiteral("n"), linesPerDocument}});
    if (!partial.isEmpty())
        problems << QStringLiteral("documents with a wrong number of lines (each has %1): ").arg(linesPerDocument)
                        + partial.join(QLatin1Char(','));
    return problems.join(QStringLiteral("; "));
}

QStringList allDocumentNumbers(Database& db, const DocumentKind& kind)
{
    return db.texts(QStringLiteral("SELECT 单据编号 FROM %1 ORDER BY 单据编号").arg(kind.headerTable));
}

QString integrity(Database& db)
{
    if (!db.isSQLite())
        return QStringLiteral("ok");
    return db.texts(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char(' '));
}

QStringList expectedNumbers(const QString& prefix, int first, int count)
{
    QStringList n;
    for (int i = 0; i < count; ++i)
        n << prefix + pad4(first + i);
    return n;
}

QStringList allNumbers(Database& db)
{
    return db.texts(QStringLiteral("SELECT 送货单号 FROM shd ORDER BY 送货单号"));
}

// On PostgreSQL a killed worker's server process goes on a little while; wait until it has,
// so that the next case's schema and the final drop of the database find no one connected.
void settle(Database& db)
{
    if (db.isSQLite())
        return;
    const bool alone = QTest::qWaitFor(
        [&] {
            return db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND pid <> pg_backend_pid()"))
                       .toInt()
                   == 0;
        },
        5000);
    if (!alone)
        qWarning("a killed workstation's server process is still connected");
}

QStringList saveJob(int worker, qint64 customerKey, const QString& lines, const QDate& today)
{
    return {QStringLiteral("--job"),          QStringLiteral("save"),
            QStringLiteral("--customer"),     customerName(worker),
            QStringLiteral("--customer-key"), QString::number(customerKey),
            QStringLiteral("--lines"),        lines,
            QStringLiteral("--today"),        today.toString(Qt::ISODate),
            QStringLiteral("--user"),         QStringLiteral("ws%1").arg(worker)};
}

QStringList documentJob(const QString& job, const QString& kind, int worker)
{
    return {QStringLiteral("--job"),   job,
            QStringLiteral("--kind"),  kind,
            QStringLiteral("--today"), May2.toString(Qt::ISODate),
            QStringLiteral("--user"),  QStringLiteral("ws%1").arg(worker)};
}

QStringList saveDocumentsJob(const QString& kind, int worker)
{
    return documentJob(QStringLiteral("save-documents"), kind, worker)
           << QStringLiteral("--party") << customerName(worker) << QStringLiteral("--lines") << DocumentLines;
}

// Saves documents of the kind in this process, dated `day`, and returns their numbers.
QStringList saveDocuments(Database& db, const DocumentKind& kind, int count, const QDate& day,
                          const QString& documentLines = DocumentLines)
{
    Session session;
    session.storedName = QStringLiteral("test");
    QList<DocumentLine> lines;
    for (const QString& item : documentLines.split(QLatin1Char(','))) {
        DocumentLine line;
        line.values = {{QStringLiteral("商品编号"), item.section(QLatin1Char(':'), 0, 0)},
                       {QStringLiteral("数量"), item.section(QLatin1Char(':'), 1, 1).toDouble()}};
        lines.append(line);
    }
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        DocumentHeader header;
        header.party = QStringLiteral("先存");
        const DocumentResult r = TradingDocuments(db, session, kind).save(header, lines, day);
        if (!r.done)
            qFatal("could not save a document: %s", qPrintable(r.message));
        numbers << r.number;
    }
    return numbers;
}

void setDocumentCounter(Database& db, const DocumentKind& kind, qint64 counter, const QString& month)
{
    db.execute(QStringLiteral("UPDATE djno SET %1 = :n, %2 = :m").arg(kind.counterField, kind.counterMonthField),
               {{QStringLiteral("n"), counter}, {QStringLiteral("m"), month}});
}

// Saves one 已打印 note through a worker and returns its key in shd.
qint64 printOneNote(TestDatabase& t, qint64 customerKey)
{
    Workstations ws;
    ws.push_back(std::make_unique<Workstation>(t, saveJob(0, customerKey, WholeUnits, May1)
                                                      << QStringLiteral("--count") << QStringLiteral("1")));
    if (!waitAll(ws, [](Workstation& w) { return w.exited(); }) || !ws.front()->finishedCleanly()
        || !ws.front()->steps().value(0).startsWith(QStringLiteral("saved "))) {
        qWarning("%s", qPrintable(describeAll(ws)));
        return 0;
    }
    return t
        ->scalar(QStringLiteral("SELECT rid FROM shd WHERE 送货单号 = :n"),
                 {{QStringLiteral("n"), ws.front()->steps().value(0).mid(6)}})
        .toLongLong();
}

// Until every workstation waits at its gate (or has stopped, which describeAll shows).
bool allReady(Workstations& ws)
{
    return waitAll(ws, [](Workstation& w) { return w.ready() || w.exited(); });
}

// A test's rows by how many workstations run at once (column "workers").
void workstationCounts(std::initializer_list<int> counts)
{
    QTest::addColumn<int>("workers");
    for (const int n : counts)
        QTest::newRow(qPrintable(QStringLiteral("%1 workstations").arg(n))) << n;
}

// A typed number refused because another workstation saved it, or holds it for the print
// it is making (all workstations of these tests run on this computer).
bool refusedAsTaken(const QString& step, const QString& number)
{
    return step == QStringLiteral("refused %1 %2").arg(number, NoteSaver::takenNumberText(number))
           || step
                  == QStringLiteral("refused %1 %2")
                         .arg(number, NoteNumbering::heldNumberText(number, QSysInfo::machineHostName()));
}

// Sets a note's status through a worker, as the records page's menu does (stock follows).
bool markOnce(TestDatabase& t, qint64 noteKey, const QString& status)
{
    Workstations ws;
    ws.push_back(std::make_unique<Workstation>(t, QStringList{QStringLiteral("--job"), QStringLiteral("mark"),
                                                              QStringLiteral("--note-key"), QString::number(noteKey),
                                                              QStringLiteral("--statuses"), status,
                                                              QStringLiteral("--count"), QStringLiteral("1")}));
    const bool done = waitAll(ws, [](Workstation& w) { return w.exited(); }) && ws.front()->finishedCleanly()
                      && ws.front()->steps().value(0) == QStringLiteral("marked ") + status;
    if (!done)
        qWarning("%s", qPrintable(describeAll(ws)));
    return done;
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(QStringLiteral(RELIABILITY_WORKER)), RELIABILITY_WORKER); }

    // Workstations print notes for their own customers at the same moments: every note gets
    // a number of its own, in one unbroken run, whole, and its goods leave the stock once.
    void simultaneousSaves_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("lines");
        QTest::newRow("whole units") << 3 << 8 << WholeUnits;
        // The printed note counts the loose pieces out as a void puts them back.
        QTest::newRow("with loose pieces") << 3 << 8 << WithLoosePieces;
    }
    void simultaneousSaves()
    {
        QFETCH(int, workers);
        QFETCH(int, notes);
        QFETCH(QString, lines);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, false, 1, QStringLiteral("202405"));
        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(t, saveJob(i, addCustomer(db, customerName(i)), lines, May1)
                                                              << QStringLiteral("--count") << QString::number(notes)
                                                              << QStringLiteral("--gate")));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < notes; ++round)
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));

        for (int i = 0; i < workers; ++i) {
            Workstation& w = *ws[i];
            QVERIFY2(w.finishedCleanly(), qPrintable(w.describe()));
            for (const QString& step : w.steps()) {
                QVERIFY2(step.startsWith(QStringLiteral("saved ")), qPrintable(w.describe()));
                QCOMPARE(db.scalar(QStringLiteral("SELECT 客户名称 FROM shd WHERE 送货单号 = :n"),
                                   {{QStringLiteral("n"), step.mid(6)}})
                             .toString(),
                         customerName(i));
            }
        }
        QCOMPARE(numbersSavedTwice(db), QStringList());
        QCOMPARE(allNumbers(db), expectedNumbers(QStringLiteral("202405"), 1, workers * notes));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 送货单号 FROM djno")).toInt(), workers * notes + 1);
        const QString notWhole = broken(db, LinesPerNote);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
        const QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));
    }

    // The counter still stands at April's prefix when the first workstation starts on
    // 1 May: exactly one of the workstations starting together restarts the sequence,
    // and May's notes run from 0001 without a gap while April's keep their numbers.
    void automaticNumbersAcrossAMonthChange()
    {
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, false, 57, QStringLiteral("202404"));
        const int notes = 4;
        const auto runDay = [&](const QDate& day, int workers, int firstWorker) {
            Workstations ws;
            for (int i = firstWorker; i < firstWorker + workers; ++i)
                ws.push_back(std::make_unique<Workstation>(
                    t, saveJob(i, addCustomer(db, customerName(i)), WholeUnits, day)
                           << QStringLiteral("--count") << QString::number(notes) << QStringLiteral("--gate")));
            // Every workstation shows its first number as it starts, before any is let go.
            bool ok = allReady(ws);
            for (int round = 0; ok && round < notes; ++round)
                ok = lockstepRound(ws, round);
            ok = ok && finishAll(ws);
            QString report;
            for (auto& w : ws) {
                if (!w->finishedCleanly() || w->steps().size() != notes
                    || !w->steps().filter(QRegularExpression(QStringLiteral("^(?!saved )"))).isEmpty())
                    report += w->describe();
            }
            return ok && report.isEmpty() ? QString() : QStringLiteral("not all saved") + report + describeAll(ws);
        };

        QString problem = runDay(Apr30, 2, 0);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = runDay(May1, 3, 2);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QCOMPARE(numbersSavedTwice(db), QStringList());
        QCOMPARE(allNumbers(db), expectedNumbers(QStringLiteral("202404"), 57, 2 * notes)
                                     + expectedNumbers(QStringLiteral("202405"), 1, 3 * notes));
        const auto counter = db.rows(QStringLiteral("SELECT 送货单号, 送货单日期 FROM djno")).value(0);
        QCOMPARE(counter.value(QStringLiteral("送货单日期")).toString().trimmed(), QStringLiteral("202405"));
        QCOMPARE(counter.value(QStringLiteral("送货单号")).toInt(), 3 * notes + 1);
        const QString notWhole = broken(db, LinesPerNote);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
        const QString ledger = ledgerOutOfStep(db);
        QVERIFY2(ledger.isEmpty(), qPrintable(ledger));
    }

    // Numbers typed by hand on several workstations at once, the same numbers at the same
    // moments: each number is saved once, and every workstation that did not save it was
    // told so with a refusal (taken, or being printed elsewhere; never "saved", never a
    // database error).
    void typedNumbersAreSavedOnce_data() { workstationCounts({2, 4}); }
    void typedNumbersAreSavedOnce()
    {
        QFETCH(int, workers);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, true, 1, QStringLiteral("202405"));
        const QStringList typed = {"A-101", "A-102", "A-103", "A-104", "A-105", "A-106"};
        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(
                t, saveJob(i, addCustomer(db, customerName(i)), WholeUnits, May1)
                       << QStringLiteral("--numbers") << typed.join(QLatin1Char(',')) << QStringLiteral("--gate")));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < typed.size(); ++round)
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));

        // Every report is weighed before failing, so a failure lists all that went wrong.
        QMap<QString, QStringList> savedBy;
        QStringList problems;
        for (int i = 0; i < workers; ++i) {
            Workstation& w = *ws[i];
            QVERIFY2(w.finishedCleanly(), qPrintable(w.describe()));
            QCOMPARE(w.steps().size(), typed.size());
            for (int s = 0; s < typed.size(); ++s) {
                const QString step = w.steps().at(s);
                const QString number = typed.at(s);
                const QVariantMap mine{{QStringLiteral("n"), number}, {QStringLiteral("c"), customerName(i)}};
                const int stored =
                    db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n AND 客户名称 = :c"), mine)
                        .toInt();
                if (step == QStringLiteral("saved ") + number) {
                    savedBy[number] << customerName(i);
                    if (stored != 1)
                        problems << QStringLiteral("%1 was told %2 was saved; it is stored %3 times")
                                        .arg(customerName(i), number)
                                        .arg(stored);
                } else if (!refusedAsTaken(step, number)) {
                    problems << QStringLiteral("%1 was told neither saved nor refused: %2").arg(customerName(i), step);
                } else if (stored != 0) {
                    problems
                        << QStringLiteral("%1 was told %2 was refused, but it is stored").arg(customerName(i), number);
                }
            }
        }
        for (const QString& number : typed) {
            if (savedBy.value(number).size() != 1)
                problems << QStringLiteral("%1 saved by %2 workstations (%3)")
                                .arg(number)
                                .arg(savedBy.value(number).size())
                                .arg(savedBy.value(number).join(QLatin1Char(',')));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QCOMPARE(numbersSavedTwice(db), QStringList());
        QCOMPARE(allNumbers(db), typed);
        const QString ledger = ledgerOutOfStep(db);
        QVERIFY2(ledger.isEmpty(), qPrintable(ledger));
        const QString notWhole = broken(db, LinesPerNote);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
    }

    // Numbers typed by hand, the same ones in the same order on many workstations running
    // freely: a number goes on paper only on the workstation that saves it, so every page
    // printed is a saved note; the others are refused before anything prints.
    void typedNumbersArePrintedOnce_data() { workstationCounts({8}); }
    void typedNumbersArePrintedOnce()
    {
        QFETCH(int, workers);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, true, 1, QStringLiteral("202405"));
        QStringList typed;
        for (int i = 1; i <= 30; ++i)
            typed << QStringLiteral("T-%1").arg(i, 3, 10, QLatin1Char('0'));
        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(
                t, saveJob(i, addCustomer(db, customerName(i)), WholeUnits, May1)
                       << QStringLiteral("--numbers") << typed.join(QLatin1Char(',')) << QStringLiteral("--say-paper")
                       << QStringLiteral("--gate")));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        // Every step let go at once: from here each runs as fast as it can.
        for (auto& w : ws) {
            for (int n = 0; n < typed.size(); ++n)
                w->go();
        }
        QVERIFY2(waitAll(ws, [&](Workstation& w) { return w.steps().size() >= typed.size() || w.exited(); },
                         6 * StepTimeoutMs),
                 qPrintable(describeAll(ws)));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));

        QMap<QString, QStringList> printedBy;
        QMap<QString, QStringList> savedBy;
        QStringList problems;
        int pages = 0;
        for (int i = 0; i < workers; ++i) {
            Workstation& w = *ws[i];
            QVERIFY2(w.finishedCleanly(), qPrintable(w.describe()));
            for (const QString& number : w.papers())
                printedBy[number] << customerName(i);
            pages += int(w.papers().size());
            QCOMPARE(w.steps().size(), typed.size());
            for (int s = 0; s < typed.size(); ++s) {
                const QString step = w.steps().at(s);
                const QString number = typed.at(s);
                if (step == QStringLiteral("saved ") + number)
                    savedBy[number] << customerName(i);
                else if (!refusedAsTaken(step, number))
                    problems << QStringLiteral("%1 was told neither saved nor refused: %2").arg(customerName(i), step);
            }
        }
        for (const QString& number : typed) {
            if (printedBy.value(number) != savedBy.value(number) || savedBy.value(number).size() != 1)
                problems << QStringLiteral("%1 printed by %2, saved by %3")
                                .arg(number, printedBy.value(number).join(QLatin1Char(',')),
                                     savedBy.value(number).join(QLatin1Char(',')));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QCOMPARE(pages, db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt());
        QCOMPARE(allNumbers(db), typed);
        const QString notWhole = broken(db, LinesPerNote);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
        const QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));
    }

    // A workstation killed while its printer has the page of a typed number, before the
    // save: another workstation is refused the number while it runs, and is given it once
    // it is gone.
    void aKilledWorkstationHoldsNoTypedNumber()
    {
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, true, 1, QStringLiteral("202405"));
        const qint64 customer = addCustomer(db, customerName(0));
        Workstations ws;
        ws.push_back(std::make_unique<Workstation>(t, saveJob(0, customer, WholeUnits, May1)
                                                          << QStringLiteral("--numbers") << QStringLiteral("K-1")
                                                          << QStringLiteral("--hold-paper")));
        Workstation& w = *ws.front();
        QVERIFY2(waitAll(ws, [](Workstation& x) { return !x.papers().isEmpty() || x.exited(); }),
                 qPrintable(w.describe()));
        QCOMPARE(w.papers(), QStringList{QStringLiteral("K-1")});
        NoteNumbering here(db);
        QCOMPARE(here.claim(QStringLiteral("K-1")).refusal,
                 NoteNumbering::heldNumberText(QStringLiteral("K-1"), QSysInfo::machineHostName()));
        w.kill();
        settle(db);
        QTRY_VERIFY_WITH_TIMEOUT(here.claim(QStringLiteral("K-1")).claimed(), StepTimeoutMs);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
    }

    // Several workstations mark the same printed note at the same moments: all void it,
    // then all mark it printed again, round after round. Whatever the interleaving, its
    // goods go back once per void and out once per reprint.
    void simultaneousStatusChanges_data() { workstationCounts({2, 3, 4}); }
    void simultaneousStatusChanges()
    {
        QFETCH(int, workers);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        const qint64 note = printOneNote(t, addCustomer(db, customerName(0)));
        QVERIFY(note > 0);
        QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("after printing: ") + stock));

        const QStringList turns = {QStringLiteral("已作废"), QStringLiteral("已打印")};
        const int rounds = 6;
        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(
                t, QStringList{QStringLiteral("--job"), QStringLiteral("mark"), QStringLiteral("--note-key"),
                               QString::number(note), QStringLiteral("--statuses"), turns.join(QLatin1Char(',')),
                               QStringLiteral("--count"), QString::number(rounds), QStringLiteral("--gate"),
                               QStringLiteral("--user"), QStringLiteral("ws%1").arg(i)}));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < rounds; ++round) {
            const QString status = turns.at(round % turns.size());
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
            for (auto& w : ws)
                QVERIFY2(w->steps().value(round) == QStringLiteral("marked ") + status, qPrintable(w->describe()));
            QCOMPARE(db.scalar(QStringLiteral("SELECT 状态 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), note}})
                         .toString(),
                     status);
            stock = stockOutOfStep(db);
            QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("round %1, %2 workstations marked %3 at once: ")
                                                     .arg(round + 1)
                                                     .arg(workers)
                                                     .arg(status)
                                                 + stock));
        }
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));
    }

    // Several workstations print the same 未打印 note from the records page at the same
    // moment, then scan its signed copy back at the same moment: the goods leave stock once,
    // every print is logged, and the note is signed back once.
    void simultaneousPrintsAndSignBacks_data() { workstationCounts({2, 4}); }
    void simultaneousPrintsAndSignBacks()
    {
        QFETCH(int, workers);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        const qint64 note = printOneNote(t, addCustomer(db, customerName(0)));
        QVERIFY(note > 0);
        // Saved to print later instead: back to 未打印 with its goods in stock again.
        QVERIFY(markOnce(t, note, QStringLiteral("未打印")));
        QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));

        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(
                t, QStringList{QStringLiteral("--job"), QStringLiteral("print-and-sign"), QStringLiteral("--note-key"),
                               QString::number(note), QStringLiteral("--gate"), QStringLiteral("--user"),
                               QStringLiteral("ws%1").arg(i)}));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));

        QVERIFY2(lockstepRound(ws, 0), qPrintable(describeAll(ws)));
        int counted = 0;
        for (auto& w : ws) {
            const QString step = w->steps().value(0);
            QVERIFY2(step == QStringLiteral("printed counted") || step == QStringLiteral("printed again"),
                     qPrintable(w->describe()));
            counted += step == QStringLiteral("printed counted") ? 1 : 0;
        }
        QCOMPARE(counted, 1);
        // Its paper from the direct print exists: every print since is logged as a reprint.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM print_log WHERE 补打 = ") + db.boolLiteral(false)).toInt(),
            1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM print_log WHERE 方式 = '记录打印' AND 补打 = ")
                           + db.boolLiteral(true))
                     .toInt(),
                 workers);
        stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("after printing at once: ") + stock));

        QVERIFY2(lockstepRound(ws, 1), qPrintable(describeAll(ws)));
        int signedBack = 0;
        for (auto& w : ws) {
            const QString step = w->steps().value(1);
            QVERIFY2(step == QStringLiteral("signed") || step.contains(QStringLiteral("已经签回过")),
                     qPrintable(w->describe()));
            signedBack += step == QStringLiteral("signed") ? 1 : 0;
        }
        QCOMPARE(signedBack, 1);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT 状态 FROM shd WHERE rid = :k"), {{QStringLiteral("k"), note}}).toString(),
            QStringLiteral("已签回"));
        stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("after signing back at once: ") + stock));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));
    }

    // A workstation killed (SIGKILL) at a random moment while it saves notes or changes a
    // note's status, again and again: the file stays sound, every note is whole or absent,
    // no number is saved twice, stock agrees with the notes, and the next workstation
    // carries on from there. A number claimed for a print the killed workstation never
    // finished stays used (its paper may exist), so the saved numbers may skip it.
    void killedWorkstation_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("while saving") << QStringLiteral("save") << quint32(20240501);
        QTest::newRow("while changing a status") << QStringLiteral("mark") << quint32(20240502);
    }
    void killedWorkstation()
    {
        QFETCH(QString, job);
        QFETCH(quint32, seed);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, false, 1, QStringLiteral("202405"));
        const qint64 customer = addCustomer(db, customerName(0));
        qint64 note = 0;
        if (job == QLatin1String("mark")) {
            note = printOneNote(t, customer);
            QVERIFY(note > 0);
        }
        // Whole units only: the loose-piece difference between printing and voiding is
        // simultaneousSaves' to show, and must not hide what a kill leaves behind.
        const QStringList work =
            job == QLatin1String("save")
                ? saveJob(0, customer, WholeUnits, May1) << QStringLiteral("--count") << QStringLiteral("100000")
                : QStringList{QStringLiteral("--job"),   QStringLiteral("mark"),       QStringLiteral("--note-key"),
                              QString::number(note),     QStringLiteral("--statuses"), QStringLiteral("已作废,已打印"),
                              QStringLiteral("--count"), QStringLiteral("100000")};

        QRandomGenerator random(seed);
        int stepsDone = 0;
        for (int kill = 1; kill <= 12; ++kill) {
            Workstations ws;
            ws.push_back(std::make_unique<Workstation>(t, work));
            Workstation& w = *ws.front();
            QVERIFY2(waitAll(ws, [](Workstation& x) { return x.ready() || x.exited(); }), qPrintable(w.describe()));
            QTest::qWait(int(random.bounded(10, 160)));
            QVERIFY2(!w.exited(), qPrintable(w.describe()));
            w.kill();
            const QStringList steps = w.steps();
            stepsDone += int(steps.size());
            QVERIFY2(steps.filter(QRegularExpression(QStringLiteral("^(error|refused) "))).isEmpty(),
                     qPrintable(w.describe()));
            settle(db);

            const QString context = QStringLiteral("after kill %1 (%2 steps done in all): ").arg(kill).arg(stepsDone);
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            QString problem = broken(db, LinesPerNote);
            QVERIFY2(problem.isEmpty(), qPrintable(context + problem));
            QCOMPARE(numbersSavedTwice(db), QStringList());
            const QStringList numbers = allNumbers(db);
            for (int i = 0; i < numbers.size(); ++i) {
                QVERIFY2(numbers[i].startsWith(QStringLiteral("202405")) && numbers[i].size() == 10,
                         qPrintable(context + numbers[i]));
                QVERIFY2(i == 0 || numbers[i] > numbers[i - 1], qPrintable(context + numbers.join(QLatin1Char(' '))));
            }
            problem = stockOutOfStep(db);
            QVERIFY2(problem.isEmpty(), qPrintable(context + problem));
        }
        QVERIFY2(stepsDone > 0, "no kill came after a finished step");

        // The next workstation finds nothing held and carries on.
        const QString highest = allNumbers(db).value(allNumbers(db).size() - 1);
        Workstations ws;
        QStringList once = work;
        once[once.indexOf(QStringLiteral("--count")) + 1] = QStringLiteral("1");
        ws.push_back(std::make_unique<Workstation>(t, once));
        QVERIFY2(waitAll(ws, [](Workstation& x) { return x.exited(); }) && ws.front()->finishedCleanly(),
                 qPrintable(describeAll(ws)));
        const QString step = ws.front()->steps().value(0);
        if (job == QLatin1String("save"))
            QVERIFY2(step.startsWith(QStringLiteral("saved 202405")) && step.mid(6) > highest,
                     qPrintable(step + u' ' + highest));
        else
            QVERIFY2(step.startsWith(QStringLiteral("marked ")), qPrintable(step));
        const QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));
    }

    // Workstations save new purchases, returns or orders at the same moments. Every
    // document is saved once, whole, under a number of its own; this month's numbers
    // run from 0001 without a gap (nothing here is refused, so nothing explains one),
    // also when the counter row was left behind by last month or by documents stored
    // without it.
    void simultaneousDocumentNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("workers");
        QTest::addColumn<QString>("counterMonth");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("storedBefore"); // this month's documents already stored ...
        QTest::addColumn<QDate>("storedOn");   // ... dated
        QTest::newRow("purchases, 2 workstations") << "purchase" << 2 << "202405" << 0 << 0 << QDate();
        QTest::newRow("purchases, 4 workstations, counter of last month")
            << "purchase" << 4 << "202404" << 57 << 0 << QDate();
        QTest::newRow("returns, 3 workstations, counter behind today's documents")
            << "return" << 3 << "202405" << 1 << 3 << May2;
        QTest::newRow("orders, 2 workstations, counter of last month")
            << "order" << 2 << "202404" << 57 << 0 << QDate();
        QTest::newRow("orders, 4 workstations, counter behind earlier documents of the month")
            << "order" << 4 << "202405" << 1 << 3 << May1;
    }
    void simultaneousDocumentNumbers()
    {
        QFETCH(QString, kind);
        QFETCH(int, workers);
        QFETCH(QString, counterMonth);
        QFETCH(int, counter);
        QFETCH(int, storedBefore);
        QFETCH(QDate, storedOn);
        const DocumentKind& k = documentKind(kind);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setDocumentCounter(db, k, 0, QStringLiteral("202405"));
        saveDocuments(db, k, storedBefore, storedOn);
        setDocumentCounter(db, k, counter, counterMonth);

        const int documents = 6;
        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(t, saveDocumentsJob(kind, i)
                                                              << QStringLiteral("--count") << QString::number(documents)
                                                              << QStringLiteral("--gate")));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < documents; ++round)
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));

        for (int i = 0; i < workers; ++i) {
            Workstation& w = *ws[i];
            QVERIFY2(w.finishedCleanly() && w.steps().size() == documents, qPrintable(w.describe()));
            for (const QString& step : w.steps()) {
                QVERIFY2(step.startsWith(QStringLiteral("saved ")), qPrintable(w.describe()));
                QCOMPARE(
                    db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 单据编号 = :n").arg(k.partyField, k.headerTable),
                              {{QStringLiteral("n"), step.mid(6)}})
                        .toString(),
                    customerName(i));
            }
        }
        const int all = storedBefore + workers * documents;
        QCOMPARE(allDocumentNumbers(db, k), expectedNumbers(k.prefix + QStringLiteral("202405"), 1, all));
        const QVariantMap row =
            db.rows(QStringLiteral("SELECT %1, %2 FROM djno").arg(k.counterField, k.counterMonthField)).value(0);
        QCOMPARE(row.value(k.counterField).toInt(), all);
        QCOMPARE(row.value(k.counterMonthField).toString().trimmed(), QStringLiteral("202405"));
        const QString notWhole = documentsBroken(db, k, LinesPerDocument);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
        const QString ledger = ledgerOutOfStep(db);
        QVERIFY2(ledger.isEmpty(), qPrintable(ledger));
    }

    // Workstations post the same purchase or return (approve the same order) at the same
    // moment, document after document: exactly one is told it is done, every other gets the
    // kind's refusal, and each line's 数量 reaches stock once, on both rows of K1002.
    void simultaneousPosting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("workers");
        QTest::newRow("purchase, 2 workstations") << "purchase" << 2;
        QTest::newRow("purchase, 4 workstations") << "purchase" << 4;
        QTest::newRow("return, 3 workstations") << "return" << 3;
        QTest::newRow("order approval, 2 workstations") << "order" << 2;
        QTest::newRow("order approval, 4 workstations") << "order" << 4;
    }
    void simultaneousPosting()
    {
        QFETCH(QString, kind);
        QFETCH(int, workers);
        const DocumentKind& k = documentKind(kind);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        addProductTwice(db, QStringLiteral("K1002"));
        const QStringList numbers = saveDocuments(db, k, 4, May2);

        Workstations ws;
        for (int i = 0; i < workers; ++i)
            ws.push_back(std::make_unique<Workstation>(
                t, documentJob(QStringLiteral("post-documents"), kind, i)
                       << QStringLiteral("--numbers") << numbers.join(QLatin1Char(',')) << QStringLiteral("--gate")));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < numbers.size(); ++round) {
            const QString number = numbers.at(round);
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
            int posted = 0;
            for (auto& w : ws) {
                const QString step = w->steps().value(round);
                if (step == QStringLiteral("posted ") + number)
                    ++posted;
                else
                    QVERIFY2(step == QStringLiteral("refused %1 %2").arg(number, k.doneAgainText),
                             qPrintable(w->describe()));
            }
            QVERIFY2(posted == 1, qPrintable(QStringLiteral("%1 posted by %2 workstations").arg(number).arg(posted)
                                             + describeAll(ws)));
            QCOMPARE(db.scalar(QStringLiteral("SELECT 状态 FROM %1 WHERE 单据编号 = :n").arg(k.headerTable),
                               {{QStringLiteral("n"), number}})
                         .toString(),
                     k.doneState);
            const QString stock = stockOutOfStep(db);
            QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("after %1: ").arg(number) + stock));
        }
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));
        // What the stock must come to, spelled out once: each posted purchase or return raised
        // both K1002 rows by 3.
        const auto k1002 = db.rows(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = 'K1002'"));
        QCOMPARE(k1002.size(), 2);
        for (const QVariantMap& row : k1002)
            QCOMPARE(row.value(QStringLiteral("库存")).toDouble(),
                     StartStock + (k.movesStock ? 3.0 * numbers.size() : 0.0));
    }

    // Workstations post different documents at the same moments whose lines name the same
    // products in other orders: each is posted, none is turned away by the others' locks,
    // and stock takes them all.
    void postingDifferentDocumentsAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("workers");
        QTest::newRow("purchases, 2 workstations") << "purchase" << 2;
        QTest::newRow("returns, 3 workstations") << "return" << 3;
    }
    void postingDifferentDocumentsAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, workers);
        const DocumentKind& k = documentKind(kind);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        addProductTwice(db, QStringLiteral("K1002"));
        const QStringList orders = {QStringLiteral("K1001:2,K1002:3,K1003:-1"),
                                    QStringLiteral("K1003:-1,K1002:3,K1001:2"),
                                    QStringLiteral("K1002:3,K1003:-1,K1001:2")};
        const int rounds = 8;
        Workstations ws;
        for (int i = 0; i < workers; ++i) {
            const QStringList mine = saveDocuments(db, k, rounds, May2, orders.at(i));
            ws.push_back(std::make_unique<Workstation>(
                t, documentJob(QStringLiteral("post-documents"), kind, i)
                       << QStringLiteral("--numbers") << mine.join(QLatin1Char(',')) << QStringLiteral("--gate")));
        }
        // Purchases at prices that differ from document to document, so the order in which
        // they average into the cost shows.
        if (kind == QLatin1String("purchase"))
            db.execute(QStringLiteral("UPDATE purd SET 进价 = 1 + ID % 7"));
        QVERIFY2(allReady(ws), qPrintable(describeAll(ws)));
        for (int round = 0; round < rounds; ++round)
            QVERIFY2(lockstepRound(ws, round), qPrintable(QStringLiteral("round %1").arg(round) + describeAll(ws)));
        QVERIFY2(finishAll(ws), qPrintable(describeAll(ws)));
        for (auto& w : ws) {
            QVERIFY2(w->finishedCleanly() && w->steps().size() == rounds, qPrintable(w->describe()));
            QVERIFY2(w->steps().filter(QRegularExpression(QStringLiteral("^(?!posted )"))).isEmpty(),
                     qPrintable(w->describe()));
        }
        const QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));
        const QString average = averageOutOfStep(db);
        QVERIFY2(average.isEmpty(), qPrintable(average));
    }

    // A workstation killed (SIGKILL) at a random moment while it saves documents and posts
    // (approves) each at once: every document is whole or absent, what it reported done is
    // stored, the numbers run on without a gap (a killed save takes its number back with it),
    // stock agrees with the posted documents, and the next workstation carries on.
    void killedWhileSavingDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("purchases") << "purchase" << quint32(20240503);
        QTest::newRow("returns") << "return" << quint32(20240504);
        QTest::newRow("orders") << "order" << quint32(20240505);
    }
    void killedWhileSavingDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(quint32, seed);
        const DocumentKind& k = documentKind(kind);
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        addProductTwice(db, QStringLiteral("K1002"));
        const QString month = k.prefix + QStringLiteral("202405");
        const QStringList work = saveDocumentsJob(kind, 0) << QStringLiteral("--post");

        QRandomGenerator random(seed);
        QStringList reported; // "saved N" and "posted N" of every killed workstation
        for (int kill = 1; kill <= 10; ++kill) {
            Workstations ws;
            ws.push_back(std::make_unique<Workstation>(t, QStringList(work) << QStringLiteral("--count")
                                                                            << QStringLiteral("100000")));
            Workstation& w = *ws.front();
            QVERIFY2(waitAll(ws, [](Workstation& x) { return x.ready() || x.exited(); }), qPrintable(w.describe()));
            QTest::qWait(int(random.bounded(10, 160)));
            QVERIFY2(!w.exited(), qPrintable(w.describe()));
            w.kill();
            QVERIFY2(w.steps().filter(QRegularExpression(QStringLiteral("^(error|refused) "))).isEmpty(),
                     qPrintable(w.describe()));
            reported += w.steps();
            settle(db);

            const QString context =
                QStringLiteral("after kill %1 (%2 steps done in all): ").arg(kill).arg(reported.size());
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            QString problem = documentsBroken(db, k, LinesPerDocument);
            QVERIFY2(problem.isEmpty(), qPrintable(context + problem));
            const QStringList numbers = allDocumentNumbers(db, k);
            QCOMPARE(numbers, expectedNumbers(month, 1, int(numbers.size())));
            for (const QString& step : std::as_const(reported)) {
                const QString number = step.section(QLatin1Char(' '), 1);
                const QString state =
                    db.scalar(
                          QStringLiteral("SELECT COALESCE(状态, '') FROM %1 WHERE 单据编号 = :n").arg(k.headerTable),
                          {{QStringLiteral("n"), number}})
                        .toString();
                QVERIFY2(numbers.contains(number), qPrintable(context + step + QStringLiteral(" is not stored")));
                if (step.startsWith(QStringLiteral("posted ")))
                    QVERIFY2(state == k.doneState, qPrintable(context + step + QStringLiteral(" is ") + state));
            }
            problem = stockOutOfStep(db);
            QVERIFY2(problem.isEmpty(), qPrintable(context + problem));
        }
        QVERIFY2(!reported.isEmpty(), "no kill came after a finished step");

        // The next workstation finds nothing held and carries on with the next number.
        const QString next = month + pad4(allDocumentNumbers(db, k).size() + 1);
        Workstations ws;
        ws.push_back(
            std::make_unique<Workstation>(t, QStringList(work) << QStringLiteral("--count") << QStringLiteral("1")));
        QVERIFY2(waitAll(ws, [](Workstation& x) { return x.exited(); }) && ws.front()->finishedCleanly(),
                 qPrintable(describeAll(ws)));
        QCOMPARE(ws.front()->steps(), (QStringList{QStringLiteral("saved ") + next, QStringLiteral("posted ") + next}));
        const QString stock = stockOutOfStep(db);
        QVERIFY2(stock.isEmpty(), qPrintable(stock));
    }

    // While a data file is being restored no workstation starts on it; once the restore
    // lets go, one does.
    void noWorkstationStartsOnAFileBeingRestored()
    {
        TestDatabase t;
        if (!t->isSQLite())
            QSKIP("a server's restore keeps workstations out by locking its tables");
        const qint64 key = addCustomer(t.db(), customerName(0));
        const QStringList job = saveJob(0, key, WholeUnits, May1) << QStringLiteral("--count") << QStringLiteral("0");
        {
            QString problem;
            const auto restoring = DataFileLock::exclusive(t.settings().sqliteFile, &problem);
            QVERIFY2(restoring, qPrintable(problem));
            Workstations ws;
            ws.push_back(std::make_unique<Workstation>(t, job));
            QVERIFY2(waitAll(ws, [](Workstation& w) { return w.exited(); }), qPrintable(describeAll(ws)));
            // The worker's exit code 3: it could not take the data file.
            QVERIFY2(!ws.front()->ready() && ws.front()->exitCode() == 3, qPrintable(describeAll(ws)));
        }
        Workstations ws;
        ws.push_back(std::make_unique<Workstation>(t, job));
        QVERIFY2(waitAll(ws, [](Workstation& w) { return w.exited(); }) && ws.front()->finishedCleanly(),
                 qPrintable(describeAll(ws)));
    }

    // A restore while another workstation saves notes as fast as it can: every note it was
    // told was saved is in the data as it stood before the restore (the copy kept) or in the
    // restored data, never in neither. A data file another program has open is not restored.
    void restoreWhileAnotherWorkstationSaves()
    {
        TestDatabase t;
        Database& db = t.db();
        addProducts(db);
        setNumbering(db, NumberingRule::Monthly, false, 1, QStringLiteral("202405"));
        const qint64 key = addCustomer(db, customerName(0));
        const QString folder = t.folder() + QStringLiteral("/old");
        QCOMPARE(DataBackup(db).backupInto(folder), QString());

        Workstations ws;
        ws.push_back(std::make_unique<Workstation>(
            t, saveJob(0, key, WholeUnits, May1) << QStringLiteral("--count") << QStringLiteral("1000000")));
        Workstation& w = *ws.front();
        // Several restores, each in the midst of the saves: one alone falls between two notes too often.
        std::vector<std::unique_ptr<Database>> kept;
        for (int restore = 1; restore <= 4; ++restore) {
            const qsizetype before = w.steps().size();
            QVERIFY2(QTest::qWaitFor([&] { return w.steps().size() >= before + 20 || w.exited(); }, StepTimeoutMs),
                     qPrintable(w.describe()));
            const DataBackup::RestoreResult result = DataBackup(db).restoreFrom(folder + QStringLiteral("/trfp.db"));
            if (db.isSQLite()) {
                QVERIFY2(result.problem.contains(QStringLiteral("正由另一个程序使用")), qPrintable(result.problem));
            } else {
                QVERIFY2(result.problem.isEmpty(), qPrintable(QStringLiteral("restore %1: ").arg(restore) + result.problem));
                ConnectionSettings copy;
                copy.sqliteFile = QDir::fromNativeSeparators(result.safetyCopy);
                kept.push_back(std::make_unique<Database>(copy, Database::OpenMode::MustExist));
                const QString notWhole = broken(*kept.back(), LinesPerNote);
                QVERIFY2(notWhole.isEmpty(), qPrintable(QStringLiteral("before restore %1: ").arg(restore) + notWhole));
            }
        }
        const qsizetype atLast = w.steps().size();
        QVERIFY2(QTest::qWaitFor([&] { return w.steps().size() >= atLast + 30 || w.exited(); }, StepTimeoutMs),
                 qPrintable(w.describe()));
        w.kill();

        QMap<QString, int> reported;
        int saved = 0;
        for (const QString& step : w.steps()) {
            if (step.startsWith(QStringLiteral("saved "))) {
                ++reported[step.mid(6)];
                ++saved;
            }
        }
        QVERIFY2(saved >= 30, qPrintable(w.describe()));
        const auto notesNumbered = [](Database& in, const QString& number) {
            return in.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
                .toInt();
        };
        QStringList lost;
        for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
            // After a restore the counter starts again from the backup's: a number can be saved
            // more than once, and each restore keeps the data it replaced.
            int stored = notesNumbered(db, it.key());
            for (const auto& copy : kept)
                stored += notesNumbered(*copy, it.key());
            if (stored < it.value())
                lost << it.key();
        }
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("saved, then in neither: ") + lost.join(QLatin1Char(','))));
        const QString notWhole = broken(db, LinesPerNote);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole));
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
