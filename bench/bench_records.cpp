// The records page at 300,000 notes with 1,500,000 lines: a keystroke in the
// smart query or a filter box, the product search, the first list, a title sort,
// the footer sums and the drop-down lists.
// Budgets: a keystroke shows its first screen under 50 ms (median); the product
// search under 100 ms; the first list under 200 ms.
//
// Runs on a copy of the demo data brought up to the current schema (made once,
// cached next to the demo file, ANALYZEd), so the searches use the indexes a
// user's data file has after its upgrade.
#include "BenchData.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "records/RecordList.h"
#include "records/RecordQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

using namespace ostrel;

namespace {

// Raise when the schema steps that index the records change, so an old copy is not reused.
constexpr int recordsCopyVersion = 2;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

ConnectionSettings recordsSettings()
{
    static const ConnectionSettings settings = bench::upgradedData(QStringLiteral("records"), recordsCopyVersion);
    return settings;
}

// Both live until the process ends (never destroyed after the application object).
Database& recordsDb()
{
    static Database* db = new Database(recordsSettings(), Database::OpenMode::MustExist);
    return *db;
}

// A list as the records page holds it: pages of 100 rows.
RecordList& list()
{
    static RecordList* l = new RecordList(recordsDb());
    return *l;
}

// A list as the page holds it: a statement that may read every note is read beside
// the window, which it holds only while the statement is built and sent.
RecordList& pageList()
{
    static RecordList* l = [] {
        auto* made = new RecordList(recordsDb());
        made->setReadBeside(true);
        return made;
    }();
    return *l;
}

// The time to the first screen, and as "window_ms" the longest the window was held by a
// keystroke (budget: 50 ms, whatever the text); "beside" is 1 for a search read beside it.
void openAndReport(benchmark::State& state, const std::function<RecordStatement()>& make)
{
    RecordList& l = pageList();
    double held = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        l.open(make());
        held = qMax(held, t.nsecsElapsed() / 1e6);
        while (l.isReading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(l.rowCount());
    }
    state.counters["rows"] = l.rowCount();
    state.counters["window_ms"] = held;
    state.counters["beside"] = l.statement().mayScan ? 1 : 0;
}

void label(benchmark::State& state, const QString& text)
{
    state.SetLabel(text.toStdString());
}

// --- the first list ----------------------------------------------------------

void RecordsFirstList(benchmark::State& state)
{
    openAndReport(state, [] { return RecordQuery::firstList(); });
}

// --- smart query: texts of one to four characters and more, common and rare ---

const char* const SmartTexts[] = {
    "2",              // 1 character in every note
    "Q",              // 1 character in none: the whole table is read
    "粤A",            // 2 characters, most notes
    "王芳",           // 2 characters, a quarter of the notes
    "天河",           // 2 characters, one note in six
    "已签回",         // 3 characters, one status
    "百利日杂",       // 4 characters, a few hundred notes
    "5342",           // 4 digits, a few hundred numbers and telephones
    "百利日杂越秀店", // one customer, a few dozen notes
    "不存在的",       // 4 characters in none
    "2026年11月",     // a month of notes by the date text
    "粤A%096",        // a typed wildcard
};

void RecordsSmartKeystroke(benchmark::State& state)
{
    RecordFilters f;
    f.smart = u(SmartTexts[state.range(0)]);
    label(state, f.smart);
    openAndReport(state, [&] { return RecordQuery::build(recordsDb(), f); });
}

// --- each filter box ------------------------------------------------------------

void RecordsFilterBox(benchmark::State& state)
{
    RecordFilters f;
    QString* box = nullptr;
    const char* text = "";
    switch (state.range(0)) {
    case 0:
        box = &f.customer, text = "百利";
        break;
    case 1:
        box = &f.customer, text = "百利日杂越秀店";
        break;
    case 2:
        box = &f.plate, text = "K5";
        break;
    case 3:
        box = &f.status, text = "已";
        break;
    case 4:
        box = &f.status, text = "外发单";
        break;
    case 5:
        box = &f.issuer, text = "王";
        break;
    case 6:
        box = &f.salesperson, text = "周杰";
        break;
    case 7:
        box = &f.payment, text = "月结";
        break;
    case 8:
        box = &f.signedBy, text = "李";
        break;
    default:
        f.dateFrom = QStringLiteral("2026-11-01");
        f.dateTo = QStringLiteral("2026-11-30");
        label(state, QStringLiteral("日期 2026-11-01..2026-11-30"));
        break;
    }
    if (box) {
        *box = u(text);
        label(state, *box);
    }
    openAndReport(state, [&] { return RecordQuery::build(recordsDb(), f); });
}

// Two boxes together: a common smart text narrowed by a rare customer.
void RecordsCombinedBoxes(benchmark::State& state)
{
    RecordFilters f;
    f.smart = QStringLiteral("已打印");
    f.customer = QStringLiteral("百利日杂越秀店");
    openAndReport(state, [&] { return RecordQuery::build(recordsDb(), f); });
}

// The customer tree's search box: the notes of customers matching it, newest date first.
void RecordsCustomerTreeSearch(benchmark::State& state)
{
    const QString text = state.range(0) == 0 ? QStringLiteral("百利日杂") : QStringLiteral("天河");
    label(state, text);
    openAndReport(state,
                  [&] { return RecordQuery::customerLike(recordsDb(), QLatin1Char('%') + text + QLatin1Char('%')); });
}

// --- product search -------------------------------------------------------------

const char* const ProductTexts[] = {
    "螺",         // 1 character
    "合页",       // 2 characters, one line in fifty
    "不锈钢",     // 3 characters, common
    "SP038485",   // one product code
    "不存在的货", // in no line
};

void RecordsProductSearch(benchmark::State& state)
{
    const QString text = u(ProductTexts[state.range(0)]);
    label(state, text);
    openAndReport(state, [&] { return RecordQuery::productSearch(recordsDb(), text); });
}

// --- reading on: the next five pages of a common search as the grid scrolls --------

void RecordsScrollFivePages(benchmark::State& state)
{
    RecordFilters f;
    f.smart = QStringLiteral("天河");
    const RecordStatement s = RecordQuery::build(recordsDb(), f);
    RecordList& l = list();
    for (auto _ : state) {
        state.PauseTiming();
        l.open(s);
        state.ResumeTiming();
        for (int i = 0; i < 5; ++i)
            l.fetchMore();
        benchmark::DoNotOptimize(l.rowCount());
    }
    state.counters["rows"] = l.rowCount();
}

// One screen further at a depth of 200 or 10,000 rows, in a long list ordered by a title
// click and in the list of a common search: a page reads on from the last row's sort
// key, so the depth costs nothing (budget: under 20 ms at any depth).
void RecordsScreenAtDepth(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const bool sorted = state.range(1) == 1;
    RecordFilters f;
    if (!sorted)
        f.smart = QStringLiteral("天河");
    const RecordStatement base = RecordQuery::build(recordsDb(), f);
    const RecordStatement s = sorted ? RecordQuery::sorted(base, u("客户名称"), Qt::AscendingOrder) : base;
    label(state, QStringLiteral("%1 at row %2").arg(sorted ? u("every note by 客户名称") : u("天河")).arg(depth));
    RecordList& l = list();
    for (auto _ : state) {
        state.PauseTiming();
        l.open(s);
        while (l.rowCount() < depth && l.canFetchMore())
            l.fetchMore();
        state.ResumeTiming();
        l.fetchMore();
        benchmark::DoNotOptimize(l.rowCount());
    }
    state.counters["rows"] = l.rowCount();
}

// --- a title click: the current search ordered by a column ------------------------

void RecordsSortedByTitle(benchmark::State& state)
{
    RecordFilters f;
    const bool everyNote = state.range(0) < 2;
    if (!everyNote)
        f.smart = QStringLiteral("百利日杂");
    const QString field = state.range(0) % 2 == 0 ? QStringLiteral("客户名称") : QStringLiteral("送货地址");
    label(state, (everyNote ? QStringLiteral("every note by ") : QStringLiteral("百利日杂 by ")) + field);
    const RecordStatement base = RecordQuery::build(recordsDb(), f);
    openAndReport(state, [&] { return RecordQuery::sorted(base, field, Qt::DescendingOrder); });
}

// --- the footer sums over every listed note ---------------------------------------

void RecordsFooterTotals(benchmark::State& state)
{
    // A rare indexed text, a common short one, none, and a common indexed one.
    const char* const texts[] = {"百利日杂", "天河", "", "已签回"};
    RecordFilters f;
    f.smart = u(texts[state.range(0)]);
    label(state, f.smart.isEmpty() ? QStringLiteral("every note") : f.smart);
    RecordList& l = list();
    l.open(RecordQuery::build(recordsDb(), f));
    for (auto _ : state)
        benchmark::DoNotOptimize(l.totals().amount);
}

// --- the drop-down lists of the seven filter boxes ---------------------------------

void RecordsDropDowns(benchmark::State& state)
{
    Database& db = recordsDb();
    int values = 0;
    for (auto _ : state) {
        values = 0;
        for (const char* field : {"客户名称", "送货车牌", "状态", "开单人员", "业务员", "收款方式", "签回人员"})
            values += int(RecordQuery::distinctValues(db, u(field)).size());
    }
    state.counters["values"] = values;
}

void repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05);
}

BENCHMARK(RecordsFirstList)->Apply(repeated);
BENCHMARK(RecordsSmartKeystroke)->DenseRange(0, int(std::size(SmartTexts)) - 1)->Apply(repeated);
BENCHMARK(RecordsFilterBox)->DenseRange(0, 9)->Apply(repeated);
BENCHMARK(RecordsCombinedBoxes)->Apply(repeated);
BENCHMARK(RecordsCustomerTreeSearch)->DenseRange(0, 1)->Apply(repeated);
BENCHMARK(RecordsProductSearch)->DenseRange(0, int(std::size(ProductTexts)) - 1)->Apply(repeated);
BENCHMARK(RecordsScrollFivePages)->Apply(repeated);
BENCHMARK(RecordsScreenAtDepth)->ArgsProduct({{200, 10000}, {0, 1}})->Apply(repeated);
BENCHMARK(RecordsSortedByTitle)->DenseRange(0, 3)->Apply(repeated);
BENCHMARK(RecordsFooterTotals)->DenseRange(0, 3)->Apply(repeated);
BENCHMARK(RecordsDropDowns)->Apply(repeated);

} // namespace
