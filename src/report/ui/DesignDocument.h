#pragma once

// The layout being designed, its undo history and the current selection. Every change goes
// through edit() (or a live drag closed by endLive()), so each one is a single undo step.

#include "report/Layout.h"

#include <QObject>

class QUndoStack;

namespace ostrel::report::ui {

// band -1: the page itself; object -1: the band.
struct DesignSelection {
    int band = -1;
    int object = -1;
    bool isObject() const { return band >= 0 && object >= 0; }
    bool isBand() const { return band >= 0 && object < 0; }
    bool operator==(const DesignSelection&) const = default;
};

class DesignDocument : public QObject {
    Q_OBJECT

public:
    explicit DesignDocument(QObject* parent = nullptr);

    const Layout& layout() const { return m_layout; }
    QUndoStack* undoStack() const { return m_undo; }

    // Starts over with `layout`: no history, nothing to save.
    void reset(const Layout& layout);

    // One undo step from the current layout to `after`; nothing happens when they are equal.
    void edit(const Layout& after, const QString& text, const DesignSelection& selectionAfter);
    void edit(const Layout& after, const QString& text) { edit(after, text, m_selection); }

    // A mouse drag changes the layout as it goes; endLive() makes the whole drag one step,
    // cancelLive() puts back the layout from before it.
    void beginLive();
    void live(const Layout& layout);
    void endLive(const QString& text);
    void cancelLive();
    bool isLive() const { return m_live; }

    DesignSelection selection() const { return m_selection; }
    void select(const DesignSelection& selection);
    const LayoutObject* selectedObject() const;
    const Band* selectedBand() const;

    // Vertical position of each band's top on the designer's sheet (mm from the paper's top).
    double bandTopMm(int band) const;
    // Sheet height: the paper, or more when the bands need it.
    double sheetHeightMm() const;

    // A name no object has yet (ignoring ASCII case): base1, base2...
    QString uniqueName(const QString& base) const;

signals:
    void layoutChanged();
    void selectionChanged();

private:
    friend class LayoutEditCommand;
    void apply(const Layout& layout, const DesignSelection& selection);
    DesignSelection clamp(DesignSelection s) const;

    Layout m_layout;
    Layout m_liveStart;
    DesignSelection m_liveSelection;
    bool m_live = false;
    DesignSelection m_selection;
    QUndoStack* m_undo = nullptr;
};

} // namespace ostrel::report::ui
