/*
 * Runs the order-line import against a temporary database, using spreadsheets the tests write
 * themselves, and checks what ends up in ddd. addOrder seeds order DD1 with one line, and
 * writeSheet turns a list of rows into a .csv, .xls or .xlsx file in the shared temporary
 * directory. The import then starts either through run, which gets its file from the answer
 * scripted in the prompter, or through importFile, which is handed the path. An accepted file is
 * judged by the stored values, a refused one by its outcome, its message and a line count still at
 * the seeded one.
 */
#include "BiffFixture.h"
#include "XlsxFixture.h"
#include "data/Database.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "domain/DocumentKind.h"
#include "trading/OrderImport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ostrel;
using ostrel::test::BiffFixture;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;
using ostrel::test::XlsxFixture;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The titles stand in the order in which row() lays out its cells, so a change here has to be made
// there as well. 订单数量 and 单价 are stored in the fields 数量 and 售价.
QStringList headers()
{
    return {s("订单日期"), s("送货日期"), s("合同货号"), s("商品编号"), s("名称"), s("规格型号"),
            s("单位"),     s("订单数量"), s("单价"),     s("金额"),     s("备注")};
}

QVariantList cellsOf(const QStringList& texts)
{
    return QVariantList(texts.cbegin(), texts.cend());
}

// A sheet's cells: a double is written as a number cell, a text as text, an
// invalid QVariant leaves the cell empty.
using Cells = QList<QVariantList>;

// Writes the cells as .xls, .xlsx or .csv, the sheet named like the file.
void writeSheet(const QString& file, const QString& sheetName, const Cells& rows)
{
    // The values are joined without quoting, so no cell text may hold a comma, a quote or a line
    // break. Numbers lose their type here: 3.0 and a text "3" give the same file.
    if (file.endsWith(QLatin1String(".csv"))) {
        QByteArray csv;
        for (const QVariantList& row : rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            csv += cells.join(QLatin1Char(',')).toUtf8() + '\n';
        }
        // WriteOnly truncates, so data rows that reuse the same file name do not see the previous
        // contents.
        QFile f(file);
        // QVERIFY leaves the function by a plain return when it fails, which is why this helper
        // has to return void.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
    } else if (file.endsWith(QLatin1String(".xls"))) {
        BiffFixture book(sheetName);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                // Only a variant holding a double becomes a number cell. An int would be written
                // as text, so the rows say 3.0 and not 3.
                if (v.typeId() == QMetaType::Double)
                    book.number(r, c, v.toDouble());
                else if (!v.toString().isEmpty())
                    book.text(r, c, v.toString());
            }
        }
        QVERIFY(book.save(file));
    } else {
        XlsxFixture book(file);
        book.sheet(sheetName);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                if (v.typeId() == QMetaType::Double)
                    book.number(r, c, v.toDouble());
                else if (!v.toString().isEmpty())
                    book.text(r, c, v.toString());
            }
        }
    }
}

// The delivery date is the second column but the last parameter, because few rows set it. Left
// out, it and the amount give empty cells; the remaining columns are the same in every row.
QVariantList row(const QString& code, const QVariant& quantity, const QVariant& price, const QVariant& amount = {},
                 const QString& delivery = {})
{
    return {s("2024-05-06"), delivery, s("HT-9"), code,   s("螺丝"), s("M6"),
            s("个"),         quantity, price,     amount, s("加急")};
}

// The order DD1 of customer 甲 with one line already on it.
void addOrder(Database& db)
{
    db.insert(s("ddm"), {{s("单据编号"), s("DD1")}, {s("客户名称"), s("甲")}}, s("rid"));
    // The code OLD lets a query leave this line out, and its presence makes the line count 1
    // before any import.
    db.insert(s("ddd"), {{s("单据编号"), s("DD1")}, {s("商品编号"), s("OLD")}, {s("数量"), 1.0}}, s("ID"));
}

// Counts the lines of all orders, the seeded one included: three imported lines give 4, a refused
// file leaves 1.
int lineCount(Database& db)
{
    return db.scalar(s("SELECT count(*) FROM ddd")).toInt();
}

} // namespace

class TestOrderImport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so a missing temporary
    // directory fails there and not as an odd import error.
    void init() { QVERIFY(m_dir.isValid()); }

    void linesFromEachFileKind_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("xls") << s("xls");
        QTest::newRow("xlsx") << s("xlsx");
        QTest::newRow("csv") << s("csv");
    }
    void linesFromEachFileKind()
    {
        QFETCH(QString, extension);
        TestDatabase t;
        addOrder(t.db());
        const QString file = m_dir.filePath(s("订单产品.") + extension);
        writeSheet(file, s("订单产品"),
                   {cellsOf(headers()),
                    row(s("P1"), 3.0, 0.375, {}, s("2024-06-01")), // amount by the order's rule: 1.125 → 1.12
                    row(s("P2"), 4.0, {}),                         // no price: no price and no amount
                    row(s("P1"), 2.0, 5.0, 9.99)});                // an amount given is kept
        ScriptedPrompter prompter;
        // The answer has to be in place before run, which asks for the file while it is executing.
        prompter.answerFile(file);
        OrderImport import(t.db());
        // A spy counts only from its creation on, so it is connected before the import starts.
        QSignalSpy finished(&import.importer(), &SpreadsheetImport::progressFinished);

        const ImportOutcome outcome = import.run(s("DD1"), s("甲"));

        QCOMPARE(outcome.status, ImportOutcome::Status::Done);
        QCOMPARE(outcome.added, 3);
        QCOMPARE(prompter.lastText(), s("客户订单产品已导入！"));
        QCOMPARE(prompter.shown().constLast().title, s("操作提示"));
        QCOMPARE(finished.size(), 1);
        // P1 is in the sheet twice and must give two lines, so the lines are told apart by the
        // order of their ID and not by code.
        const QList<QVariantMap> lines = t->rows(s("SELECT * FROM ddd WHERE 商品编号 <> 'OLD' ORDER BY ID"));
        QCOMPARE(lines.size(), 3);
        const QVariantMap& first = lines.at(0);
        QCOMPARE(first.value(s("单据编号")).toString(), s("DD1"));
        QCOMPARE(first.value(s("订单日期")).toDate(), QDate(2024, 5, 6));
        QCOMPARE(first.value(s("送货日期")).toDate(), QDate(2024, 6, 1));
        QCOMPARE(first.value(s("合同货号")).toString(), s("HT-9"));
        QCOMPARE(first.value(s("名称")).toString(), s("螺丝"));
        QCOMPARE(first.value(s("规格型号")).toString(), s("M6"));
        QCOMPARE(first.value(s("单位")).toString(), s("个"));
        QCOMPARE(first.value(s("备注")).toString(), s("加急"));
        QCOMPARE(first.value(s("数量")).toDouble(), 3.0);
        QCOMPARE(first.value(s("售价")).toDouble(), 0.375);
        // 3 × 0.375 is exactly 1.125 even in binary, a true tie. It tells rounding to the even
        // cent (1.12) from rounding up (1.13).
        QCOMPARE(first.value(s("金额")).toDouble(), 1.12);
        QVERIFY(lines.at(1).value(s("送货日期")).isNull());
        QVERIFY(lines.at(1).value(s("售价")).isNull());
        QVERIFY(lines.at(1).value(s("金额")).isNull());
        QCOMPARE(lines.at(2).value(s("金额")).toDouble(), 9.99);
        QCOMPARE(lineCount(t.db()), 4); // the line already there stays
    }

    // Nothing of a refused file is kept, however far the import had got.
    void refusedFileKeepsNoLine_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<Cells>("rows"); // under the header row
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("reason");
        const QString undone = s("\n整个文件都没有导入，请改正后重新导入。");
        const Cells good{row(s("P1"), 3.0, 1.0), row(s("P2"), 4.0, 1.0)};
        Cells textQuantity = good;
        // The header is sheet row 1 and the two good rows are 2 and 3, so this one is reported as
        // row 4.
        textQuantity.append(row(s("P3"), s("十个"), 1.0));
        QTest::newRow("text as quantity, csv")
            << s("csv") << textQuantity << headers() << s("第4行“订单数量”列的“十个”不是数字。") + undone;
        QTest::newRow("text as quantity, xlsx")
            << s("xlsx") << textQuantity << headers() << s("第4行“订单数量”列的“十个”不是数字。") + undone;
        Cells textPrice{row(s("P1"), 3.0, s("一元"))};
        QTest::newRow("text as price, xls")
            << s("xls") << textPrice << headers() << s("第2行“单价”列的“一元”不是数字。") + undone;
        Cells badDate = good;
        // Put between the two good rows, at index 1, which is sheet row 3: a bad row must also
        // undo what came before it when good rows follow.
        badDate.insert(1, row(s("P9"), 1.0, 1.0, {}, s("下周")));
        QTest::newRow("not a date") << s("csv") << badDate << headers()
                                    << s("第3行“送货日期”列的“下周”不是日期。") + undone;
        // Past the import's usual commit of every 500 rows.
        Cells many;
        // Index 650 is sheet row 652: one more for the header and one more for counting from 1.
        for (int i = 0; i < 700; ++i)
            many.append(row(s("P%1").arg(i), i == 650 ? QVariant(s("x")) : QVariant(1.0), 1.0));
        QTest::newRow("bad row after 650 good ones")
            << s("csv") << many << headers() << s("第652行“订单数量”列的“x”不是数字。") + undone;
        QStringList noPrice = headers();
        noPrice.removeAll(s("单价"));
        QTest::newRow("sheet without 单价")
            << s("xlsx") << Cells{row(s("P1"), 3.0, {})} << noPrice << s("表格中缺少“单价”列。");
        QStringList plain = headers();
        // The title is replaced in place, so the number of columns stays the same and no cells are
        // dropped from the rows.
        plain.replace(plain.indexOf(s("订单数量")), s("数量"));
        QTest::newRow("数量 for 订单数量") << s("csv") << good << plain << s("表格中缺少“订单数量”列。");
    }
    void refusedFileKeepsNoLine()
    {
        QFETCH(QString, extension);
        QFETCH(Cells, rows);
        QFETCH(QStringList, headers);
        QFETCH(QString, reason);
        TestDatabase t;
        addOrder(t.db());
        const QString file = m_dir.filePath(s("订单产品.") + extension);
        Cells sheet{cellsOf(headers)};
        // A column left out of the sheet takes its cells with it.
        int gone = -1;
        // The fetched headers hide the function of that name, hence the ::. Only a shorter title
        // list leads to a search: without 单价 it stops at index 8, while a renamed title leaves
        // gone at -1.
        for (int i = 0; i < ::headers().size() && headers.size() < ::headers().size(); ++i) {
            if (!headers.contains(::headers().at(i))) {
                gone = i;
                break;
            }
        }
        // Each row is taken by value, so removing a cell does not touch the fetched data.
        for (QVariantList r : rows) {
            if (gone >= 0)
                r.removeAt(gone);
            sheet.append(r);
        }
        writeSheet(file, s("订单产品"), sheet);
        ScriptedPrompter prompter;
        OrderImport import(t.db());

        const ImportOutcome outcome = import.importFile(file, s("DD1"), s("甲"));

        QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
        QCOMPARE(outcome.added, 0);
        QCOMPARE(lineCount(t.db()), 1);
        // A depth of 0 shows that the refused import left no transaction open, which would
        // otherwise swallow later writes.
        QCOMPARE(t.db().transactionDepth(), 0);
        // importFile gets the path directly, so the error is the only thing the prompter shows.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.lastText(), SpreadsheetImport::failureText() + s("\n\n") + reason);
        QCOMPARE(prompter.shown().constLast().title, s("错误提示"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Critical);
    }

    void needsOrderAndCustomer_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no order") << QString() << s("甲") << s("订单号不能为空，请先按增加按钮！");
        // An order number made of spaces counts as none.
        QTest::newRow("blank order") << s("  ") << s("甲") << s("订单号不能为空，请先按增加按钮！");
        QTest::newRow("no customer") << s("DD1") << QString() << s("客户名称不能为空！");
    }
    void needsOrderAndCustomer()
    {
        QFETCH(QString, order);
        QFETCH(QString, customer);
        QFETCH(QString, message);
        TestDatabase t;
        addOrder(t.db());
        ScriptedPrompter prompter;
        OrderImport import(t.db());
        const ImportOutcome outcome = import.run(order, customer);
        // A refusal before reading is Cancelled, whereas a file that was read and rejected is
        // Failed.
        QCOMPARE(outcome.status, ImportOutcome::Status::Cancelled);
        QCOMPARE(prompter.shown().size(), 1); // refused before any file is asked for
        QCOMPARE(prompter.lastText(), message);
        QCOMPARE(prompter.shown().constLast().title, s("信息"));
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Critical);
        QCOMPARE(lineCount(t.db()), 1);
    }

    void approvedOrderIsNotChanged()
    {
        TestDatabase t;
        addOrder(t.db());
        // The state comes from DocumentKind, so the test follows the value the program itself uses
        // for an approved order.
        t->execute(s("UPDATE ddm SET 状态 = :s WHERE 单据编号 = 'DD1'"), {{s("s"), DocumentKind::order().doneState}});
        ScriptedPrompter prompter;
        OrderImport import(t.db());
        QCOMPARE(import.run(s("DD1"), s("甲")).status, ImportOutcome::Status::Cancelled);
        QCOMPARE(prompter.shown().size(), 1); // refused before any file is asked for
        QCOMPARE(prompter.lastText(), DocumentKind::order().addRefusedText);
        QCOMPARE(lineCount(t.db()), 1);
    }

private:
    // Shared by all tests of the object; the directory and its files go when the object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Runs with a QCoreApplication only, so nothing reached from these tests may create a widget.
QTEST_GUILESS_MAIN(TestOrderImport)
#include "tst_orderimport.moc"
