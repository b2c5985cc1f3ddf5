/*
 * Runs the modal dialog that turns a typed count and a chosen product into a label sheet on
 * screen, and opens the designer on that sheet's layout. The product comes in through setProduct,
 * which run calls before exec. printLabels then checks the count, checks the product, has the
 * sheet prepare a new report and hands it to the previewer. Printing and editing each load the
 * layout again, so they share no report, and both report their failures through refuse.
 */
#include "printing/LabelWindow.h"

#include "printing/PrinterSettingsDialog.h"

#include "report/Report.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* b = namedButton(parent, name, caption);
    b->setMinimumHeight(30);
    return b;
}
} // namespace

LabelWindow::LabelWindow(LabelSheet sheet, QWidget* parent) : QDialog(parent), m_sheet(std::move(sheet))
{
    setObjectName(QStringLiteral("TtmForm"));
    setWindowTitle(QStringLiteral("打印条码"));
    setModal(true);

    m_productLabel = new QLabel(this);
    m_productLabel->setObjectName(QStringLiteral("spxx"));
    // Plain text, so a product name holding something like <b> shows as typed instead of being
    // taken for rich text.
    m_productLabel->setTextFormat(Qt::PlainText);
    // The selector matches by object name, so renaming the label without changing it here loses
    // the colour.
    m_productLabel->setStyleSheet(QStringLiteral("QLabel#spxx { color: #1f3a5f; }"));

    auto* countCaption = new QLabel(QStringLiteral("打印条码数量："), this);
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("fsedit"));
    m_count->setMaximumWidth(90);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countCaption->setBuddy(m_count);

    auto* hint = new QLabel(
        QStringLiteral("   先选择要打印的商品，每页最多打印 60 个条码,\n\n 根据需要输入 1~60 数字打印条码。\n\n   "),
        this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setTextFormat(Qt::PlainText);
    hint->setStyleSheet(QStringLiteral("QLabel#Label2 { color: #d40000; }"));

    auto* print = button(this, "BitBtn1", QStringLiteral("打印条码&P"));
    auto* design = button(this, "BitBtn3", QStringLiteral("条码设置&S"));
    auto* close = button(this, "BitBtn2", QStringLiteral("关闭 Esc"));

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(countCaption);
    countRow->addWidget(m_count);
    countRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(design);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(m_productLabel);
    layout->addLayout(countRow);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // The window keeps to its size hint: it grows with a long product line, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(print, &QPushButton::clicked, this, &LabelWindow::printLabels);
    connect(design, &QPushButton::clicked, this, &LabelWindow::editLayout);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the count box prints, as the first button of the window.
    connect(m_count, &QLineEdit::returnPressed, this, &LabelWindow::printLabels);

    // Gives the product line its "none selected" text before a caller sets a product; the label
    // must already exist here.
    setProduct({});
}

// Keeps the whole row because the layout reads its fields, while the label shows at most three of
// them. Blank parts are dropped before joining, so A01, an empty name and M6 show as "A01  M6"
// without a gap.
void LabelWindow::setProduct(const QVariantMap& product)
{
    m_product = product;
    if (product.isEmpty()) {
        m_productLabel->setText(QStringLiteral("商品：（未选择）"));
        return;
    }
    QStringList parts;
    for (const char* f : {"商品编号", "名称", "规格型号"}) {
        const QString v = product.value(QString::fromUtf8(f)).toString().trimmed();
        if (!v.isEmpty())
            parts << v;
    }
    m_productLabel->setText(QStringLiteral("商品：") + parts.join(QStringLiteral("  ")));
}

// Null once the designer has been closed: it deletes itself on close and the QPointer clears with
// it.
report::ReportDesigner* LabelWindow::designer() const
{
    return m_designer.data();
}

int LabelWindow::run(LabelSheet sheet, const QVariantMap& product, QWidget* parent)
{
    LabelWindow w(std::move(sheet), parent);
    w.setProduct(product);
    return w.exec();
}

void LabelWindow::refuse(const QString& text, bool warning)
{
    Prompter::current().message(QStringLiteral("信息"), text, warning ? Prompter::Icon::Warning : Prompter::Icon::None);
}

bool LabelWindow::printLabels()
{
    // The count is checked before the product, so with both missing the user hears about the count
    // first.
    const LabelSheet::Count count = LabelSheet::parseCount(m_count->text());
    if (!count.ok) {
        // The empty box gets the plain message; a count we cannot use is a refusal.
        refuse(count.message, m_count->text().trimmed().isEmpty() ? false : true);
        // Focus and selection let the next typing replace the refused count.
        m_count->setFocus();
        m_count->selectAll();
        return false;
    }
    if (m_product.isEmpty()) {
        refuse(LabelSheet::noProductMessage(), true);
        return false;
    }
    // Declared outside the preview branch so that it outlives the preview, whose exec returns only
    // when that window closes.
    report::Report report;
    QString error;
    if (!m_sheet.prepare(report, m_product, count.cells, &error)) {
        refuse(error, true);
        return false;
    }
    if (m_previewer) {
        m_previewer(report);
    } else {
        report::ReportPreview preview(report, this);
        useWorkstationPrinter(preview);
        preview.exec();
    }
    // True means the sheet was shown; it does not tell whether anything was printed. The label
    // window stays open for another count.
    return true;
}

bool LabelWindow::editLayout()
{
    report::Report report;
    QString error;
    // An empty product is accepted here: the layout can be edited with nothing selected.
    if (!m_sheet.load(report, m_product, &error)) {
        refuse(error, true);
        return false;
    }
    // The lambda holds its own copy of the sheet, so saving does not reach back into this window's
    // members.
    const LabelSheet sheet = m_sheet;
    auto save = [sheet](const QByteArray& json) {
        QString why;
        if (sheet.save(json, &why))
            return QString();
        // An empty string is the answer for success, so a failure without a reason must get some
        // text or it would pass for a save.
        return why.isEmpty() ? QStringLiteral("标签格式没有保存成功。") : why;
    };
    auto* d = new report::ReportDesigner(report, save, this);
    // With a parent and no window flag, a plain widget would be drawn inside this dialog; the flag
    // makes it a window of its own that the dialog still owns.
    d->setWindowFlag(Qt::Window);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Modal like this window: the label window waits until the layout is closed.
    d->setWindowModality(Qt::ApplicationModal);
    m_designer = d;
    // Modality has to be set before this call, as changing it on a visible window has no effect.
    // show returns at once, so true here means opened, not saved.
    d->show();
    return true;
}

void LabelWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The size must be settled first, or the centring below would work from an outdated frame.
    adjustSize();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // The frame rectangle includes the title bar, and move places the frame's corner, so the
        // two agree.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    m_count->setFocus();
}

} // namespace ostrel
