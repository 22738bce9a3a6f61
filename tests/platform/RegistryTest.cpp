/*
 * Tests the registry emulation: Key::open, create and remove, with readString and writeString,
 * over one .reg text file at registry::storePath, and the Store class beneath it with parse,
 * parseFor, bytes, setString, value and exists. The fixture deletes the store's folder before and
 * after each test, so every test starts from a missing store or writes its own. Cases cover key
 * and value names matched without regard to case, escapes in string values, REGEDIT4 files and
 * Windows export files in UTF-8, UTF-16LE and code page 932 with or without a mark, CR, LF and
 * CRLF line ends, and writes that leave every other line as it was.
 */
#include "Codec.h"
#include "Error.h"
#include "Registry.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using registry::Key;
using registry::Root;

namespace {

// A sample store with an escaped quote and backslash inside a value, a default value under @, a
// dword and a hex value continued on a second line, a comment line, non-ASCII key and value names,
// and a key under the classes root.
const char kitStore[] =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys36IDE]\n"
    "\"Compiler\"=\"/opt/kit 36/comp \\\"new\\\" \\\\x\"\n"
    "\"Linker\"=\"/opt/kit/link\"\n"
    "@=\"the default\"\n"
    "\"Run\"=dword:00000010\n"
    "\"Blob\"=hex:01,02,\\\n"
    "  03,04\n"
    "; kept as it stands\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\n"
    "\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\kit\\\\表示.exe\"\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\.adv]\n"
    "@=\"ADV_auto_file\"\n";

class RegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the folder that holds the store gives the missing-store state; TearDown calls
        // this again to clean up.
        QDir(QFileInfo(registry::storePath()).path()).removeRecursively();
    }
    void TearDown() override { SetUp(); }

    static void writeStore(const QByteArray &bytes)
    {
        // The folder is made first, because SetUp removed it.
        QDir().mkpath(QFileInfo(registry::storePath()).path());
        testenv::writeFile(registry::storePath(), bytes);
    }

    // Returns nullopt both for a missing key and for a missing value, so tests compare one
    // optional.
    static std::optional<QString> read(const QString &path, const QString &name)
    {
        const auto key = Key::open(Root::CurrentUser, path);
        return key ? key->readString(name) : std::nullopt;
    }
};

TEST_F(RegistryTest, StoreLivesInTheConfigFolder)
{
    EXPECT_EQ(registry::storePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/vesk/registry.reg");
}

TEST_F(RegistryTest, MissingStoreIsAnEmptyRegistry)
{
    // With no store, nothing opens, removing is a no-op, and neither call creates the file.
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft"));
    EXPECT_NO_THROW(Key::remove(Root::CurrentUser, "Software\\AliceSoft"));
    EXPECT_FALSE(QFileInfo::exists(registry::storePath()));
}

TEST_F(RegistryTest, ReadsStringValuesWithoutRegardToCase)
{
    writeStore(kitStore);
    // Rows cover exact names, names in other case, extra leading, trailing and doubled backslashes
    // with the empty name for the default value, non-ASCII names, a missing value and a missing
    // key.
    const struct { const char *key; const char *value; std::optional<QString> expected; } cases[] = {
        {"Software\\AliceSoft\\Sys36IDE", "Compiler", QStringLiteral("/opt/kit 36/comp \"new\" \\x")},
        {"software\\ALICESOFT\\sys36ide", "LINKER", QStringLiteral("/opt/kit/link")},
        {"\\Software\\\\AliceSoft\\Sys36IDE\\", "", QStringLiteral("the default")},
        {"Software\\AliceSoft\\Sys35開発", "ｺﾝﾊﾟｲﾗ", QStringLiteral("C:\\kit\\表示.exe")},
        {"Software\\AliceSoft\\Sys36IDE", "Missing", std::nullopt},
        {"Software\\AliceSoft\\Sys38IDE", "Compiler", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.key), QString::fromUtf8(c.value)), c.expected)
            << c.key << " / " << c.value;
}

TEST_F(RegistryTest, OpensOnlyKeysThatExist)
{
    writeStore(kitStore);
    EXPECT_TRUE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE"));
    // A parent key exists only through its subkeys' sections and still opens.
    EXPECT_TRUE(Key::open(Root::CurrentUser, "Software\\AliceSoft")) << "a parent named only by its subkeys";
    EXPECT_TRUE(Key::open(Root::ClassesRoot, ".ADV"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys38IDE"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36"))
        << "a prefix of a name is not the key";
    // The same path under another root is a different key, and .adv exists only under the classes
    // root.
    EXPECT_FALSE(Key::open(Root::LocalMachine, "Software\\AliceSoft\\Sys36IDE"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, ".adv"));
}

TEST_F(RegistryTest, NonStringValueIsAnInvalidDataType)
{
    writeStore(kitStore);
    const auto key = Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    ASSERT_TRUE(key);
    // Run is a dword and blob, in other case than the stored Blob, is the hex value; both reads
    // must throw Error whose text has the Japanese message checked and the value name.
    for (const char *name : {"Run", "blob"}) {
        try {
            key->readString(QString::fromUtf8(name));
            ADD_FAILURE() << name << " read as a string";
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("無効なデータ型"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(name))) << e.text().toStdString();
        }
    }
}

TEST_F(RegistryTest, CreateMakesTheKeyAndItsParents)
{
    // Creating on a missing store makes the deepest key and leaves each parent openable.
    Key::create(Root::ClassesRoot, "ADV_auto_file\\shell\\open\\command");
    for (const char *path : {"ADV_auto_file", "ADV_auto_file\\shell", "ADV_auto_file\\shell\\open",
                             "adv_auto_file\\SHELL\\open\\command"})
        EXPECT_TRUE(Key::open(Root::ClassesRoot, QString::fromUtf8(path))) << path;
    const QString text = QString::fromUtf8(testenv::readFile(registry::storePath()));
    EXPECT_TRUE(text.startsWith("REGEDIT4\n")) << text.toStdString();
    // A new store starts with the REGEDIT4 header and holds one section under the full root name.
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\ADV_auto_file\\shell\\open\\command]\n"));
}

TEST_F(RegistryTest, WrittenStringsComeBackExactly)
{
    // Values that need care in the file: empty, trailing backslashes, quotes next to backslashes,
    // the characters ; = [ ] @, and line breaks.
    const QString values[] = {
        QString(),
        QStringLiteral("/home/a/kit/compiler"),
        QStringLiteral("C:\\Program Files\\Kit\\"),
        QStringLiteral("say \"hi\" \\\" end\\"),
        QStringLiteral("表示 ﾃﾞｺｰﾀﾞ ; = [x] @"),
        QStringLiteral("two\nlines\r\nand\\n"),
    };
    Key key = Key::create(Root::CurrentUser, "Software\\Test");
    for (const QString &value : values) {
        key.writeString(QStringLiteral("Value"), value);
        // The empty name writes the default value; both reads must give the value back, the first
        // through a lower-case name.
        key.writeString(QString(), value);
        EXPECT_EQ(key.readString(QStringLiteral("value")), value);
        EXPECT_EQ(key.readString(QString()), value);
    }
    key.writeString(QStringLiteral("Path"), QStringLiteral("a\\b\"c"));
    // In the file a backslash and a quote each get a backslash, so a\b"c is stored as "a\\b\"c".
    EXPECT_TRUE(testenv::readFile(registry::storePath()).contains("\"Path\"=\"a\\\\b\\\"c\""));
}

TEST_F(RegistryTest, WritingKeepsEverythingElse)
{
    writeStore(kitStore);
    // Writing LINKER updates the existing Linker line in place, keeps that line's own case, and
    // leaves every other byte of the store unchanged.
    Key::create(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE")
        .writeString(QStringLiteral("LINKER"), QStringLiteral("/new/link"));
    QByteArray expected(kitStore);
    expected.replace("\"Linker\"=\"/opt/kit/link\"", "\"Linker\"=\"/new/link\"");
    EXPECT_EQ(testenv::readFile(registry::storePath()), expected) << "the value keeps its own name's case";
    EXPECT_EQ(read("Software\\AliceSoft\\Sys36IDE", "Compiler"), QStringLiteral("/opt/kit 36/comp \"new\" \\x"));
    // The dword beside it is still not a string after the write.
    EXPECT_THROW(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE")->readString("Run"), Error);
}

TEST_F(RegistryTest, RemoveTakesAllSubkeysAndNothingElse)
{
    // Builds two subkeys of ADV_auto_file, a sibling whose name starts with the same text, .adv,
    // and the same name under the local machine root.
    for (const char *path : {"ADV_auto_file\\shell\\open\\command", "ADV_auto_file\\DefaultIcon",
                             "ADV_auto_file_other", ".adv"})
        Key::create(Root::ClassesRoot, QString::fromUtf8(path)).writeString(QString(), "x");
    Key::create(Root::LocalMachine, "Software\\CLASSES\\ADV_auto_file").writeString(QString(), "x");

    // Removing in other case takes the key and all its subkeys, but not the sibling, .adv or the
    // other root's key.
    Key::remove(Root::ClassesRoot, "adv_AUTO_file");

    for (const char *path : {"ADV_auto_file", "ADV_auto_file\\shell\\open\\command", "ADV_auto_file\\DefaultIcon"})
        EXPECT_FALSE(Key::open(Root::ClassesRoot, QString::fromUtf8(path))) << path;
    EXPECT_TRUE(Key::open(Root::ClassesRoot, "ADV_auto_file_other"));
    EXPECT_TRUE(Key::open(Root::ClassesRoot, ".adv"));
    EXPECT_TRUE(Key::open(Root::LocalMachine, "Software\\CLASSES\\ADV_auto_file"));
    // Removing a key that no longer exists does not throw.
    EXPECT_NO_THROW(Key::remove(Root::ClassesRoot, "ADV_auto_file"));
}

TEST_F(RegistryTest, RemovingAKeyTakesOnlyItsOwnLines)
{
    // A CRLF store where the key and its subkey have sections split by the .adv section, and the
    // subkey's section ends with a comment.
    writeStore("REGEDIT4\r\n; kits\r\n\r\n[HKEY_CLASSES_ROOT\\ADV_auto_file]\r\n@=\"x\"\r\n\r\n"
               "[HKEY_CLASSES_ROOT\\.adv]\r\n@=\"ADV_auto_file\"\r\n\r\n"
               "[HKEY_CLASSES_ROOT\\ADV_auto_file\\shell]\r\n; open with VESK\r\n\r\n");
    Key::remove(Root::ClassesRoot, "ADV_auto_file");
    // Both sections go with their comment and blank lines, while the header, the first comment and
    // the .adv section stay.
    EXPECT_EQ(testenv::readFile(registry::storePath()),
              "REGEDIT4\r\n; kits\r\n\r\n[HKEY_CLASSES_ROOT\\.adv]\r\n@=\"ADV_auto_file\"\r\n\r\n");
}

TEST_F(RegistryTest, AKeyRemovedWhileOpenReadsNothing)
{
    writeStore(kitStore);
    const auto key = Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    ASSERT_TRUE(key);
    Key::remove(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    // The open Key reads nothing after the removal, so a read sees the removal rather than an
    // earlier copy of the key.
    EXPECT_EQ(key->readString("Compiler"), std::nullopt);
}

// Another program may write the store in place, keeping its size and, within
// one clock tick, its times: what a key reads is still the file as it is.
TEST_F(RegistryTest, AStoreRewrittenInPlaceWhileAKeyIsOpenReadsAsItIsNow)
{
    // One letter differs from kitStore, so the size stays the same.
    const QByteArray before = QByteArray(kitStore).replace("/opt/kit/link", "/opt/kit/lonk");
    writeStore(before);
    const auto key = Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    ASSERT_TRUE(key);
    QFile store(registry::storePath());
    ASSERT_TRUE(store.open(QIODevice::ReadWrite));
    // Rewrites the file in place at the same size, so only the content shows the change.
    ASSERT_EQ(store.write(kitStore), qint64(before.size()));
    store.close();
    // The key sees the new text, so a read does not go by the file's size and times alone.
    EXPECT_EQ(key->readString("Linker"), QStringLiteral("/opt/kit/link"));
}

TEST_F(RegistryTest, ReadsAWindowsRegExport)
{
    // A Windows export in UTF-16LE with the FF FE mark: a different header, an expandable hex(2)
    // value continued over two lines, and a [-...] section that removes a key and whose value
    // lines are dropped.
    const QString exported = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\AliceSoft]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\r\n"
        "\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\System35\\\\SYS35C.EXE\"\r\n"
        "\"ﾘﾝｶ\"=\"C:\\\\System35\\\\SYS35L.EXE\"\r\n"
        "\"Flags\"=hex(2):25,00,50,00,\\\r\n"
        "  41,00,00,00\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\AliceSoft\\Gone]\r\n"
        "\"Lost\"=\"x\"\r\n");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    writeStore(QByteArray("\xFF\xFE", 2) + QByteArray(toUtf16(exported)));

    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ｺﾝﾊﾟｲﾗ"), QStringLiteral("C:\\System35\\SYS35C.EXE"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ﾘﾝｶ"), QStringLiteral("C:\\System35\\SYS35L.EXE"));
    // A key named in a [-...] header does not exist, even with values listed under it.
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Gone"));

    // A write adds its line in the export's own encoding and line ends.
    Key::create(Root::CurrentUser, "Software\\AliceSoft\\Sys35開発").writeString("ﾃﾞｺｰﾀﾞ", "C:\\System35\\DEC.EXE");
    QString expected = exported;
    // The new line goes straight after the section's last value line, before the blank line ahead
    // of [-, with CRLF, and the whole file stays UTF-16LE with its mark.
    expected.insert(expected.indexOf("\r\n\r\n[-"), "\r\n\"ﾃﾞｺｰﾀﾞ\"=\"C:\\\\System35\\\\DEC.EXE\"");
    EXPECT_EQ(testenv::readFile(registry::storePath()), QByteArray("\xFF\xFE", 2) + QByteArray(toUtf16(expected)));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ﾃﾞｺｰﾀﾞ"), QStringLiteral("C:\\System35\\DEC.EXE"));
}

TEST_F(RegistryTest, StoreThatCannotBeUsedThrowsNamingTheFile)
{
    // A folder at the store's path makes open and create fail.
    QDir().mkpath(registry::storePath()); // a folder where the file should be
    const auto expectError = [](auto operation, const char *what) {
        try {
            operation();
            ADD_FAILURE() << what << " did not throw";
        } catch (const Error &e) {
            // Each error must name the store's path.
            EXPECT_TRUE(e.text().contains(registry::storePath())) << e.text().toStdString();
        }
    };
    expectError([] { Key::open(Root::CurrentUser, "Software"); }, "open");
    expectError([] { Key::create(Root::CurrentUser, "Software\\X"); }, "create");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue)
{
    // Four threads each write 25 values to their own key in the one store file; value v of writer
    // w is w*1000+v, so writer 2, value 7 is "2007". Every value read back after all joins shows
    // no write was lost.
    constexpr int writers = 4;
    constexpr int valuesEach = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([w] {
            Key key = Key::create(Root::CurrentUser, QStringLiteral("Software\\Writer%1").arg(w));
            for (int v = 0; v < valuesEach; ++v)
                key.writeString(QStringLiteral("v%1").arg(v), QString::number(w * 1000 + v));
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int w = 0; w < writers; ++w) {
        for (int v = 0; v < valuesEach; ++v)
            EXPECT_EQ(read(QStringLiteral("Software\\Writer%1").arg(w), QStringLiteral("v%1").arg(v)),
                      QString::number(w * 1000 + v));
    }
    const QStringList left = QDir(QFileInfo(registry::storePath()).path()).entryList(QDir::Files);
    // Only registry.reg may remain in the folder after the writes.
    EXPECT_EQ(left, QStringList{"registry.reg"}) << "no temporary file is left behind";
}

TEST_F(RegistryTest, ParserAcceptsAnyBytesAndWritesOnlyWhatChanged)
{
    // sizeof minus one keeps the embedded NUL byte, where a C string would stop.
    static const char badUtf8[] = "[HKCU\\\0\xC3\x28]\n\"\xED\xA0\x80\"=\"\xF4\x90\x80\x80\"";
    // Truncated and malformed stores: empty, a mark with little after it, stray brackets, a lone
    // @, unterminated quotes, continuation backslashes at the end or before a new section, and
    // bracket and dash oddities.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("\xFF\xFE[", 3),
        QByteArray("\xFF\xFE\x5B\x00\x48", 5),
        QByteArray("[\0\r", 3),
        "[", "[]", "[-]", "]", "\\", "@", "@=", "\"", "\"a\"=\"unterminated",
        "[HKCU\\a]\n\"x\"=hex:01,\\\n[HKCU\\b]\n\"y\"=\"1\"",
        "[HKCU\\a]\n\"x\"=-\\\n\"z\"=\"\\",
        "[HKCU\\a]b]\n@=dword\n\"\"=\"empty name\"\n[hkcu\\A]B]\n\"q\"",
        QByteArray(badUtf8, sizeof badUtf8 - 1),
        "[HKCU\\a ]\n[ \\b\\ c \\]\n",
        "[\r\r-HKCU\\x]\n[\\-x]\n",
        "[HKCU\\a]\n@=\x0b\\\\\n\r\n",
        "[HKCU\\a]\n@=\\\n\"\"\"\"@\n",
    };
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\a");
    for (const QByteArray &input : inputs) {
        registry::Store store = registry::Store::parse(input);
        // Parsing and writing back gives every input byte for byte.
        EXPECT_EQ(store.bytes(), input);
        // The key uses the full root name while inputs use HKCU; after the write, a new parse must
        // find x, looked up as X, with "new", whatever the input was.
        store.setString(key, QStringLiteral("x"), QStringLiteral("new"));
        const registry::Store again = registry::Store::parse(store.bytes());
        ASSERT_TRUE(again.value(key, QStringLiteral("X"))) << input.toStdString();
        EXPECT_EQ(again.value(key, QStringLiteral("X"))->data, QStringLiteral("new")) << input.toStdString();
    }
}

// Reading one key sees what reading the whole store sees, however the key
// lines are spelled and whatever removes or repeats them.
TEST_F(RegistryTest, ReadingOneKeyAgreesWithReadingTheWholeStore)
{
    // The text mixes CRLF, lone CR and LF, HKCU and the full root name, case, spaces and doubled
    // backslashes inside brackets, a hex continuation followed by a line starting with [, a
    // subkey, a key whose name extends Kit, removal lines, non-ASCII names and a doubled closing
    // bracket.
    const QString text = QStringLiteral(
        "REGEDIT4\r\n[HKCU\\Soft\\Kit]\r\n\"a\"=\"1\"\r\n[hkey_current_user\\soft\\kit10]\r\n\"a\"=\"10\"\r"
        "  [ HKEY_CURRENT_USER\\\\Soft \\ KIT ]\n\"b\"=\"2\"\n\"c\"=hex:01,\\\n[unread\n 02\n"
        "[HKEY_CURRENT_USER\\Soft\\Kit\\Sub]\n\"s\"=\"3\"\n[HKEY_CURRENT_USER\\Soft\\Kitx]\n\"a\"=\"x\"\n"
        "[-HKCU\\Soft\\Gone]\n[HKCU\\Soft\\Gone\\Sub]\n\"g\"=\"4\"\n[\\-HKCU\\Soft\\Gone\\Sub]\n"
        "[HKCU\\Soft\\開発]\n\"ｺﾝﾊﾟｲﾗ\"=\"表示\"\n[HKCU\\Soft\\Kit]]\n\"a\"=\"]\"\n");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The same text in UTF-8, code page 932, UTF-16LE with a mark, and UTF-16LE with the two mark
    // bytes cut off by mid(2).
    const QByteArray stores[] = {text.toUtf8(), cp932::encode(text), QByteArray(toUtf16(text)),
                                 QByteArray(toUtf16(text)).mid(2)};
    const QString keys[] = {QStringLiteral("HKCU\\Soft\\Kit"), QStringLiteral("hkcu\\soft\\KIT10"),
                            QStringLiteral("HKCU\\Soft"), QStringLiteral("HKCU\\Soft\\Kit\\Sub"),
                            QStringLiteral("HKCU\\Soft\\Kitx"), QStringLiteral("HKCU\\Soft\\Gone"),
                            QStringLiteral("HKCU\\Soft\\Gone\\Sub"), QStringLiteral("HKCU\\Soft\\開発"),
                            QStringLiteral("HKCU\\Soft\\Kit]")};
    const QString names[] = {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("s"),
                             QStringLiteral("g"), QStringLiteral("ｺﾝﾊﾟｲﾗ")};
    for (const QByteArray &bytes : stores) {
        const registry::Store whole = registry::Store::parse(bytes);
        for (const QString &key : keys) {
            // parseFor reads for one key; its answers must match a full parse for every key and
            // name.
            const registry::Store one = registry::Store::parseFor(bytes, key);
            EXPECT_EQ(one.exists(key), whole.exists(key)) << key.toStdString();
            for (const QString &name : names) {
                const auto expected = whole.value(key, name);
                const auto read = one.value(key, name);
                // ASSERT stops before a missing value would be dereferenced below.
                ASSERT_EQ(bool(read), bool(expected)) << key.toStdString() << " " << name.toStdString();
                if (read)
                    EXPECT_EQ(read->data, expected->data) << key.toStdString() << " " << name.toStdString();
            }
        }
    }
    // Some of the answers are not empty, so the comparison means something.
    const registry::Store whole = registry::Store::parse(text.toUtf8());
    // The spaced header with doubled backslashes counts as Soft\Kit, so b reads 2.
    EXPECT_EQ(whole.value(keys[0], QStringLiteral("b"))->data, QStringLiteral("2"));
    // c keeps only its first line without the backslash; the following line starting with [ is not
    // joined to it.
    EXPECT_EQ(whole.value(keys[0], QStringLiteral("c"))->data, QStringLiteral("hex:01,"));
    // Gone is removed by its [-...] line and does not exist.
    EXPECT_FALSE(whole.exists(keys[5]));
    EXPECT_EQ(whole.value(keys[7], QStringLiteral("ｺﾝﾊﾟｲﾗ"))->data, QStringLiteral("表示"));
}

// Stores as Windows tools, editors and users write them: each gets one write
// and must come out with that change alone.
TEST_F(RegistryTest, AWriteChangesOnlyItsOwnLines)
{
    // Raw UTF-16 code units with no mark.
    const auto utf16 = [](const char16_t *text) {
        const QString s = QString::fromUtf16(text);
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    const auto cp932 = [](const char *utf8) { return cp932::encode(QString::fromUtf8(utf8)); };
    struct Case
    {
        const char *what;
        QByteArray before;
        const char *key, *name, *value;
        QByteArray after;
    };
    // Each row is a store as written elsewhere, one write, and the exact file expected. New lines
    // follow the store's line ends and encoding. A new key is added at the end after a blank line
    // under the full root name. A continued value is replaced by one line. A store without a final
    // line end stays without one. A key removed further down comes back in a new section at the
    // end. A missing store starts as REGEDIT4 with LF.
    const Case cases[] = {
        {"lone CR line ends", "REGEDIT4\r\r[HKEY_CURRENT_USER\\A]\r\"x\"=\"1\"\r", "A", "y", "2",
         "REGEDIT4\r\r[HKEY_CURRENT_USER\\A]\r\"x\"=\"1\"\r\"y\"=\"2\"\r"},
        {"UTF-16LE without a mark", utf16(u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n"), "A", "x", "表",
         utf16(u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"表\"\r\n")},
        {"UTF-16LE with a mark, a continued binary value",
         "\xFF\xFE" + utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                            u"\"b\"=hex:01,\\\r\n  02\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n"),
         "A", "s", "ｶﾅ",
         "\xFF\xFE" + utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                            u"\"b\"=hex:01,\\\r\n  02\r\n\"s\"=\"ｶﾅ\"\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n")},
        {"code page 932 from a Japanese Windows",
         cp932("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\r\n\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\表\\\\C.EXE\"\r\n"),
         "Software\\AliceSoft\\Sys35開発", "ﾘﾝｶ", "C:\\表\\L.EXE",
         cp932("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\r\n\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\表\\\\C.EXE\"\r\n"
               "\"ﾘﾝｶ\"=\"C:\\\\表\\\\L.EXE\"\r\n")},
        {"UTF-8 with a mark, a new key", "\xEF\xBB\xBFREGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"\xE8\xA1\xA8\"=\"1\"\n", "B", "v", "w",
         "\xEF\xBB\xBFREGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"\xE8\xA1\xA8\"=\"1\"\n\n[HKEY_CURRENT_USER\\B]\n\"v\"=\"w\"\n"},
        {"comments before the first key and values under []",
         "REGEDIT4\n; kit keys\n\n[]\n\"lost\"=\"no\"\n\n[HKEY_CURRENT_USER\\A]\n; the compiler\n\"x\"=\"1\"\n\n", "A", "x", "2",
         "REGEDIT4\n; kit keys\n\n[]\n\"lost\"=\"no\"\n\n[HKEY_CURRENT_USER\\A]\n; the compiler\n\"x\"=\"2\"\n\n"},
        {"a continued value replaced whole, its name's case kept",
         "[HKCU\\A]\r\n\"Name\"=hex:01,\\\r\n  02\r\n\"y\"=\"k\"\r\n", "A", "NAME", "s",
         "[HKCU\\A]\r\n\"Name\"=\"s\"\r\n\"y\"=\"k\"\r\n"},
        {"after a binary value cut short by a blank line",
         "[HKCU\\A]\n\"b\"=hex:01,\\\n\n", "A", "y", "2",
         "[HKCU\\A]\n\"b\"=hex:01,\\\n\n\"y\"=\"2\"\n\n"},
        {"no line end at the end", "REGEDIT4\n\n[HKCU\\A]\n\"x\"=\"1\"", "A", "y", "2",
         "REGEDIT4\n\n[HKCU\\A]\n\"x\"=\"1\"\n\"y\"=\"2\""},
        {"a key removed further down comes back at the end", "[HKCU\\A]\n\"x\"=\"1\"\n[-HKCU\\A]\n", "A", "x", "2",
         "[HKCU\\A]\n\"x\"=\"1\"\n[-HKCU\\A]\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"2\"\n"},
        {"no store yet", "", "A", "", "d", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n@=\"d\"\n"},
    };
    for (const Case &c : cases) {
        writeStore(c.before);
        const QString key = QString::fromUtf8(c.key);
        Key::create(Root::CurrentUser, key).writeString(QString::fromUtf8(c.name), QString::fromUtf8(c.value));
        EXPECT_EQ(testenv::readFile(registry::storePath()), c.after) << c.what;
        // Each written value must also read back through the Key interface.
        EXPECT_EQ(read(key, QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.what;
    }
}

TEST_F(RegistryTest, ReadsJapaneseInEveryEncoding)
{
    // Uses CRLF, a lone CR and LF in one text.
    const QString text = QStringLiteral("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\AliceSoft\\Sys35開発]\r"
                                        "\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\表示\\\\SYS35C.EXE\"\n");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    // The text as UTF-8, UTF-8 with a mark, code page 932, and UTF-16LE without and with the FF FE
    // mark.
    const QByteArray stores[] = {
        text.toUtf8(),
        "\xEF\xBB\xBF" + text.toUtf8(),
        cp932::encode(text),
        QByteArray(toUtf16(text)),
        "\xFF\xFE" + QByteArray(toUtf16(text)),
    };
    for (const QByteArray &bytes : stores) {
        writeStore(bytes);
        EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ｺﾝﾊﾟｲﾗ"), QStringLiteral("C:\\表示\\SYS35C.EXE"))
            << bytes.toHex().toStdString();
    }
}

TEST_F(RegistryTest, AValueTheStoresEncodingCannotHoldIsRefused)
{
    // A code page 932 store cannot hold é or the Korean text; each write must throw Error naming
    // the value and its first character that cannot be stored, with that character's code point.
    const QByteArray store = cp932::encode(QStringLiteral("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"表\"\r\n"));
    writeStore(store);
    for (const QString &value : {QStringLiteral("/home/josé/kit"), QStringLiteral("한국")}) {
        try {
            Key::create(Root::CurrentUser, "A").writeString("Path", value);
            ADD_FAILURE() << "stored";
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains("\"Path\"")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(value.contains(u'é') ? "\"é\" (U+00E9)" : "\"한\" (U+D55C)"))
                << e.text().toStdString();
        }
        // A refused write leaves the file byte for byte as it was.
        EXPECT_EQ(testenv::readFile(registry::storePath()), store);
    }
    // The same value goes into a UTF-8 store.
    writeStore("REGEDIT4\n");
    Key::create(Root::CurrentUser, "A").writeString("Path", "/home/josé/kit");
    EXPECT_EQ(read("A", "Path"), QStringLiteral("/home/josé/kit"));
}

} // namespace

// The store holds the user's kits and project paths: made for the user alone.
TEST_F(RegistryTest, TheStoreAndItsFolderAreTheUsersAlone)
{
    // After the first write, the folder must be 0700 and the store file 0600.
    Key::create(Root::CurrentUser, "Software\\Test").writeString(QStringLiteral("Value"), QStringLiteral("x"));
    const QFileInfo store(registry::storePath());
    EXPECT_EQ(testenv::modeOf(store.path()), 0700u);
    EXPECT_EQ(testenv::modeOf(store.filePath()), 0600u);
}
