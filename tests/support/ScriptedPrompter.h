/*
 * Lets a test decide beforehand how dialogs are answered and read afterwards what was shown.
 * Answers are used up one per call, first in first out, while the log grows until it is cleared.
 */
#pragma once
#include "widgets/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace ostrel::test {

// Records every message and answers questions and dialogs from a script.
// Installs itself for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "question", "openFile", "saveFile", "folder", "input"
        QString title;
        QString text;
        Icon icon = Icon::None;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void answerQuestion(bool yes) { m_answers.enqueue(yes); }
    void answerFile(const QString& path) { m_files.enqueue(path); }
    // A queued nullopt plays a cancelled input, the same result as having nothing queued.
    void answerText(std::optional<QString> text) { m_texts.enqueue(text); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    // Also empty when the last entry is a file or folder dialog, as those are logged with a
    // caption and no text.
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.constLast().text; }
    // Empties the log alone; queued answers stay for later calls.
    void clear() { m_shown.clear(); }

    void message(const QString& title, const QString& text, Icon icon) override;
    bool question(const QString& title, const QString& text, Icon icon) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) override;

private:
    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
    QQueue<std::optional<QString>> m_texts;
};

} // namespace ostrel::test
