#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Every interaction that waits for the user goes through here. The programs
// install the Qt implementation at start; tests install a scripted one.
namespace ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct FileRequest
{
    QString title;
    QString filter;        // Qt filter text, "Scenario (*.adv);;All (*)"
    QString initialPath;   // folder, or folder + file name
    QString defaultSuffix; // without the dot; empty for none
    // An open dialog in which a name that does not exist yet may be typed
    // (a header to be created later) sets this to false.
    bool mustExist = true;
    // A save dialog that takes an existing file's name without asking
    // before it is replaced sets this to false.
    bool confirmOverwrite = true;
};

class Seam
{
public:
    virtual ~Seam() = default;

    virtual Answer message(QWidget *parent, const QString &caption, const QString &text,
                           Buttons buttons, Icon icon) = 0;
    virtual std::optional<QString> openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual std::optional<QString> saveFile(QWidget *parent, const FileRequest &request) = 0;
    virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &title,
                                                const QString &start) = 0;
    virtual std::optional<QString> prompt(QWidget *parent, const QString &caption,
                                          const QString &label, const QString &defaultText) = 0;
    // The print dialog; true when the user confirmed it.
    virtual bool print(QWidget *parent, QPrinter &printer) = 0;
    // Shows a form modally and returns its result (QDialog::Accepted or Rejected).
    virtual int showModal(QDialog &form) = 0;
};

Seam &seam();
// Qt's own message boxes and dialogs: the seam until another is installed.
std::unique_ptr<Seam> qtSeam();
// Installs an implementation and returns the one it replaced.
std::unique_ptr<Seam> install(std::unique_ptr<Seam> implementation);

// Shorthands for the message box.
Answer message(QWidget *parent, const QString &caption, const QString &text,
               Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

// The error box: the text of a failure that ended a handler.
void showError(const QString &text);

// The one catch point: runs a handler, and shows what escapes it in the error
// box. The application's event dispatch uses it, and so does every handler
// connection made with handler() below, so that nothing unwinds through Qt's
// own frames.
void guarded(const std::function<void()> &work);

// A slot that runs receiver->method() under guarded().
template <typename T>
auto handler(T *receiver, void (T::*method)())
{
    return [receiver, method] { guarded([&] { (receiver->*method)(); }); };
}

} // namespace ui
