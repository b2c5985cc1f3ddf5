// What customers owe, the profit list and the stock alarm at 10,000 customers,
// 300,000 notes with 1,500,000 lines and 100,000 products.
// Budgets: the receivables of every customer under 500 ms; the profit of a month
// (first page and the sums) under 1 s, of every note under 3 s; the stock alarm
// under 300 ms.
//
// Runs on a copy of the demo data brought up to the current schema, with
// return documents added (one note in sixty has its lines returned, three in
// four of them posted), ANALYZEd; made once and cached next to the demo file.
#include "BenchData.h"

#include "data/Database.h"
#include "data/PagedRows.h"
#include "data/SchemaMigrator.h"
#include "reports/accounts/ProfitQuery.h"
#include "reports/accounts/StockAlarm.h"
#include "trading/CustomerAccounts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace ostrel;

namespace {

// Raise when what the copy holds changes, so an old copy is not reused.
constexpr int accountsCopyVersion = 2;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

ConnectionSettings accountsData()
{
    // With returns: one note in sixty, a quarter of those not yet posted.
    return bench::upgradedData(QStringLiteral("accounts"), accountsCopyVersion, [](Database& db) {
        db.execute(u("INSERT INTO thm (单据编号, 日期, 客户名称, 状态) "
                     "SELECT 'TH' || rid, 日期2, 客户名称, CASE WHEN rid % 240 = 0 THEN NULL ELSE '已更新' END "
                     "FROM shd WHERE rid % 60 = 0"));
        db.execute(u("INSERT INTO thd (单据编号, 送货单号, 商品编号, 数量, 售价, 金额) "
                     "SELECT 'TH' || s.rid, s.送货单号, l.商品编号, 1, l.售价, l.售价 "
                     "FROM shd s JOIN shdsp l ON l.送货单号 = s.送货单号 WHERE s.rid % 60 = 0"));
    });
}

// Lives until the process ends (never destroyed after the application object).
Database& accountsDb()
{
    static Database* db = new Database(accountsData(), Database::OpenMode::MustExist);
    return *db;
}

void ReceivablesAllCustomers(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state)
        rows = int(CustomerAccounts::matching(accountsDb(), QString()).size());
    state.counters["customers"] = rows;
}

// The payments window's 未收款 for one customer typed into its filter.
void PaymentsOwedByOneCustomer(benchmark::State& state)
{
    Database& db = accountsDb();
    const QString name = db.scalar(u("SELECT 客户名称 FROM cust ORDER BY psid LIMIT 1 OFFSET 500")).toString();
    double owed = 0;
    for (auto _ : state)
        owed = CustomerAccounts::of(db, name).owed;
    benchmark::DoNotOptimize(owed);
}

// 确定 in the profit window: the first page of the list and the sums over all of it.
void ProfitFirstPageAndSums(benchmark::State& state)
{
    Database& db = accountsDb();
    ProfitFilters f;
    if (state.range(0) == 0) {
        const QDate last =
            QDate::fromString(db.scalar(u("SELECT MAX(日期2) FROM shd")).toString().left(10), Qt::ISODate);
        f.dateFrom = last.addDays(-30).toString(Qt::ISODate);
        f.dateTo = last.toString(Qt::ISODate);
        state.SetLabel(("日期 " + f.dateFrom + ".." + f.dateTo).toStdString());
    } else {
        state.SetLabel("所有出货");
    }
    PagedRows rows(db, ProfitQuery::fields());
    ProfitTotals t;
    for (auto _ : state) {
        const ProfitStatement s = ProfitQuery::build(db, f);
        rows.open(s.select, s.order, s.params);
        t = ProfitQuery::totals(db, f);
    }
    state.counters["rows"] = rows.rowCount();
    benchmark::DoNotOptimize(t.profit);
}

void StockAlarmList(benchmark::State& state)
{
    const auto kind = state.range(0) == 0 ? StockAlarm::Kind::BelowMinimum : StockAlarm::Kind::AboveMaximum;
    state.SetLabel(StockAlarm::title(kind).toStdString());
    PagedRows rows(accountsDb(), StockAlarm::fields());
    rows.setPageSize(0);
    for (auto _ : state)
        rows.open(StockAlarm::statement(kind), StockAlarm::order());
    state.counters["products"] = rows.rowCount();
}

// One more screen of the profit list of every note, 10,000 rows down: what scrolling
// costs deep in a long list (its first screen is ProfitFirstPageAndSums). Each round
// reads the next screen, so the depth grows from 10,000 by a screen a round.
void ProfitOneMoreScreenAtDepth10000(benchmark::State& state)
{
    Database& db = accountsDb();
    PagedRows rows(db, ProfitQuery::fields());
    const ProfitStatement s = ProfitQuery::build(db, {});
    rows.open(s.select, s.order, s.params);
    while (rows.rowCount() < 10000 && rows.canFetchMore())
        rows.fetchMore();
    const int depth = rows.rowCount();
    for (auto _ : state)
        rows.fetchMore();
    state.counters["from"] = depth;
    state.counters["to"] = rows.rowCount();
}

void repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05);
}

BENCHMARK(ReceivablesAllCustomers)->Apply(repeated);
BENCHMARK(PaymentsOwedByOneCustomer)->Apply(repeated);
BENCHMARK(ProfitFirstPageAndSums)->DenseRange(0, 1)->Apply(repeated);
BENCHMARK(StockAlarmList)->DenseRange(0, 1)->Apply(repeated);
BENCHMARK(ProfitOneMoreScreenAtDepth10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
