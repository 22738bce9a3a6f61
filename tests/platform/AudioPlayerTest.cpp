// The preview player on SDL's "dummy" and "disk" audio drivers, which run the
// real output path without a sound card, with files made by the test.
#include "AudioFiles.h"
#include "AudioPlayer.h"
#include "Error.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using audio::Mode;

namespace {

// Each test starts on SDL's dummy driver, which takes audio without a sound card; tests that need
// the disk driver override it. TearDown clears only SDL_AUDIODRIVER, so SDL_DISKAUDIOFILE and
// SDL_DISKAUDIODELAY stay set for later tests in the same process.
class AudioPlayerTest : public testing::Test
{
protected:
    void SetUp() override { qputenv("SDL_AUDIODRIVER", "dummy"); }
    void TearDown() override { qunsetenv("SDL_AUDIODRIVER"); }

    // Waits (up to a generous limit) until the position has moved past ms.
    static qint64 waitForPosition(const audio::Player &player, qint64 ms)
    {
        // The 20-second limit keeps a player whose position never moves from hanging the test. The
        // position is returned whether or not it passed ms, so a caller that relies on progress
        // must check the result itself.
        QDeadlineTimer deadline(20000);
        while (player.position() <= ms && !deadline.hasExpired())
            QThread::msleep(10);
        return player.position();
    }

    // Initialised whenever a fixture object is built, so each test makes its own call for its
    // files.
    QString folder = testenv::freshFolder("audio");
};

} // namespace

TEST_F(AudioPlayerTest, PlaysPausesResumesAndStopsWithThePositionMovingOnlyWhilePlaying)
{
    // The same play, pause, resume, stop sequence runs once through the WAVE path and once through
    // the MIDI path. waveTone(30) is 30 seconds and midiNotes(40) is 40 half-second notes, 20
    // seconds, so neither file ends during the sequence.
    for (const QString name : {"tone.wav", "notes.mid"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = testaudio::write(folder + '/' + name, name.endsWith(".wav")
                                                                       ? testaudio::waveTone(30)
                                                                       : testaudio::midiNotes(40));
        auto player = audio::createPlayer();
        // Before open the mode is empty rather than Stopped, so "nothing open" can be told apart
        // from "open but not playing".
        EXPECT_EQ(player->mode(), std::nullopt);
        player->open(path);
        EXPECT_EQ(player->mode(), Mode::Stopped);
        EXPECT_EQ(player->position(), 0);

        player->play();
        EXPECT_EQ(player->mode(), Mode::Playing);
        // The result is ignored; this only lets playback move past 100 ms so that the stop check
        // below has a nonzero position to compare against.
        waitForPosition(*player, 100);

        player->pause();
        EXPECT_EQ(player->mode(), Mode::Paused);
        const qint64 paused = player->position();
        // 150 ms is long enough for a running output to advance the position, so an unchanged
        // value shows that pause really halts it.
        QThread::msleep(150);
        EXPECT_EQ(player->position(), paused);

        player->resume();
        EXPECT_EQ(player->mode(), Mode::Playing);
        // Resume continues from the paused point, so the position has to grow past it and must not
        // restart from zero.
        EXPECT_GT(waitForPosition(*player, paused), paused);

        player->stop();
        EXPECT_EQ(player->mode(), Mode::Stopped);
        const qint64 stopped = player->position();
        QThread::msleep(150);
        EXPECT_EQ(player->position(), stopped);

        // Play after stop rewinds instead of resuming. stopped is above 100 ms, so a position that
        // was not reset would fail the less-than check.
        player->play(); // from the start again
        EXPECT_LT(player->position(), stopped);
        EXPECT_EQ(player->mode(), Mode::Playing);

        player->close();
        EXPECT_EQ(player->mode(), std::nullopt);
    }
}

TEST_F(AudioPlayerTest, AFileThatHasEndedIsStoppedAtItsLength)
{
    // The MIDI file's last event lies two half-second notes in; the sound
    // stops there within a block of the synthesizer (64 samples), though
    // FluidSynth would let the notes ring and wait seconds more.
    const struct { QString name; QByteArray bytes; qint64 length; qint64 within; } cases[] = {
        {"short.wav", testaudio::waveTone(0.25, 8000, 2), 250, 0},
        {"two.mid", testaudio::midiNotes(2), 1000, 2},
    };
    // The WAVE case is 0.25 s at 8000 Hz in stereo, so its length is exactly 250 ms with no
    // tolerance. The MIDI case is two half-second notes, 1000 ms, and the 2 ms margin covers the
    // 64-sample synthesizer block at which sound ends.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = testaudio::write(folder + '/' + c.name, c.bytes);
        auto player = audio::createPlayer();
        player->open(path);
        player->play();
        QDeadlineTimer deadline(20000);
        // Polls until playback leaves Playing on its own. If the deadline passes first, the
        // Stopped expectation below fails instead of the test hanging.
        while (player->mode() == Mode::Playing && !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_EQ(player->mode(), Mode::Stopped);
        EXPECT_NEAR(player->position(), c.length, c.within);
    }
}

TEST_F(AudioPlayerTest, ALowerCasedNameFindsTheFile)
{
    // Only "Tone.WAV" exists on disk. Opening "tone.wav" reaches Stopped only if the player falls
    // back to a case-insensitive match.
    testaudio::write(folder + "/Tone.WAV", testaudio::waveTone(1));
    auto player = audio::createPlayer();
    player->open(folder + "/tone.wav");
    EXPECT_EQ(player->mode(), Mode::Stopped);
}

TEST_F(AudioPlayerTest, AFileThatCannotBePlayedIsNamedWithTheReasonAndNothingIsOpen)
{
    const QString good = testaudio::write(folder + "/good.wav", testaudio::waveTone(1));
    const QString text = testaudio::write(folder + "/text.wav", "just some words\r\n");
    // The first 20 bytes of a valid file, so the WAVE header is cut short.
    const QString brokenWave = testaudio::write(folder + "/broken.wav", testaudio::waveTone(1).left(20));
    const QString brokenMidi = testaudio::write(folder + "/broken.mid", "MTrk\0\0\0\0");
    // The explicit size of 12 keeps the embedded NUL bytes that a plain C-string constructor would
    // stop at.
    const QString brokenTrack = testaudio::write(folder + "/track.mid", testaudio::midiNotes(1).left(18)
                                                                            + QByteArray("\0\0\xff\xff garbage", 12));
    // Where the library's text says more than our words, it follows them in
    // brackets; otherwise the reason is ours alone.
    const struct { QString path; QString reason; bool whole; } cases[] = {
        {folder + "/missing.mid", "ファイルまたはフォルダがありません", true},
        {text, "WAVE ファイルとして読めません", true},
        {brokenWave, "WAVE ファイルとして読めません (ヘッダが正しくありません: ", false},
        {brokenMidi, "MIDI ファイルではありません", true},
        {brokenTrack, "MIDI ファイルとして読めません", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto player = audio::createPlayer();
        // A good file is opened first, so each case also checks that a failed open leaves nothing
        // open: the mode becomes empty instead of keeping the previous file.
        player->open(good);
        try {
            player->open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const Error &error) {
            const QString expected = QString("ファイル \"%1\" を再生できません: %2").arg(c.path, c.reason);
            // When whole is false, only the prefix as long as expected is compared, because the
            // library's own bracketed text follows it and is not fixed by this test.
            EXPECT_EQ((c.whole ? error.text() : error.text().left(expected.size())).toStdString(),
                      expected.toStdString());
        }
        EXPECT_EQ(player->mode(), std::nullopt);
    }
}

TEST_F(AudioPlayerTest, WithoutAnAudioOutputTheErrorSaysSo)
{
    const QString path = testaudio::write(folder + "/tone.wav", testaudio::waveTone(1));
    // The first case names a driver SDL does not have. The second uses the disk driver with an
    // output file in a folder that does not exist, so the device cannot open. Both must fail in
    // open itself, not later in play.
    const struct { const char *driver; QString diskFile; QString text; } cases[] = {
        {"no-such-driver", "", "音声の出力装置を使えません (出力 \"no-such-driver\" がありません)"},
        {"disk", folder + "/missing/out.raw", "音声の出力装置を使えません (\"" + folder + "/missing/out.raw\" を開けません)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        qputenv("SDL_AUDIODRIVER", c.driver);
        // An empty value is set for the first case, so a disk file path left from an earlier case
        // or test does not apply.
        qputenv("SDL_DISKAUDIOFILE", c.diskFile.toUtf8());
        auto player = audio::createPlayer();
        try {
            player->open(path);
            ADD_FAILURE() << "opened without an output";
        } catch (const Error &error) {
            EXPECT_EQ(error.text().toStdString(),
                      QString("ファイル \"%1\" を再生できません: %2").arg(path, c.text).toStdString());
        }
        EXPECT_EQ(player->mode(), std::nullopt);
    }
}

TEST_F(AudioPlayerTest, TheDiskDriverReceivesSoundNotSilence)
{
    for (const QString name : {"tone.wav", "notes.mid"}) {
        SCOPED_TRACE(name.toStdString());
        // A separate output file per case, so the MIDI case never reads sound left by the WAVE
        // case.
        const QString output = folder + "/out-" + name + ".raw";
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", output.toUtf8());
        // A delay of 0 lets the disk driver write buffers without waiting between them, so 300 ms
        // of position yields plenty of data quickly.
        qputenv("SDL_DISKAUDIODELAY", "0");
        const QString path = testaudio::write(folder + '/' + name, name.endsWith(".wav")
                                                                       ? testaudio::waveTone(1, 44100, 2)
                                                                       : testaudio::midiNotes(2));
        {
            auto player = audio::createPlayer();
            player->open(path);
            player->play();
            waitForPosition(*player, 300);
            // The player is closed and destroyed before the file is read, so SDL is done writing
            // to it.
            player->close();
        }
        const QByteArray raw = testenv::readFile(output);
        // The raw output is read as 4-byte floats; 4000 bytes is 1000 samples. ASSERT stops the
        // test here so the copy below never works on an almost empty file.
        ASSERT_GE(raw.size(), 4 * 1000);
        std::vector<float> samples(raw.size() / 4);
        std::memcpy(samples.data(), raw.constData(), samples.size() * 4);
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        // A peak above 0.01 tells real sound apart from buffers of zeros, which the disk driver
        // would also write.
        EXPECT_GT(peak, 0.01f);
    }
}

TEST_F(AudioPlayerTest, NothingReachesTheOutputWhileNothingPlays)
{
    // The disk driver writes whatever an open device is given, silence too,
    // a buffer every 10 ms here; a closed device writes nothing.
    const QString output = folder + "/out.raw";
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", output.toUtf8());
    qputenv("SDL_DISKAUDIODELAY", "10");
    // A 60-second tone cannot end during a case, while a 0.1-second tone ends by itself within the
    // 20-second wait of the third case.
    const QString longTone = testaudio::write(folder + "/long.wav", testaudio::waveTone(60, 8000));
    const QString shortTone = testaudio::write(folder + "/short.wav", testaudio::waveTone(0.1, 8000));
    // halt is a plain function pointer; the lambdas capture nothing, so they convert to it.
    const struct { const char *after; QString path; void (*halt)(audio::Player &); } cases[] = {
        {"pause", longTone, [](audio::Player &player) { player.pause(); }},
        {"stop", longTone, [](audio::Player &player) { player.stop(); }},
        {"the end", shortTone, [](audio::Player &player) {
             QDeadlineTimer deadline(20000);
             while (player.mode() == Mode::Playing && !deadline.hasExpired())
                 QThread::msleep(10);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        auto player = audio::createPlayer();
        player->open(c.path);
        player->play();
        // Waits only until some audio has been used, so the halt happens during real playback.
        waitForPosition(*player, 0);
        c.halt(*player);
        // Any queued Qt events get to run before the file size is sampled, so work the halt posts
        // to the event loop is already done.
        QCoreApplication::processEvents();
        const qint64 written = QFileInfo(output).size();
        // At one buffer every 10 ms, an output that was still open would write about ten buffers
        // in these 100 ms and change the size.
        QThread::msleep(100);
        EXPECT_EQ(QFileInfo(output).size(), written);
        EXPECT_NE(player->mode(), Mode::Playing);
    }
}
