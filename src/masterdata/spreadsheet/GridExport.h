#pragma once
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

class QAbstractItemModel;
class QTableView;

namespace ostrel {

// The rows of a grid as the export sees them: its visible columns in grid
// order, each with its title and a way to get a row's value.
struct ExportColumn {
    QString title;
    std::function<QVariant(int row)> value;
};

struct ExportGrid {
    QList<ExportColumn> columns;
    int rowCount = 0;

    // These columns of a model, titled by its horizontal header. Rows a lazy
    // model has not fetched yet are fetched first: the export takes them all.
    static ExportGrid fromModel(QAbstractItemModel* model, const QList<int>& columns);
    // What a table view shows: its visible columns in their on-screen order.
    static ExportGrid fromView(const QTableView& view);
};

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Writes a grid into a new .xlsx workbook in the exports folder and opens it
// in the desktop's spreadsheet application.
//
// Sheet layouts:
//   Excel       row 1: column titles with every blank removed; record n in row n + 1
//   Statistics  row 1, column 3: the caller's title; row 2: titles as for Excel; records from row 3
//   Wps         row 1: titles as shown; records from row 2;
//               an empty grid writes no file (WPS is still started)
// Numbers, dates and ticks are written as such; texts always as text, so a
// value beginning with = + - @ never becomes a formula.
class GridExport {
public:
    enum class Layout { Excel, Statistics, Wps };
    enum class Target { Excel, Wps };
    // Opens a written file (empty: just start the application); false when nothing could.
    using Opener = std::function<bool(const QString& file, Target target)>;

    struct Result {
        bool written = false;
        QString file;
        bool opened = false;
    };

    explicit GridExport(const QString& exportsFolder);
    // With the opener a window was given (tests; a window that only saves), or the
    // desktop's own when it was given none.
    GridExport(const QString& exportsFolder, const std::optional<Opener>& opener);

    // Replaces the desktop opener (tests; a window that only saves). An empty
    // function saves without opening.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The buttons "导出Excel" / "导出&Excel".
    Result toExcel(const ExportGrid& grid, const QString& name);
    // The statistics windows: a title above the column titles.
    Result toExcelWithTitle(const ExportGrid& grid, const QString& title, const QString& name);
    // The buttons "导出WPS" / "导出&WPS". The caller shows wpsDoneText() when written.
    Result toWps(const ExportGrid& grid, const QString& name);

    static QString wpsDoneText() { return QStringLiteral("资料已导出到WPS！"); }
    static QString wpsHint() { return QStringLiteral("将WPS最小化到任务栏，可以加快导出速度！"); }

    // Writes the workbook to exactly this file, safely (a temporary file
    // renamed into place); its one sheet is named `sheetName` (the window's
    // title, as far as a sheet name can carry it). Throws ExportError.
    static void write(const QString& file, const ExportGrid& grid, Layout layout, const QString& title = {},
                      const QString& sheetName = {});
    // What a spreadsheet takes as a sheet's name: at most 31 characters, none of : \ / ? * [ ].
    static QString sheetNameFor(const QString& name);
    // A new file name in the folder: name, date and time, made unique.
    static QString uniqueFileName(const QString& folder, const QString& name);
    // The desktop's handler for .xlsx; for WPS the et/wps programs on PATH first.
    static Opener desktopOpener();

private:
    Result run(const ExportGrid& grid, Layout layout, const QString& title, const QString& name, Target target);

    QString m_folder;
    Opener m_opener;
};

} // namespace ostrel
