// ostrel-demodata: makes a data file, or fills an empty server database, with
// believable business for benchmarks, screenshots and trying the program out.
#include "DemoData.h"

#include "data/DataLocation.h"
#include "data/Database.h"
#include "maintenance/DataTransfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace ostrel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrel-demodata"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("生成演示数据：商品、客户树、送货单及明细、客户单价、订单、进货单、收款。"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("data"), QStringLiteral("数据文件夹（其中的 trfp.db；默认为当前文件夹）。"),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("规模，1 = 10 万商品、1 万客户、30 万张送货单。"),
                      QStringLiteral("F"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("随机种子（相同种子得到相同数据）。"), QStringLiteral("N"),
                      QStringLiteral("20240501")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("先删除已有的数据文件。")});
    parser.addOption({QStringLiteral("server"),
                      QStringLiteral("改为填入这个空的 PostgreSQL 数据库（密码放在环境变量 OSTREL_PG_PASSWORD 或 "
                                     "~/.pgpass 中）。"),
                      QStringLiteral("\"host=… port=… dbname=… user=…\"")});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = false;
    const double scale = parser.value(QStringLiteral("scale")).toDouble(&ok);
    if (!ok || !(scale > 0) || scale > 100) {
        err << "--scale 需要一个大于 0 的数（最多 100）。\n";
        return 2;
    }
    const uint seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok) {
        err << "--seed 需要一个非负整数。\n";
        return 2;
    }

    ConnectionSettings server;
    if (parser.isSet(QStringLiteral("server"))) {
        server = ConnectionSettings::fromPostgresKeywords(parser.value(QStringLiteral("server")));
        // A password on the command line is visible to every user of the machine.
        if (!server.password.isEmpty()) {
            err << "不要在命令行里写密码：请放在环境变量 OSTREL_PG_PASSWORD 或 ~/.pgpass 中。\n";
            return 2;
        }
        server.password = qEnvironmentVariable("OSTREL_PG_PASSWORD");
        if (parser.isSet(QStringLiteral("data")) || parser.isSet(QStringLiteral("replace"))) {
            err << "--server 不与 --data、--replace 一起使用。\n";
            return 2;
        }
    }

    // A server database is filled from a file made first in a temporary folder, by the
    // routine that moves a shop's data file onto a server (its indexes are built once at the end).
    QTemporaryDir work;
    if (server.dialect == Dialect::PostgreSQL && !work.isValid()) {
        err << "无法建立临时文件夹：" << work.errorString() << "\n";
        return 1;
    }
    // Without --data the file is made in the current folder, never beside a real installation.
    const QString folder = server.dialect == Dialect::PostgreSQL  ? work.path()
                           : parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data"))
                                                                  : QDir::currentPath();
    const QString file = QDir(folder).absoluteFilePath(DataLocation::dataFileName());
    if (parser.isSet(QStringLiteral("replace"))) {
        for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
            if (QFile::exists(f) && !QFile::remove(f)) {
                err << "无法删除 " << f << "\n";
                return 1;
            }
        }
    }

    try {
        QElapsedTimer clock;
        clock.start();
        // A database that cannot take the data is told before the file is made, which
        // takes minutes at a large scale.
        std::unique_ptr<Database> db;
        if (server.dialect == Dialect::PostgreSQL) {
            db = std::make_unique<Database>(server);
            if (const QString problem = DataTransfer::targetProblem(*db); !problem.isEmpty()) {
                err << "没有写入数据库：" << problem << "\n";
                return 1;
            }
        }
        out << "数据文件 " << file << "，规模 " << scale << Qt::endl;
        DemoDataOptions options;
        options.scale = scale;
        options.seed = seed;
        options.progress = [&out](const QString& line) { out << line << Qt::endl; };
        const DemoDataCounts c = DemoData::makeFile(file, options);
        if (db) {
            out << "写入数据库 " << server.describe() << "…" << Qt::endl;
            const QString problem = DataTransfer::moveInto(file, *db, DemoData::tenths(options.progress));
            if (!problem.isEmpty()) {
                err << "没有写入数据库：" << problem << "\n";
                return 1;
            }
        }
        out << QStringLiteral("完成：商品 %1，客户 %2，送货单 %3（明细 %4），客户单价 %5，订单 %6（%7 行），"
                              "进货单 %8（%9 行），收款 %10。用时 %11 秒。")
                   .arg(c.products)
                   .arg(c.customers)
                   .arg(c.notes)
                   .arg(c.lines)
                   .arg(c.customerPrices)
                   .arg(c.orders)
                   .arg(c.orderLines)
                   .arg(c.purchases)
                   .arg(c.purchaseLines)
                   .arg(c.payments)
                   .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
            << Qt::endl;
    } catch (const DbError& e) {
        err << e.message() << "\n";
        if (!e.statement().isEmpty())
            err << e.statement() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << QString::fromStdString(e.what()) << "\n";
        return 1;
    }
    return 0;
}
