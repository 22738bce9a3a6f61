// vesk-link killed while it replaces a two-volume set, or writes a first
// one: at chosen system calls (through strace, which kills the linker on
// entry to the n-th call) and at random moments. A volume by its archive
// name is always whole, and the next run leaves the complete new set.
#include "HeaderFile.h"
#include "KitRun.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <tuple>

namespace {

const QString kCompleted = QStringLiteral("前回中断された書き込みを完了しました");

// Two volumes of two members each, large enough that writing them takes a
// while; "old" and "new" objects differ in every byte.
class TwoVolumeSet
{
public:
    QString folder = testenv::freshFolder(QStringLiteral("crash"));
    QString base = folder + QStringLiteral("/DIR.HED");
    QString a = folder + QStringLiteral("/CG_GA.ALD");
    QString b = folder + QStringLiteral("/CG_GB.ALD");
    QByteArray oldA, oldB, newA, newB;

    TwoVolumeSet()
    {
        QDir().mkpath(folder + QStringLiteral("/obj"));
        header::writeLines(folder + QStringLiteral("/obj/LINK.HED"),
                           {QStringLiteral("1,m1.bin"), QStringLiteral("2,m2.bin"), QStringLiteral("1,m3.bin"),
                            QStringLiteral("2,m4.bin")});
        header::writeLines(base, {QStringLiteral("#NL"), folder + QStringLiteral("/obj/LINK.HED"),
                                  folder + QStringLiteral("/obj/"), a, QStringLiteral("AUTO")});
        useObjects('n');
        link();
        newA = testenv::readFile(a);
        newB = testenv::readFile(b);
        useObjects('o');
        link();
        oldA = testenv::readFile(a);
        oldB = testenv::readFile(b);
        useObjects('n');
    }

    // The members keep one time, so that every link of the same objects
    // gives the same bytes.
    void useObjects(char fill)
    {
        for (int i = 1; i <= 4; ++i) {
            const QString path = folder + QStringLiteral("/obj/m%1.bin").arg(i);
            testenv::writeFile(path, QByteArray(1 << 20, char(fill + i)));
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(QDateTime::fromSecsSinceEpoch(850953600), QFileDevice::FileModificationTime);
        }
    }

    KitRun link() const
    {
        const KitRun run = KitRun::of("vesk-link", {base});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return run;
    }

    void removeSet() const
    {
        QFile::remove(a);
        QFile::remove(b);
    }

    // What lies by the archive's names: each whole, old or new.
    void expectWholeVolumes(const char *when) const
    {
        for (const auto &[path, old, fresh] : {std::tuple{a, oldA, newA}, std::tuple{b, oldB, newB}}) {
            if (!QFile::exists(path))
                continue;
            const QByteArray bytes = testenv::readFile(path);
            EXPECT_TRUE(bytes == old || bytes == fresh) << when << ": " << path.toStdString() << " is not whole";
        }
    }

    bool recordLeft() const { return QFile::exists(folder + QStringLiteral("/.CG_GA.ALD.replacing")); }

    // Without a record to finish, the set is one set: old, new, or none.
    void expectOneSetUnlessRecorded(const char *when) const
    {
        if (recordLeft())
            return;
        const QByteArray bytesA = QFile::exists(a) ? testenv::readFile(a) : QByteArray();
        const QByteArray bytesB = QFile::exists(b) ? testenv::readFile(b) : QByteArray();
        const bool one = (bytesA == oldA && bytesB == oldB) || (bytesA == newA && bytesB == newB)
                         || (bytesA.isEmpty() && bytesB.isEmpty());
        EXPECT_TRUE(one) << when << ": volumes of two sets without a record";
    }

    // Nothing of a replacement is left beside the set: no copies, no record.
    QStringList leftOvers() const
    {
        return QDir(folder).entryList({QStringLiteral(".CG_G*")}, QDir::Files | QDir::Hidden);
    }

    // The next run puts the complete new set in place and says when it first
    // finished moving volumes that the killed one left unmoved.
    void expectNextRunCompletes(std::optional<bool> finishesMoves, const char *when) const
    {
        const KitRun run = link();
        if (finishesMoves)
            EXPECT_EQ(run.errors.contains(kCompleted), *finishesMoves) << when << ": " << run.errors.toStdString();
        EXPECT_EQ(testenv::readFile(a), newA) << when;
        EXPECT_EQ(testenv::readFile(b), newB) << when;
        EXPECT_TRUE(leftOvers().isEmpty()) << when << ": " << leftOvers().join(u' ').toStdString();
    }
};

// Runs vesk-link under strace, killed on entry to the n-th call of syscall.
void linkKilledAt(const QString &base, const QString &syscall, int n)
{
    QProcess strace;
    strace.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                  QStringLiteral("inject=%1:signal=KILL:when=%2").arg(syscall).arg(n),
                  QStringLiteral(VESK_BIN_DIR "/vesk-link"), base});
    ASSERT_TRUE(strace.waitForFinished(60000));
}

TEST(LinkerCrash, KilledAtEachStepOfAReplacementLeavesWholeVolumesAndTheNextRunCompletes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "strace is not installed";
    struct Case
    {
        const char *step;
        const char *syscall;
        int n;
        bool firstArchive;  // no set before the run
        bool recordLeft;
        bool movesLeft;     // volumes the next run must move first
    } cases[] = {
        {"writing the first new volume", "write", 1, false, false, false},
        {"flushing the second new volume", "fsync", 2, false, false, false},
        {"putting the record in place", "rename", 1, false, false, false},
        {"moving the first volume", "rename", 2, false, true, true},
        {"moving the second volume", "rename", 3, false, true, true},
        {"removing the record", "unlink", 1, false, true, false},
        {"a first archive: writing", "write", 1, true, false, false},
        {"a first archive: moving its second volume", "rename", 3, true, true, true},
    };
    TwoVolumeSet set;
    for (const Case &c : cases) {
        if (c.firstArchive)
            set.removeSet();
        linkKilledAt(set.base, QLatin1String(c.syscall), c.n);

        set.expectWholeVolumes(c.step);
        set.expectOneSetUnlessRecorded(c.step);
        EXPECT_EQ(set.recordLeft(), c.recordLeft) << c.step;
        if (!c.recordLeft && !c.firstArchive) {
            EXPECT_EQ(testenv::readFile(set.a), set.oldA) << c.step << ": the old set stays";
            EXPECT_EQ(testenv::readFile(set.b), set.oldB) << c.step << ": the old set stays";
        }
        if (c.firstArchive && !c.recordLeft) {
            EXPECT_FALSE(QFile::exists(set.a)) << c.step;
            EXPECT_FALSE(QFile::exists(set.b)) << c.step;
        }
        set.expectNextRunCompletes(c.movesLeft, c.step);

        set.useObjects('o');
        set.link();
        set.useObjects('n');
    }
}

TEST(LinkerCrash, KilledAtRandomMomentsLeavesWholeVolumes)
{
    TwoVolumeSet set;
    for (int run = 0; run < 12; ++run) {
        if (run % 3 == 0)
            set.removeSet();
        QProcess linker;
        linker.start(QStringLiteral(VESK_BIN_DIR "/vesk-link"), {set.base});
        ASSERT_TRUE(linker.waitForStarted());
        QThread::usleep(QRandomGenerator::global()->bounded(60000));
        ::kill(pid_t(linker.processId()), SIGKILL);
        linker.waitForFinished();

        set.expectWholeVolumes("killed at random");
        set.expectOneSetUnlessRecorded("killed at random");
        set.expectNextRunCompletes(set.recordLeft() ? std::nullopt : std::optional(false), "killed at random");
        set.useObjects('o');
        set.link();
        set.useObjects('n');
    }
}

} // namespace
