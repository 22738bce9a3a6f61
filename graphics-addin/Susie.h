#pragma once

#include "Bitmap.h"
#include "Error.h"
#include "PluginHelper.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One archive member as the last listing reported it.
struct ARC
{
    QString FileName;
    int32_t Position = 0;
    int32_t Size = 0;
};

// A plug-in that crashed or hung in a call, or handed back a picture that
// points outside itself: the text names the plug-in and the file.
class PluginError : public Error
{
public:
    enum class Kind { Crashed, Hung, Stopped, Refused };
    PluginError(Kind kind, const QString &text) : Error(text), kind(kind) {}
    Kind kind;
};

// The host of the image and archive plug-ins. The libraries live in a helper
// process (PluginHelper); this class holds the host's tables and rules. It
// shows no message itself: it answers with result values, and a plug-in that
// fails throws a PluginError.
class CSusie
{
public:
    static constexpr int kMaxMembers = 10000;
    static constexpr int kMaxPlugins = 1000;

    // helperProgram: the plug-in helper process; by default the one beside
    // the program.
    explicit CSusie(const QString &helperProgram = defaultHelperProgram());
    virtual ~CSusie();

    static QString defaultHelperProgram();

    std::vector<ARC> Arc;
    int PluginCount = 0;
    QStringList Plugins; // the loaded libraries' paths, in order of precedence

    // Each plug-in is loaded and asked for its formats on its own, with a
    // short time limit: one that crashes or hangs there is left out and
    // named in startFailures().
    int LoadPlugins(const QString &folder);
    QStringList startFailures() const { return m_startFailures; }
    QString BuildFilter();
    // 0: the picture is in the bitmap; 1: an archive; 2: missing or unreadable.
    int OpenPicture(const QString &path, Bitmap &bitmap);
    // The plug-in that, in the last OpenPicture or ExtractPicture, took the
    // picture and answered success with nothing to draw; "" when none did.
    QString emptyAnswerFrom() const { return m_emptyAnswerFrom; }
    int ListArchive(const QString &path);
    void ExtractPicture(const QString &archive, const QString &fileName, int position, int size,
                        Bitmap &bitmap);
    void UnloadPlugins();

    // Within a run (a conversion), a plug-in that hung or whose wait the
    // user ended is not asked again; endRun() names those plug-ins.
    void beginRun();
    QStringList endRun();

    // A plug-in that crashes when asked whether it takes a file would fail
    // every file after it: it is asked nothing more while PIXA runs, and the
    // plug-ins after it are asked in its place. Each such plug-in is named
    // once, by the first takeDropped() after it was dropped.
    QStringList takeDropped();

    PluginHelper &helper() { return m_helper; }

private:
    int getPluginInfo(int plugin, int number, int bufferLength, QByteArray *text = nullptr);
    QList<pluginprotocol::FormatAnswer> formatsOf(int plugin);
    int isSupported(int plugin, const QString &path);
    int isSupported(int plugin, const QByteArray &name, const char *bytes, size_t size);
    int firstAccepting(const QString &path);
    bool isArchivePlugin(int plugin);
    bool getPictureFromFile(int plugin, const QString &path, Bitmap &bitmap);
    bool getPictureFromMemory(int plugin, const QByteArray &name, const pluginprotocol::Block &bytes,
                              Bitmap &bitmap);
    bool drawAnswer(int plugin, const QString &file, const pluginprotocol::Incoming &answer, Bitmap &bitmap);
    pluginprotocol::Incoming call(int plugin, const QString &file, const pluginprotocol::Outgoing &request,
                                  size_t largestBlock);
    // A call that decodes a picture, with a longer time limit.
    pluginprotocol::Incoming decode(int plugin, const QString &file, const pluginprotocol::Outgoing &request);
    PluginError refused(int plugin, const QString &file);

    bool loadAtStart(const QString &path, const QElapsedTimer &clock);
    bool askFormatsAtStart(int plugin, const QElapsedTimer &clock);
    void noteStartFailure(const QString &path, bool hung, bool loading);

    bool asked(int plugin) const
    {
        return !m_dropped.contains(plugin) && (!m_inRun || !m_silenced.contains(plugin));
    }
    // Whether the plug-in takes the file; false, and the plug-in dropped,
    // when it crashes on the question.
    bool takes(int plugin, const std::function<int()> &isSupported);

    PluginHelper m_helper;
    bool m_inRun = false;
    QList<int> m_silenced;
    QList<int> m_dropped;
    QStringList m_droppedUnnamed;
    std::vector<QList<pluginprotocol::FormatAnswer>> m_formats; // per loaded plug-in
    QStringList m_startFailures;
    QString m_emptyAnswerFrom;
};
