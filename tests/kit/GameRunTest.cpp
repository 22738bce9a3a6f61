// The open kit's decoder with Debian's engine on a virtual X display: the
// sample game linked by vesk-link, run as the editor runs it.
#include "GameRunning.h"
#include "HeaderFile.h"
#include "KitRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// An Xvfb server of our own that keeps its screen in a file (XWD format).
class VirtualDisplay
{
public:
    // Starts Xvfb with -displayfd 1, so the server writes the display number it picks to its
    // standard output. With -fbdir, screen 0 is kept as an XWD file in m_screenFolder. TCP
    // listening is turned off.
    VirtualDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-fbdir"),
                                                m_screenFolder, QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Waits up to 10 seconds for that number. If none comes, m_display stays empty, and the
        // test asserts against that before going on.
        if (m_server.waitForReadyRead(10000))
            m_display = u':' + QString::fromLatin1(m_server.readAllStandardOutput()).trimmed();
    }
    ~VirtualDisplay()
    {
        // Kills the server and then waits for it, so it never outlives the test that made it.
        m_server.kill();
        m_server.waitForFinished();
    }
    QString name() const { return m_display; }

    // Pixels of the screen's top area that are near white, as the engine
    // draws a message window's frame and text on black.
    int brightPixelsAtTop() const
    {
        // A file under 100 bytes has no usable header yet and gives 0.
        const QByteArray file = testenv::readFile(m_screenFolder + QStringLiteral("/Xvfb_screen0"));
        if (file.size() < 100)
            return 0;
        // Header fields are big-endian 32-bit words: word 0 is the header size, 4 the pixmap
        // width, 12 the bytes per line and 19 the number of colormap entries. Each colormap entry
        // is 12 bytes, so pixels start after the header and the colormap.
        const auto field = [&](int i) { return qFromBigEndian<quint32>(file.constData() + 4 * i); };
        const quint32 width = field(4), bytesPerLine = field(12);
        const qsizetype start = qsizetype(field(0) + field(19) * 12);
        int bright = 0;
        for (quint32 y = 0; y < 240; ++y)
            for (quint32 x = 0; x < width; ++x) {
                const qsizetype at = start + qsizetype(y * bytesPerLine + x * 4);
                // Pixels are 4 bytes each and only the top 240 rows are read. A pixel counts when
                // its first three bytes all exceed 0xE0. The bounds check makes a short or partly
                // written file count fewer pixels instead of reading past its end.
                if (at + 3 <= file.size() && uchar(file[at]) > 0xE0 && uchar(file[at + 1]) > 0xE0 && uchar(file[at + 2]) > 0xE0)
                    ++bright;
            }
        return bright;
    }

private:
    // Set when the object is built, before the constructor body hands the folder to Xvfb.
    QString m_screenFolder = testenv::freshFolder(QStringLiteral("screen"));
    QProcess m_server;
    QString m_display;
};

// The sample object linked into TESTSA.ALD in a folder of this name.
QString linkedGame(const QString &name)
{
    // Copies the hello fixture's main.sco into obj/, lists it in LINK.HED as volume 1, writes
    // DIR.HED naming TESTSA.ALD and runs vesk-link.
    const QString folder = testenv::freshFolder(name);
    const QString objects = folder + QStringLiteral("/obj/");
    QDir().mkpath(objects);
    QFile::copy(testenv::fixtures() + QStringLiteral("/hello/main.sco"), objects + QStringLiteral("main.sco"));
    header::writeLines(objects + QStringLiteral("LINK.HED"), {QStringLiteral("1,main.sco")});
    const QString base = folder + QStringLiteral("/DIR.HED");
    header::writeLines(base, header::dirHedLines({QStringLiteral("test"), QStringLiteral("c.hed"), objects, objects,
                                                  objects + QStringLiteral("LINK.HED"), objects,
                                                  folder + QStringLiteral("/TESTSA.ALD")}));
    const KitRun link = KitRun::of("vesk-link", {base});
    // EXPECT, not ASSERT, because gtest's ASSERT macros need a void function. The folder is
    // returned even when the link failed.
    EXPECT_EQ(link.exitCode, 0) << link.errors.toStdString();
    return folder;
}

// Processes whose working folder is this one.
int processesIn(const QString &folder)
{
    // Each /proc entry's cwd link holds a resolved path, so the folder is compared in canonical
    // form. Entries that are not processes, or whose cwd cannot be read, give an empty target and
    // are not counted.
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget() == wanted)
            ++count;
    return count;
}

void startRun(QProcess &run, const QString &folder, const QString &display, const QString &engine = {})
{
    // Copies this process's environment and points DISPLAY at the virtual screen. VESK_ENGINE is
    // set only when a path is given; otherwise any value already in the environment is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    if (!engine.isEmpty())
        env.insert(QStringLiteral("VESK_ENGINE"), engine);
    run.setProcessEnvironment(env);
    // The game folder is both the argument and the working folder, which is what processesIn looks
    // for afterwards.
    run.setWorkingDirectory(folder);
    run.start(QStringLiteral(VESK_BIN_DIR "/vesk-run"), {folder});
    run.waitForStarted();
}

class GameRun : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skips every test of this fixture when gamerunning::findEngine returns nothing.
        if (gamerunning::findEngine().isEmpty())
            GTEST_SKIP() << "Debian's engine xsystem35 is not installed";
    }
};

TEST_F(GameRun, TheEngineDrawsTheMessageWindowInAFolderWithABlankAndJapanese)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
    const QString game = linkedGame(QStringLiteral("ゲーム 表"));
    QProcess run;
    startRun(run, game, display.name());
    QElapsedTimer waited;
    waited.start();
    int bright = 0;
    // Polls every 100 ms for up to 8 seconds. It stops as soon as vesk-run exits or the top rows
    // show at least 1500 near-white pixels. bright keeps the last count read.
    while (waited.elapsed() < 8000 && run.state() == QProcess::Running && (bright = display.brightPixelsAtTop()) < 1500)
        QThread::msleep(100);
    EXPECT_GE(bright, 1500) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.state(), QProcess::Running);

    // As the editor's 中止 ends it: the engine and its helper go too.
    ::kill(pid_t(run.processId()), SIGTERM);
    // vesk-run must exit within 5 seconds of SIGTERM. Within 3 more seconds, no process may still
    // have the game folder as its working folder.
    EXPECT_TRUE(run.waitForFinished(5000));
    QElapsedTimer gone;
    gone.start();
    while (processesIn(game) > 0 && gone.elapsed() < 3000)
        QThread::msleep(50);
    EXPECT_EQ(processesIn(game), 0);
}

TEST_F(GameRun, WhatKeepsTheGameFromRunningIsToldInJapanese)
{
    VirtualDisplay display;
    const QString broken = testenv::freshFolder(QStringLiteral("壊れ"));
    testenv::writeFile(broken + QStringLiteral("/XSA.ALD"), "not an archive");
    // Each case runs vesk-run with the given folder and optional engine path. It must exit nonzero
    // within 10 seconds and name the cause in standard error. The three cases are an empty folder,
    // a linked game with an engine path that does not exist, and a folder whose XSA.ALD is plain
    // text.
    const struct
    {
        QString folder;
        QString engine;
        const char *told;
    } cases[] = {
        {testenv::freshFolder(QStringLiteral("空 の")), {}, "SA.ALD"},
        {linkedGame(QStringLiteral("エンジンなし")), QStringLiteral("/nonexistent/xsystem35"), "xsystem35 が見つかりません"},
        {broken, {}, "ゲームエンジンが"},
    };
    for (const auto &c : cases) {
        // Labels any failure in this pass with the case's expected text.
        SCOPED_TRACE(c.told);
        QProcess run;
        startRun(run, c.folder, display.name(), c.engine);
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_NE(run.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QString::fromUtf8(c.told)));
    }
}

} // namespace
