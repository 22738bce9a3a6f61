// The set-up's registration of the open kit, through vesk-register-kit as the
// set-up runs it, into the test's own registry store and settings file.
#include "KitRun.h"
#include "KitTable.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh tools folder, and the registry store file is deleted both before and
// after it, so keys written by one test never reach the next.
class Registration : public testing::Test
{
protected:
    // The folder name mixes non-ASCII letters with a space, so every path the tool writes must
    // carry both through unchanged.
    QString tools = testenv::freshFolder(QStringLiteral("キット 箱"));

    void SetUp() override { QFile::remove(registry::storePath()); }
    void TearDown() override { QFile::remove(registry::storePath()); }

    // Reads one string value of the kit's key under CurrentUser. It gives "(none)" when the key
    // opens but lacks the value, and "(no key)" when the key cannot be opened, so expectations can
    // tell a missing value from a missing key.
    QString value(const KitDefinition &kit, const QString &name) const
    {
        const auto key = registry::Key::open(registry::Root::CurrentUser, kit.key);
        return key ? key->readString(name).value_or(QStringLiteral("(none)")) : QStringLiteral("(no key)");
    }
    // Runs the tool the way the set-up does, with the tools folder as its only argument.
    KitRun registerKit() const { return KitRun::of("vesk-register-kit", {tools}); }
};

TEST_F(Registration, WritesEveryMissingKitAndThePmsSaver)
{
    const KitRun run = registerKit();
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const KitDefinition &kit : kKits) {
        SCOPED_TRACE(kit.key.toStdString());
        EXPECT_EQ(value(kit, kit.compilerValue), tools + QStringLiteral("/vesk-compile"));
        EXPECT_EQ(value(kit, kit.linkerValue), tools + QStringLiteral("/vesk-link"));
        EXPECT_EQ(value(kit, kit.decoderValue), tools + QStringLiteral("/vesk-run"));
    }
    EXPECT_EQ(SettingsFile(tools).readText(QStringLiteral("VESK"), QStringLiteral("Pmss")), tools + QStringLiteral("/vesk-pmss"));
    // A second run finds everything in place and changes nothing.
    const QByteArray store = testenv::readFile(registry::storePath());
    // The whole store file's bytes are compared before and after the second run, not single
    // values.
    EXPECT_EQ(registerKit().exitCode, 0);
    EXPECT_EQ(testenv::readFile(registry::storePath()), store);
}

TEST_F(Registration, LeavesAKeyThatExistsAndAPmssThatIsSet)
{
    // Needs at least three entries in kKits. Only the compiler value is written, so the key exists
    // with its linker and decoder values absent.
    const KitDefinition &mine = kKits[1];
    // A kit of the author's own, even one without a decoder.
    registry::Key::create(registry::Root::CurrentUser, mine.key).writeString(mine.compilerValue, QStringLiteral("/opt/kit/c"));
    SettingsFile(tools).writeText(QStringLiteral("VESK"), QStringLiteral("Pmss"), QStringLiteral("/opt/kit/PMSS.EXE"));

    ASSERT_EQ(registerKit().exitCode, 0);
    EXPECT_EQ(value(mine, mine.compilerValue), QStringLiteral("/opt/kit/c"));
    // "(none)" rather than "(no key)": the key stays, and registration does not fill in the values
    // it lacks, while kKits[0] and kKits[2] are still written.
    EXPECT_EQ(value(mine, mine.linkerValue), QStringLiteral("(none)"));
    EXPECT_EQ(value(mine, mine.decoderValue), QStringLiteral("(none)"));
    EXPECT_EQ(value(kKits[0], kKits[0].compilerValue), tools + QStringLiteral("/vesk-compile"));
    EXPECT_EQ(value(kKits[2], kKits[2].decoderValue), tools + QStringLiteral("/vesk-run"));
    EXPECT_EQ(SettingsFile(tools).readText(QStringLiteral("VESK"), QStringLiteral("Pmss")), QStringLiteral("/opt/kit/PMSS.EXE"));
}

} // namespace
