/*
 * Exercises the editing of a single delivery note, from load() through changes held in memory to
 * save(), and compares the outcome with what the database then holds. The helpers write straight
 * into the shd and shdsp tables, which belong together by 送货单号, so the data is prepared without
 * the editor's own writing code. Header and lines are expected to be stored together or not at
 * all, with the total worked out afresh, and only while the database still has the note as
 * unprinted. A second connection plays another workstation where that matters.
 */
#include "core/ChineseAmount.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/RecordBatch.h"
#include "domain/NoteNumbering.h"
#include "records/NoteEditor.h"
#include "support/TestDatabase.h"

#include <QSysInfo>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// Converts at run time, so it also takes a variable, as the loop over the statuses in
// refusedUnlessUnprinted_data needs; QStringLiteral accepts literals only.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns the rid that load() and stored() take. The total is written as given and need not match
// the lines, which lets a test see whether save() worked it out again.
qint64 addNote(Database& db, const QString& number, const QString& status = u("未打印"), double total = 0)
{
    return db.insert(u("shd"),
                     {{u("送货单号"), number},
                      {u("状态"), status},
                      {u("客户名称"), u("甲公司")},
                      {u("总金额"), total},
                      {u("日期"), u("2024年05月01日")}},
                     u("rid"));
}

// 金额 is quantity × price × discount / 100, where no discount means 100: 3 × 10 at 90 gives 27. A
// discount of 0 is a real value and gives 0. Pass a new id for each further line of a note, since
// the tests order the lines by it.
qint64 addLine(Database& db, const QString& number, const QString& code, const QVariant& quantity,
               const QVariant& price, const QVariant& discount = {}, int id = 1)
{
    const double amount =
        quantity.toDouble() * price.toDouble() * (discount.isNull() ? 100 : discount.toDouble()) / 100;
    return db.insert(u("shdsp"),
                     {{u("送货单号"), number},
                      {u("客户名称"), u("甲公司")},
                      {u("商品编号"), code},
                      {u("数量"), quantity},
                      {u("售价"), price},
                      {u("折扣"), discount},
                      {u("金额"), amount},
                      {u("id"), id}},
                     u("spid"));
}

// Reads the header past the editor, so it shows what was really written. An unknown key gives an
// empty map.
QVariantMap stored(Database& db, qint64 key)
{
    return db.rows(u("SELECT * FROM shd WHERE rid = :k"), {{u("k"), key}}).value(0);
}

// Finds a line by product code, so a test need not rely on row positions, which shift when a line
// is removed. Returns -1 if no line has the code.
int rowOfCode(const NoteEditor& e, const QString& code)
{
    for (int r = 0; r < e.lines()->rowCount(); ++r)
        if (e.lines()->value(r, u("商品编号")).toString() == code)
            return r;
    return -1;
}

// Makes every later change of a note's header fail in the database.
void refuseHeaderWrites(Database& db)
{
    // SQLite raises the error inside the trigger, while PostgreSQL calls a function that has to
    // exist before the trigger does. Only updates of shd are refused. Writes to shdsp still work,
    // so line changes that are gone after a failed save were rolled back.
    if (db.isSQLite()) {
        db.execute(u("CREATE TRIGGER refuse_note BEFORE UPDATE ON shd BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        // The function body is itself a quoted string, hence the doubled quotes inside it.
        db.execute(u("CREATE FUNCTION refuse_note() RETURNS trigger LANGUAGE plpgsql AS "
                     "'BEGIN RAISE EXCEPTION ''refused''; END'"));
        db.execute(u("CREATE TRIGGER refuse_note BEFORE UPDATE ON shd FOR EACH ROW EXECUTE FUNCTION refuse_note()"));
    }
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Each run opens its own TestDatabase, so nothing carries over.
class TestNoteEditor : public QObject {
    Q_OBJECT
private slots:
    void lineArithmetic_data()
    {
        // quantity, price and discount describe the line as stored, field and value are the one
        // edit made to it, and amount is the 金额 expected afterwards.
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("amount");
        // An invalid QVariant stands for no value: as a discount it means full price, as a
        // quantity it counts as 0.
        const QVariant none;
        QTest::newRow("数量 without 折扣")
            << QVariant(2.0) << QVariant(5.0) << none << u("数量") << QVariant(3.0) << 15.0;
        // 3 × 12 × 90 / 100 = 32.4: the new price is used with the discount already on the line.
        QTest::newRow("售价 with 折扣") << QVariant(3.0) << QVariant(10.0) << QVariant(90.0) << u("售价")
                                        << QVariant(12.0) << 32.4;
        QTest::newRow("折扣 set") << QVariant(4.0) << QVariant(2.5) << none << u("折扣") << QVariant(80.0) << 8.0;
        // Without the 50 the line is back at 4 × 2.5 = 10. The next row shows that an entered 0 is
        // not treated like an empty discount.
        QTest::newRow("折扣 cleared: full price")
            << QVariant(4.0) << QVariant(2.5) << QVariant(50.0) << u("折扣") << none << 10.0;
        QTest::newRow("折扣 0 charges nothing")
            << QVariant(4.0) << QVariant(2.5) << none << u("折扣") << QVariant(0.0) << 0.0;
        QTest::newRow("数量 emptied counts 0") << QVariant(4.0) << QVariant(2.5) << none << u("数量") << none << 0.0;
        // A number that arrives as text counts too: 7 × 2 = 14.
        QTest::newRow("typed text") << QVariant(1.0) << QVariant(2.0) << none << u("数量") << QVariant(u("7")) << 14.0;
        // 3 × 0.333 = 0.999 stays unrounded in the line; the total in the header is rounded, here
        // to 1.00.
        QTest::newRow("no rounding") << QVariant(1.0) << QVariant(0.333) << none << u("数量") << QVariant(3.0) << 0.999;
    }
    void lineArithmetic()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, price);
        QFETCH(QVariant, discount);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(double, amount);
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"));
        addLine(tdb.db(), u("0001"), u("A"), quantity, price, discount);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        // Attached after load(), so only the edits below are counted.
        QSignalSpy amountChanged(&editor, &NoteEditor::amountChanged);
        // Setting one field makes the editor work out 金额 within the same call, and it signals
        // once, although two fields of the line change.
        editor.lines()->setValue(0, field, value);
        QCOMPARE(editor.lines()->value(0, u("金额")).toDouble(), amount);
        QCOMPARE(amountChanged.count(), 1);
        // Other fields leave 金额 alone.
        editor.lines()->setValue(0, u("备注"), u("加急"));
        QCOMPARE(amountChanged.count(), 1);

        QVERIFY(editor.save().saved);
        QCOMPARE(tdb->scalar(u("SELECT 金额 FROM shdsp")).toDouble(), amount);
        QCOMPARE(stored(tdb.db(), key).value(u("总金额")).toDouble(), round2(amount));
    }

    void saveWritesTotalsLinesAndHeaderTogether()
    {
        TestDatabase tdb;
        // The stored total of 99 does not match the lines (10 + 100.125 + 1), so the right total
        // after saving can only come from working it out again.
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"), 99);
        addLine(tdb.db(), u("0001"), u("A"), 2.0, 5.0);
        addLine(tdb.db(), u("0001"), u("B"), 1.0, 100.125, {}, 2);
        addLine(tdb.db(), u("0001"), u("C"), 1.0, 1.0, {}, 3);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        editor.removeLine(rowOfCode(editor, u("C")));
        editor.lines()->setValue(rowOfCode(editor, u("A")), u("数量"), 3.0); // 15
        // Returns how many lines were added. The new line takes its price per single piece from 售价
        // / 单位数量, 12 / 8 = 1.5, checked below as 散数单价.
        QCOMPARE(editor.addProducts({{{u("商品编号"), u("N")},
                                      {u("名称"), u("新品")},
                                      {u("售价"), 12.0},
                                      {u("单位数量"), 8.0},
                                      {u("类别"), u("饮料")}}}),
                 1);
        editor.setHeader(u("备注"), u("改过"));
        QVERIFY(editor.hasPendingChanges());

        const NoteEditor::Outcome o = editor.save();
        QVERIFY(o.saved);
        QVERIFY(o.refusal.isEmpty());
        QVERIFY(!editor.hasPendingChanges());
        const QVariantMap note = stored(tdb.db(), key);
        QCOMPARE(note.value(u("备注")).toString(), u("改过"));
        QCOMPARE(note.value(u("总金额")).toDouble(), 115.12); // 15 + 100.125, halves to even
        // The words are compared with those for the unrounded sum 115.125, not for the stored
        // 115.12. The new line has no quantity and adds nothing.
        QCOMPARE(note.value(u("大写金额")).toString(), amountInWords(115.125));
        QCOMPARE(note.value(u("大写金额")).toString().left(3), u("人民币"));
        // Ordered by id, so index 2 is the added line: A and B keep 1 and 2, and C's 3 is free
        // again.
        const auto lines = tdb->rows(
            u("SELECT 商品编号, 客户名称, 数量, 散数单价, id FROM shdsp WHERE 送货单号 = '0001' ORDER BY id"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2].value(u("商品编号")).toString(), u("N"));
        QCOMPARE(lines[2].value(u("客户名称")).toString(), u("甲公司"));
        QVERIFY(lines[2].value(u("数量")).isNull()); // a picked product comes without a quantity
        QCOMPARE(lines[2].value(u("散数单价")).toDouble(), 1.5);
        QCOMPARE(lines[2].value(u("id")).toInt(), 3); // after the lines that stay
        QCOMPARE(editor.lines()->rowCount(), 3);      // read again as stored
        // The added line had no database key before the save. Having one now shows that the rows
        // were read back, so a later save can update this line instead of adding it twice.
        QVERIFY(!editor.lines()->key(2).isNull());
    }

    // Covers six statuses other than 未打印; for each of them the editor has to refuse to write.
    void refusedUnlessUnprinted_data()
    {
        QTest::addColumn<QString>("status");
        for (const char* s : {"已打印", "已签回", "已收款", "已过账", "已作废", "外发单"})
            QTest::newRow(s) << u(s);
    }
    void refusedUnlessUnprinted()
    {
        QFETCH(QString, status);
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), status, 10);
        addLine(tdb.db(), u("0001"), u("A"), 2.0, 5.0);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        // A printed note can still be loaded, and the edits below are accepted in memory. The
        // refusal comes with the attempt to store them.
        QVERIFY(editor.load(key));
        QVERIFY(!editor.isUnprinted());
        editor.lines()->setValue(0, u("数量"), 9.0);
        editor.setHeader(u("备注"), u("x"));
        const NoteEditor::Outcome o = editor.save();
        QVERIFY(!o.saved);
        QCOMPARE(o.refusal, u("送货单记录不是未打印状态，不能修改资料!"));
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp")).toDouble(), 2.0);
        QVERIFY(stored(tdb.db(), key).value(u("备注")).toString().isEmpty());
        // The two narrower ways to write, saving the lines and deleting one line, follow the same
        // rule and give the same text. The count below shows that the line is still there.
        QCOMPARE(editor.saveLines(true).refusal, o.refusal);
        QCOMPARE(editor.deleteLineNow(0).refusal, o.refusal);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 1);
    }

    void printedByAnotherWorkstationMeanwhile()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"), 10);
        addLine(tdb.db(), u("0001"), u("A"), 2.0, 5.0);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        QVERIFY(editor.isUnprinted());
        editor.lines()->setValue(0, u("数量"), 9.0);

        // A second connection to the same database changes the status behind the editor's back,
        // after load() and before save().
        auto other = tdb.openSecond();
        other->execute(u("UPDATE shd SET 状态 = :s WHERE rid = :k"), {{u("s"), u("已打印")}, {u("k"), key}});

        QVERIFY(editor.isUnprinted()); // as read
        // isUnprinted() answers from the header as loaded, isUnprintedNow() from the database.
        // save() has to go by the latter, or it would overwrite a note that is already on paper.
        QVERIFY(!editor.isUnprintedNow());
        const NoteEditor::Outcome o = editor.save();
        QVERIFY(!o.saved);
        QCOMPARE(o.refusal, NoteEditor::notUnprintedText());
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp")).toDouble(), 2.0);
        QCOMPARE(stored(tdb.db(), key).value(u("总金额")).toDouble(), 10.0);
    }

    void failedSaveWritesNothing()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"), 10);
        addLine(tdb.db(), u("0001"), u("A"), 2.0, 5.0);
        addLine(tdb.db(), u("0001"), u("B"), 1.0, 1.0, {}, 2);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        // One change, one removal and one addition, so the failing save has an update, a delete
        // and an insert to undo.
        editor.lines()->setValue(rowOfCode(editor, u("A")), u("数量"), 4.0);
        editor.removeLine(rowOfCode(editor, u("B")));
        editor.addProducts({{{u("商品编号"), u("N")}, {u("售价"), 1.0}}});
        refuseHeaderWrites(tdb.db());

        // A refusal by status comes back in Outcome, but a database error is passed on to the
        // caller as DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, editor.save());
        // Still A and B: the removal of B was undone and N was not added.
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 2);
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp WHERE 商品编号 = 'A'")).toDouble(), 2.0);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 商品编号 = 'N'")).toInt(), 0);
        // The failed save must close its transaction. One left open would swallow the later writes
        // on this connection.
        QCOMPARE(tdb.db().transactionDepth(), 0);
        // The edits are still there to be saved once the database takes them.
        QVERIFY(editor.hasPendingChanges());
        // In memory the rows are A and N, the edited state, while the database still holds A and
        // B.
        QCOMPARE(editor.lines()->rowCount(), 2);
        // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept that.
        tdb->execute(u("DROP TRIGGER refuse_note") + (tdb->isSQLite() ? QString() : u(" ON shd")));
        QVERIFY(editor.save().saved);
        QCOMPARE(tdb->scalar(u("SELECT 数量 FROM shdsp WHERE 商品编号 = 'A'")).toDouble(), 4.0);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 2);
        // A gives 4 × 5 = 20, N has no quantity and adds 0, and B is gone.
        QCOMPARE(stored(tdb.db(), key).value(u("总金额")).toDouble(), 20.0);
    }

    void customerChangeCopiesTheCustomersFields()
    {
        TestDatabase tdb;
        tdb->insert(u("cust"),
                    {{u("客户名称"), u("乙公司")},
                     {u("客户编号"), u("K02")},
                     {u("送货地址"), u("北京路1号")},
                     {u("联系电话"), u("020-1234")},
                     {u("手机"), u("13800000000")},
                     {u("联系人"), u("李四")},
                     {u("备注"), u("不复制")}},
                    u("psid"));
        const qint64 key = addNote(tdb.db(), u("0001"));
        addLine(tdb.db(), u("0001"), u("A"), 1.0, 1.0);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));

        // Returns false when no customer has exactly this name. The typed text is kept as the
        // name, but nothing else is filled in.
        QVERIFY(!editor.chooseCustomer(u("乙"))); // typed halfway: only the name
        QCOMPARE(editor.header(u("客户名称")).toString(), u("乙"));
        QVERIFY(editor.header(u("客户编号")).toString().isEmpty());

        QVERIFY(editor.chooseCustomer(u("乙公司")));
        QCOMPARE(editor.header(u("客户编号")).toString(), u("K02"));
        QCOMPARE(editor.header(u("送货地址")).toString(), u("北京路1号"));
        QCOMPARE(editor.header(u("联系电话")).toString(), u("020-1234"));
        QCOMPARE(editor.header(u("手机")).toString(), u("13800000000"));
        QCOMPARE(editor.header(u("联系人")).toString(), u("李四"));
        // The customer's own remark is not copied, as 备注 on a note belongs to the note.
        QVERIFY(editor.header(u("备注")).toString().isEmpty());
        QVERIFY(editor.save().saved);
        const QVariantMap note = stored(tdb.db(), key);
        QCOMPARE(note.value(u("客户名称")).toString(), u("乙公司"));
        QCOMPARE(note.value(u("联系人")).toString(), u("李四"));
        // Each line carries the customer's name as well, so save() has to change it there too,
        // even though no line was edited.
        QCOMPARE(tdb->scalar(u("SELECT 客户名称 FROM shdsp")).toString(), u("乙公司"));
    }

    void receivedSetsOwed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<QVariant>("owed");
        QTest::newRow("part paid") << u("30.5") << true << QVariant(30.5) << QVariant(69.5);
        // Nothing entered is kept as no value rather than 0, and the whole 100 is owed.
        QTest::newRow("empty owes everything") << u("") << true << QVariant() << QVariant(100.0);
        QTest::newRow("overpaid") << u("120") << true << QVariant(120.0) << QVariant(-20.0);
        // The last character is a letter O. Such text is rejected and both amounts stay as they
        // were, 5 and 95.
        QTest::newRow("not a number") << u("3O") << false << QVariant(5.0) << QVariant(95.0);
    }
    void receivedSetsOwed()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QVariant, received);
        QFETCH(QVariant, owed);
        TestDatabase tdb;
        // Inserted directly because addNote() does not set the received and owed amounts. The row
        // has no 总金额 either, so the 100 behind the expected values comes from the lines: 4 × 20 +
        // 1 × 20.
        const qint64 key = tdb->insert(
            u("shd"),
            {{u("送货单号"), u("0001")}, {u("状态"), u("未打印")}, {u("已收金额"), 5.0}, {u("欠款金额"), 95.0}},
            u("rid"));
        addLine(tdb.db(), u("0001"), u("A"), 4.0, 20.0);
        addLine(tdb.db(), u("0001"), u("B"), 1.0, 20.0, {}, 2);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        QCOMPARE(editor.setReceived(text), accepted);
        QCOMPARE(editor.header(u("已收金额")).isNull(), received.isNull());
        if (!received.isNull())
            QCOMPARE(editor.header(u("已收金额")).toDouble(), received.toDouble());
        QCOMPARE(editor.header(u("欠款金额")).toDouble(), owed.toDouble());
        QVERIFY(editor.save().saved);
        QCOMPARE(stored(tdb.db(), key).value(u("欠款金额")).toDouble(), owed.toDouble());
    }

    void numberChangeMovesTheLinesAndNeverCollides()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"));
        addLine(tdb.db(), u("0001"), u("A"), 1.0, 1.0);
        addLine(tdb.db(), u("0001"), u("B"), 1.0, 2.0, {}, 2);
        addNote(tdb.db(), u("0002"), u("已打印"), 7);
        addLine(tdb.db(), u("0002"), u("Z"), 1.0, 7.0);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));

        // 0002 belongs to another note. Moving the lines there would mix two notes, so the save is
        // refused and both lines stay under 0001.
        editor.setHeader(u("送货单号"), u("0002"));
        NoteEditor::Outcome o = editor.save();
        QVERIFY(!o.saved);
        QCOMPARE(o.refusal, NoteEditor::numberTakenText(u("0002")));
        QVERIFY(o.refusal.contains(u("0002")));
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001'")).toInt(), 2);

        // A number made up of blanks counts as empty.
        editor.setHeader(u("送货单号"), u("  "));
        QCOMPARE(editor.save().refusal, NoteEditor::emptyNumberText());

        // A typed number another workstation is printing: its paper would be refused after the fact.
        tdb->execute(u("UPDATE 销货单位 SET 是否生成单号 = ") + tdb->boolLiteral(true));
        auto other = tdb.openSecond();
        // The other connection holds a claim on the number, though no note with it is stored yet.
        // A search of the stored notes alone would therefore find it free.
        const NoteNumbering::Claim printing = NoteNumbering(*other).claim(u("0001A"));
        QVERIFY(printing.claimed());
        editor.setHeader(u("送货单号"), u("0001a"));
        // The claim is for 0001A and the typed number is 0001a, so the check ignores case. The
        // message repeats the number as typed and names the machine holding it, which is this one.
        QCOMPARE(editor.save().refusal, NoteNumbering::heldNumberText(u("0001a"), QSysInfo::machineHostName()));
        QCOMPARE(stored(tdb.db(), key).value(u("送货单号")).toString(), u("0001"));
        // The claim has to be returned first, or the save under 0001A below would be refused as
        // well.
        QVERIFY(NoteNumbering(*other).giveBack(printing));

        editor.setHeader(u("送货单号"), u("0001A"));
        editor.lines()->setValue(0, u("数量"), 5.0);
        o = editor.save();
        QVERIFY(o.saved);
        QCOMPARE(stored(tdb.db(), key).value(u("送货单号")).toString(), u("0001A"));
        // Both lines follow the header to the new number, the edited one and the untouched one.
        // None is left under 0001, and the line of 0002 is not touched.
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001A'")).toInt(), 2);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001'")).toInt(), 0);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp WHERE 送货单号 = '0002'")).toInt(), 1);
        // The editor now goes by the new number, so the next save looks for the lines in the right
        // place.
        QCOMPARE(editor.loadedNumber(), u("0001A"));
        QCOMPARE(editor.lines()->rowCount(), 2);
        // 5 × 1 + 1 × 2 = 7. This relies on row 0 being A, the line with the lower id; with B
        // first it would be 1 + 5 × 2 = 11.
        QCOMPARE(stored(tdb.db(), key).value(u("总金额")).toDouble(), 7.0);
    }

    void deliveryDateAndLineDeletion()
    {
        TestDatabase tdb;
        const qint64 key = addNote(tdb.db(), u("0001"), u("未打印"), 3);
        addLine(tdb.db(), u("0001"), u("A"), 1.0, 1.0);
        addLine(tdb.db(), u("0001"), u("B"), 1.0, 2.0, {}, 2);
        NoteEditor editor(tdb.db(), NoteEditor::allLineFields());
        QVERIFY(editor.load(key));
        editor.setDeliveryDate(QDate(2011, 3, 5));
        // Month and day are padded to two digits, in the same form as the dates already stored as
        // text.
        QCOMPARE(editor.header(u("日期")).toString(), u("2011年03月05日"));
        // One line goes at once; the header's pending change stays pending.
        QVERIFY(editor.deleteLineNow(rowOfCode(editor, u("A"))).saved);
        QCOMPARE(tdb->scalar(u("SELECT count(*) FROM shdsp")).toInt(), 1);
        QCOMPARE(stored(tdb.db(), key).value(u("日期")).toString(), u("2024年05月01日"));
        QVERIFY(editor.headerChanged());
        QVERIFY(editor.save().saved);
        const QVariantMap note = stored(tdb.db(), key);
        QCOMPARE(note.value(u("日期")).toString(), u("2011年03月05日"));
        // save() stores the day twice, as text in 日期 and as a real date in 日期2, and the two have
        // to agree.
        QCOMPARE(note.value(u("日期2")).toDate(), QDate(2011, 3, 5));
    }
};

// Runs the slots of the class. The .moc include is needed here because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestNoteEditor)
#include "tst_noteeditor.moc"
