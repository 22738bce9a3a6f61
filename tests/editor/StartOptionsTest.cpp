// The editor's command line: what it opens, and the options it answers
// before it needs a display.
#include "StartOptions.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using startoptions::Request;

TEST(StartOptionsTest, ArgumentsBecomeFilesHelpVersionOrAnUnknownOption)
{
    const struct {
        QStringList arguments;
        Request::Kind kind;
        QStringList files;
        QString unknown;
    } cases[] = {
        {{}, Request::Open, {}, {}},
        {{"a.adv", "シナリオ 2.adv"}, Request::Open, {"a.adv", "シナリオ 2.adv"}, {}},
        {{"--help"}, Request::Help, {}, {}},
        {{"a.adv", "-h"}, Request::Help, {}, {}},
        {{"--version", "a.adv"}, Request::Version, {}, {}},
        {{"--", "--help", "-x.adv"}, Request::Open, {"--help", "-x.adv"}, {}},
        {{"a.adv", "--", "b.adv"}, Request::Open, {"a.adv", "b.adv"}, {}},
        {{"-"}, Request::Open, {"-"}, {}},
        // Qt's own options and their values are Qt's, not files.
        {{"-platform", "offscreen", "a.adv", "--style=fusion", "-reverse"}, Request::Open, {"a.adv"}, {}},
        {{"--frobnicate", "a.adv"}, Request::UnknownOption, {}, "--frobnicate"},
        {{"a.adv", "-x"}, Request::UnknownOption, {}, "-x"},
        {{"--", "a.adv"}, Request::Open, {"a.adv"}, {}},
    };
    for (const auto &c : cases) {
        const Request request = startoptions::parse(c.arguments);
        const std::string given = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(request.kind, c.kind) << given;
        EXPECT_EQ(request.files, c.files) << given;
        EXPECT_EQ(request.unknownOption, c.unknown) << given;
    }
}

// The real program, on a machine without a display: the X platform is asked
// for and none is there, so only an answer given before Qt starts succeeds.
TEST(StartOptionsTest, TheProgramAnswersHelpAndVersionWithoutADisplayAndRefusesAnUnknownOption)
{
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove("DISPLAY");
    noDisplay.remove("WAYLAND_DISPLAY");
    noDisplay.insert("QT_QPA_PLATFORM", "xcb");
    const struct {
        QStringList arguments;
        int exitCode;
        const char *out; // the start of standard output
        const char *err; // the start of standard error
    } cases[] = {
        {{"--help"}, 0, "使い方: VESK [オプション] [ファイル.adv ...]\n", ""},
        {{"-h"}, 0, "使い方: VESK", ""},
        {{"--version"}, 0, "VESK " VESK_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "VESK: 不明なオプションです: --frobnicate\n"},
    };
    for (const auto &c : cases) {
        QProcess editor;
        editor.setProcessEnvironment(noDisplay);
        editor.start(QStringLiteral(VESK_EDITOR_PROGRAM), c.arguments);
        ASSERT_TRUE(editor.waitForFinished(30000)) << c.arguments.join(u' ').toStdString();
        const QString out = QString::fromUtf8(editor.readAllStandardOutput());
        const QString err = QString::fromUtf8(editor.readAllStandardError());
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.exitCode(), c.exitCode) << err.toStdString();
        const QString expectedOut = QString::fromUtf8(c.out), expectedErr = QString::fromUtf8(c.err);
        EXPECT_EQ(out.left(expectedOut.size()), expectedOut);
        EXPECT_EQ(err.left(expectedErr.size()), expectedErr);
        EXPECT_EQ(out.isEmpty(), !*c.out);
        EXPECT_EQ(err.isEmpty(), !*c.err);
    }
}
