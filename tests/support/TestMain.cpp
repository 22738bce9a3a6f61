// The main of every test program: a private HOME and XDG folders, the
// offscreen platform, and the application object the programs use.
#include "Application.h"
#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const QString home = testenv::home();
    for (const char *sub : {"config", "data", "cache", "state"})
        QDir().mkpath(home + QStringLiteral("/.") + QLatin1String(sub));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (home + "/.state").toUtf8());
    qputenv("XDG_DATA_DIRS", (home + "/.data").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (home + "/.config").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, QStringLiteral("VESK"));
    return RUN_ALL_TESTS();
}
