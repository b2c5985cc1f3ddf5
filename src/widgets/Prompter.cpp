/*
 * Supplies the prompter in force and its implementation with real Qt dialogs. Callers go through
 * current(), which prefers an installed prompter and otherwise uses one shared GuiPrompter. Each
 * dialog runs modally and returns only once the user has answered it.
 */
#include "widgets/Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ostrel {

namespace {
// Not owned: whoever installs a prompter must keep it alive until another, or nullptr, is
// installed.
Prompter* g_installed = nullptr;

QWidget* parentWindow()
{
    // Null when none of the application's windows is active; the dialog then opens without a
    // parent.
    return QApplication::activeWindow();
}

QMessageBox::Icon toQt(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Prompter& Prompter::current()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid after another prompter is installed.
    static GuiPrompter gui;
    return g_installed ? *g_installed : gui;
}

void Prompter::install(Prompter* prompter)
{
    g_installed = prompter;
}

void GuiPrompter::message(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parentWindow());
    // Replaces the caption of the standard button, whose own text would depend on the Qt
    // translations loaded.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool GuiPrompter::question(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Enter pressed without reading answers No, so agreeing takes a deliberate choice. Escape also
    // counts as No, the only button with a rejecting role.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString GuiPrompter::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
}

QString GuiPrompter::saveFile(const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, suggested, filter);
}

QString GuiPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, folder);
}

std::optional<QString> GuiPrompter::inputText(const QString& title, const QString& label, const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), title, label, QLineEdit::Normal, initial, &ok);
    // The flag, not the text, tells a cancel apart from an empty line that was accepted with OK.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace ostrel
