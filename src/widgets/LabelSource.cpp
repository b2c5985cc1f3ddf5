/*
 * Finds the label holder by climbing the QObject parents, starting above the window itself.
 */
#include "widgets/LabelSource.h"

#include <QWidget>

namespace ostrel {

void LabelSource::askFor(QWidget* window)
{
    for (QObject* owner = window->parent(); owner; owner = owner->parent()) {
        // LabelSource is not a QObject, so qobject_cast could not find it.
        if (auto* source = dynamic_cast<LabelSource*>(owner)) {
            source->applyLabelsTo(window);
            return;
        }
    }
}

} // namespace ostrel
