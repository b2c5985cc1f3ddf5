// Opens each window on a small demo data set and writes it as a PNG, so the
// look can be reviewed without a desktop:
//   QT_QPA_PLATFORM=offscreen ostrel-screenshots [OUTDIR]     (--help for the options)
#include "DemoData.h"
#include "app/AppLook.h"
#include "app/Application.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/NotesWindow.h"
#include "app/SettingsWindow.h"
#include "app/SignIn.h"
#include "app/UserWindow.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "domain/DocumentKind.h"
#include "domain/TradingDocuments.h"
#include "entry/OrderPickWindow.h"
#include "entry/ProductPickWindow.h"
#include "maintenance/BackupChooser.h"
#include "maintenance/BackupWindow.h"
#include "maintenance/DataBackup.h"
#include "maintenance/RestoreWindow.h"
#include "maintenance/InterfaceLabelsWindow.h"
#include "masterdata/CustomerListWindow.h"
#include "masterdata/NewCustomerDialog.h"
#include "masterdata/PriceChooserWindow.h"
#include "masterdata/ProductWindow.h"
#include "masterdata/SupplierWindow.h"
#include "printing/FormatWindow.h"
#include "printing/LabelWindow.h"
#include "printing/PrinterSettingsDialog.h"
#include "records/BatchWindow.h"
#include "records/NoteEditWindow.h"
#include "report/ReportOutput.h"
#include "report/ui/ReportPreview.h"
#include "reports/statements/StatementPrint.h"
#include "reports/statements/StatementWindow.h"
#include "reports/summary/StatementColumnsWindow.h"
#include "reports/summary/SummaryWindow.h"
#include "trading/DocumentPrint.h"
#include "reports/accounts/ProfitWindow.h"
#include "reports/accounts/ReceivablesWindow.h"
#include "reports/accounts/StockAlarmWindow.h"
#include "trading/DocumentWindow.h"
#include "trading/OrderProductPicker.h"
#include "trading/PaymentWindow.h"
#include "trading/ProductTickWindow.h"
#include "widgets/ColumnChoiceDialog.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace ostrel;

namespace {
// One pass can post new events, such as a layout that asks for a repaint, so several passes run
// before a window is grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Until the reads the window runs beside it have come in (its busy marks are gone).
void waitForReads(QWidget* w)
{
    // A busy mark counts only while it is visible; a label that exists but is hidden means the
    // read is done. Since isVisible() is false for a child of a hidden window, the window has to
    // be shown before the wait, or the wait ends at once.
    const auto busy = [w] {
        for (const QLabel* mark : w->findChildren<QLabel*>())
            if ((mark->objectName() == QLatin1String("working") || mark->objectName() == QLatin1String("searching"))
                && mark->isVisible())
                return true;
        return false;
    };
    // The wait is bounded: after 30 seconds the loop gives up and the caller goes on with the
    // window as it stands, without reporting a failure.
    QElapsedTimer waited;
    waited.start();
    // The labels are searched again on each round, because handling events is what lets finished
    // reads reach the window and hide their marks.
    while (busy() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Takes a window that is already shown, brings it to rest and writes name.png into the folder.
// Reads come first and settle() second, so that rows which arrived late are laid out and painted
// before the grab. The result is false when the picture could not be written; callers fold it into
// their own flag.
bool save(QWidget* w, const QString& folder, const QString& name)
{
    waitForReads(w);
    settle();
    // The suffix does more than name the file: QPixmap::save() picks the image format from it when
    // none is given.
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    // grab() renders the widget itself into a pixmap rather than copying the screen, which is why
    // this works on the offscreen platform.
    const bool ok = w->grab().save(file);
    // The temporary stream flushes when the statement ends, so each line appears as soon as its
    // file is done.
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << file << '\n';
    return ok;
}
} // namespace

// Works straight down one script: a temporary database is filled, then each window is built,
// shown, saved and hidden. There is no exec() call; events run while save() pumps them and in
// loops that a window starts itself. Rows added by one block stay in the database for the later
// ones, so the order of the blocks matters. Returns 0 when everything attempted was written, 1
// when the folder or any output failed, and 2 for too many arguments.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("把每个窗口用演示数据打开，保存为 PNG 图片（不需要桌面：QT_QPA_PLATFORM=offscreen）。"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("保存图片的文件夹，默认为 screenshots"),
                                 QStringLiteral("[OUTDIR]"));
    parser.process(app); // --help prints the help and ends; an unknown option is refused
    const QStringList positional = parser.positionalArguments();
    // No argument is fine and means the default folder; only a second one is refused, with the
    // help text on stderr.
    if (positional.size() > 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    const QString out = positional.isEmpty() ? QStringLiteral("screenshots") : positional.first();
    // mkpath() also creates missing parents and succeeds when the folder is already there, so a
    // repeated run writes over its earlier pictures.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("无法建立文件夹“%1”。").arg(out)));
        return 1;
    }

    // Declared before the database on purpose of lifetime: locals are destroyed in reverse order,
    // so the Database object goes first and the folder is removed after it. Settings, backups and
    // other files put under this path vanish with it.
    QTemporaryDir dataDir;
    ConnectionSettings settings;
    settings.sqliteFile = DataLocation(dataDir.path()).dataFile();
    Database db(settings);
    // The new data file has no tables yet, so the schema has to be in place before the demo rows
    // go in.
    SchemaMigrator::migrate(db);
    DemoDataOptions options;
    options.scale = 0.002;
    DemoData::fill(db, options);

    AppLook::apply(false);
    // Gathers the result of every step. With &= the right side runs even when ok is already false,
    // so one failed picture does not stop the rest; && would skip them.
    bool ok = true;

    LoginWindow login(db);
    login.show();
    ok &= save(&login, out, QStringLiteral("login"));
    login.hide();

    // This session goes to the main, user, order pick, batch and format windows. The trading and
    // backup blocks further down build their own.
    const Session admin = SignIn(db).attempt(QStringLiteral("Admin"), QString()).session;
    MainWindow main(db, DataLocation(dataDir.path()));
    main.resize(1366, 768);
    main.startSession(admin);
    main.show();
    // Paired with the pages by position, so the order here must follow the tab order. A page
    // beyond the list still gets a name: a fifth one, at index 4, would be saved as
    // main-page4.png.
    const QStringList pageNames = {QStringLiteral("main-flowchart"), QStringLiteral("main-entry"),
                                   QStringLiteral("main-records"), QStringLiteral("main-statistics")};
    for (int i = 0; i < main.pages()->count(); ++i) {
        main.pages()->setCurrentIndex(i);
        ok &= save(&main, out, pageNames.value(i, QStringLiteral("main-page%1").arg(i)));
    }
    // The main window stays open from here to the end, because the summary window and the backup
    // chooser are handed a pointer to it.
    main.pages()->setCurrentIndex(0);

    UserWindow users(db, admin);
    users.show();
    ok &= save(&users, out, QStringLiteral("users"));
    users.hide();

    SettingsWindow systemSettings(db);
    systemSettings.show();
    ok &= save(&systemSettings, out, QStringLiteral("system-settings"));
    systemSettings.hide();

    NotesWindow notes;
    notes.show();
    ok &= save(&notes, out, QStringLiteral("notes"));
    notes.hide();

    AboutWindow about(QStringLiteral("本公司名称"));
    about.show();
    ok &= save(&about, out, QStringLiteral("about"));
    about.hide();

    InterfaceLabelsWindow labels(db);
    labels.show();
    ok &= save(&labels, out, QStringLiteral("interface-labels"));
    labels.hide();

    CustomerListWindow customers(db, dataDir.path());
    customers.resize(1200, 600);
    customers.show();
    ok &= save(&customers, out, QStringLiteral("customers"));
    customers.hide();

    CustomerFinder finder(db);
    finder.show();
    ok &= save(&finder, out, QStringLiteral("customer-finder"));
    finder.hide();

    NewCustomerDialog newCustomer(db);
    newCustomer.prepare(CustomerBook::Place::Child, std::nullopt);
    newCustomer.show();
    ok &= save(&newCustomer, out, QStringLiteral("new-customer"));
    newCustomer.hide();

    ProductWindow products(db, dataDir.path());
    products.resize(1366, 720);
    products.show();
    ok &= save(&products, out, QStringLiteral("products"));
    products.hide();

    {
        // The label window for the first product, and the sheet of twelve labels it previews.
        const QVariantMap product =
            db.rows(QStringLiteral("SELECT * FROM sp ORDER BY 编号") + Database::limit(1)).value(0);
        // Within this block the name labels means this window and hides the InterfaceLabelsWindow
        // declared above.
        LabelWindow labels(LabelSheet(ProgramLayouts(dataDir.path(), dataDir.path())));
        // Without any product, value(0) yields an empty map rather than failing, and the window is
        // given that.
        labels.setProduct(product);
        // The box is reached by its object name, here and in the blocks below. findChild() returns
        // null for an unknown name, so renaming a box in its window means changing it here too.
        labels.findChild<QLineEdit*>(QStringLiteral("fsedit"))->setText(QStringLiteral("12"));
        labels.show();
        ok &= save(&labels, out, QStringLiteral("labels"));
        // Must be set before printLabels(), which hands the finished report to it. The preview
        // lives on the stack of this callback, so its picture is taken here, before it returns.
        // The captures are references to locals, valid only as long as this block runs.
        labels.setPreviewer([&](const report::Report& r) {
            report::ReportPreview preview(r, &labels);
            preview.resize(900, 1000);
            preview.setZoomMode(report::ReportPreview::ZoomMode::FitPage);
            preview.show();
            ok &= save(&preview, out, QStringLiteral("labels-preview"));
        });
        // The previewer may clear ok while this call is running. The right side of &= is evaluated
        // before ok is read (C++17 and later), so that false is kept and combined with the result
        // of printLabels().
        ok &= labels.printLabels();
        labels.hide();
    }

    SupplierWindow suppliers(db, dataDir.path());
    suppliers.resize(1200, 600);
    suppliers.show();
    ok &= save(&suppliers, out, QStringLiteral("suppliers"));
    suppliers.hide();

    for (auto kind : {ChooserList::Kind::Customers, ChooserList::Kind::Suppliers}) {
        PriceChooserWindow chooser(db, kind);
        chooser.show();
        ok &= save(&chooser, out,
                   kind == ChooserList::Kind::Customers ? QStringLiteral("customer-chooser")
                                                        : QStringLiteral("supplier-chooser"));
        chooser.hide();
    }

    {
        // The pick lists of the entry page, for the first customer; the demo
        // data has no orders, so one is made from the first products.
        const QString customer =
            db.scalar(QStringLiteral("SELECT 客户名称 FROM cust WHERE 客户名称 IS NOT NULL ORDER BY psid")
                      + Database::limit(1))
                .toString();
        ProductPickWindow productPick(db);
        productPick.start(customer);
        productPick.show();
        ok &= save(&productPick, out, QStringLiteral("product-pick"));
        productPick.hide();

        // The header and the lines below are tied together by the same 单据编号, and the customer is
        // the one the pick window is started with. Changing one of them means changing the other
        // place as well.
        db.insert(QStringLiteral("ddm"),
                  {{QStringLiteral("单据编号"), QStringLiteral("DD2024050001")},
                   {QStringLiteral("日期"), QDate(2024, 5, 6)},
                   {QStringLiteral("客户名称"), customer},
                   {QStringLiteral("仓库名称"), QStringLiteral("总仓")},
                   {QStringLiteral("工号"), QStringLiteral("Admin")},
                   {QStringLiteral("状态"), QStringLiteral("已审核")}},
                  QStringLiteral("rid"));
        int n = 0;
        for (const QVariantMap& p :
             db.rows(QStringLiteral("SELECT 商品编号, 名称, 规格型号, 单位, 售价 FROM sp ORDER BY 编号")
                     + Database::limit(6))) {
            // The selected columns carry the same names in the order lines, so the product row is
            // copied and only the order's own fields are added.
            QVariantMap line = p;
            line.insert(QStringLiteral("单据编号"), QStringLiteral("DD2024050001"));
            line.insert(QStringLiteral("合同货号"), QStringLiteral("HT-%1").arg(101 + n));
            line.insert(QStringLiteral("订单日期"), QDate(2024, 5, 6));
            line.insert(QStringLiteral("送货日期"), QDate(2024, 5, 20));
            // Quantities grow with n, and every second line is partly delivered: n = 0 gives 10
            // ordered, 0 delivered, 10 left; n = 1 gives 20, 5 and 15; n = 5 gives 60, 5 and 55.
            line.insert(QStringLiteral("数量"), 10.0 * (n + 1));
            line.insert(QStringLiteral("送货数量"), n % 2 ? 5.0 : 0.0);
            // The remainder is stored as a value of its own, so this expression has to repeat the
            // two above it.
            line.insert(QStringLiteral("剩余数量"), 10.0 * (n + 1) - (n % 2 ? 5.0 : 0.0));
            db.insert(QStringLiteral("ddd"), line, QStringLiteral("ID"));
            ++n;
        }
        OrderPickWindow orderPick(db, admin);
        orderPick.start(customer);
        orderPick.show();
        ok &= save(&orderPick, out, QStringLiteral("order-pick"));
        orderPick.hide();
    }

    BatchWindow batch(db);
    batch.setSession(admin);
    batch.show();
    ok &= save(&batch, out, QStringLiteral("batch"));
    batch.hide();

    {
        // The modify window on the newest saved note, opened for editing.
        const qint64 noteKey =
            db.scalar(QStringLiteral("SELECT rid FROM shd ORDER BY rid DESC") + Database::limit(1)).toLongLong();
        // Sets the state explicitly, so the picture does not depend on the state the demo data
        // gave this note.
        db.execute(QStringLiteral("UPDATE shd SET 状态 = :s WHERE rid = :k"),
                   {{QStringLiteral("s"), QStringLiteral("未打印")}, {QStringLiteral("k"), noteKey}});
        NoteEditWindow modify(db);
        // When the note does not open, the picture is left out and ok keeps its value.
        if (modify.open(noteKey)) {
            modify.startEditing();
            modify.show();
            ok &= save(&modify, out, QStringLiteral("note-modify"));
            modify.hide();
        }
    }

    {
        // Example printers, so the shot shows the list and an offset as a desk with printers sees them.
        const QString ini = DataLocation(dataDir.path()).settingsFile();
        PrinterSettings printers;
        printers.printerName = QStringLiteral("Epson LQ-630K");
        // The offset is stored under a printer's name, so it must use the same name as the chosen
        // printer to belong to it.
        printers.setOffset(printers.printerName, QPointF(1.5, -0.5));
        // The dialog is given only the path of the settings file, so the example has to be written
        // there before the dialog is built.
        printers.save(ini);
        PrinterSettingsDialog printerDialog(ini);
        // The list is supplied by hand, so the picture does not depend on the printers installed
        // on the machine.
        printerDialog.setAvailablePrinters({QStringLiteral("Epson LQ-630K"), QStringLiteral("HP LaserJet Pro M404")},
                                           QStringLiteral("HP LaserJet Pro M404"));
        printerDialog.show();
        ok &= save(&printerDialog, out, QStringLiteral("printer-settings"));
        printerDialog.hide();
    }

    {
        // The format window as the toolbar's 报表设置 opens it, its name box on the default format.
        FormatWindow formats(db);
        formats.setSession(admin);
        formats.prepareForManaging();
        formats.refresh();
        formats.show();
        ok &= save(&formats, out, QStringLiteral("format-window"));
        // The same window serves both pictures; it is hidden while its mode is switched and then
        // shown again.
        formats.hide();
        // As the print buttons show it: 打印 only.
        formats.prepareForPrinting();
        formats.show();
        ok &= save(&formats, out, QStringLiteral("format-window-print"));
        formats.hide();
    }

    {
        // The column choice over a summary-like grid, two columns hidden.
        QStandardItemModel model(1, 9);
        model.setHorizontalHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("送货单号"), QStringLiteral("日期"),
                                         QStringLiteral("商品编号"), QStringLiteral("名称"), QStringLiteral("数量"),
                                         QStringLiteral("售价"), QStringLiteral("金额"), QStringLiteral("备注")});
        QTableView grid;
        grid.setModel(&model);
        // Columns count from 0: 2 is 日期 and 8 is 备注. They are hidden before bind(), so the dialog
        // meets the grid in that state. The grid itself is never shown.
        grid.setColumnHidden(2, true);
        grid.setColumnHidden(8, true);
        ColumnChoiceDialog columns;
        columns.bind(&grid);
        columns.show();
        ok &= save(&columns, out, QStringLiteral("column-choice"));
        columns.hide();
    }

    {
        // The three trading-document windows on their newest document, their browse
        // pages, the order picker, and each document as its stored layout prints it.
        Session manager;
        manager.storedName = QStringLiteral("Admin");
        manager.right = QStringLiteral("管理");
        // The returns window below opens the highest document number in its table, so at least one
        // return has to exist. The check avoids adding another when the data already has some.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM thm")).toInt() == 0) {
            // The demo set has no returns: one taken back from the newest note.
            const QVariantMap note =
                db.rows(QStringLiteral("SELECT 送货单号, 客户名称 FROM shd ORDER BY 送货单号 DESC") + Database::limit(1))
                    .value(0);
            QList<DocumentLine> lines;
            for (const QVariantMap& l :
                 db.rows(QStringLiteral("SELECT 商品编号, 名称, 规格型号, 单位, 售价, 数量, 金额 FROM shdsp "
                                        "WHERE 送货单号 = :n ORDER BY ID"),
                         {{QStringLiteral("n"), note.value(QStringLiteral("送货单号"))}}))
                lines << DocumentLine{0, l};
            // Saved through TradingDocuments instead of plain inserts as for the order above, with
            // the customer and lines of the note it is taken from.
            TradingDocuments(db, manager, DocumentKind::returns())
                .save({.party = note.value(QStringLiteral("客户名称")).toString(), .warehouse = QStringLiteral("一号仓")},
                      lines);
        }
        // The name is the stem of three files for each kind, for example purchase.png,
        // purchase-browse.png and purchase-print.pdf.
        const struct {
            const DocumentKind& kind;
            DocumentWindowLook look;
            const char* name;
        } kinds[] = {{DocumentKind::purchase(), DocumentWindowLook::purchase(), "purchase"},
                     {DocumentKind::returns(), DocumentWindowLook::returns(), "returns"},
                     {DocumentKind::order(), DocumentWindowLook::order(), "order"}};
        for (const auto& k : kinds) {
            // The highest number stands for the newest document. Text compares character by
            // character, so this holds while numbers share one prefix and length. The table name
            // is put in with arg() because SQL cannot bind a table name as a parameter.
            const QString number = db.scalar(QStringLiteral("SELECT max(单据编号) FROM %1").arg(k.kind.headerTable))
                                       .toString();
            DocumentWindow w(db, manager, k.kind, k.look);
            w.resize(1280, 720);
            w.show();
            w.openDocument(number);
            w.editDocument();
            // State and size are set once more after opening and editing, so the picture is 1280
            // by 720 even if the window was maximised or resized in between.
            w.setWindowState(Qt::WindowNoState);
            w.resize(1280, 720);
            ok &= save(&w, out, QString::fromLatin1(k.name));
            w.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentIndex(1);
            ok &= save(&w, out, QString::fromLatin1(k.name) + QStringLiteral("-browse"));
            w.hide();

            TradingDocuments docs(db, manager, k.kind);
            report::Report r;
            // load() fills r and reports how it went. Any outcome other than Loaded means no PDF
            // for this kind, and ok is not changed.
            if (DocumentPrint(db, docs).load(r, k.look.layoutName, number).outcome == DocumentPrint::Outcome::Loaded) {
                const QString pdf = QDir(out).filePath(QString::fromLatin1(k.name) + QStringLiteral("-print.pdf"));
                const report::OutputResult written = report::ReportOutput::writePdf(r.prepare(), pdf);
                QTextStream(stdout) << (written ? "wrote " : "FAILED ") << pdf << '\n';
                ok &= bool(written);
            }
        }
        // The order window's product picker, one product ticked.
        DocumentWindow orders(db, manager, DocumentKind::order(), DocumentWindowLook::order());
        // Queued before the picker opens, because a modal picker holds up the code below until it
        // closes; its own event loop then runs this callback. Nothing between here and the emit
        // may process events, such as save() or settle(), or the callback would run too early,
        // find no picker and take no picture.
        QTimer::singleShot(0, &orders, [&] {
            if (auto* picker = qobject_cast<ProductTickWindow*>(QApplication::activeModalWidget())) {
                picker->list()->setTicked(1, true);
                ok &= save(picker, out, QStringLiteral("order-product-picker"));
                // The tick is removed and the picker rejected so that no product goes into the
                // order; closing it also lets the emit below return.
                picker->list()->untickAll();
                picker->reject();
            }
        });
        orders.show();
        orders.editDocument();
        // Raises the grid's signal directly, which runs the same handler as a click on the cell's
        // button would.
        emit orders.findChild<DataGrid*>(QStringLiteral("ddd"))->ellipsisClicked({});
        orders.hide();
    }

    {
        // The purchase and returns statements over one party's documents, and each as its
        // program-folder layout prints it.
        QTemporaryDir program;
        // Declared outside the loop so that the folder exists for as long as both statement
        // windows and their prints use it.
        const struct {
            const StatementKind& kind;
            StatementWindowLook look;
            const char* name;
        } statements[] = {{StatementKind::purchase(), StatementWindowLook::purchase(), "purchase-statement"},
                          {StatementKind::returns(), StatementWindowLook::returns(), "returns-statement"}};
        for (const auto& k : statements) {
            // The party of the latest document, with the document number deciding between equal
            // dates, so the statement has at least that one to show. Column and table names come
            // from the kind and cannot be bound, hence arg().
            const QString party = db.scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY 日期 DESC, 单据编号 DESC")
                                                .arg(k.kind.partyField, k.kind.headerTable)
                                            + Database::limit(1))
                                      .toString();
            StatementWindow w(db, k.kind, k.look, ProgramLayouts(program.path(), {}), dataDir.path());
            w.show();
            // Only the first ten characters are kept, which drops a time part: 2024-05-06T00:00:00
            // becomes 2024-05-06. Starting at the party's earliest date and ending today takes in
            // all its documents up to now.
            const QString first = db.scalar(QStringLiteral("SELECT min(日期) FROM %1 WHERE %2 = :p")
                                                .arg(k.kind.headerTable, k.kind.partyField),
                                            {{QStringLiteral("p"), party}})
                                      .toString()
                                      .left(10);
            w.findChild<QLineEdit*>(QStringLiteral("fedit"))->setText(first);
            w.findChild<QLineEdit*>(QStringLiteral("tedit"))->setText(QDate::currentDate().toString(Qt::ISODate));
            // The two date boxes have the same names in both statements, while the name of the
            // party box is taken from the look.
            w.findChild<QLineEdit*>(k.look.partyBoxName)->setText(party);
            w.runQuery();
            w.resize(1600, 640);
            // Besides taking the picture, this waits for the query to finish. The print below
            // reads the rows from the window's model, so it has to come after.
            ok &= save(&w, out, QString::fromLatin1(k.name));
            const Statement statement(db, k.kind);
            report::Report r;
            // Uses the window's own filters and rows, so the PDF shows what the picture shows. If
            // load() fails, no PDF is written and ok stays as it was.
            if (StatementPrint(db, statement, ProgramLayouts(program.path(), {}))
                    .load(r, w.filters(), w.model()->rows())) {
                const QString pdf = QDir(out).filePath(QString::fromLatin1(k.name) + QStringLiteral("-print.pdf"));
                const report::OutputResult written = report::ReportOutput::writePdf(r.prepare(), pdf);
                QTextStream(stdout) << (written ? "wrote " : "FAILED ") << pdf << '\n';
                ok &= bool(written);
            }
            w.hide();
        }
    }

    {
        // Payments of the customer with the most receipts, what every customer owes,
        // the profit of the last month of notes and the products below their minimum.
        const QString payer =
            db.scalar(QStringLiteral("SELECT 客户名称 FROM sk GROUP BY 客户名称 ORDER BY COUNT(*) DESC, 客户名称")
                      + Database::limit(1))
                .toString();
        PaymentWindow payments(db, dataDir.path());
        payments.show();
        payments.findChild<QLineEdit*>(QStringLiteral("skh"))->setText(payer);
        // setText() does not emit editingFinished(), which normally follows Enter or leaving the
        // box, so it is raised by hand to make the window take up the customer.
        emit payments.findChild<QLineEdit*>(QStringLiteral("skh"))->editingFinished();
        ok &= save(&payments, out, QStringLiteral("payments"));
        payments.hide();

        ReceivablesWindow receivables(db, dataDir.path());
        receivables.show();
        ok &= save(&receivables, out, QStringLiteral("receivables"));
        receivables.hide();

        ProfitWindow profit(db, dataDir.path());
        profit.show();
        // The period is counted back from the newest note rather than from today, so it holds
        // notes whatever day this runs. A newest date of 2024-05-31 gives 2024-05-01 to
        // 2024-05-31. With no notes the date is invalid and both boxes become empty.
        const QDate last =
            QDate::fromString(db.scalar(QStringLiteral("SELECT MAX(日期2) FROM shd")).toString().left(10), Qt::ISODate);
        profit.findChild<QLineEdit*>(QStringLiteral("Fqedit"))->setText(last.addDays(-30).toString(Qt::ISODate));
        profit.findChild<QLineEdit*>(QStringLiteral("TqEdit"))->setText(last.toString(Qt::ISODate));
        profit.run();
        ok &= save(&profit, out, QStringLiteral("profit"));
        profit.hide();

        StockAlarmWindow alarm(db, dataDir.path());
        alarm.show();
        alarm.query(StockAlarm::Kind::BelowMinimum);
        ok &= save(&alarm, out, QStringLiteral("stock-alarm"));
        alarm.hide();
    }

    {
        // The summary window on a month summary (grid and chart), the product summary, the
        // statement of the busiest customer with its column setting, and the statement printed.
        SummaryWindow summary(db, dataDir.path(), &main);
        summary.resize(1280, 720);
        summary.chooseKind(SummaryKind::Month);
        summary.show();
        ok &= save(&summary, out, QStringLiteral("summary-month"));
        // Page 1 is the chart and page 0 the grid. The page stays chosen when the kind changes, so
        // the customer chart below needs no further switch.
        summary.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        ok &= save(&summary, out, QStringLiteral("summary-month-chart"));
        summary.chooseKind(SummaryKind::Customer);
        ok &= save(&summary, out, QStringLiteral("summary-customer-chart"));
        // Back to the grid before the product summary and the statement, which are both pictured
        // as tables.
        summary.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        summary.chooseKind(SummaryKind::Product);
        ok &= save(&summary, out, QStringLiteral("summary-product"));
        // Customers with equally many notes are ordered by name, so the same data always picks the
        // same one.
        const QString busiest =
            db.scalar(QStringLiteral("SELECT 客户名称 FROM shd GROUP BY 客户名称 ORDER BY COUNT(*) DESC, 客户名称")
                      + Database::limit(1))
                .toString();
        summary.findChild<QLineEdit*>(QStringLiteral("khedit"))->setText(busiest);
        // These dates run from 60 days ago to today, so the picture can change with the day it is
        // taken.
        summary.findChild<QLineEdit*>(QStringLiteral("fedit"))
            ->setText(QDate::currentDate().addDays(-60).toString(Qt::ISODate));
        summary.findChild<QLineEdit*>(QStringLiteral("tedit"))->setText(QDate::currentDate().toString(Qt::ISODate));
        // No separate query call follows, so the customer and both dates have to be in their boxes
        // before the kind is chosen.
        summary.chooseKind(SummaryKind::Statement);
        ok &= save(&summary, out, QStringLiteral("summary-statement"));
        // The window comes from the summary window and is only borrowed here: it is shown and
        // hidden, not deleted.
        StatementColumnsWindow* columns = summary.columnsWindow();
        columns->show();
        ok &= save(columns, out, QStringLiteral("statement-columns"));
        columns->hide();
        // Takes the place of the preview, so printing ends in a PDF and no window waits for the
        // user. It must be set before printStatement(). The result of that call is not used, so a
        // failed write reaches ok only through this callback.
        summary.setStatementPreview([&](const report::Report& r) {
            const QString pdf = QDir(out).filePath(QStringLiteral("statement-print.pdf"));
            const report::OutputResult written = report::ReportOutput::writePdf(r.prepare(), pdf);
            QTextStream(stdout) << (written ? "wrote " : "FAILED ") << pdf << '\n';
            ok &= bool(written);
        });
        summary.printStatement();
        summary.hide();
    }

    {
        // The backup chooser, the backup window after a backup and the restore window on it.
        Session manager;
        manager.right = Right::Manage;
        BackupChooser chooser(db, manager, dataDir.path(), &main);
        chooser.show();
        ok &= save(&chooser, out, QStringLiteral("backup-chooser"));
        chooser.hide();
        // Runs before the two windows are fetched, so they have a real backup to show. It goes
        // into today's folder under the temporary data directory and disappears with it.
        DataBackup(db).backupInto(DataBackup::ensureDayFolder(dataDir.path(), QDate::currentDate()));
        // Both windows are obtained from the chooser, which therefore has to stay in scope, though
        // hidden, while they are pictured.
        BackupWindow* backup = chooser.backupWindow();
        backup->show();
        ok &= save(backup, out, QStringLiteral("backup"));
        backup->hide();
        RestoreWindow* restore = chooser.restoreWindow();
        restore->show();
        ok &= save(restore, out, QStringLiteral("restore"));
        restore->hide();
    }

    main.hide();
    // Files already written stay in the output folder even when the result is 1; the FAILED lines
    // on stdout tell which ones are missing.
    return ok ? 0 : 1;
}
