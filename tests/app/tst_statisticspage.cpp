/*
 * Drives a real main window over a temporary database to check the statistics page: its captions,
 * which rights open which tile, and the summary window it shares with the flow chart. A fixture
 * signs a user in with a chosen right and brings the page up. Clicks go through one helper that
 * reports the modal window they raise. One table of expected tiles feeds both the caption check
 * and the rows of the rights check, so a change to the page's tiles has to be matched there.
 */
#include "app/MainWindow.h"
#include "app/SignIn.h"
#include "app/StatisticsPage.h"
#include "data/Database.h"
#include "reports/summary/SummaryTable.h"
#include "reports/summary/SummaryWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Adds user U with the given right and no password column, then signs in with an empty password.
// The name is fixed, so each call expects a database that has no such user yet.
Session sessionWithRight(Database& db, const QString& right)
{
    db.insert(u("usertable"), {{u("用户"), u("U")}, {u("权限"), right}}, u("rid"));
    return SignIn(db).attempt(u("U"), QString()).session;
}

// Member order matters: the window is built from the database and folder of t, so t must be
// declared first, which also makes it outlive the window.
struct Fixture {
    TestDatabase t;
    ScriptedPrompter prompter;
    MainWindow window;
    explicit Fixture(const QString& right = u("管理")) : window(t.db(), DataLocation(t.folder()))
    {
        window.startSession(sessionWithRight(t.db(), right));
        window.show();
        window.pages()->setCurrentIndex(MainWindow::StatisticsPage);
    }
    StatisticsTile* tile(const QString& name) const { return window.findChild<ostrel::StatisticsPage*>()->tile(name); }
    // Clicks, and tells which modal window came up (closed at once) and on which kind.
    std::pair<QString, QString> openFrom(QAbstractButton* b) const
    {
        std::pair<QString, QString> shown;
        // Queued before the click because a modal window runs its own event loop inside click().
        // The callback gets its turn in that loop, and closing the window there lets click()
        // return.
        QTimer::singleShot(0, [&shown] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown.first = m->objectName();
                // The label is optional: without it the second string stays empty while the first
                // still names the window.
                if (auto* kind = m->findChild<QLabel*>(u("Ptype")))
                    shown.second = kind->text();
                m->close();
            }
        });
        b->click();
        return shown;
    }
};

struct Tile {
    const char* name;
    const char* caption;
    bool guarded;     // 管理 or 财务 only
    const char* kind; // the summary window's kind; nullptr: another window
};

// Order and line breaks count, since the captions are compared with the page's as one list.
const Tile Tiles[] = {
    {"summaryCustomerMonth", "送货汇总表\n(客户/月份)", true, "送货统计报表(客户、月份)"},
    {"customerStatement", "客户对账单", true, "送货对账单"},
    {"summaryCustomer", "送货汇总表(客户)", true, "送货统计报表(客户)"},
    {"summaryPlateMonth", "送货汇总表\n(车牌/月份)", true, "送货统计报表(车牌、月份)"},
    {"summaryPlate", "送货汇总表(车牌)", true, "送货统计报表(车牌)"},
    {"summarySalesperson", "送货汇总表\n(业务员)", true, "送货统计报表(业务员)"},
    {"summarySalespersonMonth", "送货汇总表\n(业务员/月份)", true, "送货统计报表(业务员、月份)"},
    {"summaryMonth", "送货汇总表(月份)", true, "送货统计报表(月份)"},
    {"summaryProduct", "送货汇总表\n(产品)", true, "送货统计报表(产品)"},
    {"profit", "利润统计", true, nullptr},
    {"receivables", "客户账款统计", true, nullptr},
    {"stockAlarm", "库存报警查询", false, nullptr},
    {"stockCard", "库存明细账", true, nullptr},
    {"purchaseStatement", "进货对账单", false, nullptr},
    {"returnsStatement", "退货对账单", false, nullptr},
};

} // namespace

class TestStatisticsPage : public QObject {
    Q_OBJECT
private slots:
    void captionsInOrder()
    {
        Fixture f;
        QStringList captions, expected;
        for (StatisticsTile* t : f.window.findChild<ostrel::StatisticsPage*>()->tiles())
            captions << t->text();
        for (const Tile& t : Tiles)
            expected << u(t.caption);
        QCOMPARE(captions, expected);
    }

    void captionsOpenTheirReportByRight_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("kind");
        // Four rights times fifteen tiles give 60 rows; the empty string stands for a user with no
        // right set.
        for (const QString right : {u("管理"), u("财务"), u("操作"), QString()}) {
            for (const Tile& t : Tiles) {
                // With 操作, profit is guarded and so refused, while stockAlarm is unguarded and
                // opens.
                const bool refused = t.guarded && right != u("管理") && right != u("财务");
                QTest::addRow("%s %s", t.name, right.isEmpty() ? "无" : qPrintable(right))
                    << u(t.name) << right << refused << (t.kind ? u(t.kind) : QString());
            }
        }
    }
    void captionsOpenTheirReportByRight()
    {
        QFETCH(QString, tile);
        QFETCH(QString, right);
        QFETCH(bool, refused);
        QFETCH(QString, kind);
        Fixture f(right);
        const auto [form, shownKind] = f.openFrom(f.tile(tile));
        // Prompts with other icons are left out, so they don't count as refusals.
        QList<ScriptedPrompter::Shown> refusals;
        for (const auto& s : f.prompter.shown())
            if (s.icon == Prompter::Icon::Warning)
                refusals << s;
        if (refused) {
            QCOMPARE(refusals.size(), 1);
            QCOMPARE(refusals[0].title, u("信息"));
            QCOMPARE(refusals[0].text, u("您没有权限使用此功能！"));
            QVERIFY(form.isEmpty());
            return;
        }
        QVERIFY(refusals.isEmpty());
        // Rows with an empty kind check just that no warning came up.
        if (!kind.isEmpty()) {
            QCOMPARE(form, u("Ttj_Form"));
            QCOMPARE(shownKind, kind);
        }
        // Closes windows still visible after the click, so they don't linger into the next row.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f.window && w->isVisible())
                w->close();
    }

    // The flow chart's statement spot opens the same window, on the statement, with the filter texts it kept.
    void flowChartOpensTheStatement()
    {
        Fixture f;
        // Creates the summary window on another kind first, so the later checks can tell a switch
        // to the statement from a fresh window.
        f.openFrom(f.tile(u("summaryMonth")));
        auto* summary = f.window.findChild<SummaryWindow*>();
        QVERIFY(summary);
        summary->findChild<QLineEdit*>(u("khedit"))->setText(u("张"));
        f.window.pages()->setCurrentIndex(MainWindow::FlowPage);
        const auto [form, kind] = f.openFrom(f.window.findChild<QAbstractButton*>(u("SpeedButton7")));
        QCOMPARE(form, u("Ttj_Form"));
        QCOMPARE(kind, u("送货对账单"));
        // Still a single instance, so the flow chart reused the window whose customer filter was
        // set above.
        QCOMPARE(f.window.findChildren<SummaryWindow*>().size(), 1);
        QCOMPARE(summary->filters().customer, u("张"));
        QCOMPARE(summary->table()->statement().kind, SummaryKind::Statement);
    }
};

QTEST_MAIN(TestStatisticsPage)
#include "tst_statisticspage.moc"
