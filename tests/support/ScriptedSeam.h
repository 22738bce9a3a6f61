#pragma once

#include "Seam.h"

#include <QStringList>
#include <deque>
#include <variant>
#include <vector>

// The seam for tests: records every call and answers from a queue. A call
// with nothing queued for it fails the running test and answers Cancel.
class ScriptedSeam : public ui::Seam
{
public:
    struct Call
    {
        QString kind;     // "message", "openFile", "saveFile", "chooseFolder", "prompt", "print", "modal"
        QString caption;  // caption or title (for "modal": the form's object name)
        QString text;     // message text, prompt label, filter
        QString extra;    // initial path, default text, default suffix...
        ui::Buttons buttons = ui::Buttons::Ok;
        ui::Icon icon = ui::Icon::None;
        bool mustExist = true; // "openFile": only an existing file may be chosen
        bool confirmOverwrite = true; // "saveFile": an existing file is questioned
    };

    using Reply = std::variant<ui::Answer, std::optional<QString>, bool,
                               std::function<int(QDialog &)>>;

    void answer(ui::Answer a) { m_replies.push_back(a); }
    void choose(std::optional<QString> path) { m_replies.push_back(std::move(path)); }
    void confirmPrint(bool ok) { m_replies.push_back(ok); }
    // Runs on the modal form instead of exec(); returns the form's result.
    void onModal(std::function<int(QDialog &)> fill) { m_replies.push_back(std::move(fill)); }
    // Several replies of any kind, in the order they will be needed.
    void queue(const std::vector<Reply> &replies) { m_replies.insert(m_replies.end(), replies.begin(), replies.end()); }

    const std::vector<Call> &calls() const { return m_calls; }
    std::vector<Call> messages() const;
    void clear() { m_calls.clear(); }
    bool exhausted() const { return m_replies.empty(); }

    ui::Answer message(QWidget *parent, const QString &caption, const QString &text,
                       ui::Buttons buttons, ui::Icon icon) override;
    std::optional<QString> openFile(QWidget *parent, const ui::FileRequest &request) override;
    std::optional<QString> saveFile(QWidget *parent, const ui::FileRequest &request) override;
    std::optional<QString> chooseFolder(QWidget *parent, const QString &title,
                                        const QString &start) override;
    std::optional<QString> prompt(QWidget *parent, const QString &caption, const QString &label,
                                  const QString &defaultText) override;
    bool print(QWidget *parent, QPrinter &printer) override;
    int showModal(QDialog &form) override;

private:
    template <typename T> T next(const char *kind, T fallback);

    std::deque<Reply> m_replies;
    std::vector<Call> m_calls;
};

// Installs a ScriptedSeam for the lifetime of the object.
class ScopedScriptedSeam
{
public:
    ScopedScriptedSeam();
    ~ScopedScriptedSeam();
    ScriptedSeam &operator*() { return *m_seam; }
    ScriptedSeam *operator->() { return m_seam; }

private:
    ScriptedSeam *m_seam;
    std::unique_ptr<ui::Seam> m_previous;
};
