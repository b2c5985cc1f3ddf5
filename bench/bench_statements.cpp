// The purchase statement on the demo data (3,000 purchases over two years, about
// 22,000 lines, 200 suppliers):
//  - a year of one supplier's purchases (the busiest supplier): under 1 s, as every statement;
//  - the whole statement with no filter, every line of every purchase: under 1 s;
//  - a product name pattern over the whole range (the lines' names compared one by one).
// Each run reads every row into memory, as the statement window does.
#include "BenchData.h"

#include "data/Database.h"
#include "reports/statements/Statement.h"

#include <QDate>

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

Database& demo()
{
    static Database db(bench::demoData(), Database::OpenMode::MustExist);
    return db;
}

QDate newestPurchase()
{
    return QDate::fromString(demo().scalar(u("SELECT max(日期) FROM purm")).toString().left(10), Qt::ISODate);
}

QString busiestSupplier(const QDate& from)
{
    return demo()
        .scalar(u("SELECT 供应商 FROM purm WHERE 日期 >= :f GROUP BY 供应商 ORDER BY count(*) DESC, 供应商")
                    + Database::limit(1),
                {{u("f"), from}})
        .toString();
}

void run(benchmark::State& state, const StatementFilters& filters)
{
    const Statement statement(demo(), StatementKind::purchase());
    qint64 rows = 0;
    for (auto _ : state) {
        const StatementRows r = statement.run(filters);
        rows = r.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_PurchaseStatementSupplierYear(benchmark::State& state)
{
    const QDate to = newestPurchase();
    const QDate from = to.addYears(-1).addDays(1);
    run(state, {from.toString(Qt::ISODate), to.toString(Qt::ISODate), busiestSupplier(from), {}});
}
BENCHMARK(BM_PurchaseStatementSupplierYear)->Unit(benchmark::kMillisecond);

void BM_PurchaseStatementEverything(benchmark::State& state)
{
    run(state, {});
}
BENCHMARK(BM_PurchaseStatementEverything)->Unit(benchmark::kMillisecond);

void BM_PurchaseStatementProductPattern(benchmark::State& state)
{
    run(state, {{}, {}, {}, u("%螺丝%")});
}
BENCHMARK(BM_PurchaseStatementProductPattern)->Unit(benchmark::kMillisecond);

} // namespace
