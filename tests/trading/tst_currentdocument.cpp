// The current document of the trading windows, without a window: what it is
// given, what it writes and what it reads again when another workstation acts.
#include "core/Rights.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "support/TestDatabase.h"
#include "trading/CurrentDocument.h"
#include "widgets/DateBox.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

// Lets a pointer to a kind travel through QVariant, which the test data columns and QFETCH need.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(const ostrel::DocumentKind*)

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

Session user(const QString& right = Right::Operate)
{
    Session s;
    s.storedName = u("张三");
    s.right = right;
    return s;
}

const QList<const DocumentKind*> Kinds{&DocumentKind::purchase(), &DocumentKind::returns(), &DocumentKind::order()};

// The price column is the one name here that depends on the kind.
QStringList fieldsOf(const DocumentKind& kind)
{
    return {u("商品编号"), u("名称"), u("单位"), u("数量"), kind.priceField, u("折扣"), u("金额"), u("备注")};
}

// A document with one line of A1 × 2, stored.
QString stored(CurrentDocument& doc)
{
    // Party 甲 and quantity 2 are the values later tests look for to prove that a refused write
    // left the stored rows alone.
    doc.setParty(u("甲"));
    doc.lines()->appendLine({{u("商品编号"), u("A1")}, {u("数量"), 2}});
    const DocumentResult r = doc.save();
    if (!r.done)
        qFatal("not saved: %s", qPrintable(r.message));
    return r.number;
}

// The table name is put into the text because SQL cannot bind identifiers; the number is bound.
int count(Database& db, const QString& table, const QString& number)
{
    return db.scalar(u("SELECT count(*) FROM %1 WHERE 单据编号 = :n").arg(table), {{u("n"), number}}).toInt();
}
} // namespace

// Qt Test runs the private slots as tests and feeds each from the slot of the same name ending in
// _data, if there is one. Each test makes its own TestDatabase, so none relies on documents
// another has stored.
class TestCurrentDocument : public QObject {
    Q_OBJECT
private slots:
    void todayIsAskedWhenADocumentIsMade_data();
    void todayIsAskedWhenADocumentIsMade();
    void unreadableOrEmptiedDateIsRefused_data();
    void unreadableOrEmptiedDateIsRefused();
    void deletingANewDocumentDropsTheTyping();
    void nothingIsPostedWithoutLines_data();
    void nothingIsPostedWithoutLines();
    void anotherWorkstationsChangeIsReadAgain_data();
    void anotherWorkstationsChangeIsReadAgain();
    void failedWriteSaysWhy();
};

void TestCurrentDocument::todayIsAskedWhenADocumentIsMade_data()
{
    QTest::addColumn<const DocumentKind*>("kind");
    for (const DocumentKind* k : Kinds)
        QTest::newRow(qPrintable(k->prefix)) << k;
}

void TestCurrentDocument::todayIsAskedWhenADocumentIsMade()
{
    QFETCH(const DocumentKind*, kind);
    TestDatabase t;
    QDate today(2026, 5, 31);
    CurrentDocument doc(t.db(), user(), *kind, fieldsOf(*kind));
    // The lambda captures `today` by reference, so assigning to the variable later moves the
    // document's day without setting the clock again.
    doc.setClock([&today] { return today; });
    QCOMPARE(doc.header().date, QDate(2026, 5, 31));
    QCOMPARE(doc.shownNumber(), kind->prefix + u("2026050001"));

    // Midnight passes while the new document waits: it is made on the day it is stored.
    doc.setParty(u("甲"));
    today = QDate(2026, 6, 1);
    // The number carries year and month before its last four digits: 2026050001 on 31 May turns
    // into 2026060001 on 1 June. The shown number has to follow the clock until the document is
    // stored.
    QCOMPARE(doc.shownNumber(), kind->prefix + u("2026060001"));
    const DocumentResult r = doc.save();
    QVERIFY2(r.done, qPrintable(r.message));
    QCOMPARE(r.number, kind->prefix + u("2026060001"));
    QCOMPARE(doc.header().date, QDate(2026, 6, 1));

    // A copy and a new document made the next day carry that day.
    today = QDate(2026, 6, 2);
    // copy() leaves `doc` standing on the copy, so the header read next is the copy's and no
    // longer the one stored on 1 June.
    const DocumentResult copy = doc.copy();
    QVERIFY2(copy.done, qPrintable(copy.message));
    QCOMPARE(doc.header().date, QDate(2026, 6, 2));
    doc.startNew();
    QCOMPARE(doc.header().date, QDate(2026, 6, 2));

    // A date the user typed is kept.
    doc.setDateText(u("2026-05-20"));
    doc.setParty(u("乙"));
    QVERIFY(doc.save().done);
    // The clock still says 2 June, so 20 May can only come from the typed text.
    QCOMPARE(doc.header().date, QDate(2026, 5, 20));
}

void TestCurrentDocument::unreadableOrEmptiedDateIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("unreadable") << u("2026-13-45") << DateBox::unreadableText(u("2026-13-45"));
    QTest::newRow("words") << u("下周一") << DateBox::unreadableText(u("下周一"));
    // Two blanks count as an emptied date, not an unreadable one, and expect the other message.
    QTest::newRow("emptied") << u("  ") << CurrentDocument::emptyDateText();
}

void TestCurrentDocument::unreadableOrEmptiedDateIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    TestDatabase t;
    const DocumentKind& kind = DocumentKind::purchase();
    CurrentDocument doc(t.db(), user(), kind, fieldsOf(kind));
    doc.setClock([] { return QDate(2026, 5, 14); });
    const QString number = stored(doc);

    doc.setDateText(typed);
    // The party changes along with the date, to show that the refusal holds back the whole header
    // and not the date alone.
    doc.setParty(u("乙"));
    const DocumentResult r = doc.save();
    QVERIFY(!r.done);
    QCOMPARE(r.message, refusal);
    // Nothing written: the stored date and party stay.
    QCOMPARE(t->scalar(u("SELECT 日期 FROM purm WHERE 单据编号 = :n"), {{u("n"), number}}).toString().left(10),
             u("2026-05-14"));
    QCOMPARE(t->scalar(u("SELECT 供应商 FROM purm WHERE 单据编号 = :n"), {{u("n"), number}}).toString(), u("甲"));

    // Nor is a new document stored with it.
    doc.startNew();
    doc.setParty(u("丙"));
    doc.setDateText(typed);
    // This time the write goes through writePending() instead of save(). The count stays at 1, the
    // document made by stored().
    QVERIFY(!doc.writePending().done);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM purm")).toInt(), 1);
}

void TestCurrentDocument::deletingANewDocumentDropsTheTyping()
{
    TestDatabase t;
    const DocumentKind& kind = DocumentKind::returns();
    CurrentDocument doc(t.db(), user(), kind, fieldsOf(kind));
    const QString next = doc.shownNumber();
    doc.setParty(u("客户甲"));
    doc.lines()->appendLine({{u("商品编号"), u("A1")}, {u("数量"), 1}});
    // Removing succeeds although nothing was stored: for a new document it clears party and lines
    // and leaves both tables empty.
    QVERIFY(doc.remove().done);
    QVERIFY(doc.isNew());
    QVERIFY(!doc.isChanged());
    QCOMPARE(doc.lines()->rowCount(), 0);
    QCOMPARE(doc.header().party, QString());
    QCOMPARE(t->scalar(u("SELECT count(*) FROM thm")).toInt(), 0);
    QCOMPARE(t->scalar(u("SELECT count(*) FROM thd")).toInt(), 0);
    QCOMPARE(doc.shownNumber(), next); // no number claimed
}

void TestCurrentDocument::nothingIsPostedWithoutLines_data()
{
    // Same rows as the date test, one per kind, named by its prefix.
    todayIsAskedWhenADocumentIsMade_data();
}

void TestCurrentDocument::nothingIsPostedWithoutLines()
{
    QFETCH(const DocumentKind*, kind);
    TestDatabase t;
    CurrentDocument doc(t.db(), user(), *kind, fieldsOf(*kind));
    // The blank document the window opens with.
    DocumentResult r = doc.post();
    QVERIFY(!r.done);
    QCOMPARE(r.message, TradingDocuments::noLinesText(*kind));
    QCOMPARE(t->scalar(u("SELECT count(*) FROM %1").arg(kind->headerTable)).toInt(), 0);

    // A stored header whose only line is empty.
    doc.setParty(u("甲"));
    doc.lines()->appendLine();
    r = doc.post();
    QVERIFY(!r.done);
    QCOMPARE(r.message, TradingDocuments::noLinesText(*kind));
    // save() accepts a document without a filled line; only posting is refused. From here
    // doc.number() names a stored header for the checks below.
    QVERIFY(doc.save().done);
    QCOMPARE(count(t.db(), kind->lineTable, doc.number()), 0); // the empty line is not stored
    r = doc.post();
    QVERIFY(!r.done);
    QCOMPARE(doc.state(), QString());
    // The store refuses it too, whoever asks.
    r = doc.documents().post(doc.number());
    QVERIFY(!r.done);
    QCOMPARE(r.message, TradingDocuments::noLinesText(*kind));
    // Read from the table itself, so the check does not rest on what doc.state() reports.
    QCOMPARE(t->scalar(u("SELECT 状态 FROM %1 WHERE 单据编号 = :n").arg(kind->headerTable), {{u("n"), doc.number()}})
                 .toString(),
             QString());
}

void TestCurrentDocument::anotherWorkstationsChangeIsReadAgain_data()
{
    QTest::addColumn<const DocumentKind*>("kind");
    QTest::addColumn<bool>("deleted");
    for (const DocumentKind* k : Kinds) {
        QTest::newRow(qPrintable(k->prefix + u(" done"))) << k << false;
        QTest::newRow(qPrintable(k->prefix + u(" deleted"))) << k << true;
    }
}

// Plays out a conflict: this document holds an unsaved party while a second connection deletes or
// posts the same number. The write must fail, storedChange() must tell which of the two happened,
// and the edits must survive until dropEdits().
void TestCurrentDocument::anotherWorkstationsChangeIsReadAgain()
{
    QFETCH(const DocumentKind*, kind);
    QFETCH(bool, deleted);
    TestDatabase t;
    CurrentDocument doc(t.db(), user(), *kind, fieldsOf(*kind));
    const QString number = stored(doc);
    doc.setParty(u("乙")); // edits held here

    auto other = t.openSecond();
    TradingDocuments there(*other, user(Right::Manage), *kind);
    QVERIFY(deleted ? there.remove(number).done : there.post(number).done);

    const DocumentResult r = doc.writePending();
    QVERIFY(!r.done);
    // The spy is attached after the refused write, so the single signal counted for a posted
    // document comes from storedChange() picking up the new state.
    QSignalSpy state(&doc, &CurrentDocument::stateChanged);
    const CurrentDocument::StoredChange change = doc.storedChange();
    QCOMPARE(change, deleted ? CurrentDocument::StoredChange::Deleted : CurrentDocument::StoredChange::Done);
    if (!deleted) {
        QCOMPARE(doc.state(), kind->doneState);
        QCOMPARE(state.size(), 1);
    }
    const QString said = CurrentDocument::storedChangeText(*kind, change, number);
    // An order is reported as approved (审核), the other kinds as posted (过账), though the other
    // workstation used the same post() call for all of them.
    QVERIFY2(said.startsWith(deleted                                ? u("单据已被其他工作站删除")
                             : kind->id == DocumentKind::Id::Order ? u("单据已被其他工作站审核")
                                                                   : u("单据已被其他工作站过账")),
             qPrintable(said));
    QVERIFY(said.contains(number));
    QVERIFY(doc.isChanged()); // the edits stay until dropped

    doc.dropEdits();
    QVERIFY(!doc.isChanged());
    // With the edits dropped, writePending() succeeds. After a deletion the object is a new
    // document; after a posting it keeps its number and shows the stored party 甲 again.
    QVERIFY(doc.writePending().done);
    if (deleted) {
        QVERIFY(doc.isNew());
    } else {
        QCOMPARE(doc.number(), number);
        QCOMPARE(doc.header().party, u("甲"));
    }
    // Searching by party and not by number also catches 乙 if it was written under some other
    // number.
    QCOMPARE(t->scalar(u("SELECT count(*) FROM %1 WHERE %2 = :p").arg(kind->headerTable, kind->partyField),
                       {{u("p"), u("乙")}})
                 .toInt(),
             0);
}

void TestCurrentDocument::failedWriteSaysWhy()
{
    TestDatabase t;
    const DocumentKind& kind = DocumentKind::purchase();
    CurrentDocument doc(t.db(), user(), kind, fieldsOf(kind));
    const QString number = stored(doc);
    doc.lines()->setValue(0, u("数量"), 5);
    // With the line table renamed away, the save fails inside the database instead of being
    // refused beforehand. The name is put back before the checks because the last query reads the
    // table: it must still find 2, not the 5 typed above.
    t->execute(u("ALTER TABLE purd RENAME TO purd_away"));
    const DocumentResult r = doc.save();
    t->execute(u("ALTER TABLE purd_away RENAME TO purd"));
    QVERIFY(!r.done);
    QVERIFY2(r.message.startsWith(CurrentDocument::saveFailedText() + u("\n")), qPrintable(r.message));
    // The message is the fixed text, a line break and the reason. Being longer than the text plus
    // one character proves that the reason is not empty.
    QVERIFY(r.message.size() > CurrentDocument::saveFailedText().size() + 1); // with the reason
    QVERIFY(doc.isChanged()); // the typing stays on screen
    QCOMPARE(t->scalar(u("SELECT 数量 FROM purd WHERE 单据编号 = :n"), {{u("n"), number}}).toDouble(), 2.0);
}

QTEST_MAIN(TestCurrentDocument)
#include "tst_currentdocument.moc"
