// The preview buttons and the time display, with real files on the player's
// silent output.
#include "AudioFiles.h"
#include "OnkaFixture.h"
#include "TimeDisplay.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QThread>

using audio::Mode;

namespace {

// Polls every 10 ms for up to 20 s. On timeout it returns without a word, so the caller's next
// expectation is the one that fails.
void waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
}

} // namespace

TEST(TimeDisplay, MinutesAndSecondsOfThePosition)
{
    // Playing and Paused show whole minutes and seconds, with seconds cut off rather than rounded
    // (61 999 ms gives "01:01", 999 ms gives "00:00"), and minutes may exceed two digits
    // ("100:05"). Stopped, or no file open at all, gives "00:00" whatever the position.
    const struct { std::optional<Mode> mode; qint64 ms; QString text; } cases[] = {
        {Mode::Playing, 61'000, "01:01"},
        {Mode::Paused, 61'999, "01:01"},
        {Mode::Playing, 999, "00:00"},
        {Mode::Playing, 100 * 60'000 + 5'000, "100:05"},
        {Mode::Stopped, 61'000, "00:00"},
        {std::nullopt, 61'000, "00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(onka::timeText(c.mode, c.ms), c.text) << c.ms;
}

// Writes a long tone and 30 MIDI notes (about 15 s, at the 0.5 s per note the three-note test
// implies) before start, so both rows are listed from the outset. With no linker and archive names
// that need not exist, nothing is ever built.
class PreviewTest : public OnkaFixture
{
protected:
    void SetUp() override
    {
        OnkaFixture::SetUp();
        testaudio::write(music + "/Tone.WAV", testaudio::waveTone(20, 8000));
        testaudio::write(music + "/notes.mid", testaudio::midiNotes(30));
        start("", "/g/A_MA.ALD", "/g/B_WA.ALD");
    }
    void select(const QString &text)
    {
        // findItems(...).value(0) yields null when no row has that text, which clears the current
        // row instead of failing.
        form->CheckListBox1->setCurrentItem(form->CheckListBox1->findItems(text, Qt::MatchExactly).value(0));
    }
    // nullopt means no file is open in the player, which differs from an open file that is
    // Stopped.
    std::optional<Mode> mode() const { return form->MediaPlayer1->mode(); }
};

TEST_F(PreviewTest, PlayPausePlayGoesOnAndStopPlayStartsAgain)
{
    // SpeedButton2 toggles play and pause. With no current row it opens nothing, so the player
    // stays without a file.
    form->SpeedButton2->click(); // nothing selected: nothing happens
    EXPECT_EQ(mode(), std::nullopt);
    select("Tone.WAV");
    form->SpeedButton2->click();
    EXPECT_EQ(mode(), Mode::Playing);
    waitUntil([&] { return form->MediaPlayer1->position() >= 1000; });
    // Timer1Timer is called directly instead of waiting up to 1000 ms for Timer1, so the label
    // shows this moment: a position of at least 1000 ms reads "00:01".
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), "00:01");

    form->SpeedButton2->click();
    EXPECT_EQ(mode(), Mode::Paused);
    const qint64 paused = form->MediaPlayer1->position();
    // A second press pauses and a third resumes. A position no smaller than at the pause shows
    // playback went on from there rather than restarting.
    form->SpeedButton2->click();
    EXPECT_EQ(mode(), Mode::Playing);
    EXPECT_GE(form->MediaPlayer1->position(), paused); // went on, not from the start

    // SpeedButton3 stops but keeps the file open (Stopped, not nullopt), and timeText shows
    // "00:00" for Stopped.
    form->SpeedButton3->click();
    EXPECT_EQ(mode(), Mode::Stopped); // stopped, still open
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), "00:00");
    const qint64 stopped = form->MediaPlayer1->position();
    form->SpeedButton2->click();
    EXPECT_EQ(mode(), Mode::Playing);
    // Play after stop restarts, so the position falls below where it stood when stopped.
    EXPECT_LT(form->MediaPlayer1->position(), stopped); // from the start
}

TEST_F(PreviewTest, TheDisplayReturnsToZeroWhenTheMidiMusicEnds)
{
    testaudio::write(music + "/three.mid", testaudio::midiNotes(3)); // 1.5 s
    form->DirectoryListBox1->setFolder(music);
    select("three.mid");
    form->SpeedButton2->click();
    waitUntil([&] { return form->MediaPlayer1->position() >= 1000; });
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), "00:01");
    // At the end of the MIDI music, the player reports Stopped on its own with the file still
    // open. The 1600 ms bound, just past the 1.5 s of notes, shows it did not run on through
    // silence.
    waitUntil([&] { return mode() != Mode::Playing; });
    EXPECT_EQ(mode(), Mode::Stopped);
    EXPECT_LT(form->MediaPlayer1->position(), 1600); // not seconds of silence after it
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), "00:00");
}

TEST_F(PreviewTest, SelectingAnotherFileStopsThePreviewAndKeepsTheNames)
{
    select("notes.mid");
    form->SpeedButton2->click();
    EXPECT_EQ(mode(), Mode::Playing);
    // MaFile is changed on the form only. Finding it in VESK.INI afterwards shows that selecting
    // another row writes the names out while it closes the player.
    form->MaFile = "/g/C_MA.ALD";
    select("Tone.WAV");
    EXPECT_EQ(mode(), std::nullopt);
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), "00:00");
    EXPECT_TRUE(cp932::decode(testenv::readFile(appDir + "VESK.INI")).contains("MA_FILE=/g/C_MA.ALD"));
}

TEST_F(PreviewTest, AFileThatCannotBePlayedIsReportedAndNothingIsOpen)
{
    testenv::writeFile(music + "/broken.mid", "not music");
    form->DirectoryListBox1->setFolder(music);
    select("broken.mid");
    form->SpeedButton2->click();
    // A file that fails to open leaves nothing open and produces exactly one message naming the
    // file's full path.
    EXPECT_EQ(mode(), std::nullopt);
    const auto messages = seam->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "VESK"); // the test program's name; ONKA's own in the program
    EXPECT_TRUE(messages[0].text.contains(music + "/broken.mid")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("MIDI ファイルではありません"));
}

TEST_F(PreviewTest, OfTwoNamesThatDifferOnlyInCaseTheChosenOneIsPlayed)
{
    // One twin of each pair cannot be played, so the error (or its absence)
    // tells which file the player was given.
    testaudio::write(music + "/A.mid", testaudio::midiNotes(2));
    testenv::writeFile(music + "/a.mid", "not music");
    testenv::writeFile(music + "/B.WAV", "not a wave");
    testaudio::write(music + "/b.wav", testaudio::waveTone(2));
    form->DirectoryListBox1->setFolder(music);
    const struct { QString name; bool plays; } cases[] = {
        {"A.mid", true}, {"a.mid", false}, {"B.WAV", false}, {"b.wav", true},
    };
    // Each round selects a twin and presses play, then clears the messages so the next round
    // counts only its own. This relies on a file system where both twins exist side by side.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        select(c.name);
        form->SpeedButton2->click();
        const auto messages = seam->messages();
        if (c.plays) {
            EXPECT_EQ(mode(), Mode::Playing);
            EXPECT_TRUE(messages.empty());
        } else {
            // A failed open also closes the previous file: after A.mid's round leaves it playing,
            // a.mid's round must end with no file open.
            EXPECT_EQ(mode(), std::nullopt);
            ASSERT_EQ(messages.size(), 1u);
            // The path is matched inside quotes with exact case, so a message naming the other
            // twin does not pass.
            EXPECT_TRUE(messages[0].text.contains('"' + music + '/' + c.name + '"')) << messages[0].text.toStdString();
        }
        seam->clear();
    }
}
