/*
 * Collects cells in memory and turns them into a complete .xls file when save() is called.
 * workbookStream() writes the workbook-wide records first and the sheet's records after them, then
 * goes back to fill in where the sheet starts. compoundFile() wraps that stream in a header, an
 * allocation table and a directory, each exactly 512 bytes long. The two steps depend on each
 * other: the stream must be at least 4096 bytes, the cutoff given in the header, or readers would
 * look for it in a mini stream that is not written.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtEndian>

namespace ostrel::test {

// Writes a tiny Excel 97-2003 workbook: one worksheet in BIFF8 records inside
// a compound file. Cells are texts (through the shared string table),
// numbers, or dates (a day serial with the built-in date format).
class BiffFixture {
public:
    struct Date {
        double serial;
    };

    explicit BiffFixture(const QString& sheetName) : m_sheetName(sheetName) {}

    void text(int row, int column, const QString& value) { m_cells.append({row, column, value}); }
    void number(int row, int column, double value) { m_cells.append({row, column, value}); }
    void date(int row, int column, double serial) { m_cells.append({row, column, QVariant(), serial}); }

    // Replaces an existing file. The cells are kept, so more can be added and saved again.
    bool save(const QString& file) const
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        return f.write(compoundFile(workbookStream())) > 0;
    }

private:
    struct Cell {
        int row;
        int column;
        QVariant value;
        // A negative serial marks a cell that is not a date. Serial 0 still counts as one.
        double dateSerial = -1;
    };

    // The file format is little-endian, so the bytes are converted explicitly and come out the
    // same on any host.
    static void put16(QByteArray& b, quint16 v)
    {
        char x[2];
        qToLittleEndian(v, x);
        b.append(x, 2);
    }
    static void put32(QByteArray& b, quint32 v)
    {
        char x[4];
        qToLittleEndian(v, x);
        b.append(x, 4);
    }
    static void putDouble(QByteArray& b, double v)
    {
        // memcpy takes over the bit pattern of the double, so it can be put in byte order as an
        // integer.
        quint64 bits;
        memcpy(&bits, &v, 8);
        char x[8];
        qToLittleEndian(bits, x);
        b.append(x, 8);
    }
    // Writes neither length nor terminator; callers add what their field needs. QString sizes
    // count the same 16-bit units, so the two agree.
    static void utf16(QByteArray& b, const QString& s)
    {
        for (QChar ch : s)
            put16(b, ch.unicode());
    }
    // Each record is type, body length and body. BIFF8 limits a body to 8224 bytes and nothing
    // here splits a longer one, so the texts of a fixture have to stay few and short.
    static void record(QByteArray& stream, quint16 type, const QByteArray& body)
    {
        put16(stream, type);
        put16(stream, quint16(body.size()));
        stream.append(body);
    }
    static QByteArray bof(quint16 kind)
    {
        QByteArray b;
        put16(b, 0x0600); // BIFF8
        put16(b, kind);
        put16(b, 0x0DBB);
        put16(b, 0x07CC);
        put32(b, 0);
        put32(b, 0x06);
        return b;
    }
    // The body has to be 20 bytes: three 16-bit fields and 14 zero bytes.
    static QByteArray xf(quint16 format)
    {
        QByteArray b;
        put16(b, 0);      // font
        put16(b, format); // number format
        put16(b, 0x0001); // locked cell
        b.append(14, '\0');
        return b;
    }

    QByteArray workbookStream() const
    {
        // Each distinct text is kept once, in order of first use, and cells store its index. Texts
        // A, B, A give the list A, B and the indexes 0, 1, 0.
        QStringList strings;
        for (const Cell& c : m_cells) {
            if (c.value.typeId() == QMetaType::QString && !strings.contains(c.value.toString()))
                strings << c.value.toString();
        }

        QByteArray globals;
        record(globals, 0x0809, bof(0x0005));
        {
            QByteArray b;
            put16(b, 1200); // UTF-16 code page
            record(globals, 0x0042, b);
        }
        {
            QByteArray b;
            put16(b, 0); // 1900 date system
            record(globals, 0x0022, b);
        }
        // Padding in a record no reader needs, so the stream is large enough
        // to live in ordinary sectors rather than the mini stream.
        record(globals, 0x005C, QByteArray(4200, ' '));
        for (int i = 0; i < 16; ++i) // the style records Excel always writes
            record(globals, 0x00E0, xf(0));
        // Cells name their format by its position among these records, counted from 0. Adding or
        // removing one above would shift the 16 and 17 written with the cells.
        record(globals, 0x00E0, xf(0));  // XF 16: general
        record(globals, 0x00E0, xf(14)); // XF 17: date
        // Remembers where the sheet's entry starts, because its offset is only known once all the
        // global records are written.
        const qsizetype boundSheetAt = globals.size();
        {
            QByteArray b;
            put32(b, 0); // sheet offset, filled in below
            b.append('\0');
            b.append('\0');
            // The length takes a single byte, and the '\1' after it says that the characters
            // follow as 16-bit units.
            b.append(char(m_sheetName.size()));
            b.append('\1');
            utf16(b, m_sheetName);
            record(globals, 0x0085, b);
        }
        {
            QByteArray b;
            put32(b, quint32(strings.size()));
            put32(b, quint32(strings.size()));
            for (const QString& s : strings) {
                put16(b, quint16(s.size()));
                b.append('\1');
                utf16(b, s);
            }
            record(globals, 0x00FC, b);
        }
        record(globals, 0x000A, {});

        QByteArray sheet;
        record(sheet, 0x0809, bof(0x0010));
        // The sheet's extent is one past the last used row and column: a single cell at row 4,
        // column 2 gives 5 and 3. Without cells both stay 0.
        int rows = 0, columns = 0;
        for (const Cell& c : m_cells) {
            rows = qMax(rows, c.row + 1);
            columns = qMax(columns, c.column + 1);
        }
        {
            QByteArray b;
            put32(b, 0);
            put32(b, quint32(rows));
            put16(b, 0);
            put16(b, quint16(columns));
            put16(b, 0);
            record(sheet, 0x0200, b);
        }
        for (const Cell& c : m_cells) {
            QByteArray b;
            put16(b, quint16(c.row));
            put16(b, quint16(c.column));
            // Dates are tested first because their value is an empty QVariant, which the last
            // branch would write as a plain 0.
            if (c.dateSerial >= 0) {
                put16(b, 17);
                putDouble(b, c.dateSerial);
                record(sheet, 0x0203, b);
            } else if (c.value.typeId() == QMetaType::QString) {
                put16(b, 16);
                put32(b, quint32(strings.indexOf(c.value.toString())));
                record(sheet, 0x00FD, b);
            } else {
                put16(b, 16);
                putDouble(b, c.value.toDouble());
                record(sheet, 0x0203, b);
            }
        }
        record(sheet, 0x000A, {});

        // The sheet is appended directly behind the globals, so their length is its offset. The
        // patch skips the 4-byte record header and swaps 4 bytes for 4, which leaves that length
        // valid.
        const quint32 sheetOffset = quint32(globals.size());
        char offset[4];
        qToLittleEndian(sheetOffset, offset);
        globals.replace(boundSheetAt + 4, 4, offset, 4);
        return globals + sheet;
    }

    // Compound file, 512-byte sectors: sector 0 the allocation table,
    // sector 1 the directory, then the "Workbook" stream.
    static QByteArray compoundFile(const QByteArray& stream)
    {
        constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
        // Rounds up to whole sectors: 5000 bytes need 10.
        const int streamSectors = int((stream.size() + 511) / 512);

        // The fields up to the sector list take 76 bytes and the 109 list entries 436, together
        // the 512 the header must have. Sector 0 starts right behind it.
        QByteArray header;
        header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        header.append(16, '\0');
        put16(header, 0x003E);
        put16(header, 0x0003);
        put16(header, 0xFFFE);
        put16(header, 9); // 512-byte sectors
        put16(header, 6); // 64-byte mini sectors
        header.append(6, '\0');
        put32(header, 0);          // directory sectors (version 3: 0)
        put32(header, 1);          // allocation table sectors
        put32(header, 1);          // first directory sector
        put32(header, 0);          // transaction signature
        put32(header, 4096);       // mini stream cutoff
        put32(header, endOfChain); // no mini allocation table
        put32(header, 0);
        put32(header, endOfChain); // no extra allocation index
        put32(header, 0);
        put32(header, 0); // the allocation table is sector 0
        for (int i = 1; i < 109; ++i)
            put32(header, freeSector);

        // Entry n names the sector that follows sector n. The stream starts at sector 2, so three
        // stream sectors give 2 to 3, 3 to 4 and 4 to the end mark. One table sector has 128
        // entries, which leaves 126 sectors, or 64512 bytes, for the stream.
        QByteArray fat;
        put32(fat, fatSector);
        put32(fat, endOfChain);
        for (int i = 0; i < streamSectors; ++i)
            put32(fat, i + 1 < streamSectors ? quint32(3 + i) : endOfChain);
        while (fat.size() < 512)
            put32(fat, freeSector);

        // Builds one 128-byte entry, so four of them fill the directory sector. The name is padded
        // to 64 bytes and its stored length includes the terminator: "Workbook" gives 18.
        auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
            QByteArray e;
            utf16(e, name);
            e.append(64 - e.size(), '\0');
            put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e.append(char(type));
            e.append(char(1)); // black
            put32(e, 0xFFFFFFFF);
            put32(e, 0xFFFFFFFF);
            put32(e, child);
            e.append(16 + 4 + 16, '\0'); // class id, state bits, times
            put32(e, start);
            put32(e, size);
            put32(e, 0);
            return e;
        };
        // The root's child is entry 1, the stream, which starts at sector 2. Two unused entries
        // fill up the sector.
        QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0)
                               + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()))
                               + entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);

        QByteArray body = stream;
        body.append(streamSectors * 512 - stream.size(), '\0');
        return header + fat + directory + body;
    }

    QString m_sheetName;
    QList<Cell> m_cells;
};

} // namespace ostrel::test
