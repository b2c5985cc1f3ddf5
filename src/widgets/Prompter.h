#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace ostrel {

// Every message box, question and file or folder dialog goes through here,
// so that refusals and questions can be tested without a screen.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Prompter() = default;

    virtual void message(const QString& title, const QString& text, Icon icon) = 0;
    // Yes/No; true for Yes.
    virtual bool question(const QString& title, const QString& text, Icon icon = Icon::Question) = 0;
    // Empty when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& suggested, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& folder) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) = 0;

    // The house style: refusals are titled "信息" with a warning icon.
    void refuse(const QString& text) { message(QStringLiteral("信息"), text, Icon::Warning); }
    void inform(const QString& text) { message(QStringLiteral("信息"), text, Icon::None); }
    // Something was done as asked (saved, copied, added, sent): the information icon, so a
    // success never looks like a refusal.
    void succeed(const QString& text) { message(QStringLiteral("信息"), text, Icon::Information); }
    bool confirm(const QString& text) { return question(QStringLiteral("信息"), text, Icon::Question); }

    // The prompter in force; the GUI one unless a test installed another.
    static Prompter& current();
    static void install(Prompter* prompter); // nullptr restores the GUI one
};

// Real dialogs, parented to the active window.
class GuiPrompter : public Prompter {
public:
    void message(const QString& title, const QString& text, Icon icon) override;
    bool question(const QString& title, const QString& text, Icon icon) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) override;
};

} // namespace ostrel
