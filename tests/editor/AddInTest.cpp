// Starting the add-ins from the editor: a fake add-in in a temporary folder
// records its arguments and working folder.
#include "Mainform.h"
#include "ScriptedSeam.h"
#include "TagWord.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Appends "<argument count>|<first argument>|<working folder>" to log. When
// gate is given it first waits for that file, so a launcher that waited for
// the add-in to end would be caught returning only after the add-in gave up.
void writeFakeAddIn(const QString &path, const QString &log, const QString &gate = {})
{
    // The fake add-in is a shell script, so these tests need a POSIX sh.
    QByteArray script = "#!/bin/sh\n";
    // With a gate, the loop waits up to 100 × 0.05 s, about 5 s, and then logs anyway.
    if (!gate.isEmpty())
        script += "n=0\nwhile [ ! -e '" + gate.toUtf8() + "' ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n";
    // $# is the argument count, $1 the first argument and $PWD the working folder. The >> appends,
    // so two starts give two lines.
    script += "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$PWD\" >> '" + log.toUtf8() + "'\n";
    testenv::writeFile(path, script);
    // Only the owner may read, write and run the script; without the execute bit it would not
    // start.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList waitForLines(const QString &log, int count)
{
    // Polls for up to 20 s and then returns whatever lines exist, so a missing start shows up as a
    // mismatch rather than a hang.
    QDeadlineTimer deadline(20000);
    QStringList lines;
    while (!deadline.hasExpired()) {
        QFile file(log);
        // Before the add-in writes, the log may not exist yet; the lines then stay as they were,
        // empty on the first pass.
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= count)
            break;
        QThread::msleep(20);
    }
    return lines;
}

class AddInTest : public testing::Test
{
protected:
    ScopedScriptedSeam seam;
    // Members are set up in declaration order when the fixture is built, so the folder and PATH
    // are saved before SetUp changes them.
    QString previousFolder = QDir::currentPath();
    QByteArray previousPath = qgetenv("PATH");
    // A name with a space and non-ASCII characters checks that the working folder reaches the
    // add-in intact.
    QString work = testenv::freshFolder(QStringLiteral("作業 フォルダ"));
    QString onPath = testenv::freshFolder(QStringLiteral("path"));
    QString log = testenv::freshFolder(QStringLiteral("log")) + QStringLiteral("/log.txt");
    std::unique_ptr<TMainForm1> main;

    void SetUp() override
    {
        main.reset(createForms());
        QDir::setCurrent(work);
        // The test folder comes first on PATH; /usr/bin and /bin stay so the script can still find
        // sh and sleep.
        qputenv("PATH", onPath.toUtf8() + ":/usr/bin:/bin");
    }
    void TearDown() override
    {
        // The form is destroyed before the folder and PATH are restored.
        main.reset();
        QDir::setCurrent(previousFolder);
        qputenv("PATH", previousPath);
    }
    QString expectedLine() const
    {
        // The expected line is one argument, the tag word, plus the working folder. The folder is
        // read when this runs, so after SetUp it is work.
        return QStringLiteral("1|%1|%2").arg(QString::fromLatin1(kTagWord), QDir::currentPath());
    }
};

TEST_F(AddInTest, EachItemStartsItsAddInWithTheTagWordAsOftenAsItIsChosen)
{
    const struct
    {
        const char *program;
        void (TMainForm1::*item)();
    } cases[] = {
        {"PIXA.exp", &TMainForm1::GraphicALDPIXA1Click},
        {"ONKA.exp", &TMainForm1::MusicALDONKA1Click},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        QFile::remove(log);
        // Each handler below is called twice and must start its add-in twice, giving two identical
        // lines.
        writeFakeAddIn(work + "/" + c.program, log);
        ((*main).*c.item)();
        ((*main).*c.item)();
        EXPECT_EQ(waitForLines(log, 2), (QStringList{expectedLine(), expectedLine()}));
        // Removed so the next case cannot find this program.
        QFile::remove(work + "/" + c.program);
    }
    // Starting an add-in shows no dialog or message.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(AddInTest, TheEditorDoesNotWaitForTheAddIn)
{
    const QString gate = work + "/go";
    writeFakeAddIn(work + "/PIXA.exp", log, gate);
    // The gate does not exist yet, so the add-in is still waiting when the handler returns.
    main->GraphicALDPIXA1Click();
    // Still waiting for the gate: the editor came back first.
    EXPECT_FALSE(QFile::exists(log));
    testenv::writeFile(gate, "");
    EXPECT_EQ(waitForLines(log, 1), QStringList{expectedLine()});
}

TEST_F(AddInTest, TheWorkingFolderComesBeforeThePath)
{
    // This copy lives only on PATH and logs to its own file.
    writeFakeAddIn(onPath + "/ONKA.exp", log + ".path");
    main->MusicALDONKA1Click();
    EXPECT_EQ(waitForLines(log + ".path", 1), QStringList{expectedLine()});

    // A copy with the same name in the working folder must now win over the one on PATH.
    writeFakeAddIn(work + "/ONKA.exp", log);
    main->MusicALDONKA1Click();
    EXPECT_EQ(waitForLines(log, 1), QStringList{expectedLine()});
    // The PATH copy still has only its first line, so the second start did not use it.
    EXPECT_EQ(waitForLines(log + ".path", 1).size(), 1);
}

TEST_F(AddInTest, TheEditorsOwnFolderComesFirst)
{
    const QString beside = QCoreApplication::applicationDirPath() + "/PIXA.exp";
    // A leftover file here would decide the test before it runs.
    ASSERT_FALSE(QFile::exists(beside));
    // From here on the guard removes the file however the test ends.
    auto remove = qScopeGuard([&] { QFile::remove(beside); });
    writeFakeAddIn(beside, log);
    writeFakeAddIn(work + "/PIXA.exp", log + ".work");
    main->GraphicALDPIXA1Click();
    EXPECT_EQ(waitForLines(log, 1), QStringList{expectedLine()});
    EXPECT_FALSE(QFile::exists(log + ".work"));
}

TEST_F(AddInTest, AnAbsentAddInDoesNothingVisible)
{
    main->GraphicALDPIXA1Click();
    main->MusicALDONKA1Click();
    // A file of that name that cannot run is no add-in either.
    testenv::writeFile(work + "/PIXA.exp", "not a program");
    main->GraphicALDPIXA1Click();
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_FALSE(QFile::exists(log));
}

} // namespace
