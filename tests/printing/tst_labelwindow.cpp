/*
 * Operates the label window as a user would, with typed counts, clicks and keys, and checks what
 * reaches the preview and which messages appear. The fixture points the window at a temporary
 * layout folder and swaps the preview for a function that stores the prepared pages, while
 * ScriptedPrompter records messages. A successful print therefore adds to previews, and a refusal
 * leaves it empty and records a text. Further tests edit the layout in the designer before
 * printing again, and carry a product from the products window to the labels.
 */
#include "data/Database.h"
#include "masterdata/ProductWindow.h"
#include "printing/LabelWindow.h"
#include "report/Report.h"
#include "report/ui/ReportDesigner.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Source literals are UTF-8, so the Chinese names need this conversion to match field names and
// captions.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QVariantMap product()
{
    return {{s("商品编号"), s("6901234567892")},
            {s("名称"), s("胶带")},
            {s("规格型号"), s("48mm")},
            {s("单位"), s("卷")},
            {s("售价"), 3.5}};
}

// Counts the barcodes on the first page. A label carries one barcode, so this is also the number
// of labels; a report without pages gives 0.
int placedBarcodes(const PreparedReport& p)
{
    int n = 0;
    for (const PlacedItem& it : p.pages.value(0).items)
        n += it.kind == PlacedItem::Kind::Barcode;
    return n;
}

// Member order matters: w is built from the path in dir and is destroyed before dir and prompter.
// The prompter is not passed to the window, yet it must exist before the window raises a message.
struct Fixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    LabelWindow w{LabelSheet(ProgramLayouts(dir.path(), {}))};
    QList<PreparedReport> previews;

    Fixture()
    {
        // The previewer receives only a reference, so the pages are prepared at once and kept by
        // value for checks after the call.
        w.setPreviewer([this](const Report& r) { previews << r.prepare(); });
        w.setProduct(product());
    }
    QLineEdit* count() { return w.findChild<QLineEdit*>(s("fsedit")); }
    QPushButton* button(const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); }
};
} // namespace

class TestLabelWindow : public QObject {
    Q_OBJECT
private slots:
    // The names and captions are more than looks: the tests below find the widgets by object name,
    // and the &P in the print caption is what makes Alt+P work.
    void controls()
    {
        Fixture f;
        QCOMPARE(f.w.objectName(), s("TtmForm"));
        QCOMPARE(f.w.windowTitle(), s("打印条码"));
        QVERIFY(f.w.isModal());
        QVERIFY(f.count());
        QCOMPARE(f.button("BitBtn1")->text(), s("打印条码&P"));
        QCOMPARE(f.button("BitBtn3")->text(), s("条码设置&S"));
        QCOMPARE(f.button("BitBtn2")->text(), s("关闭 Esc"));
        auto* hint = f.w.findChild<QLabel*>(s("Label2"));
        // The window is not shown in this test. Polishing by hand applies the styling that would
        // otherwise arrive with the first show, so the palette read below is final.
        hint->ensurePolished();
        QCOMPARE(hint->text(),
                 s("   先选择要打印的商品，每页最多打印 60 个条码,\n\n 根据需要输入 1~60 数字打印条码。\n\n   "));
        QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(0xd4, 0, 0));
        QVERIFY(f.w.findChild<QLabel*>(s("spxx"))->text().contains(s("胶带")));
    }

    void printingFollowsTheCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barcodes");
        QTest::addColumn<QString>("refusal");
        // The -1 is only a filler: rows with a refusal text never compare the number of barcodes.
        QTest::newRow("empty") << "" << -1 << s("请先输入打印条码数量!");
        QTest::newRow("negative") << "-3" << -1 << LabelSheet::countInvalidMessage();
        QTest::newRow("fraction") << "2.5" << -1 << LabelSheet::countInvalidMessage();
        // Zero is accepted and still opens a preview, with no barcode on it.
        QTest::newRow("none") << "0" << 0 << QString();
        QTest::newRow("three") << "3" << 3 << QString();
        // 75 is cut to the 60 labels of a full sheet, without a message.
        QTest::newRow("a whole sheet") << "75" << 60 << QString();
    }
    void printingFollowsTheCount()
    {
        QFETCH(QString, text);
        QFETCH(int, barcodes);
        QFETCH(QString, refusal);
        Fixture f;
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        // Focus starts away from the count field, so the focus check after a refusal proves that
        // the window moved it there.
        f.button("BitBtn2")->setFocus();
        f.count()->setText(text);
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        if (refusal.isEmpty()) {
            QVERIFY(f.prompter.shown().isEmpty());
            QCOMPARE(f.previews.size(), 1);
            QCOMPARE(placedBarcodes(f.previews.first()), barcodes);
        } else {
            QCOMPARE(f.previews.size(), 0);
            QCOMPARE(f.prompter.shown().size(), 1);
            QCOMPARE(f.prompter.shown().first().title, s("信息"));
            QCOMPARE(f.prompter.lastText(), refusal);
            // The window's own focusWidget() is asked, which does not depend on the window being
            // the active one.
            QCOMPARE(f.w.focusWidget(), f.count());
        }
    }

    void theAcceleratorPrintsAndEscapeCloses()
    {
        Fixture f;
        f.w.show();
        // Exposed is not enough here: shortcuts such as Alt+P are delivered only to an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&f.w));
        f.count()->setText(s("2"));
        QTest::keyClick(f.count(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(f.previews.size(), 1); // a mnemonic clicks the button after a short animation
        QCOMPARE(placedBarcodes(f.previews.first()), 2);
        // The key goes to the count field, and the dialog still has to react to it by rejecting.
        QTest::keyClick(f.count(), Qt::Key_Escape);
        QVERIFY(!f.w.isVisible());
        QCOMPARE(f.w.result(), int(QDialog::Rejected));
    }

    void noProductIsRefused()
    {
        Fixture f;
        // An empty map means that no product is chosen. The count below is valid, so only the
        // missing product can cause the refusal.
        f.w.setProduct({});
        f.count()->setText(s("5"));
        QVERIFY(!f.w.printLabels());
        QCOMPARE(f.prompter.lastText(), LabelSheet::noProductMessage());
        QVERIFY(f.previews.isEmpty());
    }

    void aBrokenLayoutFileIsNamed()
    {
        Fixture f;
        // Built with the same folders as the window's own layouts, so it leads to the file the
        // window will read.
        const ProgramLayouts layouts(f.dir.path(), {});
        QVERIFY(QDir().mkpath(layouts.folder()));
        QFile file(layouts.filePath(ProgramLayouts::labelSheet()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is well-formed JSON but an array, so the refusal must come from checking the
        // content and not just from a parse error.
        file.write("[]");
        file.close();
        f.count()->setText(s("1"));
        QVERIFY(!f.w.printLabels());
        QVERIFY2(f.prompter.lastText().contains(QDir::toNativeSeparators(file.fileName())),
                 qPrintable(f.prompter.lastText()));
        QVERIFY(f.previews.isEmpty());
        // The designer refuses the same file and is not created, so a broken layout cannot be
        // opened and saved over from here.
        QVERIFY(!f.w.editLayout());
        QVERIFY(!f.w.designer());
    }

    void theDesignerKnowsTheProductFieldsBeforeAProductIsChosen()
    {
        Fixture f;
        f.w.setProduct({});
        QVERIFY(f.w.editLayout());
        QVERIFY(f.w.designer());
        QCOMPARE(f.w.designer()->warnings(), QStringList());
        // 库存 does not occur in product(), and no product is set anyway, so the field list must
        // come from somewhere other than the current row.
        QVERIFY(f.w.designer()->editedReport().source(s("tmbdst"))->fields().contains(s("库存")));
        f.w.designer()->close();
    }

    // "条码设置&S": the designer on the label file, with the product's fields; saving writes the file.
    void theDesignerSavesTheLabelFile()
    {
        Fixture f;
        f.w.show();
        // The click returns while the designer is open, so the window has to open it without a
        // blocking event loop.
        QTest::mouseClick(f.button("BitBtn3"), Qt::LeftButton);
        ReportDesigner* d = f.w.designer();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);
        QVERIFY(d->warnings().isEmpty()); // every tmbdst field the labels use is known
        Layout l = d->layout();
        // The bracketed part is replaced by the field and the rest is printed as it stands, giving
        // 胶带（特价） for the fixture's product.
        l.findObject(s("mc1"))->text = s("[tmbdst.\"名称\"]（特价）");
        d->setLayout(l);
        QVERIFY(d->save());
        d->close();
        // The designer may go away only after events are processed, so the check is repeated until
        // the pointer is null.
        QTRY_VERIFY(!f.w.designer());

        f.count()->setText(s("1"));
        // The window is not told about the change; printing has to use the layout just saved.
        QVERIFY(f.w.printLabels());
        QCOMPARE(f.previews.first().pages.first().textsOf(s("mc1")), QStringList{s("胶带（特价）")});
    }

    // The products window hands its selected product to the label window's opener.
    void productsWindowOpensTheLabelsForTheSelectedProduct()
    {
        TestDatabase t;
        t->execute(
            s("INSERT INTO sp (商品编号, 名称, 单位, 售价) VALUES ('A1', '甲', '盒', 10), ('B2', '乙', '支', 2.5)"));
        ScriptedPrompter prompter;
        ProductWindow products(t.db(), t.folder());
        QList<QVariantMap> opened;
        products.setBarcodeOpener([&](const QVariantMap& p) { opened << p; });
        products.show();
        QVERIFY(QTest::qWaitForWindowExposed(&products));
        QTableView* view = products.grid()->view();
        const int codeColumn = ProductList::fields().indexOf(s("商品编号"));
        // The second row is chosen so that a window which always handed over its first product
        // would fail.
        view->setCurrentIndex(view->model()->index(1, codeColumn));
        QTest::mouseClick(products.findChild<QPushButton*>(s("BitBtn10")), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().value(s("商品编号")).toString(), s("B2"));
        QCOMPARE(opened.first().value(s("售价")).toDouble(), 2.5);

        // And those fields print on the labels.
        QTemporaryDir dir;
        LabelWindow w(LabelSheet(ProgramLayouts(dir.path(), {})));
        QList<PreparedReport> previews;
        w.setPreviewer([&](const Report& r) { previews << r.prepare(); });
        w.setProduct(opened.first());
        w.findChild<QLineEdit*>(s("fsedit"))->setText(s("1"));
        QVERIFY(w.printLabels());
        // This product has no 规格型号, so the label shows the bare name without a trailing blank.
        QCOMPARE(previews.first().pages.first().textsOf(s("mc1")), QStringList{s("乙")});
        QCOMPARE(previews.first().pages.first().itemsNamed(s("barcode1")).value(0)->barcodeValue, s("B2"));
        QVERIFY2(previews.first().warnings.isEmpty(), qPrintable(previews.first().warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestLabelWindow)
#include "tst_labelwindow.moc"
