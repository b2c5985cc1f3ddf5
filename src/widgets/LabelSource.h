#pragma once

class QWidget;

namespace ostrel {

// Whatever holds the interface labels in force (the names a business gives to
// fields and line columns) and carries them onto windows. Windows made on first
// use ask for them once built, so they open with the names already in force;
// the holder reaches windows made earlier itself when the names change.
class LabelSource {
public:
    virtual ~LabelSource() = default;
    virtual void applyLabelsTo(QWidget* window) = 0;

    // The nearest source among the window's owners gives it the labels; a
    // window without one (on its own, as in a test) keeps its built-in texts.
    static void askFor(QWidget* window);
};

} // namespace ostrel
