/*
 * Finds the folder where the layout files live and makes sure a requested file is there before it
 * is read. The constructor settles the folder once, and later calls build their paths from it.
 * load() goes through ensure(), which leaves an existing file alone and otherwise writes one from
 * a shipped or built-in copy. That copy and the user's own saves share one write routine.
 */
#include "printing/ProgramLayouts.h"

#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

// Resource initialisers live in the global namespace.
static void initProgramLayoutResources()
{
    Q_INIT_RESOURCE(program_layouts);
}

namespace ostrel {

namespace {

const QString LayoutsFolder = QStringLiteral("layouts");

// Tries to create a file instead of reading permission flags, which do not always tell whether
// writing will work. QTemporaryFile picks a unique name and deletes the file when the probe goes
// out of scope.
bool folderIsWritable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

bool known(const QString& baseName)
{
    return baseName == ProgramLayouts::labelSheet() || baseName == ProgramLayouts::purchaseStatement()
           || baseName == ProgramLayouts::returnsStatement();
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("格式文件“%1”无法保存：文件夹无法建立。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The bytes go to a temporary file that replaces the target only in commit(). If a step fails,
    // the rest are skipped and the target keeps its former content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("格式文件“%1”无法保存：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

ProgramLayouts::ProgramLayouts(const QString& programFolder, const QString& dataFolder)
    : m_programFolder(QDir::cleanPath(programFolder))
{
    // Beside the program when it is ours to write (its layouts folder, or the folder itself
    // so that one can be made); otherwise in the data folder.
    const QString beside = QDir(m_programFolder).filePath(LayoutsFolder);
    const bool besideUsable = QFileInfo(beside).isDir() ? folderIsWritable(beside) : folderIsWritable(m_programFolder);
    // Without a data folder the one beside the program is used even if it cannot be written; files
    // already there still load.
    if (besideUsable || dataFolder.isEmpty())
        m_folder = beside;
    else
        m_folder = QDir(QDir::cleanPath(dataFolder)).filePath(LayoutsFolder);
}

// The application object must exist before this call, since the folder is taken from it.
ProgramLayouts ProgramLayouts::forProgram(const QString& dataFolder)
{
    return ProgramLayouts(QCoreApplication::applicationDirPath(), dataFolder);
}

QString ProgramLayouts::filePath(const QString& baseName) const
{
    return QDir(m_folder).filePath(baseName + suffix());
}

QByteArray ProgramLayouts::builtIn(const QString& baseName)
{
    if (!known(baseName))
        return {};
    // The static initialiser registers the resources once, on the first request for a known name.
    static const bool registered = (initProgramLayoutResources(), true);
    Q_UNUSED(registered);
    QFile f(QStringLiteral(":/program-layouts/") + baseName + suffix());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An existing file is accepted without looking at its content; load() finds out whether it can be
// read.
bool ProgramLayouts::ensure(const QString& baseName, QString* error) const
{
    const QString path = filePath(baseName);
    if (QFileInfo::exists(path))
        return true;
    // A read-only install ships its layouts beside the program, or in the shared-data folder
    // beside the program's folder (bin/../share/ostrel/layouts): start from those.
    QByteArray bytes;
    const QDir program(m_programFolder);
    // With the program in /usr/bin, the second folder is /usr/share/ostrel/layouts.
    for (const QString& folder : {program.filePath(LayoutsFolder),
                                  program.filePath(QStringLiteral("../share/ostrel/") + LayoutsFolder)}) {
        const QString shipped = QDir::cleanPath(QDir(folder).filePath(baseName + suffix()));
        // The first copy with content wins, and an empty one is passed over. The target itself is
        // skipped because it was just found missing.
        if (!bytes.isEmpty() || shipped == path)
            continue;
        QFile f(shipped);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    if (bytes.isEmpty())
        bytes = builtIn(baseName);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("格式文件“%1”不存在。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return writeFile(path, bytes, error);
}

bool ProgramLayouts::load(report::Report& report, const QString& baseName, QString* error) const
{
    // Cleared before anything can fail, so a failed load does not leave the previous layout in the
    // report.
    report.clear();
    if (!ensure(baseName, error))
        return false;
    const QString path = filePath(baseName);
    if (report.loadFromFile(path))
        return true;
    if (error)
        *error = QStringLiteral("格式文件“%1”无法读取：\n%2").arg(QDir::toNativeSeparators(path), report.errorString());
    return false;
}

// The bytes are written as given, without checking that they form a layout.
bool ProgramLayouts::save(const QString& baseName, const QByteArray& json, QString* error) const
{
    return writeFile(filePath(baseName), json, error);
}

} // namespace ostrel
