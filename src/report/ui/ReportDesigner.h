#pragma once

// The report designer: opens a layout, shows its bands and objects to scale, and lets the user
// place, move and resize objects, edit their properties, pick data fields from the bound
// sources, preview with the real data, and save. Saving hands the layout's JSON to the
// caller's function, which stores it where it came from (a layout row or a file) and
// says why when it could not.
//
//   auto* d = ReportDesigner::open(report, [&](const QByteArray& json) { return store(json); }, this);

#include "report/Report.h"
#include "report/ui/DesignDocument.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;

namespace ostrel::report {

class ReportPreview;
namespace ui {
class DesignCanvas;
class PropertyPanel;
} // namespace ui

class ReportDesigner : public QMainWindow {
    Q_OBJECT

public:
    // Returns an empty text when the layout was stored, otherwise why it was not
    // (shown to the user as it stands).
    using SaveFunction = std::function<QString(const QByteArray& json)>;

    // `report` gives the layout as loaded (without the program's fill-ins), the bound data
    // sources for the field list, and the functions the preview needs.
    ReportDesigner(const Report& report, SaveFunction save, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Shown at once; deletes itself when closed.
    static ReportDesigner* open(const Report& report, SaveFunction save, QWidget* parent = nullptr);

    const Layout& layout() const { return m_doc->layout(); }
    // Starts over with another layout (no undo history, nothing to save).
    void setLayout(const Layout& layout);
    bool isModified() const;
    QUndoStack* undoStack() const { return m_doc->undoStack(); }
    ui::DesignDocument* document() const { return m_doc; }
    ui::DesignCanvas* canvas() const { return m_canvas; }
    QAction* action(const QString& objectName) const;

    ui::DesignSelection selection() const { return m_doc->selection(); }
    bool selectObject(const QString& name);
    void selectBand(int band);

    // Editing as the toolbar does it; each is one undo step.
    QString addObject(ObjectKind kind, int band, const QPointF& posMm); // name of the new object
    void addBand(BandKind kind);
    void removeSelected();
    // Puts [source."field"] into the selected text or barcode object; with a band selected,
    // a new text object holding it.
    bool insertField(const QString& source, const QString& field);

    // Problems of the edited layout against the bound sources (unknown sources or fields).
    QStringList warnings() const;
    // Objects a long test value does not fit, one line per kind of problem naming its objects
    // (a label sheet's sixty cells in one); the objects are outlined on the canvas.
    QStringList fitWarnings() const;
    // Test values for objects the program fills by name (keys in ASCII lower case).
    void setTestFills(const QHash<QString, QString>& fills);
    void refreshWarnings();

    // The edited layout prepared with the bound data, in the preview window.
    ReportPreview* preview();
    // The report the preview prepares: the bound sources with the edited layout.
    Report editedReport() const;

    // Hands the JSON to the save function; false (and its reason, in a message) when it refuses.
    bool save();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildFieldList();
    void updateTitle();
    void updateSelectionInfo();
    void saveAsFile();
    void openFile();
    static QString fieldExpression(const QString& source, const QString& field);

    Report m_report;
    SaveFunction m_save;
    QHash<QString, QString> m_testFills;
    ui::DesignDocument* m_doc = nullptr;
    ui::DesignCanvas* m_canvas = nullptr;
    ui::PropertyPanel* m_properties = nullptr;
    QTreeWidget* m_fields = nullptr;
    QListWidget* m_warningList = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_selectionInfo = nullptr;
    QLabel* m_warningCount = nullptr;
    class QTimer* m_warningTimer = nullptr;
};

} // namespace ostrel::report
