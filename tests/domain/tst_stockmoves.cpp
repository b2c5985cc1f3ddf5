#include "core/NoteStatus.h"
#include "data/Database.h"
#include "domain/StockMoves.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
void addProduct(Database& db, const QString& code, const QVariant& stock)
{
    db.insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), code}, {QStringLiteral("库存"), stock}},
              QStringLiteral("编号"));
}
void addLine(Database& db, const QString& table, const QVariantMap& values)
{
    db.insert(table, values, table == QLatin1String("shdsp") ? QStringLiteral("spid") : QStringLiteral("id"));
}
QVariantMap line(const QString& code, const QVariant& quantity, const QVariant& loose = {},
                 const QVariant& perUnit = {})
{
    return {{QStringLiteral("商品编号"), code},
            {QStringLiteral("数量"), quantity},
            {QStringLiteral("散数"), loose},
            {QStringLiteral("单位数量"), perUnit}};
}
double stockOf(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{QStringLiteral("c"), code}})
        .toDouble();
}

// Products A (库存 100) and B (库存 empty); a saved note N1 with three lines and
// the same lines as customer 甲's working lines, plus one working line with no quantity.
struct Fixture {
    TestDatabase t;
    Fixture()
    {
        addProduct(t.db(), QStringLiteral("A"), 100.0);
        addProduct(t.db(), QStringLiteral("B"), QVariant());
        const QList<QVariantMap> lines{line(QStringLiteral("A"), 4.0, 3.0, 12.0),
                                       line(QStringLiteral("B"), QVariant(), 6.0, 4.0), line(QStringLiteral("A"), 1.0)};
        for (QVariantMap l : lines) {
            l.insert(QStringLiteral("送货单号"), QStringLiteral("N1"));
            addLine(t.db(), QStringLiteral("shdsp"), l);
            l.remove(QStringLiteral("送货单号"));
            l.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
            addLine(t.db(), QStringLiteral("cust_sp"), l);
        }
        QVariantMap none = line(QStringLiteral("A"), 0.0, 0.0, 12.0);
        none.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
        addLine(t.db(), QStringLiteral("cust_sp"), none);
    }
};
} // namespace

class TestStockMoves : public QObject {
    Q_OBJECT
private slots:
    void linesAddUpPerProduct()
    {
        const QList<StockLine> lines{{QStringLiteral("A"), 4.0, 3.0, 12.0, {}},
                                     {QStringLiteral("B"), std::nullopt, std::nullopt, 12.0, {}},
                                     {QStringLiteral("C"), std::nullopt, 6.0, 4.0, {}},
                                     {QStringLiteral("A"), 1.0, std::nullopt, std::nullopt, {}}};
        const auto sums = StockMoves::perProduct(lines);
        QCOMPARE(sums.size(), 2); // B moves nothing
        QCOMPARE(sums[0], (QPair<QString, double>{QStringLiteral("A"), 5.25}));
        QCOMPARE(sums[1], (QPair<QString, double>{QStringLiteral("C"), 1.5}));
    }

    void everyRoadOutComesBackWhole_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("direct print") << "direct";
        QTest::newRow("preview print") << "preview";
        QTest::newRow("saved note printed later") << "saved";
    }
    void everyRoadOutComesBackWhole()
    {
        // 4 + 3/12 and 1 of A, 6/4 of B: out by any road, back by voiding, to the cent.
        QFETCH(QString, road);
        Fixture f;
        StockMoves moves(f.t.db());
        if (road == QLatin1String("direct"))
            moves.outForDirectPrint(QStringLiteral("甲"));
        else if (road == QLatin1String("preview"))
            moves.outForPreviewPrint(QStringLiteral("甲"));
        else
            moves.forStatusChange(QStringLiteral("N1"), NoteStatus::Unprinted, NoteStatus::Printed);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0 - 5.25);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("B")), -1.5);

        moves.forStatusChange(QStringLiteral("N1"), NoteStatus::Printed, NoteStatus::Void);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("B")), 0.0);
    }

    void statusChangesMoveOnlyAcrossTheLine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("stockA");
        QTest::newRow("printed → signed back") << NoteStatus::Printed << NoteStatus::SignedBack << 100.0;
        QTest::newRow("unprinted → void") << NoteStatus::Unprinted << NoteStatus::Void << 100.0;
        QTest::newRow("void → unprinted") << NoteStatus::Void << NoteStatus::Unprinted << 100.0;
        QTest::newRow("void → paid") << NoteStatus::Void << NoteStatus::Paid << 100.0 - 5.25;
        QTest::newRow("sent out → unprinted") << NoteStatus::SentOut << NoteStatus::Unprinted << 100.0 + 5.25;
    }
    void statusChangesMoveOnlyAcrossTheLine()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, stockA);
        Fixture f;
        StockMoves(f.t.db()).forStatusChange(QStringLiteral("N1"), from, to);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), stockA);
    }

    void previewPrintDeliversOnOrders()
    {
        Fixture f;
        f.t->execute(QStringLiteral("DELETE FROM cust_sp"));
        f.t->insert(QStringLiteral("ddd"),
                    {{QStringLiteral("单据编号"), QStringLiteral("DD1")},
                     {QStringLiteral("商品编号"), QStringLiteral("A")},
                     {QStringLiteral("数量"), 10.0}},
                    QStringLiteral("ID"));
        for (const double q : {2.0, 1.0}) {
            QVariantMap l = line(QStringLiteral("A"), q, 6.0, 12.0);
            l.insert(QStringLiteral("客户名称"), QStringLiteral("甲"));
            l.insert(QStringLiteral("单据编号"), QStringLiteral("DD1"));
            addLine(f.t.db(), QStringLiteral("cust_sp"), l);
        }
        StockMoves(f.t.db()).outForPreviewPrint(QStringLiteral("甲"));
        // The order counts what was delivered in units; stock counts the loose pieces too.
        const QVariantMap order = f.t->rows(QStringLiteral("SELECT 送货数量, 剩余数量 FROM ddd")).value(0);
        QCOMPARE(order.value(QStringLiteral("送货数量")).toDouble(), 3.0);
        QCOMPARE(order.value(QStringLiteral("剩余数量")).toDouble(), 7.0);
        QCOMPARE(stockOf(f.t.db(), QStringLiteral("A")), 100.0 - 4.0);
    }
};

QTEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
