// Batch printing: 500 saved notes of ten lines each, filled on the general layout and
// written as one PDF each into a folder (the workstation's PDF-folder printer). Target:
// under 60 s for the 500. Before each run the notes are set back to 未打印, so every run
// also counts their goods out and marks them, as a first print does.
//   ninja ostrel-batchprint-bench && ./bench/ostrel-batchprint-bench
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"
#include "printing/BatchPrint.h"
#include "printing/LayoutStore.h"
#include "printing/PrinterSettings.h"
#include "records/BatchList.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

constexpr int Notes = 500;
constexpr int LinesPerNote = 10;

// Members are destroyed in reverse order, so the database goes before dir removes the folder with
// its file. keys holds the rid of each note in the order they were made, and is what the benchmark
// hands to BatchPrint.
struct BatchData {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    QList<qint64> keys;

    BatchData()
    {
        ConnectionSettings s;
        s.sqliteFile = dir.filePath(QStringLiteral("batch.db"));
        db = std::make_unique<Database>(s);
        SchemaMigrator::migrate(*db);
        LayoutStore(*db).setDefaultFormat(LayoutStore::generalFormatName());
        db->execute(QStringLiteral("UPDATE 销货单位 SET 中文名称 = '华丰五金交电有限公司', 公司地址 = '东方路8号', "
                                   "公司电话 = '021-5555', 公司传真 = '021-6666', 开单人 = '张三', 送货人 = '李四'"));
        // One transaction for the 5,700 inserts: on its own, each would be a commit written
        // through to disk.
        Transaction tx(*db);
        // A run counts out 500 × (1 + 2 + … + 10) = 27,500 pieces spread over the 200 products, so
        // a stock of 1,000,000 each lasts through the repeated runs.
        QSqlQuery product =
            db->prepare(QStringLiteral("INSERT INTO sp (商品编号, 名称, 库存) VALUES (:c, :n, 1000000)"));
        for (int p = 0; p < 200; ++p)
            db->exec(product, {{QStringLiteral("c"), QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0'))},
                               {QStringLiteral("n"), QStringLiteral("不锈钢内六角螺丝 M%1").arg(p % 20 + 3)}});
        QSqlQuery line = db->prepare(QStringLiteral(
            "INSERT INTO shdsp (id, 送货单号, 客户名称, 商品编号, 名称, 规格型号, 单位, 数量, 售价, 金额) "
            "VALUES (:id, :n, :k, :c, :m, :g, '盒', :q, :p, :a)"));
        for (int i = 1; i <= Notes; ++i) {
            const QString number = QStringLiteral("BP%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString customer = QStringLiteral("华东五金机电商行%1").arg(i % 37);
            // The total and its words only fill their places on the layout: the lines below add up
            // to 12.35 × 55 = 679.25, not 1234.5.
            keys << db->insert(QStringLiteral("shd"),
                               {{QStringLiteral("送货单号"), number},
                                {QStringLiteral("客户名称"), customer},
                                {QStringLiteral("送货地址"), QStringLiteral("南京路%1号").arg(i)},
                                {QStringLiteral("日期"), QStringLiteral("2024年05月07日")},
                                {QStringLiteral("状态"), QStringLiteral("未打印")},
                                {QStringLiteral("总金额"), 1234.5},
                                {QStringLiteral("大写金额"), QStringLiteral("人民币壹仟贰佰叁拾肆圆伍角")}},
                               QStringLiteral("rid"));
            for (int l = 0; l < LinesPerNote; ++l) {
                // Ten neighbouring products, wrapping at 200, so none comes twice in one note:
                // note 1 takes 7 to 16, note 28 takes 196 to 199 and then 0 to 5. Code and name
                // use the same formulas as the product rows and have to change together with them.
                const int p = (i * 7 + l) % 200;
                db->exec(line, {{QStringLiteral("id"), l + 1},
                                {QStringLiteral("n"), number},
                                {QStringLiteral("k"), customer},
                                {QStringLiteral("c"), QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("m"), QStringLiteral("不锈钢内六角螺丝 M%1").arg(p % 20 + 3)},
                                {QStringLiteral("g"), QStringLiteral("%1×%2").arg(p % 20 + 3).arg(l * 5 + 10)},
                                {QStringLiteral("q"), double(l + 1)},
                                {QStringLiteral("p"), 12.35},
                                {QStringLiteral("a"), 12.35 * (l + 1)}});
            }
        }
        tx.commit();
    }
};

void BatchPrint500NotesToPdfFolder(benchmark::State& state)
{
    // Built on the first call, ahead of the timed loop, and shared by the repetitions.
    static BatchData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.db->execute(QStringLiteral("UPDATE shd SET 状态 = '未打印'"));
        // A new folder for each run, so the PDF count below sees this run's files alone.
        QTemporaryDir out;
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        s.pdfFolder = out.path();
        const WorkstationPrinter printer(s);
        state.ResumeTiming();

        const BatchPrint::Result r =
            BatchPrint(*data.db, Session{}, [&](const report::PreparedReport& p, const QString& job) {
                return printer.print(p, job);
            }).run(data.keys);

        state.PauseTiming();
        // A batch that stopped early would look fast, so it is reported as an error instead of a
        // time. Counting the files also catches two jobs that end up under one file name.
        if (!r.complete() || r.printed.size() != Notes
            || QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() != Notes)
            state.SkipWithError(qPrintable(QStringLiteral("batch print failed: ") + r.refusal + r.error));
        state.counters["notes"] = double(r.printed.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BatchPrint500NotesToPdfFolder)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(2)
    ->ReportAggregatesOnly(false);

// 20,000 saved notes for the batch window's list, in a file of their own.
struct ListData {
    static constexpr int Notes = 20000;
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    ListData()
    {
        ConnectionSettings s;
        s.sqliteFile = dir.filePath(QStringLiteral("list.db"));
        db = std::make_unique<Database>(s);
        SchemaMigrator::migrate(*db);
        Transaction tx(*db);
        QSqlQuery note =
            db->prepare(QStringLiteral("INSERT INTO shd (送货单号, 客户名称, 日期, 状态, 收款方式, 发货方式) "
                                       "VALUES (:n, :k, :d, :z, '现金', '送货')"));
        const QStringList statuses{QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回")};
        // Note 1 is LS000001 for customer 1, dated 2024年01月02日, 已打印. With 97 customers each has
        // about 206 notes, so the order by customer holds long runs of equal names.
        for (int i = 1; i <= Notes; ++i)
            db->exec(note, {{QStringLiteral("n"), QStringLiteral("LS%1").arg(i, 6, 10, QLatin1Char('0'))},
                            {QStringLiteral("k"), QStringLiteral("华东五金机电商行%1").arg(i % 97)},
                            {QStringLiteral("d"),
                             QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyy年MM月dd日"))},
                            {QStringLiteral("z"), statuses.at(i % 3)}});
        tx.commit();
        // Run once the rows are in, since the statistics describe the tables as they are at that
        // moment.
        db->execute(QStringLiteral("ANALYZE"));
    }
};

// One more screen of the batch window's list, 10,000 notes down: by number (its first
// order) and by customer. Each round reads the next screen, so the depth grows from
// 10,000 by a screen a round.
void BatchListOneMoreScreenAtDepth10000(benchmark::State& state)
{
    // Both orders share the data, while each repetition makes a new list and so starts again from
    // the top.
    static ListData data;
    BatchList list(*data.db);
    list.search(QString());
    if (state.range(0) == 1)
        list.sortBy(int(BatchList::fields().indexOf(QStringLiteral("客户名称"))), Qt::AscendingOrder);
    // Not timed. canFetchMore ends the loop if the list is shorter than 10,000; the depth really
    // reached is reported as "from".
    while (list.rowCount() < 10000 && list.canFetchMore({}))
        list.fetchMore({});
    const int depth = list.rowCount();
    for (auto _ : state)
        list.fetchMore({});
    state.counters["from"] = depth;
    state.counters["to"] = list.rowCount();
    state.SetLabel(state.range(0) == 1 ? "by customer" : "by number");
}
// The number of rounds is fixed because each one uses up rows: left to choose for itself, the
// library could run past the 20,000 notes and time empty fetches.
BENCHMARK(BatchListOneMoreScreenAtDepth10000)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

// Text layout needs a GUI application; benchmarks need no screen.
int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform when constructed; a
    // value set from outside is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes its own options out of argc and argv, then Initialize takes the
    // benchmark library's, so whatever is left is unknown to both and ends the program with 1.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
