/*
 * Tests SettingsFile under writers that are real processes. startChild runs this test program
 * again, filtered to the disabled SettingsChild test, and passes the folder and a role in
 * environment variables. In one test three children each add their own keys, and none may be lost.
 * In the other, a child that rewrites a large value in a loop is killed, with inotify used to time
 * the kill to a write in progress, and the file must hold exactly the old or the new contents.
 */
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// Several programs write the one settings file at once: each of them is a real
// process here, this test program started again to run only the child below.
namespace {

constexpr int kKeysPerWriter = 25;
// A value this large makes each write long enough that a kill can land in the middle of it.
constexpr int kBigValueSize = 300000;

QByteArray fileWithBig(char letter)
{
    // These are the exact bytes a loop child leaves after one full write of each letter, used to
    // tell a whole file from a torn one.
    return "[VESK]\r\nKeep=1\r\nBig=" + QByteArray(kBigValueSize, letter) + "\r\n";
}

QProcess *startChild(const QString &folder, const QString &role, QObject *owner)
{
    // The QProcess belongs to owner and is deleted along with it.
    auto *child = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_SETTINGS_CHILD_FOLDER", folder);
    env.insert("VESK_SETTINGS_CHILD_ROLE", role);
    child->setProcessEnvironment(env);
    // ForwardedErrorChannel passes the child's standard error into this program's output, so a
    // child's gtest failures show up.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The DISABLED_ prefix keeps a normal run from running the child body. The flag and the filter
    // run only that body inside the child.
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=SettingsChild.DISABLED_Run"});
    return child;
}

TEST(SettingsChild, DISABLED_Run)
{
    const QString folder = qEnvironmentVariable("VESK_SETTINGS_CHILD_FOLDER");
    const QString role = qEnvironmentVariable("VESK_SETTINGS_CHILD_ROLE");
    ASSERT_FALSE(folder.isEmpty());
    SettingsFile settings(folder);
    // The loop child never returns and switches the big value between A and B; only the kill ends
    // it.
    if (role == "loop") {
        for (int round = 0;; ++round)
            settings.writeText("VESK", "Big", QString(kBigValueSize, round % 2 ? u'B' : u'A'));
    }
    for (int i = 0; i < kKeysPerWriter; ++i)
        settings.writeText("VESK", QString("K%1_%2").arg(role).arg(i), QString("%1-%2").arg(role).arg(i));
}

TEST(SettingsConcurrency, ThreeProcessesWritingAtOnceLoseNoKey)
{
    const QString folder = testenv::freshFolder("shared");
    testenv::writeFile(folder + "/Vesk.ini", "[VESK]\r\nKeep=1\r\n");
    QObject owner;
    QList<QProcess *> children;
    for (const char *role : {"a", "b", "c"})
        children.append(startChild(folder, role, &owner));
    for (QProcess *child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitCode(), 0);
    }

    const SettingsFile settings(folder);
    EXPECT_EQ(settings.readText("VESK", "Keep"), "1");
    for (const char *role : {"a", "b", "c"})
        for (int i = 0; i < kKeysPerWriter; ++i)
            EXPECT_EQ(settings.readText("VESK", QString("K%1_%2").arg(role).arg(i)), QString("%1-%2").arg(role).arg(i));
}

// Waits until a file appears in the folder (the writer's copy of the new
// contents); false after the timeout.
bool waitForNewFile(int watch, int timeoutMs)
{
    // poll waits for inotify events. The read then drains what is pending, so the next poll waits
    // for a later creation.
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0)
        return false;
    char events[4096];
    return ::read(watch, events, sizeof events) > 0;
}

TEST(SettingsConcurrency, AWriterKilledMidWriteLeavesTheOldOrTheNewFile)
{
    const QString folder = testenv::freshFolder("killed");
    const QString path = folder + "/Vesk.ini";
    const QByteArray withA = fileWithBig('A');
    const QByteArray withB = fileWithBig('B');
    testenv::writeFile(path, withA);
    QObject owner;
    int killedWhileCopyLay = 0;
    for (int round = 0; round < 8; ++round) {
        // IN_CREATE fires when the writer creates its new copy in the folder.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);
        QProcess *child = startChild(folder, "loop", &owner);
        // Let a few writes pass, then kill the writer just as it starts a copy.
        for (int writes = QRandomGenerator::global()->bounded(1, 4); writes > 0; --writes)
            ASSERT_TRUE(waitForNewFile(watch, 30000));
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(30000));
        ::close(watch);

        // More than one file means the writer's copy was still there when it died. This is only
        // counted and recorded below, not asserted.
        if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() > 1)
            ++killedWhileCopyLay;
        const QByteArray after = testenv::readFile(path);
        // The settings file must equal one of the two whole versions, never a mix or a shorter
        // file.
        EXPECT_TRUE(after == withA || after == withB)
            << "round " << round << ": a file of " << after.size() << " bytes";
    }
    RecordProperty("KilledWhileCopyLay", killedWhileCopyLay);

    // The next writer clears away what the killed ones left.
    SettingsFile(folder).writeText("VESK", "Keep", "2");
    // After the next ordinary write, only Vesk.ini remains, hidden files included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Vesk.ini"});
}

} // namespace
