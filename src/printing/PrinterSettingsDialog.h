#pragma once
#include "printing/PrinterSettings.h"

#include <QDialog>
#include <QHash>
#include <QPointF>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ostrel::report {
class ReportPreview;
}

namespace ostrel {

// A preview prints on this workstation's printer by default, and whichever printer
// the user picks in its print dialog gets that printer's offset. A workstation that
// prints into a PDF folder, or has no printer, prints from the preview without a dialog.
void useWorkstationPrinter(report::ReportPreview& preview);

// "打印机设置": the printer this workstation prints notes on without a dialog (or a
// folder for PDF files), the offset of each printer for pre-printed forms, and a
// test page to measure that offset. Saved into the workstation's settings file.
class PrinterSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSettingsDialog(const QString& iniFile, QWidget* parent = nullptr);

    // The printers offered; the constructor asks the system. The default is listed first.
    void setAvailablePrinters(const QStringList& names, const QString& defaultName);
    // The settings as the dialog shows them now (not yet saved).
    PrinterSettings settings() const;

public slots:
    void printTestPage();
    void accept() override;

private:
    QString shownPrinter() const; // the printer whose offset the boxes show
    void showOffset();
    void keepOffset();
    void updateEnabled();
    void loadInto(const PrinterSettings& s);

    QString m_iniFile;
    PrinterSettings m_loaded;
    QHash<QString, QPointF> m_offsets;
    QString m_offsetPrinter;
    QString m_defaultPrinter;
    QRadioButton* m_usePrinter;
    QRadioButton* m_usePdf;
    QComboBox* m_printer;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QDoubleSpinBox* m_x;
    QDoubleSpinBox* m_y;
    QLabel* m_offsetFor;
};

} // namespace ostrel
