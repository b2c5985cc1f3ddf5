#pragma once

// Toolbar icons of the preview and designer windows, drawn with QPainter so they look the same
// on every workstation and need no image files.

#include <QIcon>

namespace ostrel::report::ui {

enum class Glyph {
    ZoomIn,
    ZoomOut,
    FitWidth,
    FitPage,
    ActualSize,
    First,
    Previous,
    Next,
    Last,
    Print,
    PageSetup,
    Export,
    Close,
    Save,
    Undo,
    Redo,
    Delete,
    Preview,
    Grid,
    Text,
    Picture,
    Barcode,
    Line,
    Rectangle,
    AddBand,
    Fields,
    Properties,
    Warning,
};

QIcon glyphIcon(Glyph glyph);

} // namespace ostrel::report::ui
