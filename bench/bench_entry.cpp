// The entry's hot paths on the benchmark data set:
//  - a scanned code becomes a line (lookup, price, insert or count up, totals): median under 10 ms;
//  - a keystroke in the product window's search lists the first screen: median under 50 ms;
//  - a note of thirty lines is saved in under 50 ms; switching customer under 30 ms;
//  - the input codes of every product (100,000) are made from their names in under 30 s;
//  - the customer's last prices of the current line's product are read in under 5 ms.
// Each scan runs inside a transaction that is rolled back, so the data file stays as made.
#include "BenchData.h"

#include "core/ChineseAmount.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/NoteNumbering.h"
#include "domain/ProductCodes.h"
#include "entry/NoteSaver.h"
#include "entry/PriceHistory.h"
#include "entry/ProductPickList.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "masterdata/ProductList.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

ConnectionSettings benchSettings()
{
    ConnectionSettings settings;
    settings.sqliteFile = bench::demoDataFile();
    return settings;
}

Database& benchDatabase()
{
    static Database db(benchSettings(), Database::OpenMode::MustExist);
    return db;
}

// 0: a barcode in the middle of the table; 1: the same code again (counted up); 2: an unknown code.
void ScanToLine(benchmark::State& state)
{
    Database& db = benchDatabase();
    const QString code = db.scalar(QStringLiteral("SELECT 商品编号 FROM sp WHERE 编号 = 50000")).toString();
    const auto customer = db.rows(QStringLiteral("SELECT psid, 客户名称 FROM cust WHERE psid = 5000")).value(0);
    const qint64 psid = customer.value(QStringLiteral("psid")).toLongLong();
    const QString name = customer.value(QStringLiteral("客户名称")).toString();
    const QString text = state.range(0) == 2 ? QStringLiteral("NO-SUCH-CODE-1") : code;
    WorkingLines lines(db);
    for (auto _ : state) {
        Transaction tx(db); // never committed
        QuickEntry quick(db);
        if (state.range(0) == 1) {
            state.PauseTiming();
            quick.enter(text, psid, name);
            state.ResumeTiming();
        }
        quick.enter(text, psid, name);
        lines.load(name, psid);
        benchmark::DoNotOptimize(lines.total());
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(ScanToLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 0: a code fragment; 1: a two-character name (no index: the plain search); 2: text nobody has.
void ProductSearchKeystroke(benchmark::State& state)
{
    Database& db = benchDatabase();
    ProductList list(db);
    const QString texts[] = {QStringLiteral("6901"), QStringLiteral("螺丝"), QStringLiteral("没有这种产品")};
    const QString text = texts[state.range(0)];
    for (auto _ : state) {
        list.search(text);
        benchmark::DoNotOptimize(list.model()->rowCount());
    }
    state.counters["rows"] = list.model()->rowCount();
    state.SetLabel(text.toStdString());
}
BENCHMARK(ProductSearchKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A note of thirty lines saved (number, lines, prices, counter, clearing), rolled back afterwards.
void SaveThirtyLineNote(benchmark::State& state)
{
    Database& db = benchDatabase();
    const auto customer =
        db.rows(QStringLiteral("SELECT psid, 客户名称, 客户编号 FROM cust WHERE psid = 6000")).value(0);
    const QString name = customer.value(QStringLiteral("客户名称")).toString();
    Session clerk;
    clerk.enteredName = QStringLiteral("Admin");
    for (auto _ : state) {
        state.PauseTiming();
        Transaction tx(db); // never committed
        db.execute(
            QStringLiteral("INSERT INTO cust_sp (客户名称, 商品编号, 名称, 数量, 售价, 金额) "
                           "SELECT :c, 商品编号, 名称, 2, 售价, 2 * 售价 FROM sp WHERE 编号 BETWEEN 1000 AND 1029"),
            {{QStringLiteral("c"), name}});
        const QString shown = NoteNumbering(db).showNext(QDate::currentDate());
        NoteDraft draft;
        draft.customerName = name;
        draft.shownNumber = shown;
        draft.dateText = deliveryDateText(QDate::currentDate());
        draft.header = {{QStringLiteral("客户编号"), customer.value(QStringLiteral("客户编号"))}};
        draft.amountInWords = amountInWords(100);
        state.ResumeTiming();
        benchmark::DoNotOptimize(NoteSaver(db, clerk).save(draft, QStringLiteral("未打印")).number);
    }
}
BENCHMARK(SaveThirtyLineNote)->Unit(benchmark::kMillisecond);

// Choosing another customer: its row and working lines.
void SwitchCustomer(benchmark::State& state)
{
    Database& db = benchDatabase();
    WorkingLines lines(db);
    qint64 psid = 100;
    for (auto _ : state) {
        const auto row = db.rows(QStringLiteral("SELECT * FROM cust WHERE psid = :p"), {{QStringLiteral("p"), psid}});
        lines.load(row.value(0).value(QStringLiteral("客户名称")).toString(), psid);
        benchmark::DoNotOptimize(lines.total());
        psid = psid % 9000 + 101;
    }
}
BENCHMARK(SwitchCustomer)->Unit(benchmark::kMillisecond);

// Opening the product pick list: this workstation's list of every product with the customer's prices.
void OpenProductPickList(benchmark::State& state)
{
    Database& db = benchDatabase();
    const QString name = db.scalar(QStringLiteral("SELECT 客户名称 FROM cust WHERE psid = 6000")).toString();
    ProductPickList pick(db);
    for (auto _ : state) {
        pick.rebuild(name);
        benchmark::DoNotOptimize(pick.rowCount());
    }
}
BENCHMARK(OpenProductPickList)->Unit(benchmark::kMillisecond);

// Every product's codes emptied, then made again by the products window's button (its
// steps commit as savepoints of a transaction that is rolled back).
// On a server too when OSTREL_BENCH_PG names one.
void FillInputCodes(benchmark::State& state)
{
    Database db(bench::demoData(), Database::OpenMode::MustExist);
    int filled = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Transaction tx(db); // never committed
        db.execute(QStringLiteral("UPDATE sp SET 拼音码 = '', 五笔码 = ''"));
        state.ResumeTiming();
        filled = ProductCodes(db).fillMissing([&](int, int) {
            ++steps;
            return true;
        });
    }
    state.counters["products"] = filled;
    state.counters["steps"] = steps;
    state.counters["wubi"] = InputCodes::installed().hasWubi() ? 1 : 0;
}
BENCHMARK(FillInputCodes)->Unit(benchmark::kSecond)->Iterations(1);

// Reading the installed pinyin phrase dictionary, as the first code made in a run does.
void ReadPhraseDictionary(benchmark::State& state)
{
    QString file;
    for (const QString& f : InputCodes::phraseFiles()) {
        if (QFileInfo(f).isFile()) {
            file = f;
            break;
        }
    }
    if (file.isEmpty()) {
        state.SkipWithError("no pinyin phrase dictionary installed (rime-data-pinyin-simp)");
        return;
    }
    for (auto _ : state) {
        const InputCodes codes({}, file);
        benchmark::DoNotOptimize(codes.hasPhrases());
    }
}
BENCHMARK(ReadPhraseDictionary)->Unit(benchmark::kMillisecond);

// The last five prices beside the line being entered, from the data file as upgraded
// (with its indexes), for the customer with the most lines of one product. 0: that
// product (found among their latest notes); 1: a product they never had; 2: the first
// product of their oldest note (looked for in all their lines of it). On a server too
// when OSTREL_BENCH_PG names one.
void PriceHistoryOfLine(benchmark::State& state)
{
    static Database db(bench::upgradedData(QStringLiteral("entry"), 1), Database::OpenMode::MustExist);
    static const QVariantMap busiest =
        db.rows(QStringLiteral("SELECT 客户名称, 商品编号, COUNT(*) AS n FROM shdsp GROUP BY 客户名称, 商品编号 "
                               "ORDER BY n DESC")
                + Database::limit(1))
            .value(0);
    const QString customer = busiest.value(QStringLiteral("客户名称")).toString();
    QString product;
    if (state.range(0) == 0) {
        product = busiest.value(QStringLiteral("商品编号")).toString();
    } else if (state.range(0) == 1) {
        product = QStringLiteral("NO-SUCH-CODE-1");
    } else {
        product = db.scalar(QStringLiteral("SELECT l.商品编号 FROM shd n JOIN shdsp l ON l.送货单号 = n.送货单号 "
                                           "WHERE n.客户名称 = :kh ORDER BY n.日期2, n.送货单号, l.spid")
                                + Database::limit(1),
                            {{QStringLiteral("kh"), customer}})
                      .toString();
    }
    const qint64 lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM shdsp WHERE 客户名称 = :kh AND 商品编号 = :bh"),
                                   {{QStringLiteral("kh"), customer}, {QStringLiteral("bh"), product}})
                             .toLongLong();
    PriceHistory history(db);
    qsizetype shown = 0;
    for (auto _ : state)
        shown = history.latest(customer, product).size();
    state.counters["lines"] = double(lines);
    state.counters["shown"] = double(shown);
}
BENCHMARK(PriceHistoryOfLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
