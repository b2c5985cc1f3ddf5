// ostrel-admin: backup and check of the data file from a shell or a scheduled job,
// through the same checked routine the program uses.
//
// Exit codes: 0 done, 1 the backup or the check failed, 2 wrong use or no data to work on.

#include "data/ConnectionSettings.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "maintenance/DataBackup.h"
#include "maintenance/SQLiteCopy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstdio>
#include <memory>

using namespace ostrel;

namespace {

enum Exit { Done = 0, Failed = 1, WrongUse = 2 };

void say(std::FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

int wrongUse(const QCommandLineParser& parser, const QString& why)
{
    say(stderr, why);
    say(stderr, parser.helpText());
    return WrongUse;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("送货单数据文件的备份与检查。\n"
                                                    "  backup --to DIR   把数据文件备份到 DIR/trfp.db（检查后才替换旧的备份）\n"
                                                    "  check [FILE]      检查数据文件（默认为正在使用的数据文件）\n"
                                                    "退出码：0 完成，1 备份或检查没有通过，2 用法错误或没有数据文件。"));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("数据文件夹"), QStringLiteral("DIR"));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("备份保存到的文件夹"), QStringLiteral("DIR"));
    parser.addOption(dataOption);
    parser.addOption(toOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("backup 或 check"));
    if (!parser.parse(QCoreApplication::arguments()))
        return wrongUse(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        say(stdout, parser.helpText());
        return Done;
    }
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);

    const DataLocation location =
        DataLocation::resolve(parser.value(dataOption), QCoreApplication::applicationDirPath());
    QSettings workstation(location.settingsFile(), QSettings::IniFormat);
    const ConnectionSettings connection = ConnectionSettings::fromSettings(workstation, location.dataFile());

    if (command == QLatin1String("check")) {
        if (args.size() > 2 || parser.isSet(toOption))
            return wrongUse(parser, QStringLiteral("check 只接受一个文件名。"));
        if (args.size() < 2 && connection.dialect != Dialect::SQLite) {
            say(stderr, DataBackup::serverBackupNote());
            return WrongUse;
        }
        const QString file = args.size() == 2 ? args.at(1) : connection.sqliteFile;
        const SQLiteCopy::Inspection check = SQLiteCopy::inspect(file);
        if (!check.problem.isEmpty()) {
            say(stderr, check.problem);
            return Failed;
        }
        say(stdout, QStringLiteral("“%1”完好，数据版本 %2。").arg(QDir::toNativeSeparators(file)).arg(check.version));
        return Done;
    }

    if (command == QLatin1String("backup")) {
        if (args.size() != 1 || !parser.isSet(toOption) || parser.value(toOption).isEmpty())
            return wrongUse(parser, QStringLiteral("backup 需要 --to DIR。"));
        if (connection.dialect != Dialect::SQLite) {
            say(stderr, DataBackup::serverBackupNote());
            return WrongUse;
        }
        std::unique_ptr<Database> db;
        try {
            db = std::make_unique<Database>(connection, Database::OpenMode::MustExist);
        } catch (const DbError& e) {
            say(stderr, e.message());
            return WrongUse;
        }
        const QString folder = QDir(parser.value(toOption)).absolutePath();
        try {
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

    return wrongUse(parser, command.isEmpty() ? QStringLiteral("缺少命令。")
                                              : QStringLiteral("不认识的命令“%1”。").arg(command));
}
