/*
 * Checks SystemSettings against a TestDatabase by changing it through the class and then reading
 * the result back another way: the stored company record, plain SQL, NoteNumbering or a prepared
 * report. Edits to settings and logo follow one path, load(), then a setter that only marks the
 * field as pending, then write(). Correcting the delivery counter and resetting business data act
 * on the database at once and need neither load() nor write(). For the reset, the helpers fill the
 * tables, take a picture of what has to survive, and can make one table refuse deletes to prove
 * the rollback.
 */
#include "app/SystemSettings.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "printing/NotePrinter.h"
#include "report/Report.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// Table and column names are Chinese, so literals are decoded explicitly as UTF-8 and do not
// depend on the locale.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Makes every delete from `table` fail in the database, part-way through a reset.
void refuseDeletes(Database& db, const QString& table)
{
    // RAISE(ABORT) undoes the failing statement but leaves the open transaction and its earlier
    // deletes in place. Undoing those is therefore left to the code under test. The trigger fires
    // per row, so the table needs at least one row or the delete would succeed.
    if (db.isSQLite()) {
        db.execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(table));
    } else {
        // PostgreSQL triggers call a function, which has to exist before the trigger is created.
        // Its body is itself a quoted string, hence the doubled quotes around the message.
        db.execute(u("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                     "'BEGIN RAISE EXCEPTION ''refused''; END'"));
        db.execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse_delete()")
                       .arg(table));
    }
}

// A table name cannot be a bound parameter, so it is joined into the SQL text; pass known schema
// names only.
int count(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// One row in every business table and a moved counter, as a data file in use has.
void fillBusinessData(Database& db)
{
    // insert() is told the key column and returns the new key, which the next row uses as its
    // FatherId. That puts a parent and a branch into cust, so the single row expected after a
    // reset cannot be data left untouched.
    const qint64 parent =
        db.insert(u("cust"), {{u("FatherId"), 0}, {u("客户名称"), u("华东五金")}}, QStringLiteral("psid"));
    db.insert(u("cust"), {{u("FatherId"), parent}, {u("客户名称"), u("华东五金一店")}}, QStringLiteral("psid"));
    db.insert(u("cust_sp"), {{u("psid"), parent}, {u("客户名称"), u("华东五金")}, {u("名称"), u("螺丝")}},
              QStringLiteral("id"));
    db.insert(u("sp"), {{u("商品编号"), u("A1")}, {u("名称"), u("螺丝")}}, u("编号"));
    db.insert(u("shd"), {{u("送货单号"), u("2024050001")}, {u("客户名称"), u("华东五金")}}, QStringLiteral("rid"));
    db.insert(u("shdsp"), {{u("送货单号"), u("2024050001")}, {u("商品编号"), u("A1")}, {u("数量"), 2}},
              QStringLiteral("spid"));
    db.insert(u("khdj"), {{u("商品编号"), u("A1")}, {u("客户名称"), u("华东五金")}}, QStringLiteral("rid"));
    db.insert(u("khsp"), {{u("商品编号"), u("A1")}}, QStringLiteral("rid"));
    db.insert(u("gys"), {{u("编号"), u("G1")}, {u("名称"), u("五金厂")}}, QStringLiteral("rid"));
    db.insert(u("gysdj"), {{u("商品编号"), u("A1")}}, QStringLiteral("rid"));
    db.insert(u("sk"), {{u("客户名称"), u("华东五金")}, {u("收款金额"), 10}}, QStringLiteral("rid"));
    db.insert(u("purm"), {{u("单据编号"), u("JH2024050001")}}, QStringLiteral("rid"));
    db.insert(u("purd"), {{u("单据编号"), u("JH2024050001")}}, u("ID"));
    db.insert(u("thm"), {{u("单据编号"), u("TH2024050001")}}, QStringLiteral("rid"));
    db.insert(u("thd"), {{u("单据编号"), u("TH2024050001")}}, u("ID"));
    db.insert(u("ddm"), {{u("单据编号"), u("DD2024050001")}}, QStringLiteral("rid"));
    db.insert(u("ddd"), {{u("单据编号"), u("DD2024050001")}}, u("ID"));
    db.insert(u("print_log"), {{u("送货单号"), u("2024050001")}, {u("方式"), u("直接打印")}}, u("id"));
    db.insert(u("stock_moves"), {{u("商品编号"), u("A1")}, {u("数量"), -2}, {u("单据类型"), u("送货单")}}, u("id"));
    // Five different non-zero values, so a counter that is skipped by the reset shows up in the
    // later comparison.
    db.execute(u("UPDATE djno SET 送货单号 = 42, 进仓单号 = 7, 订单单号 = 8, 采购单号 = 9, 退货单号 = 10"));
}

// Every row of a table, in key order.
QList<QVariantMap> rowsOf(Database& db, const TableDef& t)
{
    // SQL promises no row order by itself; sorting by the key lets two snapshots be compared as
    // lists.
    return db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t.name, t.keyField()));
}

// Everything a reset must keep, as one comparable picture.
QList<QList<QVariantMap>> kept(Database& db)
{
    // The queries keep fixed positions in the list, so a picture taken before the reset and one
    // taken after it compare table by table.
    return {db.rows(u("SELECT * FROM 销货单位")),
            db.rows(u("SELECT 用户, 权限 FROM usertable ORDER BY rid")),
            db.rows(u("SELECT zid, 资料类别 FROM zllb ORDER BY zid")),
            db.rows(u("SELECT ZID, 名称 FROM zlmc ORDER BY rid")),
            db.rows(u("SELECT 报表名称, bc FROM bbmc ORDER BY 编号")),
            db.rows(u("SELECT * FROM setlm")),
            db.rows(u("SELECT * FROM tjdylm"))};
}

// The format picks both the encoder and the suffix, so "JPG" gives logo.jpg. A second call with
// the same directory and format overwrites the first picture.
QString writePicture(const QTemporaryDir& dir, const char* format, const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QStringLiteral("logo.") + QString::fromLatin1(format).toLower());
    image.save(path, format);
    return path;
}

// Tests the eight signature bytes of the stored data itself, so a JPEG or BMP saved unconverted is
// caught even though QImage could still read it.
bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

} // namespace

// Qt Test runs the private slots, and one with a partner ending in _data runs once for each row
// that partner adds. The names of such a pair must stay in step.
class TestSystemSettings : public QObject {
    Q_OBJECT
private slots:
    // A new row needs a value that differs from what a new database holds. Setting an equal value
    // leaves nothing pending, and the check of pendingFields() would fail.
    void valuesAreWrittenAndReadBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("company name") << u("中文名称") << QVariant(u("东方贸易有限公司"));
        QTest::newRow("qq") << u("qq") << QVariant(u("12345678"));
        QTest::newRow("remark, two lines") << u("送货单备注") << QVariant(u("货物当面点清\n如有问题三日内联系"));
        QTest::newRow("yes/no switched on") << u("是否打印标志") << QVariant(true);
        QTest::newRow("yes/no switched off") << u("是否显示客户") << QVariant(false);
        QTest::newRow("decimals") << u("小数位数") << QVariant(3);
        QTest::newRow("rule") << u("月天格式") << QVariant(u("分月累加"));
    }
    void valuesAreWrittenAndReadBack()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        TestDatabase t;
        SystemSettings s(t.db());
        s.load();
        // The value read is no change.
        s.setValue(field, s.value(field));
        QVERIFY(!s.hasPendingChanges());

        s.setValue(field, value);
        QCOMPARE(s.pendingFields(), QStringList{field});
        s.write();
        QVERIFY(!s.hasPendingChanges());

        // A second object has to fetch the value from the database, so the result cannot come from
        // what the first one still holds in memory.
        SystemSettings again(t.db());
        again.load();
        QCOMPARE(again.value(field), value);
        // The raw record may return a yes/no field as something other than a bool, so it is
        // converted first when the expected value is one. Other fields are compared as stored.
        const QVariant stored = CompanySettings::record(t.db()).value(field);
        QCOMPARE(value.typeId() == QMetaType::Bool ? QVariant(stored.toBool()) : stored, value);
    }

    void onlyChangedFieldsAreWritten()
    {
        // Another window writes the default format while the settings are being edited.
        TestDatabase t;
        SystemSettings s(t.db());
        s.load();
        // This has to come after load(), so that the object holds the older format. Were write()
        // to store the whole loaded record, it would put that old value back and lose the other
        // window's change.
        CompanySettings::write(t.db(), u("默认格式"), u("我的格式"));
        s.setValue(u("开单人"), u("张三"));
        s.write();
        const QVariantMap row = CompanySettings::record(t.db());
        QCOMPARE(row.value(u("默认格式")).toString(), u("我的格式"));
        QCOMPARE(row.value(u("开单人")).toString(), u("张三"));
    }

    void changesWaitUntilWritten()
    {
        TestDatabase t;
        SystemSettings s(t.db());
        s.load();
        s.setValue(u("中文名称"), u("新名称"));
        // Read from the database while the edit is pending, so the old name must still be there.
        QCOMPARE(CompanySettings::load(t.db()).companyName, u("本公司名称"));
        s.setValue(u("中文名称"), u("本公司名称")); // back to what is stored: nothing to write
        QVERIFY(!s.hasPendingChanges());
    }

    // The first three sizes come back unchanged, so small pictures are not enlarged. The large one
    // is halved from 2400 x 1200 to 1200 x 600, which keeps its 2:1 shape.
    void logoIsStoredAsPng_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("png") << QByteArray("PNG") << QSize(40, 20) << QSize(40, 20);
        QTest::newRow("jpeg") << QByteArray("JPG") << QSize(30, 30) << QSize(30, 30);
        QTest::newRow("bmp") << QByteArray("BMP") << QSize(16, 8) << QSize(16, 8);
        QTest::newRow("large: scaled down") << QByteArray("PNG") << QSize(2400, 1200) << QSize(1200, 600);
    }
    void logoIsStoredAsPng()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        TestDatabase t;
        QTemporaryDir dir;
        const QString path = writePicture(dir, format.constData(), QColor(0, 0, 255), size);
        SystemSettings s(t.db());
        s.load();
        // An empty string means success; otherwise the returned text is the message for the user.
        QCOMPARE(s.setLogoFromFile(path), QString());
        s.write();

        const QByteArray bytes = CompanySettings::record(t.db()).value(u("公司图标")).toByteArray();
        QVERIFY(isPng(bytes));
        const QImage image = QImage::fromData(bytes);
        QCOMPARE(image.size(), stored);
        // JPEG is lossy, so pure blue may come back slightly off. The limits allow for that and
        // still reject swapped colour channels or a black picture.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(centre.blue() > 240 && centre.red() < 16 && centre.green() < 16, qPrintable(centre.name()));
    }

    void unreadableLogoFileLeavesTheLogo_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no such file
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("just some text, not a picture");
        // The length is given because the data contains zero bytes; without it the array would end
        // after the eight signature bytes. Signature, four length bytes and "IHDR" make 16, so the
        // file announces a header chunk and stops before its contents.
        QTest::newRow("truncated png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void unreadableLogoFileLeavesTheLogo()
    {
        QFETCH(QByteArray, contents);
        TestDatabase t;
        QTemporaryDir dir;
        // A readable red logo is stored first, so there is something that a failed load could
        // damage.
        const QString good = writePicture(dir, "PNG", Qt::red, QSize(8, 8));
        SystemSettings s(t.db());
        s.load();
        QCOMPARE(s.setLogoFromFile(good), QString());
        s.write();
        const QByteArray before = CompanySettings::record(t.db()).value(u("公司图标")).toByteArray();

        const QString bad = dir.filePath(QStringLiteral("bad.png"));
        // With empty contents no file is created, and the path points at nothing.
        if (!contents.isEmpty()) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        QCOMPARE(s.setLogoFromFile(bad), SystemSettings::unreadableLogoText(bad));
        QVERIFY(!s.hasPendingChanges());
        // PNG keeps colours exactly, so no tolerance is needed. The logo in memory and the stored
        // bytes are checked separately, as either could change without the other.
        QCOMPARE(s.logo().pixelColor(4, 4), QColor(Qt::red));
        QCOMPARE(CompanySettings::record(t.db()).value(u("公司图标")).toByteArray(), before);
    }

    void removedLogoIsStoredAsNull()
    {
        TestDatabase t;
        QTemporaryDir dir;
        SystemSettings s(t.db());
        s.load();
        QCOMPARE(s.setLogoFromFile(writePicture(dir, "PNG", Qt::red, QSize(8, 8))), QString());
        s.write();
        // Clearing is a pending change like any other, and the column becomes NULL with the second
        // write(). The first write() is needed so that there is a logo to remove.
        s.clearLogo();
        QVERIFY(s.hasPendingChanges());
        s.write();
        QVERIFY(CompanySettings::record(t.db()).value(u("公司图标")).isNull());
        QVERIFY(s.logo().isNull());
    }

    // Follows a logo the whole way: a JPEG file, the stored record, the default layout loaded for
    // direct printing, and finally the item gsbz on the first prepared page.
    void logoAddedHerePrintsOnTheDefaultLayout()
    {
        TestDatabase t;
        QTemporaryDir dir;
        SystemSettings s(t.db());
        s.load();
        QCOMPARE(s.setLogoFromFile(writePicture(dir, "JPG", QColor(0, 160, 0), QSize(64, 32))), QString());
        s.setValue(u("是否打印标志"), true);
        s.write();

        CurrentNote note;
        note.customerName = u("客户名称");
        note.source.number = u("2024050001");
        report::Report r;
        Session session;
        const QString why =
            NotePrinter(t.db(), session).loadDefault(r, note, FillPurpose::DirectPrint, NotePrinter::Lines::All);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const report::PreparedReport p = r.prepare();
        const QList<const report::PlacedItem*> logos = p.pages.value(0).itemsNamed(u("gsbz"));
        QCOMPARE(logos.size(), 1);
        QVERIFY(logos[0]->printable);
        // The source green is 160, so the limit of 140 leaves room for JPEG loss.
        const QColor c = logos[0]->image.pixelColor(logos[0]->image.width() / 2, logos[0]->image.height() / 2);
        QVERIFY2(c.green() > 140 && c.red() < 30 && c.blue() < 30, qPrintable(c.name()));
    }

    // The typed number counts as the last one used, so the box then shows it plus one, padded to
    // at least four digits: 57 gives 0058 and 0 gives 0001. The highest accepted entry is 99998,
    // which leads to 99999. Spaces around the digits are accepted, but signs, decimals and
    // full-width digits are refused.
    void counterCorrection_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownTail"); // empty: refused, the counter keeps 42

        QTest::newRow("57 continuous") << u("分月累加") << u("57") << u("0058");
        QTest::newRow("57 monthly") << u("每月从1开始") << u("57") << u("0058");
        QTest::newRow("leading zeros and spaces") << u("分月累加") << u(" 0057 ") << u("0058");
        QTest::newRow("zero") << u("分月累加") << u("0") << u("0001");
        QTest::newRow("five digits") << u("分月累加") << u("12345") << u("12346");
        QTest::newRow("highest allowed") << u("分月累加") << u("99998") << u("99999");
        QTest::newRow("letters") << u("分月累加") << u("5a") << QString();
        QTest::newRow("empty") << u("分月累加") << QString() << QString();
        QTest::newRow("negative") << u("分月累加") << u("-3") << QString();
        QTest::newRow("decimal") << u("分月累加") << u("5.5") << QString();
        QTest::newRow("full-width digits") << u("分月累加") << u("５７") << QString();
        QTest::newRow("too large") << u("分月累加") << u("99999") << QString();
        QTest::newRow("six digits") << u("分月累加") << u("100000") << QString();
    }
    void counterCorrection()
    {
        QFETCH(QString, rule);
        QFETCH(QString, typed);
        QFETCH(QString, shownTail);
        TestDatabase t;
        CompanySettings::write(t.db(), u("月天格式"), rule);
        // Read once and used throughout, so the number and the expected prefix belong to the same
        // day even if midnight passes during the run.
        const QDate today = QDate::currentDate();
        NoteNumbering numbering(t.db());
        numbering.next(today); // the period of today is the counter's
        // Written after next(), so the refused rows have a known value to compare with, whatever
        // that call left in the counter.
        t->execute(u("UPDATE djno SET 送货单号 = 42"));

        SystemSettings s(t.db());
        // Takes effect without load() or write(): the separate numbering object sees the new
        // counter straight away.
        const QString why = s.correctCounter(typed);
        if (shownTail.isEmpty()) {
            QCOMPARE(why, SystemSettings::counterRefusalText(typed));
            QCOMPARE(numbering.counter(), qint64(42));
            return;
        }
        QCOMPARE(why, QString());
        // No note dated today: the box shows this month's prefix and the next sequence.
        QCOMPARE(numbering.showNext(today), today.toString(QStringLiteral("yyyyMM")) + shownTail);
    }

    void resetLeavesThePlaceholderAndRestartsNumbering()
    {
        TestDatabase t;
        fillBusinessData(t.db());
        // Taken after the filling and before the reset, so the final comparison covers the reset
        // alone.
        const QList<QList<QVariantMap>> before = kept(t.db());

        SystemSettings(t.db()).resetBusinessData();

        // cust is the exception among the emptied tables: it ends with one row, the top-level
        // placeholder checked below.
        for (const QString& table : SystemSettings::businessTables())
            QCOMPARE(count(t.db(), table), table == u("cust") ? 1 : 0);
        QCOMPARE(count(t.db(), u("stock_moves")), 0); // the products' ledger goes with them
        const QVariantMap placeholder = t->rows(u("SELECT FatherId, 客户名称 FROM cust")).value(0);
        QCOMPARE(placeholder.value(u("FatherId")).toInt(), 0);
        QCOMPARE(placeholder.value(u("客户名称")).toString(), u("客户名称"));
        const QVariantMap counters =
            t->rows(u("SELECT 送货单号, 进仓单号, 订单单号, 采购单号, 退货单号 FROM djno")).value(0);
        // The delivery counter restarts at 1 and the other four at 0. Even so the next delivery
        // number shown must end in 0001, not 0002.
        QCOMPARE(counters.value(u("送货单号")).toInt(), 1);
        for (const char* f : {"进仓单号", "订单单号", "采购单号", "退货单号"})
            QCOMPARE(counters.value(u(f)).toInt(), 0);
        QCOMPARE(NoteNumbering(t.db()).showNext(QDate::currentDate()).right(4), u("0001"));
        QCOMPARE(kept(t.db()), before);
    }

    // The reset empties exactly the tables declared emptied, whatever version added them:
    // a table that declares nothing fails here before it can be forgotten.
    void everyTableDeclaresWhatTheResetDoesWithIt()
    {
        for (const TableDef& t : Schema::tables())
            QVERIFY2(t.onReset != OnReset::Undeclared, qPrintable(t.name + QStringLiteral(" declares no OnReset")));
        // A few tables are named outright, so dropping one of them from the reset list fails even
        // while every table still declares something.
        for (const char* table : {"print_log", "xzcp", "xzjhcp", "shd", "cust"})
            QVERIFY2(SystemSettings::businessTables().contains(u(table)), table);
    }

    void resetEmptiesEveryEmptiedTableAndKeepsTheRest()
    {
        TestDatabase t;
        fillBusinessData(t.db());
        // An empty table would pass the checks below whatever the reset did, so the remaining
        // tables get rows too.
        TestDatabase::fillEveryTable(t.db());
        QMap<QString, QList<QVariantMap>> before;
        for (const TableDef& table : Schema::tables())
            before.insert(table.name, rowsOf(t.db(), table));

        SystemSettings(t.db()).resetBusinessData();

        for (const TableDef& table : Schema::tables()) {
            // djno is neither emptied nor left as it was, so neither comparison below would fit
            // it.
            if (table.name == u("djno"))
                continue; // kept, its counters set back (above)
            if (table.onReset == OnReset::Kept)
                QCOMPARE(rowsOf(t.db(), table), before.value(table.name));
            else
                QCOMPARE(count(t.db(), table.name), table.name == u("cust") ? 1 : 0);
        }
        // Trigger-kept lists follow their notes.
        QCOMPARE(count(t.db(), u("shd_khmc")), 0);
    }

    // The refusing tables lie at different points of the reset. A late refusal matters most,
    // because the deletes already done then have to be rolled back.
    void resetIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("refusingTable");
        QTest::newRow("first table") << u("gysdj");
        QTest::newRow("notes, half-way") << u("shd");
        QTest::newRow("customers") << u("cust");
        QTest::newRow("print log, last") << u("print_log");
    }
    void resetIsAllOrNothing()
    {
        QFETCH(QString, refusingTable);
        TestDatabase t;
        fillBusinessData(t.db());
        QMap<QString, int> before;
        for (const QString& table : SystemSettings::businessTables())
            before.insert(table, count(t.db(), table));
        const QVariantMap counters = t->rows(u("SELECT * FROM djno")).value(0);
        // Installed after the rows and counters are recorded. The chosen table must hold a row,
        // since the trigger fires for deleted rows only.
        refuseDeletes(t.db(), refusingTable);

        // The error has to reach the caller; swallowing it would make a failed reset look
        // finished.
        QVERIFY_THROWS_EXCEPTION(DbError, SystemSettings(t.db()).resetBusinessData());

        for (const QString& table : SystemSettings::businessTables())
            QCOMPARE(count(t.db(), table), before.value(table));
        QCOMPARE(t->rows(u("SELECT * FROM djno")).value(0), counters);
        // A transaction left open would take in whatever is executed next on this connection.
        QCOMPARE(t->transactionDepth(), 0);
    }
};

// Images and report layout need a GUI application object, which this macro creates. The moc
// include below has to stay, because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSystemSettings)
#include "tst_systemsettings.moc"
