/*
 * Implements a test seam that writes each dialog request to m_calls and takes its answer from the
 * front of m_replies. Every request is recorded first, and then next() pops one queued reply and
 * checks it against the type the request returns. ScopedScriptedSeam installs a fresh seam on
 * construction and puts the previous one back when it is destroyed.
 */
#include "ScriptedSeam.h"

#include <QDialog>
#include <gtest/gtest.h>

// The front reply is removed even when its type does not match, so a wrong reply fails the test
// once and the queue then moves past it.
template <typename T> T ScriptedSeam::next(const char *kind, T fallback)
{
    // With nothing queued, the test is marked failed but keeps running, and the caller gets the
    // fallback.
    if (m_replies.empty()) {
        ADD_FAILURE() << "unexpected " << kind << " with nothing queued";
        return fallback;
    }
    Reply reply = std::move(m_replies.front());
    m_replies.pop_front();
    if (auto *value = std::get_if<T>(&reply))
        return *value;
    ADD_FAILURE() << "the queued reply does not fit a " << kind;
    return fallback;
}

// Returns a copy of the recorded message calls, in the order they were made.
std::vector<ScriptedSeam::Call> ScriptedSeam::messages() const
{
    std::vector<Call> out;
    for (const Call &call : m_calls)
        if (call.kind == QLatin1String("message"))
            out.push_back(call);
    return out;
}

ui::Answer ScriptedSeam::message(QWidget *, const QString &caption, const QString &text,
                                 ui::Buttons buttons, ui::Icon icon)
{
    // The call is recorded before any reply is consulted, so calls() shows it even when the queue
    // has run dry.
    m_calls.push_back({"message", caption, text, {}, buttons, icon});
    // A box with only OK needs no queued answer.
    if (buttons == ui::Buttons::Ok)
        return ui::Answer::Ok;
    return next<ui::Answer>("message", ui::Answer::Cancel);
}

std::optional<QString> ScriptedSeam::openFile(QWidget *, const ui::FileRequest &request)
{
    // The initial path and the default suffix are packed into extra with a '|' between them.
    m_calls.push_back({"openFile", request.title, request.filter,
                       request.initialPath + QLatin1Char('|') + request.defaultSuffix});
    // The brace list fills only the first four fields, so this flag is set separately afterwards.
    m_calls.back().mustExist = request.mustExist;
    return next<std::optional<QString>>("openFile", std::nullopt);
}

std::optional<QString> ScriptedSeam::saveFile(QWidget *, const ui::FileRequest &request)
{
    m_calls.push_back({"saveFile", request.title, request.filter,
                       request.initialPath + QLatin1Char('|') + request.defaultSuffix});
    m_calls.back().confirmOverwrite = request.confirmOverwrite;
    return next<std::optional<QString>>("saveFile", std::nullopt);
}

std::optional<QString> ScriptedSeam::chooseFolder(QWidget *, const QString &title,
                                                  const QString &start)
{
    m_calls.push_back({"chooseFolder", title, {}, start});
    return next<std::optional<QString>>("chooseFolder", std::nullopt);
}

std::optional<QString> ScriptedSeam::prompt(QWidget *, const QString &caption,
                                            const QString &label, const QString &defaultText)
{
    m_calls.push_back({"prompt", caption, label, defaultText});
    return next<std::optional<QString>>("prompt", std::nullopt);
}

bool ScriptedSeam::print(QWidget *, QPrinter &)
{
    m_calls.push_back({"print", {}, {}, {}});
    return next<bool>("print", false);
}

int ScriptedSeam::showModal(QDialog &form)
{
    m_calls.push_back({"modal", form.objectName(), form.windowTitle(), {}});
    auto fill = next<std::function<int(QDialog &)>>("modal", nullptr);
    // Without a queued function the form is never shown and the result counts as rejected.
    return fill ? fill(form) : QDialog::Rejected;
}

ScopedScriptedSeam::ScopedScriptedSeam()
{
    auto seam = std::make_unique<ScriptedSeam>();
    // The raw pointer is taken before ownership moves into install, so the seam stays reachable
    // through operator->.
    m_seam = seam.get();
    m_previous = ui::install(std::move(seam));
}

ScopedScriptedSeam::~ScopedScriptedSeam()
{
    // Reinstalls the seam that was active before this object's constructor ran.
    ui::install(std::move(m_previous));
}
