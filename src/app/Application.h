#pragma once
#include <QApplication>

namespace ostrel {

// The application object: a database or other failure that escapes a window's
// handler is shown in one general error box instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Chinese translations (print, page setup and file dialogs, standard
    // buttons) and the Chinese locale for dates and numbers. False when the
    // translation files are not installed; the dialogs then stay in English.
    static bool speakChinese();
};

} // namespace ostrel
