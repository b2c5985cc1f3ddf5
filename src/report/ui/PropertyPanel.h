/*
 * Declares a Qt widget with separate editors for an object, a band and the page. Each of the three
 * has a build function that returns its widget, a load function that reads the model through a
 * const reference, and a change function that takes a callable working on a mutable one. The panel
 * holds a pointer to the same DesignDocument that the designer window gives to its canvas, so all
 * of them work on one layout and one selection.
 */
#pragma once

// Properties of the selected object, the selected band, or (nothing selected) the page.
// Every edit is one undo step in the DesignDocument; the panel follows undo and redo.

#include "report/ui/DesignDocument.h"

#include <QWidget>

// Forward declarations are enough because the members are pointers; code that creates or calls
// these widgets needs the full Qt headers.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace ostrel::report::ui {

class PropertyPanel : public QWidget {
    Q_OBJECT

public:
    explicit PropertyPanel(DesignDocument* doc, QWidget* parent = nullptr);

    // Names offered for a master band's data source.
    void setSourceNames(const QStringList& names);
    // Refills the editors from the layout (after undo, a drag...).
    void load();

private:
    QWidget* buildObjectPage();
    QWidget* buildBandPage();
    QWidget* buildPagePage();
    // The load functions take const references, so filling the editors cannot alter the layout
    // they read from.
    void loadObject(const LayoutObject& o);
    void loadBand(const Band& b);
    void loadPage(const Layout& l);

    // The caller passes the modification as a function on a mutable reference, together with a
    // text for the edit, so one helper can serve many editors of the same kind of item.
    void changeObject(const std::function<void(LayoutObject&)>& change, const QString& what);
    void changeBand(const std::function<void(Band&)>& change, const QString& what);
    void changePage(const std::function<void(Layout&)>& change, const QString& what);
    void commitName();
    void commitFormat();
    void choosePicture();
    void chooseBackground();
    void pickColour(bool background);

    // This is the only pointer without an initialiser here, so the constructor has to set it. The
    // window that creates the panel also creates the document.
    DesignDocument* m_doc;
    bool m_updating = false;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_heading = nullptr;

    // object
    QFormLayout* m_objectForm = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_w = nullptr;
    QDoubleSpinBox* m_h = nullptr;
    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QPushButton* m_colour = nullptr;
    QPushButton* m_background = nullptr;
    QCheckBox* m_frameLeft = nullptr;
    QCheckBox* m_frameTop = nullptr;
    QCheckBox* m_frameRight = nullptr;
    QCheckBox* m_frameBottom = nullptr;
    QDoubleSpinBox* m_frameWidth = nullptr;
    QComboBox* m_hAlign = nullptr;
    QComboBox* m_vAlign = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QSpinBox* m_cells = nullptr;
    QComboBox* m_format = nullptr;
    QCheckBox* m_visible = nullptr;
    QCheckBox* m_printable = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_barcodeType = nullptr;
    QCheckBox* m_barcodeText = nullptr;
    QPushButton* m_picture = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QWidget* m_fontRow = nullptr;
    QWidget* m_styleRow = nullptr;
    QWidget* m_frameRow = nullptr;
    QWidget* m_colourRow = nullptr;

    // band
    QLineEdit* m_bandName = nullptr;
    QComboBox* m_bandKind = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandSource = nullptr;
    QCheckBox* m_canGrow = nullptr;
    QSpinBox* m_fixedRows = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnWidth = nullptr;
    QDoubleSpinBox* m_columnGap = nullptr;
    QFormLayout* m_bandForm = nullptr;

    // page
    QLineEdit* m_layoutName = nullptr;
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_marginLeft = nullptr;
    QDoubleSpinBox* m_marginTop = nullptr;
    QDoubleSpinBox* m_marginRight = nullptr;
    QDoubleSpinBox* m_marginBottom = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_backgroundPicture = nullptr;
    QPushButton* m_clearBackground = nullptr;
};

} // namespace ostrel::report::ui
