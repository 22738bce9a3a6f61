/*
 * Runs vesk-link on small project folders and checks what it writes. Archives are compared byte
 * for byte with a sample, or read back member by member through the "ald" plug-in loaded as a
 * SpiModule. Each test builds a fresh Project: objects with fixed modification times go into obj/,
 * and a base header names the linker header, the object folder and the archive. Failing cases
 * check the exit code and that standard error names the file and line. They also check that an
 * archive already in place keeps its old bytes and that no other file is left beside it.
 */
#include "Codec.h"
#include "EngineSamples.h"
#include "HeaderFile.h"
#include "KitRun.h"
#include "SpiModule.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A project folder with objects in obj/ and the archive beside them.
struct Project
{
    // Every Project gets a new folder, so tests and loop passes never see each other's files.
    QString folder = testenv::freshFolder(QStringLiteral("link"));
    QString objects = folder + QStringLiteral("/obj");

    Project() { QDir().mkpath(objects); }

    // Writes the object, then sets its modification time. The default is the sample archive's
    // time, because the archive stores member times and would otherwise differ from
    // samples::expectedAld.
    QString object(const QString &name, const QByteArray &bytes, qint64 modified = samples::kExpectedAldTime)
    {
        const QString path = objects + u'/' + name;
        testenv::writeFile(path, bytes);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::fromSecsSinceEpoch(modified), QFileDevice::FileModificationTime);
        return path;
    }
    // The add-ins' five-line base header, naming the linker header in
    // another letter case than the file has.
    QString baseHeader(const QStringList &linkerLines, const QString &archive)
    {
        // Written as PIXA.hed but named PIXA.Hed in the base header, so linking only succeeds when
        // the linker header is found regardless of letter case.
        header::writeLines(objects + QStringLiteral("/PIXA.hed"), linkerLines);
        const QString base = folder + QStringLiteral("/PIXA_DIR.HED");
        header::writeLines(base, {QStringLiteral("#NL"), objects + QStringLiteral("/PIXA.Hed"), objects + u'/',
                                  folder + u'/' + archive, QStringLiteral("AUTO")});
        return base;
    }
};

TEST(Linker, WritesTheOneVolumeSampleByteForByte)
{
    Project p;
    p.object(QStringLiteral("a.txt"), "content");
    p.object(QStringLiteral("very_long_file_name.txt"), "ok");
    // The empty lines between entries are part of the linker header that the sample was made from.
    header::writeLines(p.objects + QStringLiteral("/LINK.HED"),
                       {QStringLiteral("1,a.txt"), QString(), QStringLiteral("1,very_long_file_name.txt"), QString()});
    // The editor's base header, with the object folder given without its
    // final separator and an older "#NL" block that the later one overrides.
    const QString base = p.folder + QStringLiteral("/DIR.HED");
    header::DirHedFields fields{QStringLiteral("game"), QStringLiteral("c.hed"), QStringLiteral("src"),
                                p.objects, p.objects + QStringLiteral("/LINK.HED"), p.objects,
                                p.folder + QStringLiteral("/expected.ald")};
    header::writeLines(base, QStringList{QStringLiteral("#NL"), QStringLiteral("x"), QStringLiteral("y"),
                                         QStringLiteral("z")}
                                 + header::dirHedLines(fields));

    // Linking must succeed and give exactly the sample's bytes.
    const KitRun run = KitRun::of("vesk-link", {base});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(testenv::readFile(p.folder + QStringLiteral("/expected.ald")), samples::expectedAld());
    // Exactly one file matching *.ald* may remain, so no temporary copy is left beside the
    // archive.
    EXPECT_TRUE(QDir(p.folder).entryList({QStringLiteral("*.ald*")}, QDir::Files).size() == 1);
}

TEST(Linker, AlternatingVolumesAreReadAsOneSetFromEitherFile)
{
    // Runs once with an upper-case and once with a lower-case archive name.
    for (const QString archive : {QStringLiteral("CG_GA.ALD"), QStringLiteral("cg_ga.ald")}) {
        Project p;
        QStringList lines;
        for (int i = 0; i < 5; ++i) {
            p.object(QStringLiteral("%1.txt").arg(i), QStringLiteral("%1.txt").arg(i).toLatin1());
            // Volume is i % 2 + 1, so objects 0, 2 and 4 go to volume 1 and objects 1 and 3 to
            // volume 2.
            lines << QStringLiteral("%1,%2.txt").arg(i % 2 + 1).arg(i);
        }
        const KitRun run = KitRun::of("vesk-link", {p.baseHeader(lines, archive)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        const QString a = p.folder + u'/' + archive;
        QString b = a;
        // Size minus 5 is the letter before ".ALD". For "CG_GA.ALD" (9 characters) that is index
        // 4, 'A', which becomes 'B'; for "cg_ga.ald" it becomes 'b'.
        b[b.size() - 5] = archive.endsWith(u'D') ? u'B' : u'b';
        const QByteArray volumeA = testenv::readFile(a), volumeB = testenv::readFile(b);
        // Three members make volume A larger than volume B with its two.
        EXPECT_EQ(volumeA.size(), 1296);
        EXPECT_EQ(volumeB.size(), 1040);
        for (const QByteArray &volume : {volumeA, volumeB})
            EXPECT_EQ(volume.mid(0x100, 16).toHex(), "01010002010001020002020001030000");
        EXPECT_EQ(volumeA.right(16).mid(8, 3).toHex(), "010300");
        EXPECT_EQ(volumeB.right(16).mid(8, 3).toHex(), "020200");

        const SpiModule ald("ald");
        // Opening either volume must list all five members with link number i + 1, the object's
        // name and its contents.
        for (const QString &opened : {a, b}) {
            ASSERT_TRUE(ald.supportsFile(opened));
            const SpiModule::Listing listing = ald.archive(opened);
            ASSERT_EQ(listing.members.size(), 5u);
            for (int i = 0; i < 5; ++i) {
                const SpiFileInfo &m = listing.members[size_t(i)];
                const QByteArray name = QStringLiteral("%1.txt").arg(i).toLatin1();
                EXPECT_EQ(m.position, uint32_t(i + 1));
                EXPECT_EQ(QByteArray(m.filename), name);
                EXPECT_EQ(ald.file(opened, m), name);
            }
        }
        // A volume that is gone takes only its own members with it.
        QFile::remove(b);
        const SpiModule::Listing rest = ald.archive(a);
        // With volume B deleted, volume A lists only its own members 1, 3 and 5, so the second
        // entry is 3.
        ASSERT_EQ(rest.members.size(), 3u);
        EXPECT_EQ(rest.members[1].position, 3u);
    }
}

TEST(Linker, JapaneseNamesGapsAndTimesComeBackByteForByte)
{
    Project p;
    const QString names[] = {QStringLiteral("背景１.pms"), QStringLiteral("表.pms"), QStringLiteral("ｷｬﾗ.pms")};
    QByteArray data[3];
    for (int i = 0; i < 3; ++i) {
        // Member sizes are 3, 703 and 1403 bytes, filled with a pattern that differs for each
        // member.
        for (int k = 0; k < 700 * i + 3; ++k)
            data[i].append(char((k * 37 + i) & 0xFF));
        // Each object gets its own time, 1600000000 + i, so the test can check that every member
        // keeps its own time.
        p.object(names[i], data[i], 1600000000 + i);
    }
    const KitRun run = KitRun::of("vesk-link", {p.baseHeader({QStringLiteral("1,") + names[0], QString(), QString(),
                                                              QStringLiteral("1,") + names[1],
                                                              QStringLiteral("1,") + names[2]},
                                                             QStringLiteral("画像_GA.ALD"))});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const SpiModule ald("ald");
    const QString archive = p.folder + QStringLiteral("/画像_GA.ALD");
    const SpiModule::Listing listing = ald.archive(archive);
    ASSERT_EQ(listing.members.size(), 3u);
    const uint32_t links[] = {1, 4, 5};
    for (int i = 0; i < 3; ++i) {
        const SpiFileInfo &m = listing.members[size_t(i)];
        EXPECT_EQ(m.position, links[i]);
        // Names are stored in CP932, not as they are in the file system.
        EXPECT_EQ(QByteArray(m.filename), cp932::encode(names[i]));
        EXPECT_EQ(m.timestamp, 1600000000 + i);
        EXPECT_EQ(ald.file(archive, m), data[i]);
    }
    // Extracted into a folder, a member takes its name in this system's encoding.
    const QString out = testenv::freshFolder(QStringLiteral("out"));
    QByteArray dest = QFile::encodeName(out);
    // Asks for the member at link number 4, 表.pms, with flag 0: the source is a file name and the
    // destination a folder.
    EXPECT_EQ(ald.entry<SpiGetFile>("GetFile")(QFile::encodeName(archive).constData(), 4, dest.data(), 0, nullptr, 0),
              SPI_SUCCESS);
    EXPECT_EQ(testenv::readFile(out + QStringLiteral("/表.pms")), data[1]);
}

TEST(Linker, ErrorsNameFileAndLineAndWriteNothing)
{
    struct Case
    {
        QStringList linkerLines;
        QString archive;
        QString message; // besides the file
        int line;        // 0: none named
        bool inBaseHeader;
    } cases[] = {
        {{QStringLiteral("1,a.txt"), QStringLiteral("1,nothere.pms")}, QStringLiteral("X_GA.ALD"),
         QStringLiteral("nothere.pms"), 2, false},
        {{QStringLiteral("1,") + QString(200, u'n') + QStringLiteral(".txt")}, QStringLiteral("X_GA.ALD"),
         QStringLiteral("長すぎ"), 1, false},
        {{QStringLiteral("27,a.txt")}, QStringLiteral("X_GA.ALD"), QStringLiteral("ボリューム番号"), 1, false},
        {{QString(), QStringLiteral("0,a.txt")}, QStringLiteral("X_GA.ALD"), QStringLiteral("ボリューム番号"), 2, false},
        {{QStringLiteral("v,a.txt")}, QStringLiteral("X_GA.ALD"), QStringLiteral("ボリューム番号"), 1, false},
        {{QStringLiteral("a.txt")}, QStringLiteral("X_GA.ALD"), QStringLiteral("番号,ファイル名"), 1, false},
        {{QStringLiteral("1,a.txt"), QStringLiteral("2,a.txt")}, QStringLiteral("X.ALD"),
         QStringLiteral("拡張子の直前が A"), 4, true},
        {{QString()}, QStringLiteral("X_GA.ALD"), QStringLiteral("リンクするファイルがありません"), 0, false},
        // Bytes that are no character are shown as bytes.
        {{QStringLiteral("1,a") + cp932::decode("\xFF\x80") + QStringLiteral(".txt")}, QStringLiteral("X_GA.ALD"),
         QStringLiteral("a\\xFF\\x80.txt"), 1, false},
    };
    for (const Case &c : cases) {
        Project p;
        p.object(QStringLiteral("a.txt"), "a");
        const QString base = p.baseHeader(c.linkerLines, c.archive);
        const QString archive = p.folder + u'/' + c.archive;
        testenv::writeFile(archive, "old");

        const KitRun run = KitRun::of("vesk-link", {base});
        EXPECT_NE(run.exitCode, 0) << c.message.toStdString();
        const QString file = c.inBaseHeader ? base : p.objects + QStringLiteral("/PIXA.hed");
        EXPECT_TRUE(run.errors.contains(file)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        if (c.line)
            EXPECT_TRUE(run.errors.contains(QStringLiteral("の %1 行目").arg(c.line))) << run.errors.toStdString();
        EXPECT_EQ(testenv::readFile(archive), "old");
        // obj/ is a folder, so this counts only the base header and the untouched archive. Any
        // temporary file would make three.
        EXPECT_EQ(QDir(p.folder).entryList(QDir::Files).size(), 2) << "PIXA_DIR.HED and the old archive only";
    }
}

TEST(Linker, AMissingBlockOrHeaderIsTold)
{
    Project p;
    const QString noBlock = p.folder + QStringLiteral("/DIR.HED");
    // The only block marker is "#nl" in lower case, which must not count as the #NL block.
    header::writeLines(noBlock, {QStringLiteral("#NAME"), QStringLiteral("x"), QStringLiteral("#nl")});
    const QString noHeader = p.folder + QStringLiteral("/B.HED");
    header::writeLines(noHeader, {QString(), QStringLiteral("#NL"), p.objects + QStringLiteral("/none.hed"),
                                  p.objects, p.folder + QStringLiteral("/X_GA.ALD")});
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString text;
    } cases[] = {
        {{noBlock}, 1, QStringLiteral("\"%1\" に #NL の行がありません").arg(noBlock)},
        {{noHeader}, 1, QStringLiteral("\"%1\" の 3 行目: リンカヘッダ").arg(noHeader)},
        {{p.folder + QStringLiteral("/missing.HED")}, 1, p.folder + QStringLiteral("/missing.HED")},
        {{}, 2, QStringLiteral("使い方: vesk-link")},
        {{noBlock, noHeader}, 2, QStringLiteral("使い方: vesk-link")},
    };
    for (const Case &c : cases) {
        const KitRun run = KitRun::of("vesk-link", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.errors.contains(c.text)) << run.errors.toStdString();
    }
    // None of the failing runs may create the archive named in B.HED.
    EXPECT_FALSE(QFile::exists(p.folder + QStringLiteral("/X_GA.ALD")));
}

} // namespace
