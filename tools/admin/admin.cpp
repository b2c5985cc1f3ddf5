// ostrel-admin: backup, restore, check and the move to a database server, from a shell
// or a scheduled job, through the same checked routines the program uses.
//
// Exit codes: 0 done, 1 the work failed or was refused (nothing changed), 2 wrong use or
// no data to work on, 3 a step failed after the data was changed (the message says what the
// data holds now).

#include "data/ConnectionSettings.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "domain/StockMoves.h"
#include "maintenance/ChineseReasons.h"
#include "maintenance/DataBackup.h"
#include "maintenance/DataTransfer.h"
#include "maintenance/SQLiteCopy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace ostrel;

namespace {

// The values leave the process as its exit status, so a scheduled job may depend on them and the
// numbers have to stay as they are. The enum is unscoped, which lets the functions below return
// its names directly as int.
enum Exit { Done = 0, Failed = 1, WrongUse = 2, FailedAfterChange = 3 };

// The text is passed as an argument to "%s" and never as the format itself, so a percent sign in a
// file name or an engine message is printed as it stands. The line break is added here; callers
// leave it off.
void say(std::FILE* to, const QString& text)
{
    // The engine's reasons ("file is not a database") are read in Chinese here too.
    std::fprintf(to, "%s\n", inChinese(text).toLocal8Bit().constData());
}

// Returns the exit code as well as printing, so a caller can refuse with a single return
// statement. The reason comes before the help text, both on the error stream.
int wrongUse(const QCommandLineParser& parser, const QString& why)
{
    say(stderr, why);
    say(stderr, parser.helpText());
    return WrongUse;
}

// Turns a DbError from opening into a null pointer plus a text in `problem`, which is written only
// on failure. The exit code is left to the caller: check answers a failed opening with 1, backup
// and restore answer it with 2.
std::unique_ptr<Database> openData(const ConnectionSettings& connection, QString* problem)
{
    try {
        return std::make_unique<Database>(connection, Database::OpenMode::MustExist);
    } catch (const DbError& e) {
        *problem = e.message();
        return nullptr;
    }
}

// Every product whose stock is not what its ledger adds up to, on the error stream;
// true when there is none (or the data is from before the ledger).
bool stockAddsUp(const Database& db)
{
    if (!db.tableExists(QStringLiteral("stock_moves")))
        return true;
    // Each difference gets its own line and the total follows, so the count is the last thing in a
    // long listing.
    const QStringList differences = StockMoves::differenceTexts(StockMoves::differences(db));
    for (const QString& text : differences)
        say(stderr, text);
    if (!differences.isEmpty())
        say(stderr, QStringLiteral("%1 个商品的库存与库存明细不符。").arg(differences.size()));
    return differences.isEmpty();
}

// Long copies tell how far they are, every tenth, on the error stream (so a scheduled
// job's output stays the result alone).
CopyProgress tenths()
{
    // The lambda is mutable because `last` lives inside it and carries over from call to call;
    // every call of tenths() starts a fresh count. -1 means nothing has been printed yet, so even
    // the 0% line appears.
    return [last = -1](int done, int total) mutable {
        // -2 marks that the waiting text was the last thing said, which keeps repeated waiting
        // calls to one line. The next percentage overwrites it, so a later wait is announced
        // again.
        if (total == SQLiteCopy::WaitingForOthers && last != -2) {
            last = -2;
            say(stderr, SQLiteCopy::waitingText());
        }
        if (total <= 0)
            return; // a check going on
        // Integer division rounds down: 37 of 120 gives 370 / 120 = 3, printed as 30%, and 40 of
        // 120 still gives 3 and prints nothing. The multiplication is done in 64 bits because
        // `done` times ten could overflow an int in a large copy.
        const int tenth = int(qint64(done) * 10 / total);
        if (tenth == last)
            return;
        last = tenth;
        std::fprintf(stderr, "%d%%\n", tenth * 10);
        std::fflush(stderr);
    };
}

bool confirmed(const QString& question)
{
    std::fprintf(stdout, "%s [y/N] ", question.toLocal8Bit().constData());
    // The prompt ends without a line break, so it has to be flushed to be visible before the
    // program waits for the answer.
    std::fflush(stdout);
    QTextStream in(stdin);
    // At the end of input readLine gives a null string, which matches none of the accepted
    // answers. A job without a terminal therefore counts as a no unless --yes skips the question.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QStringLiteral("是");
}

// Copies a data file into a PostgreSQL database and returns the exit code for main. `from` and
// `server` are the raw option values, empty when not given; then the data file in use and the
// workstation's own connection take their place.
int migrate(const QCommandLineParser& parser, const QString& dataFile, const ConnectionSettings& workstation,
            const QString& from, const QString& server)
{
    ConnectionSettings target = workstation;
    if (!server.isEmpty()) {
        // --server replaces the workstation's settings as a whole; nothing from them is merged
        // into the keywords given.
        target = ConnectionSettings::fromPostgresKeywords(server);
        // A password on the command line is visible to every user of the machine.
        if (!target.password.isEmpty())
            return wrongUse(
                parser, QStringLiteral("不要在命令行里写密码：请放在环境变量 OSTREL_PG_PASSWORD 或 ~/.pgpass 中。"));
        // Gives an empty string when the variable is not set.
        target.password = qEnvironmentVariable("OSTREL_PG_PASSWORD");
    }
    // Reached with another dialect when --server was left out and the workstation itself does not
    // use PostgreSQL.
    if (target.dialect != Dialect::PostgreSQL)
        return wrongUse(parser, QStringLiteral("migrate 需要 --server \"host=… port=… dbname=… user=…\"，"
                                               "或在工作站设置中选择 PostgreSQL。"));
    const QString source = from.isEmpty() ? dataFile : from;
    try {
        Database db(target);
        // Tells the two kinds of failure apart: with a problem and `loaded` set, the rows are
        // already in the target and the exit code is 3; with a problem alone it is 1.
        bool loaded = false;
        if (const QString problem = DataTransfer::moveInto(source, db, tenths(), &loaded); !problem.isEmpty()) {
            if (loaded) {
                say(stderr, QStringLiteral("数据已经迁移到数据库“%1”，但最后一步没有完成。\n%2")
                                .arg(target.describe(), problem));
                return FailedAfterChange;
            }
            say(stderr, QStringLiteral("没有迁移，数据库中没有写入数据：%1").arg(problem));
            return Failed;
        }
    } catch (const DbError& e) {
        say(stderr, QStringLiteral("没有迁移：%1").arg(e.message()));
        return Failed;
    }
    say(stdout, QStringLiteral("已把“%1”的数据复制到数据库“%2”。\n"
                               "各工作站在数据文件夹的 workstation.ini 中选择 driver=postgresql 后即使用这个数据库；"
                               "原来的数据文件保持不变。")
                    .arg(QDir::toNativeSeparators(source), target.describe()));
    return Done;
}

} // namespace

// Resolves the data folder and the workstation's connection once, then runs the one command named
// by the first positional argument. Each command's block returns on all its paths, so the last
// statement is reached only by a missing or unknown command.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "送货单数据文件的备份与检查。\n"
        "  backup --to DIR   把数据备份到 DIR/trfp.db（检查后才替换旧的备份）\n"
        "  restore FILE      用备份文件 FILE 恢复数据（先检查文件，现在的数据另存一份；\n"
        "                    --yes 不再询问）。请先关闭正在使用这些数据的程序。\n"
        "  check [FILE]      检查数据文件（默认为正在使用的数据）\n"
        "  migrate --to postgresql [--server \"host=… port=… dbname=… user=…\"] [--from FILE]\n"
        "                    把数据文件复制到一个空的 PostgreSQL 数据库（默认为工作站设置中的数据库）。\n"
        "                    密码放在环境变量 OSTREL_PG_PASSWORD 或 ~/.pgpass 中。\n"
        "退出码：0 完成，1 没有通过或没有完成（数据没有改变），2 用法错误或没有数据，\n"
        "        3 数据已经改变之后有一步没有完成（信息中说明数据现在的状态）。"));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("数据文件夹"), QStringLiteral("DIR"));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("备份保存到的文件夹；迁移时为 postgresql"),
                                      QStringLiteral("DIR"));
    const QCommandLineOption yesOption(QStringLiteral("yes"), QStringLiteral("恢复时不再询问"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("迁移到的 PostgreSQL 数据库"),
                                          QStringLiteral("KEYWORDS"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QStringLiteral("迁移的数据文件"),
                                        QStringLiteral("FILE"));
    parser.addOptions({dataOption, toOption, yesOption, serverOption, fromOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("backup、restore、check 或 migrate"));
    // parse() is used instead of process(), which would end the program by itself with exit code 1
    // on a bad option; here that has to be 2. The price is that --help must be handled by hand
    // just below.
    if (!parser.parse(QCoreApplication::arguments()))
        return wrongUse(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        say(stdout, parser.helpText());
        return Done;
    }
    const QStringList args = parser.positionalArguments();
    // value(0) yields an empty string when no argument was given, where at(0) would be out of
    // range.
    const QString command = args.value(0);

    const DataLocation location =
        DataLocation::resolve(parser.value(dataOption), QCoreApplication::applicationDirPath());
    QSettings workstation(location.settingsFile(), QSettings::IniFormat);
    const ConnectionSettings connection = ConnectionSettings::fromSettings(workstation, location.dataFile());

    if (command == QLatin1String("check")) {
        // `args` still contains the command itself, so a size of 2 means check plus one file name.
        if (args.size() > 2 || parser.isSet(toOption))
            return wrongUse(parser, QStringLiteral("check 只接受一个文件名。"));
        // Only a check without a file name goes to the server. A named file is inspected as a
        // SQLite file even when the workstation is set to a server.
        if (args.size() < 2 && connection.dialect != Dialect::SQLite) {
            QString problem;
            const std::unique_ptr<Database> db = openData(connection, &problem);
            if (!db) {
                say(stderr, problem);
                return Failed;
            }
            const int version = SchemaMigrator::currentVersion(*db);
            // Both ends are refused: below 1 there is no usable version, and above the latest the
            // data belongs to a newer schema than this program knows.
            if (version < 1 || version > SchemaMigrator::latestVersion()) {
                say(stderr, QStringLiteral("数据库“%1”的数据版本（%2）不是本程序能用的。")
                                .arg(connection.describe())
                                .arg(version));
                return Failed;
            }
            // The program upgrades an older database at its start; one of this version has to be whole.
            if (const QString problem =
                    version == SchemaMigrator::latestVersion() ? DataTransfer::schemaProblem(*db) : QString();
                !problem.isEmpty()) {
                say(stderr, problem);
                return Failed;
            }
            say(stdout, QStringLiteral("数据库“%1”可以连接，数据版本 %2。").arg(connection.describe()).arg(version));
            return stockAddsUp(*db) ? Done : Failed;
        }
        const QString file = args.size() == 2 ? args.at(1) : connection.sqliteFile;
        // The file is inspected before it is opened for the stock comparison, so a damaged one is
        // reported by its own reason and goes no further.
        const SQLiteCopy::Inspection check = SQLiteCopy::inspect(file);
        if (!check.problem.isEmpty()) {
            say(stderr, check.problem);
            return Failed;
        }
        say(stdout, QStringLiteral("“%1”完好，数据版本 %2。").arg(QDir::toNativeSeparators(file)).arg(check.version));
        // Fresh settings rather than `connection`, so that the file just inspected is the one
        // opened, whatever the workstation uses.
        ConnectionSettings checked;
        checked.sqliteFile = file;
        QString problem;
        const std::unique_ptr<Database> db = openData(checked, &problem);
        if (!db) {
            say(stderr, problem);
            return Failed;
        }
        return stockAddsUp(*db) ? Done : Failed;
    }

    if (command == QLatin1String("backup")) {
        // The empty value is refused separately because QDir takes an empty path as the current
        // folder, and `--to ""` would then back up there.
        if (args.size() != 1 || !parser.isSet(toOption) || parser.value(toOption).isEmpty())
            return wrongUse(parser, QStringLiteral("backup 需要 --to DIR。"));
        QString problem;
        const std::unique_ptr<Database> db = openData(connection, &problem);
        if (!db) {
            say(stderr, problem);
            return WrongUse;
        }
        const QString folder = QDir(parser.value(toOption)).absolutePath();
        try {
            // Failure arrives in two ways, as a returned text or as a DbError, and both end in
            // exit code 1.
            if (const QString problem = DataBackup(*db).backupInto(folder); !problem.isEmpty()) {
                say(stderr, QStringLiteral("备份没有完成：%1").arg(problem));
                return Failed;
            }
        } catch (const DbError& e) {
            say(stderr, QStringLiteral("备份没有完成：%1").arg(e.message()));
            return Failed;
        }
        say(stdout, QStringLiteral("已备份到“%1”。")
                        .arg(QDir::toNativeSeparators(QDir(folder).filePath(DataLocation::dataFileName()))));
        return Done;
    }

    if (command == QLatin1String("restore")) {
        if (args.size() != 2 || parser.isSet(toOption))
            return wrongUse(parser, QStringLiteral("restore 需要一个备份文件名。"));
        // absolutePath() only works on the text of the path, so it serves for a file as well as
        // for a folder.
        const QString file = QDir(args.at(1)).absolutePath();
        QString problem;
        const std::unique_ptr<Database> db = openData(connection, &problem);
        if (!db) {
            say(stderr, problem);
            return WrongUse;
        }
        DataBackup backup(*db);
        // The same order as the window: a file that cannot be restored is refused before the question.
        if (const QString refused = backup.checkBackupFile(file); !refused.isEmpty()) {
            say(stderr, QStringLiteral("不能用这个文件恢复，数据没有改变。\n%1").arg(refused));
            return Failed;
        }
        // With --yes the first condition is false and the question is never asked.
        if (!parser.isSet(yesOption)
            && !confirmed(QStringLiteral("您是否确定恢复备份资料吗? 现在的全部数据将由“%1”替换。")
                              .arg(QDir::toNativeSeparators(file)))) {
            say(stderr, QStringLiteral("没有恢复，数据没有改变。"));
            return Failed;
        }
        const DataBackup::RestoreResult result = backup.restoreFrom(file, tenths());
        // This case must be tested before the plain failure below, which tells the user that the
        // data has not changed.
        if (!result.problem.isEmpty() && result.dataChanged) {
            say(stderr, QStringLiteral("数据已经恢复，但之后有一步没有完成。\n%1\n恢复前的数据另存为“%2”。"
                                       "正在使用这些数据的程序请重新启动。")
                            .arg(result.problem, result.safetyCopy));
            return FailedAfterChange;
        }
        if (!result.problem.isEmpty()) {
            say(stderr, QStringLiteral("数据恢复没有完成，数据没有改变。\n%1").arg(result.problem));
            return Failed;
        }
        say(stdout, QStringLiteral("数据恢复完毕!\n恢复前的数据另存为“%1”。正在使用这些数据的程序请重新启动。")
                        .arg(result.safetyCopy));
        return Done;
    }

    if (command == QLatin1String("migrate")) {
        // Here --to names the kind of target, not a folder. Without the option its value is empty
        // and the comparison fails too.
        if (args.size() != 1 || parser.value(toOption).compare(QLatin1String("postgresql"), Qt::CaseInsensitive) != 0)
            return wrongUse(parser, QStringLiteral("migrate 需要 --to postgresql。"));
        return migrate(parser, location.dataFile(), connection, parser.value(fromOption), parser.value(serverOption));
    }

    return wrongUse(parser, command.isEmpty() ? QStringLiteral("缺少命令。")
                                              : QStringLiteral("不认识的命令“%1”。").arg(command));
}
