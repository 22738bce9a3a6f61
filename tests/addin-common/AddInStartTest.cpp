// The guard every add-in passes at start, and the folders it works in.
#include "AddInStart.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AddInStart, OnlyTheExactTagWordAfterTheProgramNameStartsAnAddIn)
{
    const struct { QStringList arguments; bool starts; } cases[] = {
        {{"ADDIN"}, true},
        {{" \t ADDIN"}, true},        // leading blanks and tabs do not count
        {{"", "ADDIN"}, true},        // an empty first argument is a leading blank
        {{}, false},
        {{"addin"}, false},           // letter case counts
        {{"ADDIN "}, false},          // a trailing blank does
        {{"ADDIN", "x"}, false},
        {{"AD", "DIN"}, false},
        {{"XADDIN"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(addin::hasTagWord(c.arguments), c.starts) << c.arguments.join('|').toStdString();
}

TEST(AddInStart, TheWorkFolderIsPerUserAndCreatedWithItsParents)
{
    const QString temp = addin::tempDir();
    EXPECT_TRUE(temp.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(temp.endsWith(QLatin1String("/Temp/Pixa/")));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(addin::appDir().endsWith(u'/'));
}
