// The summary window at 300,000 notes with 1,500,000 lines: every summary kind
// over all the notes, the month kinds over a year, the statement of one customer
// for a year, the first page of the statement of everyone, and the drop-down
// lists of the delivered goods. Each is what the window does for "确定 &T": the
// query, every row read, and the sums below the grid.
// Budget: a summary or statement under 1 s.
//
// Runs on a copy of the demo data brought up to the current schema (made once,
// cached next to the demo file, ANALYZEd), so the queries use the indexes a
// user's data file has after its upgrade.
#include "BenchData.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "reports/summary/SummaryQuery.h"
#include "reports/summary/SummaryTable.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace ostrel;

namespace {

// Raise when the schema steps that serve the summaries change, so an old copy is not reused.
constexpr int summaryCopyVersion = 2;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

Database& summaryDb()
{
    static Database* db =
        new Database(bench::upgradedData(QStringLiteral("summary"), summaryCopyVersion), Database::OpenMode::MustExist);
    return *db;
}

// The last year of notes, ending at the newest.
SummaryFilters lastYear()
{
    const QDate newest = summaryDb().scalar(u("SELECT MAX(日期2) FROM shd")).toDate();
    SummaryFilters f;
    f.dateFrom = newest.addYears(-1).addDays(1).toString(Qt::ISODate);
    f.dateTo = newest.toString(Qt::ISODate);
    return f;
}

// The customer with the most notes in that year: the longest statement of one customer.
QString busiestCustomer(const SummaryFilters& year)
{
    return summaryDb()
        .scalar(u("SELECT 客户名称 FROM shd WHERE 日期2 >= :f AND 日期2 <= :t GROUP BY 客户名称 "
                  "ORDER BY COUNT(*) DESC, 客户名称")
                    + Database::limit(1),
                {{u("f"), QDate::fromString(year.dateFrom, Qt::ISODate)},
                 {u("t"), QDate::fromString(year.dateTo, Qt::ISODate)}})
        .toString();
}

void run(benchmark::State& state, SummaryKind kind, const SummaryFilters& filters, bool wholeList = true)
{
    static SummaryTable* table = new SummaryTable(summaryDb());
    double amount = 0;
    for (auto _ : state) {
        table->open(SummaryQuery::build(summaryDb(), kind, filters));
        if (wholeList)
            table->fetchAll();
        amount = table->totals().amount.toDouble();
        benchmark::DoNotOptimize(amount);
    }
    state.counters["rows"] = table->rowCount();
    state.SetLabel(SummaryKinds::text(kind).toStdString());
}

const SummaryKind Kinds[] = {SummaryKind::CustomerMonth, SummaryKind::Customer,         SummaryKind::PlateMonth,
                             SummaryKind::Plate,         SummaryKind::SalespersonMonth, SummaryKind::Salesperson,
                             SummaryKind::Month,         SummaryKind::Product};

// Every summary over every note (the month kinds with empty date boxes: all months).
void SummaryAllNotes(benchmark::State& state)
{
    run(state, Kinds[state.range(0)], {});
}

// The month kinds over the last year.
void SummaryMonthsOfAYear(benchmark::State& state)
{
    const SummaryKind monthKinds[] = {SummaryKind::CustomerMonth, SummaryKind::PlateMonth,
                                      SummaryKind::SalespersonMonth, SummaryKind::Month};
    run(state, monthKinds[state.range(0)], lastYear());
}

// The statement of the busiest customer for a year, every row read.
void StatementOneCustomerAYear(benchmark::State& state)
{
    static const SummaryFilters f = [] {
        SummaryFilters year = lastYear();
        year.customer = busiestCustomer(year);
        return year;
    }();
    run(state, SummaryKind::Statement, f);
}

// The statement of everyone: the first page and the sums under it.
void StatementEveryoneFirstPage(benchmark::State& state)
{
    run(state, SummaryKind::Statement, {}, false);
}

// The product and specification drop-downs, read as they open.
void SummaryGoodsDropDowns(benchmark::State& state)
{
    const char* field = state.range(0) == 0 ? "名称" : "规格型号";
    for (auto _ : state) {
        const QStringList names =
            summaryDb().texts(u("SELECT DISTINCT %1 FROM shdsp WHERE %1 IS NOT NULL ORDER BY %1").arg(u(field)));
        benchmark::DoNotOptimize(names.size());
    }
    state.SetLabel(field);
}

void repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.05);
}

} // namespace

BENCHMARK(SummaryAllNotes)->DenseRange(0, int(std::size(Kinds)) - 1)->Apply(repeated);
BENCHMARK(SummaryMonthsOfAYear)->DenseRange(0, 3)->Apply(repeated);
BENCHMARK(StatementOneCustomerAYear)->Apply(repeated);
BENCHMARK(StatementEveryoneFirstPage)->Apply(repeated);
BENCHMARK(SummaryGoodsDropDowns)->DenseRange(0, 1)->Apply(repeated);
