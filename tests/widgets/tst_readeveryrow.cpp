#include "widgets/ReadEveryRow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>

using namespace ostrel;

namespace {

// A list of `total` rows that gives `page` more on each fetchMore().
class PagedModel : public QStandardItemModel {
public:
    PagedModel(int total, int page) : m_total(total), m_page(page) { setColumnCount(1); }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && rowCount() < m_total; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent))
            return;
        const int n = qMin(m_page, m_total - rowCount());
        for (int i = 0; i < n; ++i)
            appendRow(new QStandardItem(QString::number(rowCount())));
    }

private:
    int m_total;
    int m_page;
};

} // namespace

class TestReadEveryRow : public QObject {
    Q_OBJECT
private slots:
    // A quick read takes every page and shows nothing.
    void aQuickReadTakesEveryPage()
    {
        QWidget window;
        PagedModel model(1234, 500);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 500);
        QVERIFY(readEveryRow(&window, model));
        QCOMPARE(model.rowCount(), 1234);
        QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("readProgress")));
    }

    // A long read says how far it is, and stopping it says so to the caller (which then
    // exports nothing) and reads no further.
    void aLongReadShowsProgressAndCanBeStopped()
    {
        QWidget window;
        window.show();
        int pages = 0, seenRows = -1;
        QString seenText;
        const bool done = readEveryRow(
            &window,
            [&] {
                if (pages == 100)
                    return false;
                ++pages;
                QThread::msleep(60);
                if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("readProgress"))) {
                    if (seenRows < 0) {
                        seenRows = pages * 500;
                        seenText = progress->findChild<QLabel*>()->text();
                        progress->cancel();
                    }
                }
                return true;
            },
            [&] { return pages * 500; });
        QVERIFY(!done);
        QVERIFY2(pages < 100, qPrintable(QString::number(pages)));
        QVERIFY2(seenText.contains(QStringLiteral("已读取")), qPrintable(seenText));
    }
};

QTEST_MAIN(TestReadEveryRow)
#include "tst_readeveryrow.moc"
