#pragma once
#include "core/Session.h"
#include "printing/NotePrinter.h"
#include "report/ReportOutput.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ostrel::report {
class Report;
class ReportDesigner;
} // namespace ostrel::report

namespace ostrel {

class Database;

// "报表格式": the stored layouts listed by their sort key. The user picks a format
// to print the note the caller handed over, makes a format the default, takes a
// layout file into the store, edits a layout in the designer or deletes one.
// One window per main window keeps its state (the name box, the buttons shown, the
// print source) between showings.
class FormatWindow : public QDialog {
    Q_OBJECT
public:
    FormatWindow(Database& db, QWidget* parent = nullptr);

    // The window of the top-level window `anchor` belongs to, made on first use.
    static FormatWindow* instance(Database& db, QWidget* anchor);

    void setSession(const Session& session) { m_session = session; }

    // Which buttons the caller offers: the print callers show 打印 only; the
    // toolbar's 报表设置 shows 加入, 删除 and 报表设置 and hides 打印.
    void prepareForPrinting();
    void prepareForManaging();

    // What 打印 prints.
    void setCurrentNote(const CurrentNote& note, NotePrinter::Lines lines);
    void setSavedNote(qint64 noteKey); // shd.rid; 0 for none
    bool printsSavedNote() const { return m_source == Source::SavedNote; }

    // Rereads the store and proposes the default format, then shows the window modally.
    int runModal();
    // The list and the name box as the store has them now.
    void refresh();

    // Shows a filled layout; the preview window unless replaced (tests).
    void setPreviewer(std::function<void(const report::Report&)> previewer) { m_previewer = std::move(previewer); }
    // Run each time a printer accepts pages from the preview, with the format printed and
    // where the pages went (printer or files, pages).
    using OnPrinted = std::function<void(const QString& formatName, const report::OutputResult& job)>;
    void setOnPrinted(OnPrinted onPrinted) { m_onPrinted = std::move(onPrinted); }
    void pagesPrinted(const report::OutputResult& job = {});
    // Replaces the modal showing of every format window (tests drive the window and close it).
    static void setModalRunner(std::function<void(FormatWindow&)> runner);

    QString formatName() const;
    void setFormatName(const QString& name);
    // Selects the list row with exactly this name (and so puts it into the name box);
    // false, and no row highlighted, when none has it.
    bool selectFormat(const QString& name);
    QStringList listedNames() const;
    // The designer opened by 报表设置, while it is open.
    report::ReportDesigner* designer() const { return m_designer; }

    static QString customerStatementText() { return QStringLiteral("客户对账单在统计报表打印！"); }
    static QString noFormatText() { return QStringLiteral("请先选择打印报表格式"); }
    static QString missingFormatText(const QString& name) { return QStringLiteral("报表格式“%1”不存在。").arg(name); }
    static QString chooseRowText() { return QStringLiteral("请先在列表中选择报表格式。"); }
    static QString deleteQuestion() { return QStringLiteral("您确定要删除这个报表格式吗?"); }

public slots:
    void makeDefault();    // 设为默认打印
    void addLayoutFile();  // 加入 &T
    void designSelected(); // 报表设置&S
    void deleteSelected(); // 删除 &D
    void printNamed();     // 打印 &P

signals:
    void closed(); // the records page rereads its lines

protected:
    void done(int result) override;

private:
    enum class Source { None, CurrentNote, SavedNote };
    std::optional<qint64> selectedKey() const;
    QString selectedName() const;
    void showDefault();
    void setButtons(bool manage);
    QString fillFor(report::Report& report, const QString& name) const;

    Database& m_db;
    Session m_session;
    Source m_source = Source::None;
    CurrentNote m_currentNote;
    NotePrinter::Lines m_lines = NotePrinter::Lines::WithQuantity;
    qint64 m_savedNote = 0;
    bool m_finished = false;
    std::function<void(const report::Report&)> m_previewer;
    OnPrinted m_onPrinted;
    QString m_printedFormat; // the format whose pages the preview shows

    QLineEdit* m_name = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_defaultLabel = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_design = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_print = nullptr;
    report::ReportDesigner* m_designer = nullptr;
};

// "送货单记录打印&P" of the records page: a 未打印 saved note (shd.rid) has its goods
// counted out and becomes 已打印 at once; then the format window prints it.
void printSavedNote(QWidget* parent, Database& db, const Session& session, qint64 noteKey);

} // namespace ostrel
