// Purchases, returns and customer orders at 20,000 documents each:
//  - numbering and saving a document of thirty lines: under 50 ms;
//  - posting it (state and thirty stock changes together): under 50 ms;
//  - the browse list opening (first page), with and without a search text: under 300 ms;
//  - the order window's completion run and its first page of open orders: under 300 ms.
// Saves and posts run inside a transaction that is rolled back, so every round sees the same data.
#include "data/Database.h"
#include "data/RecordBatch.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentSearch.h"
#include "domain/TradingDocuments.h"
#include "trading/OrderCompletion.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

const int Documents = 20000;
const int Products = 2000;

const DocumentKind& kindOf(int64_t i)
{
    return i == 0 ? DocumentKind::purchase() : i == 1 ? DocumentKind::returns() : DocumentKind::order();
}

Database& benchDatabase()
{
    static std::unique_ptr<Database> db = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("ostrel-trading-bench.db"));
        QFile::remove(file);
        ConnectionSettings settings;
        settings.sqliteFile = file;
        auto d = std::make_unique<Database>(settings);
        SchemaMigrator::migrate(*d);
        Transaction tx(*d);
        for (int p = 0; p < Products; ++p)
            d->execute(QStringLiteral("INSERT INTO sp (商品编号, 名称, 库存) VALUES (:c, :n, 100)"),
                       {{QStringLiteral("c"), QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0'))},
                        {QStringLiteral("n"), QStringLiteral("商品%1").arg(p)}});
        const QDate start(2024, 1, 1);
        for (int k = 0; k < 3; ++k) {
            const DocumentKind& kind = kindOf(k);
            QSqlQuery head = d->prepare(QStringLiteral("INSERT INTO %1 (单据编号, 日期, %2, 仓库名称, 工号, 状态) "
                                                       "VALUES (:n, :d, :p, '一号仓', '张三', :s)")
                                            .arg(kind.headerTable, kind.partyField));
            QSqlQuery line = d->prepare(
                QStringLiteral("INSERT INTO %1 (单据编号, 商品编号, 数量) VALUES (:n, :c, 2)").arg(kind.lineTable));
            for (int i = 0; i < Documents; ++i) {
                const QDate date = start.addDays(i / 20);
                const QString number = kind.prefix + date.toString(QStringLiteral("yyyyMM"))
                                       + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
                d->exec(head, {{QStringLiteral("n"), number},
                               {QStringLiteral("d"), date},
                               {QStringLiteral("p"), QStringLiteral("客户%1").arg(i % 500)},
                               {QStringLiteral("s"), i % 3 == 0 ? QVariant(kind.doneState) : QVariant()}});
                for (int l = 0; l < 5; ++l)
                    d->exec(line, {{QStringLiteral("n"), number},
                                   {QStringLiteral("c"),
                                    QStringLiteral("P%1").arg((i * 5 + l) % Products, 5, 10, QLatin1Char('0'))}});
            }
        }
        tx.commit();
        return d;
    }();
    return *db;
}

QList<DocumentLine> thirtyLines(const DocumentKind& kind)
{
    QList<DocumentLine> lines;
    for (int l = 0; l < 30; ++l) {
        DocumentLine line;
        line.values = {{QStringLiteral("商品编号"), QStringLiteral("P%1").arg(l * 37, 5, 10, QLatin1Char('0'))},
                       {QStringLiteral("名称"), QStringLiteral("商品")},
                       {QStringLiteral("数量"), 3.0},
                       {kind.priceField, 2.5},
                       {QStringLiteral("金额"), 7.5}};
        lines << line;
    }
    return lines;
}

DocumentHeader newHeader()
{
    DocumentHeader h;
    h.party = QStringLiteral("客户7");
    h.warehouse = QStringLiteral("一号仓");
    return h;
}

Session benchUser()
{
    Session s;
    s.storedName = QStringLiteral("张三");
    s.right = QStringLiteral("管理");
    return s;
}

// 0 purchase, 1 return, 2 order.
void NumberAndSaveThirtyLines(benchmark::State& state)
{
    Database& db = benchDatabase();
    const DocumentKind& kind = kindOf(state.range(0));
    TradingDocuments docs(db, benchUser(), kind);
    const QList<DocumentLine> lines = thirtyLines(kind);
    for (auto _ : state) {
        Transaction tx(db); // never committed
        benchmark::DoNotOptimize(docs.save(newHeader(), lines));
    }
    state.SetLabel(kind.prefix.toStdString());
}
BENCHMARK(NumberAndSaveThirtyLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void PostThirtyLines(benchmark::State& state)
{
    Database& db = benchDatabase();
    const DocumentKind& kind = kindOf(state.range(0));
    TradingDocuments docs(db, benchUser(), kind);
    const QList<DocumentLine> lines = thirtyLines(kind);
    for (auto _ : state) {
        state.PauseTiming();
        Transaction tx(db); // never committed
        const QString number = docs.save(newHeader(), lines).number;
        state.ResumeTiming();
        benchmark::DoNotOptimize(docs.post(number));
    }
    state.SetLabel(kind.prefix.toStdString());
}
BENCHMARK(PostThirtyLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 0: every document; 1: a party's documents; 2: a text found nowhere (the whole list is read).
void BrowseFirstPage(benchmark::State& state)
{
    Database& db = benchDatabase();
    const DocumentKind& kind = DocumentKind::purchase();
    const QString text = state.range(0) == 0   ? QString()
                         : state.range(0) == 1 ? QStringLiteral("客户17")
                                               : QStringLiteral("无此单据");
    for (auto _ : state) {
        const DocumentStatement s = DocumentSearch::statement(db, kind, text);
        RecordBatch list(db, s.table, QStringLiteral("rid"), DocumentSearch::fields(kind));
        list.setPageSize(100);
        list.load(s.where, s.order, s.params);
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.SetLabel(text.isEmpty() ? "all" : text.toStdString());
}
BENCHMARK(BrowseFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// What showing the order window reads before its first screen: the completion
// run over every open order, then the first page of the orders with something
// left to deliver (rolled back, so every round completes the same orders).
void OrderWindowOpening(benchmark::State& state)
{
    Database& db = benchDatabase();
    const DocumentKind& kind = DocumentKind::order();
    for (auto _ : state) {
        Transaction tx(db); // never committed
        benchmark::DoNotOptimize(OrderCompletion(db).run());
        const DocumentStatement s = DocumentSearch::statement(db, kind, {}, true);
        RecordBatch list(db, s.table, QStringLiteral("rid"), DocumentSearch::fields(kind));
        list.setPageSize(200);
        list.load(s.where, s.order, s.params);
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(OrderWindowOpening)->Unit(benchmark::kMillisecond);

} // namespace
