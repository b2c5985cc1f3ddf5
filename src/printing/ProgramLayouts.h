#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

namespace report {
class Report;
}

// The layout files of the program folder: the barcode label sheet "sptm" and the purchase and
// returns statements "jhdzd" and "thdzd", each a JSON layout of the report engine named
// <base name>.json in the "layouts" folder.
//
// The folder is "layouts" beside the program when that can be written (a portable install),
// otherwise "layouts" in the data folder. A file that is missing there is written out from the
// copy built into the program (or from a copy shipped beside the program), so a fresh install
// prints at once and the user's own edits are never overwritten.
class ProgramLayouts {
public:
    static QString labelSheet() { return QStringLiteral("sptm"); }
    static QString purchaseStatement() { return QStringLiteral("jhdzd"); }
    static QString returnsStatement() { return QStringLiteral("thdzd"); }
    static QString suffix() { return QStringLiteral(".json"); }

    // programFolder: the executable's folder; dataFolder: used when the program folder is read-only.
    ProgramLayouts(const QString& programFolder, const QString& dataFolder);
    // The running program's folder (QCoreApplication::applicationDirPath()).
    static ProgramLayouts forProgram(const QString& dataFolder);

    QString folder() const { return m_folder; }
    QString filePath(const QString& baseName) const;

    // The built-in copy of a layout; empty for a name the program does not know.
    static QByteArray builtIn(const QString& baseName);

    // Makes sure the file exists, writing the shipped or built-in copy when it is missing.
    // False with a message naming the file when it cannot be written.
    bool ensure(const QString& baseName, QString* error = nullptr) const;
    // Ensures the file and loads it into the report (cleared first). False with a message
    // naming the file when it is missing and cannot be written, or cannot be read as a layout.
    bool load(report::Report& report, const QString& baseName, QString* error = nullptr) const;
    // Writes the layout back through QSaveFile: a failed write leaves the old file in place.
    bool save(const QString& baseName, const QByteArray& json, QString* error = nullptr) const;

private:
    QString m_programFolder;
    QString m_folder;
};

} // namespace ostrel
