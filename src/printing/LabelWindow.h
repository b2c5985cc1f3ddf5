#pragma once

#include "printing/LabelSheet.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrel {

namespace report {
class Report;
class ReportDesigner;
} // namespace report

// "打印条码": how many labels of the selected product to print, the label layout's preview,
// and the designer on the label layout. Opened modally from the products window.
class LabelWindow : public QDialog {
    Q_OBJECT
public:
    explicit LabelWindow(LabelSheet sheet, QWidget* parent = nullptr);

    // The product the labels are for (every field of its row); an empty map when none is selected.
    void setProduct(const QVariantMap& product);
    QVariantMap product() const { return m_product; }

    // Shows the prepared labels; the preview window unless a test replaces it.
    using Previewer = std::function<void(const report::Report&)>;
    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }

    // The designer last opened by "条码设置&S" (while it is open).
    report::ReportDesigner* designer() const;

    // Opens modally for this product, centred on the screen.
    static int run(LabelSheet sheet, const QVariantMap& product, QWidget* parent = nullptr);

public slots:
    bool printLabels(); // "打印条码&P"; false when refused or the layout cannot be read
    bool editLayout();  // "条码设置&S"; false when the layout cannot be read

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse(const QString& text, bool warning);

    LabelSheet m_sheet;
    QVariantMap m_product;
    Previewer m_previewer;
    QPointer<report::ReportDesigner> m_designer;
    QLabel* m_productLabel;
    QLineEdit* m_count;
};

} // namespace ostrel
