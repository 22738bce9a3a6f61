/*
 * Exercises SettingsFile, which reads and writes sectioned key=value text in one settings file
 * inside a given folder, each case starting from an empty folder made by testenv. Reads give back
 * the caller's default when the file, section or key is missing, or when a number does not parse.
 * A write adds or replaces one key and keeps every other byte, the encoding, the line ends, the
 * file's mode and any symbolic link to it. Failures come out as an Error naming the file or the
 * key, and leave what was on disk as it was.
 */
#include "Codec.h"
#include "Error.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists hidden and system entries too, so a leftover temporary file shows up in the comparisons
// below, whatever its name.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Each read of an absent file, section or key returns the caller's default, and readText without a
// default gives an empty string.
TEST(SettingsFile, MissingFileSectionOrKeyReadsAsTheDefault)
{
    const QString folder = testenv::freshFolder("settings");
    const SettingsFile settings(folder);
    EXPECT_EQ(settings.readText("VESK", "Link", "none"), "none");
    EXPECT_EQ(settings.readInteger("VESK", "System", 0), 0);
    EXPECT_TRUE(settings.readBool("VESK", "Flat", true));
    EXPECT_FALSE(settings.readBool("VESK", "Next", false));
    EXPECT_TRUE(filesIn(folder).isEmpty()); // reading creates nothing

    testenv::writeFile(folder + "/Vesk.ini", "[PIXA]\r\nPMS_DIR=/p/\r\n");
    EXPECT_EQ(settings.readText("VESK", "Link"), "");
    EXPECT_EQ(settings.readText("PIXA", "ALD_FILE", "d"), "d");
}

// Section and key names match whatever their case, so "[vesk]" and "system" answer to "VESK" and
// "System". A value that is no integer makes readInteger and readBool return the default.
TEST(SettingsFile, IntegersAndBooleansFallBackToTheDefaultWhenNotIntegers)
{
    const QString folder = testenv::freshFolder("settings");
    testenv::writeFile(folder + "/Vesk.ini",
                       "[vesk]\r\nsystem=abc\r\nFlat=yes\r\nNext=0x1\r\n.ADV=2\r\nCount=$10\r\nlink=/kit/sld\r\n");
    const SettingsFile settings(folder);
    EXPECT_EQ(settings.readInteger("VESK", "System", 0), 0);
    EXPECT_TRUE(settings.readBool("VESK", "Flat", true));
    EXPECT_FALSE(settings.readBool("VESK", "Flat", false));
    // "0x1" parses as an integer and any nonzero integer reads as true; ".ADV" shows that a key
    // starting with a dot is an ordinary key.
    EXPECT_TRUE(settings.readBool("VESK", "Next", false));
    EXPECT_TRUE(settings.readBool("VESK", ".ADV", false));
    // A leading "$" marks hexadecimal: "$10" is 0x10, that is 16.
    EXPECT_EQ(settings.readInteger("VESK", "Count", 0), 16);
    EXPECT_EQ(settings.readText("VESK", "Link"), "/kit/sld");
}

// A section is appended at the end the first time one of its keys is written, and keys keep the
// order of their first write. Booleans are stored as 1 and 0, and every line ends in CR LF.
TEST(SettingsFile, WrittenValuesReadBackAndTheFileUsesCrLf)
{
    const QString folder = testenv::freshFolder("settings");
    SettingsFile settings(folder);
    settings.writeBool("VESK", "Next", true);
    settings.writeBool("VESK", "Flat", false);
    settings.writeText("VESK", "DIR.HED", "/home/a/表/DIR.HED");
    settings.writeInteger("VESK", "System", 3);
    settings.writeText("PIXA", "PMS_DIR", "/home/a/pms/");

    // In a file without a byte order mark the non-ASCII character is stored as the encoded bytes
    // shown, not as UTF-8, and it decodes back to the same text.
    EXPECT_EQ(testenv::readFile(folder + "/Vesk.ini"),
              "[VESK]\r\nNext=1\r\nFlat=0\r\nDIR.HED=/home/a/\x95\x5C/DIR.HED\r\nSystem=3\r\n"
              "[PIXA]\r\nPMS_DIR=/home/a/pms/\r\n");
    const SettingsFile again(folder + "/");
    EXPECT_TRUE(again.readBool("VESK", "Next", false));
    EXPECT_FALSE(again.readBool("VESK", "Flat", true));
    EXPECT_EQ(again.readText("VESK", "DIR.HED"), "/home/a/表/DIR.HED");
    EXPECT_EQ(again.readInteger("VESK", "System", 0), 3);
}

// An existing file whose name differs only in case is the one read and written, and path() keeps
// its name as it is on disk.
TEST(SettingsFile, TheFileIsFoundWhateverTheCaseOfItsName)
{
    const QString folder = testenv::freshFolder("settings");
    testenv::writeFile(folder + "/VESK.INI", "[VESK]\r\nLink=/kit/sld\r\n");
    SettingsFile settings(folder);
    EXPECT_EQ(settings.path(), folder + "/VESK.INI");
    EXPECT_EQ(settings.readText("VESK", "Link"), "/kit/sld");
    settings.writeText("ONKA", "MA_FILE", "/m/BGM_MA.ALD");
    EXPECT_EQ(filesIn(folder), QStringList{"VESK.INI"});
    EXPECT_EQ(SettingsFile(folder).readText("onka", "ma_file"), "/m/BGM_MA.ALD");
}

// The file name is joined to the folder with one separator whether or not the folder ends in one;
// when no file of any case exists, the name is spelled "Vesk.ini".
TEST(SettingsFile, ARootFolderGetsNoSecondSeparator)
{
    EXPECT_EQ(SettingsFile("/").path(), QFileInfo::exists("/VESK.INI") ? "/VESK.INI" : "/Vesk.ini");
    EXPECT_EQ(SettingsFile("/no/such/folder").path(), "/no/such/folder/Vesk.ini");
}

// The settings path is a link to a file of mode 0640 in another folder; the write must update the
// target, keep the link, keep the mode and leave nothing beside the target.
TEST(SettingsFile, WritingKeepsTheFilesModeAndLinks)
{
    const QString folder = testenv::freshFolder("settings");
    const QString real = testenv::freshFolder("real") + "/shared.ini";
    testenv::writeFile(real, "[VESK]\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, folder + "/Vesk.ini"));

    SettingsFile(folder).writeText("VESK", "Link", "/kit/sld");

    EXPECT_TRUE(QFileInfo(folder + "/Vesk.ini").isSymLink());
    EXPECT_EQ(testenv::readFile(real), "[VESK]\r\nLink=/kit/sld\r\n");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask 07777 keeps the permission, set-ID and sticky bits and drops the file-type bits
    // that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(QFileInfo(real).path()), QStringList{"shared.ini"}); // no temporary left
}

// A failed write names the file and loses nothing that was there.
void expectWriteFails(const QString &folder, const QString &path)
{
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = existed ? testenv::readFile(path) : QByteArray();
    try {
        SettingsFile(folder).writeText("VESK", "Link", "/kit/new");
        // ADD_FAILURE rather than FAIL, so the checks after the try block still run when no error
        // comes.
        ADD_FAILURE() << "no error for " << path.toStdString();
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_EQ(QFileInfo::exists(path), existed);
    if (existed)
        EXPECT_EQ(testenv::readFile(path), before);
}

TEST(SettingsFile, AFileThatCannotBeWrittenGivesAnErrorNamingIt)
{
    const QString readOnly = testenv::freshFolder("readonly");
    testenv::writeFile(readOnly + "/Vesk.ini", "[VESK]\r\nLink=/kit/old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly + "/Vesk.ini").constData(), 0444), 0);
    expectWriteFails(readOnly, readOnly + "/Vesk.ini");

    const QString missing = testenv::freshFolder("gone") + "/missing";
    expectWriteFails(missing, missing + "/Vesk.ini");
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString notAFolder = testenv::freshFolder("file") + "/plain";
    testenv::writeFile(notAFolder, "x");
    expectWriteFails(notAFolder, notAFolder + "/Vesk.ini");
}

// A directory named Vesk.ini stands where the file belongs, so the path exists but cannot be read
// as a file.
TEST(SettingsFile, AFileThatCannotBeReadGivesAnErrorNamingIt)
{
    // Only a missing file reads as the defaults; one that is there but cannot
    // be read is reported.
    const QString folder = testenv::freshFolder("unreadable");
    ASSERT_TRUE(QDir().mkpath(folder + "/Vesk.ini"));
    SettingsFile settings(folder);
    for (const auto &access : std::initializer_list<std::function<void()>>{
             [&] { settings.readText("VESK", "Link"); },
             [&] { settings.writeText("VESK", "Link", "/kit/sld"); }}) {
        try {
            access();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(folder + "/Vesk.ini")) << e.text().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(folder + "/Vesk.ini").isDir());
}

// Only the folder is made read-only and the file itself stays writable, yet the write must still
// fail and keep the old contents, so rewriting the file in place is not how it writes.
TEST(SettingsFile, AFolderThatCannotBeWrittenGivesAnErrorNamingTheFile)
{
    // A process with effective user ID 0 ignores folder permissions, so the expected failure would
    // not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "an administrator writes into any folder";
    const QString folder = testenv::freshFolder("locked");
    testenv::writeFile(folder + "/Vesk.ini", "[VESK]\r\nLink=/kit/old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    expectWriteFails(folder, folder + "/Vesk.ini");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// The file holds bytes that are no valid text, an embedded NUL, bare CR line ends and a value line
// of over four megabytes with no final line break.
TEST(SettingsFile, BadBytesAreReadWithoutHarmAndKeptOnWrite)
{
    const QString folder = testenv::freshFolder("settings");
    static const char start[] = "\xFF\x81\0\r\r\n[VESK]\rLink=\x81";
    // sizeof minus one drops only the literal's terminator and keeps the embedded NUL, which a
    // C-string constructor would stop at.
    QByteArray hostile(start, sizeof start - 1);
    hostile += QByteArray(4 << 20, 'x'); // a multi-megabyte line
    hostile += "\n\x85\x40=\xED\x40";
    testenv::writeFile(folder + "/Vesk.ini", hostile);

    SettingsFile settings(folder);
    // The long value comes back cut to exactly profile::kMaxValueBytes once encoded; it is neither
    // read in full nor refused.
    EXPECT_EQ(cp932::encode(settings.readText("VESK", "Link")).size(), profile::kMaxValueBytes);
    settings.writeText("VESK", "Next", "1");
    const QByteArray after = testenv::readFile(folder + "/Vesk.ini");
    EXPECT_TRUE(after.startsWith(hostile)) << "bytes before the new line changed";
    // VESK is the last section, so the new key goes at the end, after a CR LF that closes the old
    // unterminated line.
    EXPECT_EQ(after.mid(hostile.size()), "\r\nNext=1\r\n");
}

// A file that starts with a byte order mark keeps that encoding, so it can store "é". In the
// UTF-16 case the new key goes after the section's last key, before the blank line and the next
// section.
TEST(SettingsFile, AFileWithAByteOrderMarkKeepsItsEncoding)
{
    // The FF FE mark, then the QString's 16-bit code units as they lie in memory, two bytes each.
    const auto utf16 = [](const QString &text) {
        return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    const struct
    {
        const char *what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF[VESK]\r\nLink=/kit/\xE8\xA1\xA8\r\n",
         "\xEF\xBB\xBF[VESK]\r\nLink=/kit/\xE8\xA1\xA8\r\nCompile=/home/jos\xC3\xA9/kit\r\n"},
        {"UTF-16LE with a mark", utf16("; Windows\r\n[VESK]\r\nLink=/kit/表\r\n\r\n[PIXA]\r\nPMS_DIR=/p/\r\n"),
         utf16("; Windows\r\n[VESK]\r\nLink=/kit/表\r\nCompile=/home/josé/kit\r\n\r\n[PIXA]\r\nPMS_DIR=/p/\r\n")},
    };
    for (const auto &c : cases) {
        const QString folder = testenv::freshFolder("settings");
        testenv::writeFile(folder + "/Vesk.ini", c.before);
        SettingsFile settings(folder);
        EXPECT_EQ(settings.readText("VESK", "Link"), "/kit/表") << c.what;
        settings.writeText("VESK", "Compile", "/home/josé/kit");
        EXPECT_EQ(testenv::readFile(folder + "/Vesk.ini"), c.after) << c.what;
        EXPECT_EQ(settings.readText("VESK", "Compile"), "/home/josé/kit") << c.what;
    }
}

// Values that would not read back the same are refused before anything is written. That covers
// characters outside Shift-JIS when the file has no byte order mark or does not exist, and line
// breaks in any file.
TEST(SettingsFile, AValueThatWouldNotReadBackIsRefusedNamingKeyAndCharacter)
{
    const struct
    {
        const char *what;
        QByteArray file;
        QString value;
        QString reason;
    } cases[] = {
        {"a Linux path", "[VESK]\r\nCompile=/kit/c\r\n", "/home/josé/kit", "文字 \"é\" (U+00E9) は Shift-JIS で表せません"},
        {"the yen sign", "", "C:¥KIT", "文字 \"¥\" (U+00A5) は Shift-JIS で表せません"},
        {"Hangul", "", "/홈/kit", "文字 \"홈\" (U+D648) は Shift-JIS で表せません"},
        {"a line break", "", "/kit\n/x", "値に改行があります"},
        {"a line break in UTF-8", "\xEF\xBB\xBF", "/kit\r", "値に改行があります"},
    };
    for (const auto &c : cases) {
        const QString folder = testenv::freshFolder("settings");
        if (!c.file.isEmpty())
            testenv::writeFile(folder + "/Vesk.ini", c.file);
        SettingsFile settings(folder);
        try {
            // "Next" is valid, yet the checks below find nothing written, so writeTexts checks
            // every pair before it writes any.
            settings.writeTexts("VESK", {{"Next", "1"}, {"Compile", c.value}});
            ADD_FAILURE() << c.what << ": written";
        } catch (const Error &e) {
            EXPECT_EQ(e.text(), "設定 \"Compile\" に値を書き込めません: " + c.reason) << c.what;
        }
        EXPECT_EQ(filesIn(folder), c.file.isEmpty() ? QStringList() : QStringList{"Vesk.ini"}) << c.what;
        if (!c.file.isEmpty())
            EXPECT_EQ(testenv::readFile(folder + "/Vesk.ini"), c.file) << c.what;
    }
}

} // namespace
