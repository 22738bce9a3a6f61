// A new project made through the main window's menu, built with the open kit,
// and what the editor does with input and the stop while a tool runs.
#include "Ald.h"
#include "Codec.h"
#include "../platform/FakeToolLog.h"
#include "HeaderFile.h"
#include "KitOutputPane.h"
#include "MainWindowFixture.h"
#include "SettingsFile.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace {

// The fixture points the fake tools at a log in the test folder through FAKE_TOOL_LOG. It unsets
// that variable and FAKE_TOOL_WAIT_FOR afterwards, so a test that sets either does not affect the
// tests after it.
class ProjectAndRunTest : public MainWindowTest
{
protected:
    QString log;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        log = path(QStringLiteral("tools.log"));
        qputenv("FAKE_TOOL_LOG", log.toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("FAKE_TOOL_LOG");
        qunsetenv("FAKE_TOOL_WAIT_FOR");
        MainWindowTest::TearDown();
    }

    // The two choices are consumed in order, first the folder and then the name, by the dialogs
    // that NewProject1 opens. They must be queued before the trigger.
    void newProject(const QString &folder, const QString &name)
    {
        seam->choose(folder);
        seam->choose(name);
        main->NewProject1->trigger();
    }

    // The QsciScintilla inside the editor is the widget that receives keys.
    QsciScintilla *typingWidget() { return currentEditor()->findChild<QsciScintilla *>(); }

    // Keys as the window system queues them, to be handled once we look.
    void postKeys(QWidget *target, const QList<int> &keys)
    {
        for (int key : keys) {
            // Letter key codes equal the upper-case character, so lower-casing gives the typed
            // text (Qt::Key_Q gives "q"). Esc carries no text.
            const QString text = key == Qt::Key_Escape ? QString() : QString(QChar(key)).toLower();
            // Events are posted rather than sent, so they wait in the queue and arrive only when
            // events are next processed, which during a run means while the tool is going.
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
    }
    void postClick(QWidget *target)
    {
        // The click lands at the middle of the target. The press holds the left button and the
        // release holds none, as a real click does.
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                                Qt::NoModifier));
    }
};

TEST_F(ProjectAndRunTest, ANewProjectBuildsWithTheOpenKitAndRunsInItsGameFolder)
{
    start();
    // The folder name contains a space and Japanese characters. root ends with a slash for joining
    // paths, and chopped removes it for the folder choice.
    const QString root = path(QStringLiteral("新しい ゲーム")) + u'/';
    newProject(root.chopped(1), QStringLiteral("TEST"));

    const QStringList dirHed = header::readLines(root + QStringLiteral("DIR.HED"));
    // DIR.HED lines are built from the project name and its paths, and the file must have exactly
    // 18 lines.
    EXPECT_EQ(dirHed, header::dirHedLines({QStringLiteral("TEST"), root + QStringLiteral("TESTCOMP.HED"), root,
                                           root + QStringLiteral("obj/"), root + QStringLiteral("obj/TESTLINK.HED"),
                                           root + QStringLiteral("obj/"), root + QStringLiteral("game/TESTSA.ALD")}));
    EXPECT_EQ(dirHed.size(), 18);
    EXPECT_EQ(header::readLines(root + QStringLiteral("TESTCOMP.HED")), (QStringList{QStringLiteral("#SYSTEM35"), QStringLiteral("main.adv")}));
    EXPECT_EQ(header::readLines(root + QStringLiteral("obj/TESTLINK.HED")), QStringList{QStringLiteral("1,main.sco")});
    EXPECT_TRUE(cp932::decode(testenv::readFile(root + QStringLiteral("main.adv"))).contains(QStringLiteral("'こんにちは、世界'\r\nA\r\n")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("game")).isDir());
    EXPECT_EQ(main->DirHedPath, root + QStringLiteral("DIR.HED"));
    EXPECT_EQ(SettingsFile(main->SettingsFolder).readText(QStringLiteral("VESK"), QStringLiteral("DIR.HED")), main->DirHedPath);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->FilePath, root + QStringLiteral("main.adv"));

    // The compiler and linker are the real kit programs, while the decoder is a fake tool that
    // logs its runs. The tick enables the chain button before the click.
    main->CompilerPath = QStringLiteral(VESK_BIN_DIR "/vesk-compile");
    main->LinkerPath = QStringLiteral(VESK_BIN_DIR "/vesk-link");
    main->DecoderPath = faketool::installAt(path(QStringLiteral("kit/decoder")));
    main->Timer1Timer();
    main->ToolButton15->click();

    // These checks run right after click(), so the whole compile, link and run chain has finished
    // by the time click returns.
    const std::string pane = main->KitOutput->toPlainText().toStdString();
    const auto pages = engine::ald::listSet(QFile::encodeName(root + QStringLiteral("game/TESTSA.ALD")).toStdString());
    ASSERT_EQ(pages.size(), 1u) << pane;
    EXPECT_EQ(pages[0].name, "main.sco");
    const QList<faketool::Run> runs = faketool::runs(log);
    ASSERT_EQ(runs.size(), 1) << pane;
    EXPECT_EQ(runs[0].arguments, QStringList{root + QStringLiteral("game")});
    // Only one run, the decoder's, is logged. It receives the game folder and runs in it, compared
    // canonically so that the spelling of the path does not matter.
    EXPECT_EQ(runs[0].workingFolder, QFileInfo(root + QStringLiteral("game")).canonicalFilePath());
}

// A game built from a new project made into a project again: its progress
// in the kit output band, then it opens as a new project does, with the kit
// of its version chosen; a folder without a game is refused with a warning.
TEST_F(ProjectAndRunTest, AGameBecomesAProjectThatOpens)
{
    // The open kit under every kit key, as the set-up registers it.
    ASSERT_EQ(QProcess::execute(QStringLiteral(VESK_BIN_DIR "/vesk-register-kit"), {QStringLiteral(VESK_BIN_DIR)}), 0);
    start();
    const QString made = path(QStringLiteral("元"));
    newProject(made, QStringLiteral("GAME"));
    main->CompilerPath = QStringLiteral(VESK_BIN_DIR "/vesk-compile");
    main->LinkerPath = QStringLiteral(VESK_BIN_DIR "/vesk-link");
    main->Timer1Timer();
    // Compile and then link, to produce the scenario archive that the conversion back into a
    // project needs.
    main->ToolButton12->click();
    main->ToolButton13->click();
    ASSERT_TRUE(QFileInfo::exists(made + QStringLiteral("/game/GAMESA.ALD"))) << main->KitOutput->toPlainText().toStdString();
    // KitKind is set to 3 beforehand so the test can show that the import replaces it with 1 and
    // writes System=1 to the settings.
    main->KitKind = 3;

    const QString project = path(QStringLiteral("戻した プロジェクト"));
    // Two choices in order: the game folder to read, then the project folder to create.
    seam->choose(made + QStringLiteral("/game"));
    seam->choose(project);
    main->FromGame1->trigger();
    const std::string pane = main->KitOutput->toPlainText().toStdString();
    EXPECT_NE(pane.find("シナリオ \"GAMESA.ALD\": 1 ページ (System 3.5)"), std::string::npos) << pane;
    EXPECT_EQ(main->DirHedPath, project + QStringLiteral("/DIR.HED"));
    EXPECT_EQ(SettingsFile(main->SettingsFolder).readText(QStringLiteral("VESK"), QStringLiteral("DIR.HED")), main->DirHedPath);
    EXPECT_EQ(main->KitKind, 1);
    EXPECT_EQ(main->CompilerPath, QStringLiteral(VESK_BIN_DIR "/vesk-compile"));
    EXPECT_EQ(SettingsFile(main->SettingsFolder).readText(QStringLiteral("VESK"), QStringLiteral("System")), QStringLiteral("1"));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->FilePath, project + QStringLiteral("/main.adv"));
    EXPECT_TRUE(currentEditor()->text().contains(QStringLiteral("'こんにちは、世界'")));

    const QString dirHed = main->DirHedPath;
    // The message count is remembered so that exactly one new warning can be counted for the
    // refused folder.
    const std::size_t messages = seam->messages().size();
    seam->choose(path(QStringLiteral("空")));
    seam->choose(path(QStringLiteral("作らない")));
    // The folder exists but has no scenario archive. The import is refused with a warning that
    // points to the kit output band, creates no target folder and keeps DirHedPath.
    QDir().mkpath(path(QStringLiteral("空")));
    main->FromGame1->trigger();
    ASSERT_EQ(seam->messages().size(), messages + 1);
    EXPECT_EQ(seam->messages().back().icon, ui::Icon::Warning);
    EXPECT_TRUE(seam->messages().back().text.contains(QStringLiteral("キット出力"))) << seam->messages().back().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("作らない"))));
    EXPECT_EQ(main->DirHedPath, dirHed);
    const std::string refused = main->KitOutput->toPlainText().toStdString();
    EXPECT_NE(refused.find("シナリオのアーカイブ (*SA.ALD) がありません"), std::string::npos) << refused;
}

TEST_F(ProjectAndRunTest, AFolderWithAProjectOrSourcesIsRefusedAndLeftAsItWas)
{
    start();
    const QString withProject = path(QStringLiteral("既存"));
    newProject(withProject, QStringLiteral("ONE"));
    const QString withSource = path(QStringLiteral("ソースあり"));
    QDir().mkpath(withSource);
    testenv::writeFile(withSource + QStringLiteral("/Start.ADV"), "x");
    const QString dirHedBefore = main->DirHedPath;
    const QByteArray before = testenv::readFile(withProject + QStringLiteral("/DIR.HED"));

    for (const QString &folder : {withProject, withSource}) {
        SCOPED_TRACE(folder.toStdString());
        // The listing is taken before and after, to prove that the refused attempt neither adds
        // nor removes anything in the folder.
        const auto listing = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
        const QStringList entries = listing();
        newProject(folder, QStringLiteral("TWO"));
        // Each refusal is a warning naming the folder, and the existing project's DIR.HED stays
        // byte for byte the same.
        ASSERT_FALSE(seam->messages().empty());
        EXPECT_EQ(seam->messages().back().icon, ui::Icon::Warning);
        EXPECT_TRUE(seam->messages().back().text.contains(folder));
        EXPECT_EQ(listing(), entries);
    }
    EXPECT_EQ(testenv::readFile(withProject + QStringLiteral("/DIR.HED")), before);
    EXPECT_EQ(main->DirHedPath, dirHedBefore);
}

// The compiler hangs; keys typed meanwhile are dropped, and the stop (the
// band's button, or Esc) ends it and leaves out the link and the run.
TEST_F(ProjectAndRunTest, InputDuringARunIsDroppedAndTheStopEndsTheToolAndTheChain)
{
    start();
    newProject(path(QStringLiteral("止める")), QStringLiteral("STOP"));
    main->CompilerPath = faketool::installAt(path(QStringLiteral("kit/compiler")));
    main->LinkerPath = faketool::installAt(path(QStringLiteral("kit/linker")));
    main->DecoderPath = faketool::installAt(path(QStringLiteral("kit/decoder")));
    // The fake tools wait for a file that the test never creates, so the first tool run, the
    // compiler, hangs until it is stopped.
    qputenv("FAKE_TOOL_WAIT_FOR", path(QStringLiteral("never")).toLocal8Bit());
    main->Timer1Timer();
    main->show();
    const QString text = currentEditor()->text();

    for (const char *stop : {"button", "Esc"}) {
        SCOPED_TRACE(stop);
        QFile::remove(log);
        // The timers fire while click() is running the chain: letters at 300 ms, which must be
        // dropped, then the stop at 600 ms.
        QTimer::singleShot(300, [&] { postKeys(typingWidget(), {Qt::Key_Q, Qt::Key_Z}); });
        QTimer::singleShot(600, [&] {
            if (QByteArray(stop) == "Esc")
                postKeys(typingWidget(), {Qt::Key_Escape});
            else
                postClick(main->KitOutput->stopButton());
        });
        QElapsedTimer took;
        took.start();
        // The click returns only when the chain ends, so an elapsed time under 10 s shows that the
        // stop ended the hung compiler.
        main->ToolButton15->click();
        // Anything still queued is delivered, so any keys that leaked into the document would show
        // up in the text check below.
        QCoreApplication::processEvents();
        EXPECT_LT(took.elapsed(), 10000);
        QStringList ran;
        for (const faketool::Run &run : faketool::runs(log))
            ran << QFileInfo(run.program).fileName();
        // The stopped compiler never wrote its "end"; nothing ran after it.
        EXPECT_TRUE(ran.isEmpty()) << ran.join(u' ').toStdString();
        EXPECT_TRUE(main->KitOutput->toPlainText().endsWith(QStringLiteral("■ 中止しました")))
            << main->KitOutput->toPlainText().toStdString();
        // After the stop, the band's stop button is hidden and the document text is unchanged.
        EXPECT_FALSE(main->KitOutput->stopButton()->isVisible());
        EXPECT_EQ(currentEditor()->text(), text);
    }
    // The same keys after the run do reach the document.
    postKeys(typingWidget(), {Qt::Key_Q});
    QCoreApplication::processEvents();
    EXPECT_EQ(currentEditor()->text(), QStringLiteral("q") + text);
}

} // namespace
