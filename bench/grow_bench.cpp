// Grow-with-time check: the records page, the statistics windows' main queries and the
// backup, each timed by its own benchmark program at the demo scale and at a larger one
// (default 1 and 2.5, so 300,000 and 750,000 notes), and the ratio of the two per case. A
// case whose time grows clearly faster than the data does shows what will hurt a shop after
// a few more years of notes.
//   ninja ostrel-grow-bench && ./bench/ostrel-grow-bench [--scales 1,2.5] [--only REGEX]
// The data of a new scale is made on first use and cached like every benchmark's (the 2.5
// data takes a while and about 2 GB of /tmp). OSTREL_BENCH_PG passes through to the programs.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Which program times which cases (a --benchmark_filter each; a name goes on with its run
// settings, "/min_time:…"); every case is reused from the
// program that owns it, so a change there changes what is measured here.
struct Program {
    const char* name;
    const char* cases;
};
const Program Programs[] = {
    {"ostrel-records-bench", "^Records(SmartKeystroke/(4|6)|ScreenAtDepth/10000/[01]|FooterTotals/[0-3]|DropDowns)/"},
    {"ostrel-summary-bench", "^(SummaryAllNotes|SummaryMonthsOfAYear|StatementOneCustomerAYear|StatementEveryone)"},
    {"ostrel-accounts-bench", "."},
    {"ostrel-statements-bench", "."},
    {"ostrel-backup-bench", "^(ClosingWithTheFileChanged|BackupByHand)/"},
};

double toMilliseconds(double value, const QString& unit)
{
    if (unit == QLatin1String("ns"))
        return value / 1e6;
    if (unit == QLatin1String("us"))
        return value / 1e3;
    if (unit == QLatin1String("s"))
        return value * 1e3;
    return value;
}

// A case's time in milliseconds and its label (which may name dates of the data, so it is not part of the key).
struct Timing {
    double ms = -1;
    QString label;
};

// The median of repeated cases, the one run of the others, by case name.
QMap<QString, Timing> timesOf(QByteArray json)
{
    // A counter's spread over runs that all counted nothing is written as NaN, which is no JSON.
    json.replace(": NaN", ": null").replace(": Infinity", ": null").replace(": -Infinity", ": null");
    QMap<QString, Timing> times;
    const QJsonArray runs = QJsonDocument::fromJson(json).object().value(QLatin1String("benchmarks")).toArray();
    for (const QJsonValue& v : runs) {
        const QJsonObject run = v.toObject();
        const bool median = run.value(QLatin1String("aggregate_name")).toString() == QLatin1String("median");
        if (!median && run.value(QLatin1String("run_type")).toString() != QLatin1String("iteration"))
            continue;
        if (run.value(QLatin1String("error_occurred")).toBool())
            continue;
        QString name = run.value(QLatin1String("run_name")).toString();
        if (name.isEmpty())
            name = run.value(QLatin1String("name")).toString();
        name = name.section(QLatin1String("/min_time:"), 0, 0).section(QLatin1String("/iterations:"), 0, 0);
        times[name] = {toMilliseconds(run.value(QLatin1String("real_time")).toDouble(),
                                      run.value(QLatin1String("time_unit")).toString()),
                       run.value(QLatin1String("label")).toString()};
    }
    return times;
}

// One program at one scale; its progress (data being made) goes to our error stream.
QMap<QString, Timing> run(const QString& program, const QString& cases, double scale)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL_BENCH_SCALE"), QString::number(scale));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::fprintf(stderr, "%s at scale %g ...\n", qPrintable(QFileInfo(program).fileName()), scale);
    p.start(program, {QStringLiteral("--benchmark_filter=") + cases, QStringLiteral("--benchmark_format=json")});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "  %s failed: %s\n", qPrintable(program), qPrintable(p.errorString()));
        return {};
    }
    return timesOf(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the same cases at two data scales and prints the ratios."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scales"), QStringLiteral("The two scales, smaller first."), QStringLiteral("A,B"),
                      QStringLiteral("1,2.5")});
    parser.addOption(
        {QStringLiteral("only"), QStringLiteral("Only the programs whose name matches."), QStringLiteral("REGEX")});
    parser.process(app);
    const QStringList scaleTexts = parser.value(QStringLiteral("scales")).split(QLatin1Char(','));
    bool okSmall = false, okLarge = false;
    const double small = scaleTexts.value(0).toDouble(&okSmall);
    const double large = scaleTexts.value(1).toDouble(&okLarge);
    if (scaleTexts.size() != 2 || !okSmall || !okLarge || !(small > 0) || !(large > small)) {
        std::fprintf(stderr, "--scales needs two scales, the smaller first (e.g. 1,2.5)\n");
        return 2;
    }
    const QRegularExpression only(parser.value(QStringLiteral("only")));

    // The programs sit beside this one in the build.
    const QDir here(QCoreApplication::applicationDirPath());
    QList<QPair<QString, QMap<QString, Timing>>> smallTimes, largeTimes;
    for (const Program& program : Programs) {
        const QString name = QString::fromLatin1(program.name);
        if (!only.match(name).hasMatch())
            continue;
        smallTimes.append({name, run(here.filePath(name), QString::fromLatin1(program.cases), small)});
    }
    for (const Program& program : Programs) {
        const QString name = QString::fromLatin1(program.name);
        if (!only.match(name).hasMatch())
            continue;
        largeTimes.append({name, run(here.filePath(name), QString::fromLatin1(program.cases), large)});
    }

    // A case is flagged when it grows half as fast again as the data.
    const double dataRatio = large / small;
    std::printf("\n%-70s %12s %12s %7s\n", "case", qPrintable(QStringLiteral("%1x ms").arg(small)),
                qPrintable(QStringLiteral("%1x ms").arg(large)), "ratio");
    for (qsizetype i = 0; i < smallTimes.size(); ++i) {
        const QMap<QString, Timing>& a = smallTimes.at(i).second;
        const QMap<QString, Timing>& b = largeTimes.at(i).second;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QString name =
                it->label.isEmpty() ? it.key() : it.key() + QLatin1String(" (") + it->label + QLatin1Char(')');
            const double at = it->ms;
            const double bt = b.value(it.key()).ms;
            if (bt < 0) {
                std::printf("%-70s %12.1f %12s\n", qPrintable(name), at, "-");
                continue;
            }
            const double ratio = at > 0 ? bt / at : 0;
            std::printf("%-70s %12.1f %12.1f %7.2f%s\n", qPrintable(name), at, bt, ratio,
                        ratio > dataRatio * 1.5 ? "  grows faster than the data" : "");
        }
    }
    std::printf("(data grows %.2fx)\n", dataRatio);
    return 0;
}
