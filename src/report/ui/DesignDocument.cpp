/*
 * Holds the layout being designed and its selection, and records changes as undo steps made of
 * whole before and after layouts. A one-off change goes through edit, while a drag streams layouts
 * through live and becomes a single step at endLive. Pushing a step runs its redo at once, so
 * edits, undo and redo all reach the layout through apply, which also emits the change signals.
 */
#include "report/ui/DesignDocument.h"

#include <QUndoStack>

namespace ostrel::report::ui {

class LayoutEditCommand : public QUndoCommand {
public:
    LayoutEditCommand(DesignDocument* doc, Layout before, DesignSelection selBefore, Layout after,
                      DesignSelection selAfter, const QString& text)
        : QUndoCommand(text),
          m_doc(doc),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_selBefore(selBefore),
          m_selAfter(selAfter)
    {
    }
    void undo() override { m_doc->apply(m_before, m_selBefore); }
    void redo() override { m_doc->apply(m_after, m_selAfter); }

private:
    DesignDocument* m_doc;
    Layout m_before;
    Layout m_after;
    DesignSelection m_selBefore;
    DesignSelection m_selAfter;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent), m_undo(new QUndoStack(this))
{
}

void DesignDocument::reset(const Layout& layout)
{
    // Dropped before the layout is replaced, so an unfinished gesture leaves no undo step.
    m_live = false;
    m_undo->clear();
    m_layout = layout;
    m_selection = {};
    m_undo->setClean();
    emit layoutChanged();
    emit selectionChanged();
}

void DesignDocument::apply(const Layout& layout, const DesignSelection& selection)
{
    m_layout = layout;
    // Must follow the layout assignment, because clamp checks the indexes against m_layout.
    const DesignSelection s = clamp(selection);
    const bool moved = !(s == m_selection);
    m_selection = s;
    emit layoutChanged();
    if (moved)
        emit selectionChanged();
}

void DesignDocument::edit(const Layout& after, const QString& text, const DesignSelection& selectionAfter)
{
    // A gesture still running becomes its own step first, so this edit's before state is the
    // gesture's result.
    if (m_live)
        endLive(text);
    if (after == m_layout) {
        select(selectionAfter);
        return;
    }
    m_undo->push(new LayoutEditCommand(this, m_layout, m_selection, after, selectionAfter, text));
}

void DesignDocument::beginLive()
{
    m_liveStart = m_layout;
    m_liveSelection = m_selection;
    m_live = true;
}

void DesignDocument::live(const Layout& layout)
{
    if (!m_live)
        beginLive();
    m_layout = layout;
    emit layoutChanged();
}

void DesignDocument::endLive(const QString& text)
{
    if (!m_live)
        return;
    m_live = false;
    if (m_layout == m_liveStart)
        return;
    const Layout after = m_layout;
    // Back to the starting layout; the push below reapplies the final one through redo and emits
    // layoutChanged.
    m_layout = m_liveStart;
    m_undo->push(new LayoutEditCommand(this, m_liveStart, m_liveSelection, after, m_selection, text));
}

void DesignDocument::cancelLive()
{
    if (!m_live)
        return;
    m_live = false;
    // Keeps the current selection, not the one saved at the start, clamped to the restored layout.
    apply(m_liveStart, m_selection);
}

DesignSelection DesignDocument::clamp(DesignSelection s) const
{
    if (s.band >= m_layout.bands.size())
        s = {};
    if (s.band < 0)
        return {};
    // An object index past the end falls back to selecting its band.
    if (s.object >= m_layout.bands[s.band].objects.size())
        s.object = -1;
    return s;
}

void DesignDocument::select(const DesignSelection& selection)
{
    const DesignSelection s = clamp(selection);
    if (s == m_selection)
        return;
    m_selection = s;
    emit selectionChanged();
}

const LayoutObject* DesignDocument::selectedObject() const
{
    // Points into m_layout, so don't keep it across a layout change.
    return m_selection.isObject() ? &m_layout.bands[m_selection.band].objects[m_selection.object] : nullptr;
}

const Band* DesignDocument::selectedBand() const
{
    return m_selection.band >= 0 ? &m_layout.bands[m_selection.band] : nullptr;
}

double DesignDocument::bandTopMm(int band) const
{
    // With a 10 mm margin and bands of 20 and 15 mm, band 2 gives 45, the end of the last band.
    double y = m_layout.page.marginTopMm;
    for (int i = 0; i < band && i < m_layout.bands.size(); ++i)
        y += m_layout.bands[i].heightMm;
    return y;
}

double DesignDocument::sheetHeightMm() const
{
    // Grows past the page when bands overflow: bands ending at 310 plus a 10 mm margin give 320 on
    // a 297 mm page.
    return std::max(m_layout.page.pageHeightMm(), bandTopMm(int(m_layout.bands.size())) + m_layout.page.marginBottomMm);
}

QString DesignDocument::uniqueName(const QString& base) const
{
    // Takes the lowest free number, so gaps left by deleted objects are reused.
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!m_layout.findObject(name))
            return name;
    }
}

} // namespace ostrel::report::ui
