/*
 * Lists the members of a zip file from its central directory and unpacks single members on
 * request. open() has to come first: it finds the end record, follows it to the directory and
 * fills the entry list that contains() and read() search. read() goes through the member's local
 * header to its data, unpacks it and compares the CRC. Failures pass through fail(), which keeps
 * the text for error() and returns false.
 */
#include "masterdata/spreadsheet/ZipReader.h"

#include <QtEndian>

#include <zlib.h>

namespace ostrel {

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directorySignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr int endOfDirectorySize = 22;
// A workbook part larger than this is not a sheet we could sensibly import.
constexpr quint32 largestMember = 512u * 1024u * 1024u;

// Zip numbers are little-endian and may lie at odd addresses, which qFromLittleEndian() allows.
// The caller makes sure the bytes are there.
quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

ZipReader::ZipReader(const QString& path) : m_file(path)
{
}

bool ZipReader::fail(const QString& why)
{
    m_error = why;
    return false;
}

bool ZipReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(m_file.errorString());
    const qint64 size = m_file.size();
    if (size < endOfDirectorySize)
        return fail(QStringLiteral("不是 zip 文件"));

    // The end record sits at the end, before a comment of at most 64 KiB.
    const qint64 tailStart = qMax<qint64>(0, size - endOfDirectorySize - 0xFFFF);
    m_file.seek(tailStart);
    const QByteArray tail = m_file.read(size - tailStart);
    qsizetype end = -1;
    // Searched from the back, so the last signature in the file counts. Starting a full record
    // before the end keeps the field reads below inside `tail`.
    for (qsizetype i = tail.size() - endOfDirectorySize; i >= 0 && end < 0; --i) {
        if (u32(tail.constData() + i) == endOfDirectorySignature)
            end = i;
    }
    if (end < 0)
        return fail(QStringLiteral("不是 zip 文件"));
    const char* e = tail.constData() + end;
    const quint16 count = u16(e + 10);
    const quint32 directorySize = u32(e + 12);
    const quint32 directoryOffset = u32(e + 16);
    // These all-ones values mean that the real numbers are in a zip64 record.
    if (directoryOffset == 0xFFFFFFFFu || count == 0xFFFF)
        return fail(QStringLiteral("不支持 zip64 文件"));
    // Added in 64 bits, because the sum of two 32-bit values could wrap round and pass the test.
    if (qint64(directoryOffset) + directorySize > size)
        return fail(QStringLiteral("zip 目录损坏"));

    m_file.seek(directoryOffset);
    const QByteArray directory = m_file.read(directorySize);
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        // 46 bytes is the fixed part of an entry. Name, extra field and comment follow with
        // varying lengths, so the next entry is found only through this one.
        if (pos + 46 > directory.size() || u32(directory.constData() + pos) != directorySignature)
            return fail(QStringLiteral("zip 目录损坏"));
        const char* d = directory.constData() + pos;
        Entry entry;
        entry.method = u16(d + 10);
        // CRC and sizes are taken from the directory because a local header may hold zeros when
        // the writer streamed the data.
        entry.crc = u32(d + 16);
        entry.compressedSize = u32(d + 20);
        entry.size = u32(d + 24);
        const quint16 nameLength = u16(d + 28);
        const quint16 extraLength = u16(d + 30);
        const quint16 commentLength = u16(d + 32);
        entry.localOffset = u32(d + 42);
        if (pos + 46 + nameLength > directory.size())
            return fail(QStringLiteral("zip 目录损坏"));
        entry.name = QString::fromUtf8(d + 46, nameLength);
        m_entries.append(entry);
        pos += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

int ZipReader::find(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ZipReader::read(const QString& name, QByteArray& bytes)
{
    const int index = find(name);
    if (index < 0)
        return fail(QStringLiteral("缺少 %1").arg(name));
    const Entry& entry = m_entries.at(index);
    // Tested before any buffer is allocated, since the sizes come from the file; it also keeps
    // them within zlib's 32-bit counters.
    if (entry.size > largestMember || entry.compressedSize > largestMember)
        return fail(QStringLiteral("%1 太大").arg(name));

    char local[30];
    if (!m_file.seek(entry.localOffset) || m_file.read(local, 30) != 30 || u32(local) != localSignature)
        return fail(QStringLiteral("%1 已损坏").arg(name));
    // The lengths are taken from the local header, as its extra field may differ in length from
    // the one in the directory.
    if (!m_file.seek(qint64(entry.localOffset) + 30 + u16(local + 26) + u16(local + 28)))
        return fail(QStringLiteral("%1 已损坏").arg(name));
    const QByteArray packed = m_file.read(entry.compressedSize);
    if (packed.size() != qsizetype(entry.compressedSize))
        return fail(QStringLiteral("%1 不完整").arg(name));

    // Method 0 is stored, 8 is deflate; the CRC test below covers both.
    if (entry.method == 0) {
        bytes = packed;
    } else if (entry.method == 8) {
        bytes = QByteArray(qsizetype(entry.size), Qt::Uninitialized);
        z_stream stream{};
        // Negative window bits select raw deflate, because zip members have no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return fail(QStringLiteral("zlib 无法初始化"));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
        stream.avail_out = uInt(bytes.size());
        // One call has to finish the stream. Data that unpacks to more than the declared size does
        // not reach Z_STREAM_END, and data that gives less fails the comparison with entry.size.
        const int rc = inflate(&stream, Z_FINISH);
        const uLong produced = stream.total_out;
        inflateEnd(&stream);
        if (rc != Z_STREAM_END || produced != entry.size)
            return fail(QStringLiteral("%1 已损坏").arg(name));
    } else {
        return fail(QStringLiteral("%1 的压缩方式不受支持").arg(name));
    }
    if (crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())) != entry.crc)
        return fail(QStringLiteral("%1 校验失败").arg(name));
    return true;
}

} // namespace ostrel
