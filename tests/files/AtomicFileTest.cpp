/*
 * Tests the atomicfile functions that read, lock, replace, update, move and create files and
 * folders, each against a fresh folder from testenv. Reads are checked on a regular file, on a
 * named pipe fed by a thread and on a /proc file. Locked replacement and update are checked for
 * what they leave behind and for the modes they give. Moves are checked never to overwrite and to
 * cross file systems, and replaceTogether is checked to write a whole group or nothing. Tests that
 * set the umask restore the earlier mask at their end.
 */
#include "AtomicFile.h"
#include "Error.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

TEST(AtomicFile, AFileIsReadWholeWhateverItsSizeSays)
{
    // A regular file is read at its size; a pipe says none and a file of
    // /proc says 0, so their bytes come in a buffer that grows.
    const QString folder = testenv::freshFolder(QStringLiteral("read"));
    // char(i * 7) wraps modulo 256, and 7 is odd, so the bytes run through all 256 values, NUL
    // included, in a pattern that a short, padded or shifted read cannot match.
    QByteArray bytes(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const QString file = folder + QStringLiteral("/plain.bin");
    testenv::writeFile(file, bytes);
    EXPECT_EQ(atomicfile::readAll(file), bytes);

    const QString pipe = folder + QStringLiteral("/pipe");
    // mkfifo makes a named pipe with mode 0600. Opening a FIFO for writing blocks until a reader
    // opens it, so the writer runs on its own thread and readAll below is its reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::thread writer([&] {
        QFile out(pipe);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    });
    EXPECT_EQ(atomicfile::readAll(pipe), bytes);
    // The join comes only after readAll has returned, because the writer's open waits for readAll
    // and its close is what ends the read.
    writer.join();

    // A /proc file reports a size of 0 yet has text, so it passes only if reading goes on past the
    // reported size.
    EXPECT_TRUE(atomicfile::readAll(QStringLiteral("/proc/self/status")).contains("VmRSS:"));
}

TEST(AtomicFile, ALockTakenOnNothingLeavesNothing)
{
    const QString path = testenv::freshFolder("atomic") + "/registry.reg";
    {
        // A lock on a path that does not exist reports existed() false and empty contents. Leaving
        // the scope without replace() must create no file, which is checked just after.
        atomicfile::LockedFile file(path);
        EXPECT_FALSE(file.existed());
        EXPECT_TRUE(file.contents().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(atomicfile::readIfExists(path).isEmpty());

    {
        // The second argument is the mode for a file the lock creates. The checks below show that
        // 0600 is what the file gets.
        atomicfile::LockedFile file(path, 0600);
        file.replace("a");
    }
    EXPECT_EQ(testenv::readFile(path), "a");
    EXPECT_EQ(testenv::modeOf(path), 0600u);
    // update passes the current contents, or nullopt when there is no file, and writes back what
    // the function returns: "a" plus "b" gives "ab".
    atomicfile::update(path, [](const std::optional<QByteArray> &current) { return current.value_or("") + "b"; });
    EXPECT_EQ(testenv::readFile(path), "ab");
}

TEST(AtomicFile, FoldersAreMadeWithTheirParentsAndFilesRemoved)
{
    const QString base = testenv::freshFolder("atomic");
    // Every missing parent is created too, each with the given mode, as the 0700 check on "a"
    // shows.
    atomicfile::makeFolder(base + "/a/b/c", 0700);
    EXPECT_TRUE(QFileInfo(base + "/a/b/c").isDir());
    EXPECT_EQ(testenv::modeOf(base + "/a"), 0700u);
    atomicfile::makeFolder(base + "/a/b/c/"); // already there

    testenv::writeFile(base + "/a/file", "x");
    // A regular file where a folder is needed on the path makes makeFolder throw Error.
    EXPECT_THROW(atomicfile::makeFolder(base + "/a/file/d"), Error);
    atomicfile::removeIfExists(base + "/a/file");
    EXPECT_FALSE(QFileInfo::exists(base + "/a/file"));
    atomicfile::removeIfExists(base + "/a/file"); // missing: passed over
}

TEST(AtomicFile, AMoveNeverReplacesAFileAndCrossesFileSystemsWhole)
{
    const QString from = testenv::freshFolder("move from") + '/';
    // /dev/shm is a file system of its own on most machines: there the bytes
    // are copied, not renamed.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/vesk-move-XXXXXX"));
    // The same steps run once for a folder on the same file system and once for a folder under
    // /dev/shm, where the move must copy instead.
    for (const QString &to : {testenv::freshFolder("move to") + '/', elsewhere.path() + '/'}) {
        SCOPED_TRACE(to.toStdString());
        testenv::writeFile(from + "a.pms", "first");
        EXPECT_TRUE(atomicfile::moveWithoutReplacing(from + "a.pms", to + "a.pms"));
        EXPECT_FALSE(QFileInfo::exists(from + "a.pms"));
        EXPECT_EQ(testenv::readFile(to + "a.pms"), "first");

        testenv::writeFile(from + "a.pms", "second");
        // When the target exists, the call returns false and both files keep their bytes.
        EXPECT_FALSE(atomicfile::moveWithoutReplacing(from + "a.pms", to + "a.pms"));
        EXPECT_EQ(testenv::readFile(from + "a.pms"), "second");
        EXPECT_EQ(testenv::readFile(to + "a.pms"), "first");

        // A missing source throws instead of returning false.
        EXPECT_THROW(atomicfile::moveWithoutReplacing(from + "none.pms", to + "none.pms"), Error);
        // Only a.pms is in the target folder, hidden files included, so neither a refused move nor
        // a copy across file systems leaves a temporary file there.
        EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden), QStringList{"a.pms"});
        QFile::remove(from + "a.pms");
    }
}

} // namespace

TEST(AtomicFile, FilesReplacedTogetherKeepTheirModesOrAllStayAsTheyWere)
{
    const QString folder = testenv::freshFolder(QStringLiteral("together"));
    const QString kept = folder + QStringLiteral("/X_GA.ALD");
    const QString fresh = folder + QStringLiteral("/X_GB.ALD");
    testenv::writeFile(kept, "old");
    ::chmod(QFile::encodeName(kept).constData(), 0640);
    // With umask 022 fixed, the fresh file's expected 0644 does not depend on the umask the test
    // was started with, while kept's 0640 must come from the old file.
    const mode_t mask = ::umask(022);

    // An empty result means every file was written.
    EXPECT_TRUE(atomicfile::replaceTogether({{kept, "new A"}, {fresh, "new B"}}).isEmpty());
    EXPECT_EQ(testenv::readFile(kept), "new A");
    EXPECT_EQ(testenv::readFile(fresh), "new B");
    EXPECT_EQ(testenv::modeOf(kept), 0640u);
    EXPECT_EQ(testenv::modeOf(fresh), 0644u);

    // A file that may not be written, or one in another folder, stops the
    // replacement before anything is written.
    ::chmod(QFile::encodeName(fresh).constData(), 0444);
    // A read-only member makes the whole call throw, and the checks at the end show kept still
    // holds "new A".
    EXPECT_THROW(atomicfile::replaceTogether({{kept, "newer A"}, {fresh, "newer B"}}), Error);
    ::chmod(QFile::encodeName(fresh).constData(), 0644);
    QDir().mkpath(folder + QStringLiteral("/other"));
    EXPECT_THROW(atomicfile::replaceTogether({{kept, "newer A"}, {folder + QStringLiteral("/other/B"), "B"}}), Error);
    EXPECT_EQ(testenv::readFile(kept), "new A");
    EXPECT_EQ(testenv::readFile(fresh), "new B");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no copy or record left";
    ::umask(mask);
}

// A new file is as private as the folder it is made in: the user's settings
// folder (0700) gets files only the user may read, whatever the umask allows.
TEST(AtomicFile, ANewFileInAFolderOnlyItsOwnerMayEnterIsTheOwnersAlone)
{
    // The umask is fixed at 022 so that only the folder's mode decides whether group and others
    // lose their bits.
    const mode_t mask = ::umask(022);
    // Only a folder closed to all but its owner (0700) narrows new files to 0600; 0750 still gives
    // 0644.
    const struct { mode_t folder, file; } cases[] = {{0755, 0644}, {0750, 0644}, {0700, 0600}};
    for (const auto &c : cases) {
        // The octal folder mode goes into the folder's name, so each case gets its own folder.
        const QString folder = testenv::freshFolder(QStringLiteral("mode-%1").arg(c.folder, 0, 8));
        ::chmod(QFile::encodeName(folder).constData(), c.folder);
        atomicfile::replace(folder + QStringLiteral("/Vesk.ini"), "[VESK]\r\n");
        // Files are created both through replace and through update, so both paths are held to the
        // same mode rule.
        atomicfile::update(folder + QStringLiteral("/History.txt"), [](const auto &) { return QByteArray("x"); });
        EXPECT_EQ(testenv::modeOf(folder + QStringLiteral("/Vesk.ini")), c.file) << std::oct << c.folder;
        EXPECT_EQ(testenv::modeOf(folder + QStringLiteral("/History.txt")), c.file) << std::oct << c.folder;
    }
    ::umask(mask);
}
