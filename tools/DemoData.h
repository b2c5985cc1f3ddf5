#pragma once
#include "maintenance/SQLiteCopy.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ostrel {

class Database;

// A believable data set for benchmarks, screenshots and trying the program:
// products with Chinese names and matching pinyin codes, a three-level
// customer tree, two years of delivery notes with their lines, customer
// prices, orders, purchases and payments. Scale 1 is the benchmark set.
struct DemoDataOptions {
    double scale = 1.0;
    QDate today = QDate::currentDate();
    quint32 seed = 20240501;
    std::function<void(const QString&)> progress; // one line per step; may be empty
};

struct DemoDataCounts {
    qint64 products = 0;
    qint64 customers = 0;
    qint64 customerPrices = 0;
    qint64 notes = 0;
    qint64 lines = 0;
    qint64 orders = 0;
    qint64 orderLines = 0;
    qint64 suppliers = 0;
    qint64 purchases = 0;
    qint64 purchaseLines = 0;
    qint64 payments = 0;
};

class DemoData {
public:
    // How many rows of each kind `fill` writes at `scale` (lines are exactly five per note on average).
    static DemoDataCounts plannedCounts(double scale);

    // Fills a migrated database that holds no business data yet (the placeholder
    // customer of a new file is replaced). Everything is written in one
    // transaction. Throws DbError, or std::invalid_argument for data already present.
    static DemoDataCounts fill(Database& db, const DemoDataOptions& options);

    // A new SQLite data file at `file` (none may be there) filled as `fill` does, without crash
    // safety while it is written (no one else sees it yet) and ANALYZEd.
    static DemoDataCounts makeFile(const QString& file, const DemoDataOptions& options);

    // Demo data on a database server: the rows of the SQLite data file `file` loaded into `to`,
    // which holds no business yet, by the routine that moves a shop onto a server, and then marked
    // with `mark` (a text naming what was loaded: versions, scale). The mark is written last, so an
    // interrupted load leaves none. Empty on success, otherwise why not.
    static QString loadMarked(const QString& file, Database& to, const QString& mark,
                              const CopyProgress& progress = {});
    // Whether `db` holds a finished load marked with exactly `mark`.
    static bool isMarked(const Database& db, const QString& mark);
    // Progress of a long copy as one line per tenth done ("30%"), told to `say`.
    static CopyProgress tenths(const std::function<void(const QString&)>& say);

    // Upper-case pinyin initials of every Chinese character, ASCII letters and
    // digits kept (upper-cased); nothing when a character is not in the table.
    static std::optional<QString> pinyinInitials(QStringView text);
    // Every word product names are built from.
    static QStringList productWords();
    // Every character the names of the data can hold (products with their specifications and
    // units, customers and their addresses, suppliers, people, plates), each once, in code order.
    static QString nameCharacters();
    // A 13-digit EAN code: the twelve digits given and their check digit.
    static QString ean13(qint64 twelveDigits);
};

} // namespace ostrel
