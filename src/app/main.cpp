#include "app/AppLook.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "data/DataFileLock.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "data/UniqueNumbers.h"
#include "printing/PrinterSettings.h"
#include "widgets/Prompter.h"

#include <QCommandLineParser>
#include <QProgressDialog>
#include <QSettings>

#include <memory>

using namespace ostrel;

int main(int argc, char** argv)
{
    Application app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(ProductTitle);
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("数据文件夹"), QStringLiteral("DIR"));
    parser.addOption(dataOption);
    parser.process(app);

    const DataLocation location =
        DataLocation::resolve(parser.value(dataOption), QCoreApplication::applicationDirPath());
    QSettings workstation(location.settingsFile(), QSettings::IniFormat);
    WorkstationPrinter::setSettingsFile(location.settingsFile());
    const ConnectionSettings connection = ConnectionSettings::fromSettings(workstation, location.dataFile());

    // Held for the whole run: a restore by ostrel-admin or another program refuses while it is.
    std::shared_ptr<DataFileLock::Hold> inUse;
    std::unique_ptr<Database> db;
    try {
        // A data file named in the settings must be there: making a new, empty
        // one in its place would look as if every note had been lost.
        const bool named = workstation.contains(QStringLiteral("database/file"));
        db = std::make_unique<Database>(connection,
                                        named ? Database::OpenMode::MustExist : Database::OpenMode::CreateIfMissing);
        if (connection.dialect == Dialect::SQLite) {
            QString problem;
            inUse = DataFileLock::share(connection.sqliteFile, &problem);
            if (!inUse)
                throw DbError(problem);
        }
        // Upgrading a large file builds its search indexes, which takes a while: say so.
        const int version = SchemaMigrator::currentVersion(*db);
        std::unique_ptr<QProgressDialog> busy;
        if (version > 0 && version < SchemaMigrator::latestVersion()) {
            busy = std::make_unique<QProgressDialog>(QStringLiteral("正在升级数据文件，请稍候……"), QString(), 0, 0);
            busy->setWindowTitle(ProductTitle);
            busy->setMinimumDuration(0);
            busy->show();
            QCoreApplication::processEvents();
        }
        SchemaMigrator::migrate(*db);
        busy.reset();
        // Repeated document numbers keep their unique index away: tell the user which.
        if (const QString repeats = UniqueNumbers::describe(UniqueNumbers::ensure(*db)); !repeats.isEmpty())
            Prompter::current().message(QStringLiteral("信息"), repeats, Prompter::Icon::Warning);
    } catch (const DbError& e) {
        db.reset(); // a refused file is let go before the message waits for the user
        Prompter::current().message(QStringLiteral("信息"), e.message(), Prompter::Icon::Critical);
        return 1;
    }

    MainWindow window(*db, location);
    window.showMaximized();
    return app.exec();
}
