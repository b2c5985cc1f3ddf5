/*
 * Keeps a log of what the code under test shows the user and hands back prepared answers without
 * opening a dialog. A call is logged first and then takes the front of its queue; when that is
 * empty the answer is that of a user who declines or cancels: false, an empty path or no text.
 */
#include "support/ScriptedPrompter.h"

namespace ostrel::test {

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Prompter::install(nullptr);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList r;
    for (const Shown& s : m_shown)
        r << s.text;
    return r;
}

void ScriptedPrompter::message(const QString& title, const QString& text, Icon icon)
{
    m_shown.append({QStringLiteral("message"), title, text, icon});
}

bool ScriptedPrompter::question(const QString& title, const QString& text, Icon icon)
{
    m_shown.append({QStringLiteral("question"), title, text, icon});
    return m_answers.isEmpty() ? false : m_answers.dequeue();
}

QString ScriptedPrompter::openFile(const QString& caption, const QString&, const QString&)
{
    m_shown.append({QStringLiteral("openFile"), caption, {}, Icon::None});
    // Opening, saving and choosing a folder draw on one queue, so paths must be queued in the
    // order the dialogs will come.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString&, const QString&)
{
    m_shown.append({QStringLiteral("saveFile"), caption, {}, Icon::None});
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompter::chooseFolder(const QString& caption, const QString&)
{
    m_shown.append({QStringLiteral("folder"), caption, {}, Icon::None});
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

std::optional<QString> ScriptedPrompter::inputText(const QString& title, const QString& label, const QString&)
{
    m_shown.append({QStringLiteral("input"), title, label, Icon::None});
    return m_texts.isEmpty() ? std::nullopt : m_texts.dequeue();
}

} // namespace ostrel::test
