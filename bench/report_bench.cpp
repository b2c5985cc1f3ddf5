// Report engine against its speed budgets: a one-page note with 20 lines prepared and written
// as PDF (median under 50 ms), and 1,000 rows paginated (under 1 s).
//   ninja ostrel-report-bench && ./bench/ostrel-report-bench
#include "report/Report.h"
#include "report/ReportOutput.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ostrel::report;

namespace {

// Builds one 6 mm high text object at the top of its band. The top edge is not set here: stacked
// rows get the line between them from the bottom edge of the row above, so it is not drawn twice.
// Objects that sit lower or need another height change rect afterwards.
LayoutObject cell(const QString& name, double x, double w, const QString& text, HAlign align = HAlign::Left)
{
    LayoutObject o;
    o.name = name;
    o.rect = QRectF(x, 0, w, 6);
    o.text = text;
    o.hAlign = align;
    o.frame.left = o.frame.right = o.frame.bottom = true;
    return o;
}

// A delivery-note-like layout: company block, customer, ruled lines with six columns,
// totals and signatures, page numbers.
Layout noteLayout()
{
    // The six columns add up to 30 + 70 + 40 + 20 + 30 + 31 = 221 mm, which leaves 20 mm of the
    // 241 mm page width for margins.
    Layout l;
    l.page.widthMm = 241;
    l.page.heightMm = 280;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.heightMm = 30;
    LayoutObject company =
        cell(QStringLiteral("gsmc"), 0, 221, QStringLiteral("华丰五金交电有限公司 送货单"), HAlign::Center);
    company.font.sizePt = 16;
    company.font.bold = true;
    company.rect.setHeight(10);
    LayoutObject customer = cell(QStringLiteral("kfmc"), 0, 120, QStringLiteral("客户: [xhbdbst.\"客户名称\"]"));
    // Each cell starts at top 0, so the title rows are moved apart by hand: company 0–10 mm,
    // customer 12–18, address 19–25, all inside the 30 mm band.
    customer.rect.moveTop(12);
    LayoutObject address = cell(QStringLiteral("shdz"), 0, 221,
                                QStringLiteral("地址: [xhbdbst.\"送货地址\"]  电话: [xhbdbst.\"联系电话\"]"));
    address.rect.moveTop(19);
    title.objects = {company, customer, address};

    Band head;
    head.kind = BandKind::ColumnHeader;
    head.heightMm = 6;
    head.objects = {cell(QStringLiteral("h1"), 0, 30, QStringLiteral("编号")),
                    cell(QStringLiteral("h2"), 30, 70, QStringLiteral("名称")),
                    cell(QStringLiteral("h3"), 100, 40, QStringLiteral("规格型号")),
                    cell(QStringLiteral("h4"), 140, 20, QStringLiteral("数量")),
                    cell(QStringLiteral("h5"), 160, 30, QStringLiteral("单价")),
                    cell(QStringLiteral("h6"), 190, 31, QStringLiteral("金额"))};

    Band lines;
    lines.kind = BandKind::MasterData;
    lines.name = QStringLiteral("Lines");
    // Has to equal the name noteReport binds the rows under, and the prefix used in the
    // expressions below.
    lines.source = QStringLiteral("sdbst");
    lines.heightMm = 6;
    // Growth goes with the word wrap of the name column: a name too long for 70 mm can take a
    // second line. Row heights then depend on measured text, so text layout is part of what is
    // timed.
    lines.canGrow = true;
    LayoutObject name = cell(QStringLiteral("mc"), 30, 70, QStringLiteral("[sdbst.\"名称\"]"));
    name.wordWrap = true;
    LayoutObject price = cell(QStringLiteral("memo22"), 160, 30, QStringLiteral("[sdbst.\"售价\"]"), HAlign::Right);
    price.displayFormat = QStringLiteral("%2.2n");
    // The amount is no field of the row but an expression worked out for each line, so evaluation
    // is part of the measured time too.
    LayoutObject amount =
        cell(QStringLiteral("je"), 190, 31, QStringLiteral("[sdbst.\"数量\" * sdbst.\"售价\"]"), HAlign::Right);
    amount.displayFormat = QStringLiteral("%2.2n");
    lines.objects = {cell(QStringLiteral("bh"), 0, 30, QStringLiteral("[sdbst.\"商品编号\"]")),
                     name,
                     cell(QStringLiteral("gg"), 100, 40, QStringLiteral("[sdbst.\"规格型号\"]")),
                     cell(QStringLiteral("sl"), 140, 20, QStringLiteral("[sdbst.\"数量\"]"), HAlign::Right),
                     price,
                     amount};

    Band summary;
    summary.kind = BandKind::Summary;
    summary.heightMm = 20;
    // SUM appears twice, once alone and once as the argument of LTU, so the totals cover both an
    // aggregate and a call to a registered function.
    LayoutObject total =
        cell(QStringLiteral("hj"), 0, 221,
             QStringLiteral(
                 "合计: [SUM(sdbst.\"数量\" * sdbst.\"售价\")]  大写: [LTU(SUM(sdbst.\"数量\" * sdbst.\"售价\"))]"));
    total.displayFormat = QStringLiteral("%2.2n");
    summary.objects = {total};

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.heightMm = 8;
    // The total page count is known only once all rows have been placed, so this text cannot be
    // completed while the first page is being laid out.
    footer.objects = {cell(QStringLiteral("pf"), 0, 80, QStringLiteral("第[Page#]页 共[TotalPages#]页"))};
    l.bands = {title, head, lines, summary, footer};
    return l;
}

// Makes a report that is ready for prepare(): layout, both data sources and the LTU function the
// summary calls. The source names must match those in noteLayout. With 20 rows the bands need
// about 30 + 6 + 120 + 20 + 8 = 184 mm, well within the 280 mm page; 1,000 rows need 6,000 mm for
// the lines alone.
Report noteReport(int rows)
{
    Report r;
    r.setLayout(noteLayout());
    r.bindSource(DataSource::fromRow(QStringLiteral("xhbdbst"),
                                     {{QStringLiteral("客户名称"), QStringLiteral("东方建材商行")},
                                      {QStringLiteral("送货地址"), QStringLiteral("广州市天河区建设路 18 号")},
                                      {QStringLiteral("联系电话"), QStringLiteral("020-88886666")}}));
    QList<QVariantMap> lines;
    // Values depend only on i, so every run measures the same data. Row 7 gets SP00007, M6x17,
    // quantity 1 + 7 % 7 = 1 and price 9.675; the third decimal makes the price format round.
    for (int i = 0; i < rows; ++i)
        lines.append({{QStringLiteral("商品编号"), QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0'))},
                      {QStringLiteral("名称"), QStringLiteral("不锈钢内六角螺钉 %1 号").arg(i)},
                      {QStringLiteral("规格型号"), QStringLiteral("M6x%1").arg(10 + i % 40)},
                      {QStringLiteral("数量"), 1 + i % 7},
                      {QStringLiteral("售价"), 2.675 + i}});
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), lines));
    r.registerFunction(QStringLiteral("LTU"), [](const QVariantList& a) { return QVariant(a.value(0).toString()); });
    return r;
}

void BM_ReportOnePageNoteToPdf(benchmark::State& state)
{
    // The report is built outside the loop, so only prepare() and writePdf() are timed. Each pass
    // writes the same path, and the temporary folder goes away with dir.
    const Report r = noteReport(20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.pdf"));
    for (auto _ : state) {
        const PreparedReport p = r.prepare();
        // Guards the meaning of the figure: if a layout or font change pushed the note onto a
        // second page, the time would no longer be that of a one-page note.
        if (p.pages.size() != 1)
            state.SkipWithError("the note did not fit on one page");
        const OutputResult res = ReportOutput::writePdf(p, path);
        if (!res.ok)
            state.SkipWithError(qPrintable(res.error));
    }
}
// Only mean, median and similar figures over the five repetitions are printed. The budget is for
// the reader to compare; no code here checks it.
BENCHMARK(BM_ReportOnePageNoteToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReportPaginate1000Rows(benchmark::State& state)
{
    const Report r = noteReport(1000);
    for (auto _ : state) {
        const PreparedReport p = r.prepare();
        // Keeps the compiler from dropping a result that is otherwise hardly used. The page
        // counter is overwritten in each pass and shows how much work the time stands for.
        benchmark::DoNotOptimize(p.pages.size());
        state.counters["pages"] = double(p.pages.size());
    }
}
BENCHMARK(BM_ReportPaginate1000Rows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

// Text layout needs a GUI application; benchmarks need no screen.
int main(int argc, char** argv)
{
    // Has to happen before QGuiApplication is constructed, because the platform plugin is chosen
    // there. A value already set by the user wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has already taken its own options out of argc and argv, and Initialize takes out the
    // benchmark ones. Whatever is left is unknown and ends the run with exit code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
