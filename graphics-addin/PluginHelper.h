#pragma once

#include "PluginProtocol.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

// PIXA's side of the plug-in helper process: starts it, sends it one call at
// a time and waits for the answer. When the helper dies in a call, or has not
// answered after the time limit, the call throws PluginFault and the helper is
// killed; the next call starts a new one, which loads the same plug-ins again.
class PluginHelper
{
public:
    struct Fault
    {
        // Broken: it sent what no helper sends; Stopped: the user ended the wait.
        enum Kind { Died, Silent, Broken, Stopped };
        Kind kind = Died;
    };

    explicit PluginHelper(QString program);
    ~PluginHelper();
    PluginHelper(const PluginHelper &) = delete;
    PluginHelper &operator=(const PluginHelper &) = delete;

    // Loads one more library; false when it does not load.
    bool load(const QString &path);
    // Keeps only these of the loaded libraries, in a new helper.
    void keepOnly(const QStringList &paths);
    void unload();

    // One call into a plug-in; the answer's ints start with its result.
    pluginprotocol::Incoming call(const pluginprotocol::Outgoing &request);

    // Ends the helper at once; the next call starts a new one.
    void restart() { stop(true); }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // How many helpers were started so far (a restart counts).
    int starts() const { return m_starts; }

private:
    void start();
    void stop(bool kill);
    pluginprotocol::Incoming exchange(const pluginprotocol::Outgoing &request);

    QString m_program;
    QStringList m_loaded; // what a restarted helper loads again
    int m_timeoutMs = 10000;
    int m_socket = -1;
    pid_t m_pid = -1;
    int m_starts = 0;
};
