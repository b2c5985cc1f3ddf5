// One keystroke in the customer search: find the first node containing the text.
// Budget: under 50 ms for a keystroke over 10,000 customers.
#include "BenchData.h"

#include "data/Database.h"
#include "masterdata/CustomerBook.h"
#include "masterdata/CustomerTree.h"

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

const CustomerTree& demoTree()
{
    static const CustomerTree tree = [] {
        Database db(bench::demoData(), Database::OpenMode::MustExist);
        CustomerTree t;
        t.load(db);
        return t;
    }();
    return tree;
}

// 0: the last customer in tree order (a long walk); 1: text nobody has (the whole walk);
// 2: a common word found early; 3: ASCII letters, which no name holds.
void CustomerTreeSearch(benchmark::State& state)
{
    const CustomerTree& tree = demoTree();
    QString text;
    switch (state.range(0)) {
    case 0:
        text = tree.name(tree.treeOrder().constLast());
        break;
    case 1:
        text = QStringLiteral("不存在的客户");
        break;
    case 2:
        text = QStringLiteral("五金");
        break;
    default:
        text = QStringLiteral("abc");
        break;
    }
    state.SetLabel(QStringLiteral("%1 customers, \"%2\"").arg(tree.size()).arg(text).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.findFirstContaining(text));
}
BENCHMARK(CustomerTreeSearch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The whole keystroke of the panel's search: the customer found by code, name,
// address or telephone in the table, then the first node containing its name.
void CustomerPanelKeystroke(benchmark::State& state)
{
    const CustomerTree& tree = demoTree();
    Database db(bench::demoData(), Database::OpenMode::MustExist);
    CustomerBook book(db);
    const QString text = state.range(0) == 0 ? tree.name(tree.treeOrder().constLast()) : QStringLiteral("不存在");
    for (auto _ : state) {
        const QString name = book.searchName(text);
        benchmark::DoNotOptimize(name.isEmpty() ? -1 : tree.findFirstContaining(name));
    }
}
BENCHMARK(CustomerPanelKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
