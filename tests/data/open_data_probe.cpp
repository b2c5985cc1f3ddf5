// Opens a data file as the program does at start (open, then bring the schema up to
// date) and saves one customer, telling what happened on one line each:
//
//   open_data_probe FILE      →  opened | refused MESSAGE, then saved | not saved MESSAGE
//
// The database tests run it as another user, where file permissions are enforced.

#include "data/Database.h"
#include "data/SchemaMigrator.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace ostrel;

namespace {
void say(const QString& line)
{
    std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    ConnectionSettings settings;
    settings.sqliteFile = app.arguments().at(1);
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(settings, Database::OpenMode::MustExist);
        SchemaMigrator::migrate(*db);
        say(QStringLiteral("opened"));
    } catch (const DbError& e) {
        say(QStringLiteral("refused ") + e.message());
        return 0;
    }
    try {
        db->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('探')"));
        say(QStringLiteral("saved"));
    } catch (const DbError& e) {
        say(QStringLiteral("not saved ") + e.message());
    }
    return 0;
}
