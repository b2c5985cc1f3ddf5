#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace ostrel {

// Reads the members of a zip file (an .xlsx workbook) with zlib.
//
// Not QuaZip: it exports its own modified minizip under the same symbol
// names as the system minizip that libxlsxwriter calls, and in one process
// the two bind to each other's functions and crash. This reader uses only
// zlib's inflate, which both share safely.
class ZipReader {
public:
    explicit ZipReader(const QString& path);

    // Reads the central directory; false (with error()) when it is not a readable zip.
    bool open();
    QString error() const { return m_error; }

    bool contains(const QString& name) const { return find(name) >= 0; }
    // The member's bytes (name compared ignoring case, as the format allows);
    // false with error() when missing or damaged.
    bool read(const QString& name, QByteArray& bytes);

private:
    struct Entry {
        QString name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };

    int find(const QString& name) const;
    bool fail(const QString& why);

    QFile m_file;
    QList<Entry> m_entries;
    QString m_error;
};

} // namespace ostrel
