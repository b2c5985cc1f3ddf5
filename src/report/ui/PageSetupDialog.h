#pragma once

// Paper, orientation, margins, copies and printer of a layout, in millimetres.
// Used by the preview ("页面设置") and by the designer.

#include "report/Layout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace ostrel::report::ui {

class PageSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit PageSetupDialog(const PageSetup& setup, QWidget* parent = nullptr);

    // The edited setup; the background picture and anything not shown are kept as given.
    PageSetup setup() const;

    // Named paper sizes offered in the list (portrait width x height, mm).
    struct Paper {
        QString name;
        double widthMm;
        double heightMm;
    };
    static QList<Paper> papers();

private:
    void paperChosen(int index);
    void sizeEdited();

    PageSetup m_setup;
    QComboBox* m_paper = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_right = nullptr;
    QDoubleSpinBox* m_bottom = nullptr;
    QSpinBox* m_copies = nullptr;
    QComboBox* m_printer = nullptr;
    bool m_updating = false;
};

} // namespace ostrel::report::ui
