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
        QDir(QFileInfo(registry::storePath()).path()).removeRecursively();
    }
    void TearDown() override { SetUp(); }

    static void writeStore(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(registry::storePath()).path());
        testenv::writeFile(registry::storePath(), bytes);
    }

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
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft"));
    EXPECT_NO_THROW(Key::remove(Root::CurrentUser, "Software\\AliceSoft"));
    EXPECT_FALSE(QFileInfo::exists(registry::storePath()));
}

TEST_F(RegistryTest, ReadsStringValuesWithoutRegardToCase)
{
    writeStore(kitStore);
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
    EXPECT_TRUE(Key::open(Root::CurrentUser, "Software\\AliceSoft")) << "a parent named only by its subkeys";
    EXPECT_TRUE(Key::open(Root::ClassesRoot, ".ADV"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys38IDE"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36"))
        << "a prefix of a name is not the key";
    EXPECT_FALSE(Key::open(Root::LocalMachine, "Software\\AliceSoft\\Sys36IDE"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, ".adv"));
}

TEST_F(RegistryTest, NonStringValueIsAnInvalidDataType)
{
    writeStore(kitStore);
    const auto key = Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    ASSERT_TRUE(key);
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
    Key::create(Root::ClassesRoot, "ADV_auto_file\\shell\\open\\command");
    for (const char *path : {"ADV_auto_file", "ADV_auto_file\\shell", "ADV_auto_file\\shell\\open",
                             "adv_auto_file\\SHELL\\open\\command"})
        EXPECT_TRUE(Key::open(Root::ClassesRoot, QString::fromUtf8(path))) << path;
    const QString text = QString::fromUtf8(testenv::readFile(registry::storePath()));
    EXPECT_TRUE(text.startsWith("REGEDIT4\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\ADV_auto_file\\shell\\open\\command]\n"));
}

TEST_F(RegistryTest, WrittenStringsComeBackExactly)
{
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
        key.writeString(QString(), value);
        EXPECT_EQ(key.readString(QStringLiteral("value")), value);
        EXPECT_EQ(key.readString(QString()), value);
    }
    key.writeString(QStringLiteral("Path"), QStringLiteral("a\\b\"c"));
    EXPECT_TRUE(testenv::readFile(registry::storePath()).contains("\"Path\"=\"a\\\\b\\\"c\""));
}

TEST_F(RegistryTest, WritingKeepsEverythingElse)
{
    writeStore(kitStore);
    Key::create(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE")
        .writeString(QStringLiteral("LINKER"), QStringLiteral("/new/link"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys36IDE", "Linker"), QStringLiteral("/new/link"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys36IDE", "Compiler"), QStringLiteral("/opt/kit 36/comp \"new\" \\x"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ｺﾝﾊﾟｲﾗ"), QStringLiteral("C:\\kit\\表示.exe"));
    EXPECT_EQ(Key::open(Root::ClassesRoot, ".adv")->readString(QString()), QStringLiteral("ADV_auto_file"));
    const QByteArray text = testenv::readFile(registry::storePath());
    EXPECT_TRUE(text.contains("\"Linker\"=\"/new/link\"")) << "the value keeps its own name's case";
    EXPECT_TRUE(text.contains("\"Run\"=dword:00000010"));
    EXPECT_TRUE(text.contains("\"Blob\"=hex:01,02,03,04"));
    EXPECT_TRUE(text.contains("; kept as it stands"));
    EXPECT_THROW(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE")->readString("Run"), Error);
}

TEST_F(RegistryTest, RemoveTakesAllSubkeysAndNothingElse)
{
    for (const char *path : {"ADV_auto_file\\shell\\open\\command", "ADV_auto_file\\DefaultIcon",
                             "ADV_auto_file_other", ".adv"})
        Key::create(Root::ClassesRoot, QString::fromUtf8(path)).writeString(QString(), "x");
    Key::create(Root::LocalMachine, "Software\\CLASSES\\ADV_auto_file").writeString(QString(), "x");

    Key::remove(Root::ClassesRoot, "adv_AUTO_file");

    for (const char *path : {"ADV_auto_file", "ADV_auto_file\\shell\\open\\command", "ADV_auto_file\\DefaultIcon"})
        EXPECT_FALSE(Key::open(Root::ClassesRoot, QString::fromUtf8(path))) << path;
    EXPECT_TRUE(Key::open(Root::ClassesRoot, "ADV_auto_file_other"));
    EXPECT_TRUE(Key::open(Root::ClassesRoot, ".adv"));
    EXPECT_TRUE(Key::open(Root::LocalMachine, "Software\\CLASSES\\ADV_auto_file"));
    EXPECT_NO_THROW(Key::remove(Root::ClassesRoot, "ADV_auto_file"));
}

TEST_F(RegistryTest, AKeyRemovedWhileOpenReadsNothing)
{
    writeStore(kitStore);
    const auto key = Key::open(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    ASSERT_TRUE(key);
    Key::remove(Root::CurrentUser, "Software\\AliceSoft\\Sys36IDE");
    EXPECT_EQ(key->readString("Compiler"), std::nullopt);
}

TEST_F(RegistryTest, ReadsAWindowsRegExport)
{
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
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\AliceSoft\\Gone"));

    // The first write turns the store into our own UTF-8 form, losing nothing.
    Key::create(Root::CurrentUser, "Software\\AliceSoft\\Sys35開発").writeString("ﾃﾞｺｰﾀﾞ", "C:\\System35\\DEC.EXE");
    const QByteArray text = testenv::readFile(registry::storePath());
    EXPECT_TRUE(text.startsWith("REGEDIT4\n"));
    EXPECT_TRUE(text.contains("\"Flags\"=hex(2):25,00,50,00,41,00,00,00"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ｺﾝﾊﾟｲﾗ"), QStringLiteral("C:\\System35\\SYS35C.EXE"));
    EXPECT_EQ(read("Software\\AliceSoft\\Sys35開発", "ﾃﾞｺｰﾀﾞ"), QStringLiteral("C:\\System35\\DEC.EXE"));
}

TEST_F(RegistryTest, StoreThatCannotBeUsedThrowsNamingTheFile)
{
    QDir().mkpath(registry::storePath()); // a folder where the file should be
    const auto expectError = [](auto operation, const char *what) {
        try {
            operation();
            ADD_FAILURE() << what << " did not throw";
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(registry::storePath())) << e.text().toStdString();
        }
    };
    expectError([] { Key::open(Root::CurrentUser, "Software"); }, "open");
    expectError([] { Key::create(Root::CurrentUser, "Software\\X"); }, "create");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue)
{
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
    EXPECT_EQ(left, QStringList{"registry.reg"}) << "no temporary file is left behind";
}

TEST_F(RegistryTest, ParserAcceptsAnyBytesAndRewritesStably)
{
    static const char badUtf8[] = "[HKCU\\\0\xC3\x28]\n\"\xED\xA0\x80\"=\"\xF4\x90\x80\x80\"";
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("\xFF\xFE[", 3),
        QByteArray("\xFF\xFE\x5B\x00\x48", 5),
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
    for (const QByteArray &input : inputs) {
        const registry::Store once = registry::Store::parse(input);
        const QByteArray written = once.serialize();
        EXPECT_EQ(registry::Store::parse(written).serialize(), written) << input.toStdString();
    }
    EXPECT_EQ(registry::Store::parse("[HKCU\\a]\n@=\"1\"\n[hkey_current_user\\A]\n\"\"=\"2\"").serialize(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\a]\n@=\"2\"\n");
}

} // namespace
