/*
 * Checks that an installed editor's first start fills in missing kit tool paths in the
 * current-user registry store and in the user settings file, and that a portable layout writes
 * nothing. SetUp and TearDown delete the store file and the user folder so each test begins as a
 * first start. value() reads one string from a current-user key. The tests then call
 * isFirstInstalledStart and registerInstalledKit in turn and inspect what each call left behind.
 */
#include "FirstStart.h"
#include "KitTable.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class FirstStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting the store and the user folder makes the next check count as a first start
        // again; the folder is recreated so the settings file has somewhere to go.
        QFile::remove(registry::storePath());
        QDir(user).removeRecursively();
        QDir().mkpath(user);
    }
    void TearDown() override
    {
        QFile::remove(registry::storePath());
        QDir(user).removeRecursively();
    }

    // Yields nullopt both when the key is absent and when the name is missing under it, so
    // expectations can compare straight to std::nullopt.
    static std::optional<QString> value(const QString &key, const QString &name)
    {
        const auto opened = registry::Key::open(registry::Root::CurrentUser, key);
        return opened ? opened->readString(name) : std::nullopt;
    }

    QString programs = testenv::freshFolder(QStringLiteral("usr-lib-vesk"));
    // Built from XDG_CONFIG_HOME, so the user folder lies wherever the test environment points
    // that variable.
    QString user = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vesk/");
    const QString sys36 = QStringLiteral("Software\\AliceSoft\\Sys36IDE");
    const QString sys38 = QStringLiteral("Software\\AliceSoft\\Sys38IDE");
};

// Installed, the editor's first start registers the open kit beside it where
// the user has no kit, as the set-up does for build/bin; later starts leave
// the store alone.
TEST_F(FirstStartTest, TheInstalledEditorRegistersItsOpenKitOnceWhereKeysAreMissing)
{
    // With this marker file in the program folder, the first check below reports a first installed
    // start.
    testenv::writeFile(programs + QStringLiteral("/settings-per-user"), "installed\n");
    // Because the sys38 key already exists, registration leaves it as it is: Compiler keeps this
    // path and no Linker is added.
    registry::Key::create(registry::Root::CurrentUser, sys38)
        .writeString(QStringLiteral("Compiler"), QStringLiteral("/opt/mine/compiler"));
    EXPECT_TRUE(firststart::isFirstInstalledStart(programs, user));

    firststart::registerInstalledKit(programs, user);
    EXPECT_EQ(value(sys36, QStringLiteral("Compiler")), programs + QStringLiteral("/vesk-compile"));
    EXPECT_EQ(value(sys36, QStringLiteral("Linker")), programs + QStringLiteral("/vesk-link"));
    EXPECT_EQ(value(sys36, QStringLiteral("Run")), programs + QStringLiteral("/vesk-run"));
    EXPECT_EQ(value(sys38, QStringLiteral("Compiler")), QStringLiteral("/opt/mine/compiler"));
    EXPECT_EQ(value(sys38, QStringLiteral("Linker")), std::nullopt);
    // The Pmss tool path goes to the user's settings file under section VESK, not to the registry.
    EXPECT_EQ(SettingsFile(user).readText(QStringLiteral("VESK"), QStringLiteral("Pmss")),
              programs + QStringLiteral("/vesk-pmss"));
    EXPECT_FALSE(firststart::isFirstInstalledStart(programs, user));

    // With sys36 removed, a second registration still creates nothing, because the first one
    // already used up the first start.
    registry::Key::remove(registry::Root::CurrentUser, sys36);
    firststart::registerInstalledKit(programs, user);
    EXPECT_FALSE(registry::Key::open(registry::Root::CurrentUser, sys36));
}

TEST_F(FirstStartTest, APortableEditorRegistersNothing)
{
    // Passing the program folder as the user folder with no marker gives a portable layout: no
    // store file appears and the folder stays empty.
    EXPECT_FALSE(firststart::isFirstInstalledStart(programs, programs));
    firststart::registerInstalledKit(programs, programs);
    EXPECT_FALSE(QFile::exists(registry::storePath()));
    EXPECT_TRUE(QDir(programs).isEmpty());
}

} // namespace
