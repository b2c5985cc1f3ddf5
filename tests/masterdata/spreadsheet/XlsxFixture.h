/*
 * Wraps libxlsxwriter so that a test can build an .xlsx file in a few calls. A sheet has to be
 * added before any cell is written, and cells go to the sheet added last. The file is complete
 * only after save(), which the destructor calls if the test has not.
 */
#pragma once
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <xlsxwriter.h>

namespace ostrel::test {

// A small workbook written by the test itself.
class XlsxFixture {
public:
    // constantMemory: strings are written inline in the sheet instead of the shared table.
    explicit XlsxFixture(const QString& file, bool constantMemory = false)
    {
        lxw_workbook_options options{};
        // In this mode the library flushes a row once a later one is started, so cells have to be
        // added in row order.
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        QVERIFY2(m_book, "cannot create the fixture workbook");
    }
    ~XlsxFixture() { save(); }

    void sheet(const QString& name) { m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData()); }

    void text(int row, int column, const QString& value)
    {
        worksheet_write_string(m_sheet, row, column, value.toUtf8().constData(), nullptr);
    }
    void number(int row, int column, double value, const char* numFormat = nullptr)
    {
        worksheet_write_number(m_sheet, row, column, value, format(numFormat));
    }
    void dateTime(int row, int column, const QDateTime& when, const char* numFormat)
    {
        // Milliseconds are dropped, since only whole seconds are passed on.
        lxw_datetime dt{when.date().year(), when.date().month(),  when.date().day(),
                        when.time().hour(), when.time().minute(), double(when.time().second())};
        worksheet_write_datetime(m_sheet, row, column, &dt, format(numFormat));
    }
    void boolean(int row, int column, bool value) { worksheet_write_boolean(m_sheet, row, column, value, nullptr); }
    // A row of texts; empty strings leave the cell out.
    void row(int row, const QStringList& texts)
    {
        for (int c = 0; c < texts.size(); ++c) {
            if (!texts.at(c).isEmpty())
                text(row, c, texts.at(c));
        }
    }

    void save()
    {
        if (!m_book)
            return;
        const lxw_error rc = workbook_close(m_book);
        // Closing frees the workbook even when it fails. Clearing the pointer before the check,
        // which may return early, keeps the destructor from closing it twice.
        m_book = nullptr;
        QCOMPARE(int(rc), int(LXW_NO_ERROR));
    }

    // One sheet of texts, the first row being the headers.
    static void table(const QString& file, const QString& sheetName, const QList<QStringList>& rows)
    {
        // The file is written when this local object goes out of scope.
        XlsxFixture book(file);
        book.sheet(sheetName);
        for (int r = 0; r < rows.size(); ++r)
            book.row(r, rows.at(r));
    }

private:
    lxw_format* format(const char* numFormat)
    {
        // A null format makes the library write the cell without one.
        if (!numFormat)
            return nullptr;
        lxw_format* f = workbook_add_format(m_book);
        format_set_num_format(f, numFormat);
        return f;
    }

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};

} // namespace ostrel::test
