/*
 * One table gives each listed status its row colour, and the widget builds a horizontal key from
 * that same table. The constructor walks NoteStatus::all() and asks color() for each chip, so a
 * status added there also needs an entry in the table. Without one its chip would come out black
 * on black, because an invalid QColor is named #000000.
 */
#include "records/StatusLegend.h"

#include "core/NoteStatus.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>

namespace ostrel {

QColor StatusLegend::color(const QString& status)
{
    static const QHash<QString, QColor> colors{
        {NoteStatus::Unprinted, QColor(253, 208, 217)},  {NoteStatus::Printed, QColor(255, 214, 165)},
        {NoteStatus::SignedBack, QColor(210, 130, 210)}, {NoteStatus::Posted, QColor(192, 220, 192)},
        {NoteStatus::Void, QColor(128, 128, 128)},       {NoteStatus::SentOut, QColor(75, 152, 152)},
        {NoteStatus::Paid, QColor(251, 217, 81)},
    };
    // The lookup is exact, so a status with extra spaces finds nothing and gets a default QColor,
    // which is invalid.
    return colors.value(status);
}

StatusLegend::StatusLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusLegend"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("状态颜色："), this);
    layout->addWidget(caption);
    for (const QString& status : NoteStatus::all()) {
        // Each status on its own row colour, in the grid's text colour, as a row shows it.
        auto* chip = new QLabel(status, this);
        // The chips share one object name; the status property tells them apart.
        chip->setObjectName(QStringLiteral("legendChip"));
        chip->setProperty("status", status);
        chip->setAlignment(Qt::AlignCenter);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid %2;"
                                           " padding: 1px 6px; }")
                                .arg(color(status).name(), color(status).darker(140).name()));
        layout->addWidget(chip);
    }
    setToolTip(QStringLiteral("送货单记录的行按状态着色"));
}

} // namespace ostrel
