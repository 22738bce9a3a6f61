// ONKA's figures: how exact the preview position is, what the window costs
// while idle and while playing MIDI, and a build of 500 files of 1 MiB beside
// cp. A timing program rather than a Google Benchmark, since each figure is
// one long run. Run with QT_QPA_PLATFORM=offscreen; the audio goes to SDL's
// silent dummy output.
#include "Application.h"
#include "AudioPlayer.h"
#include "MusicBuild.h"
#include "Unit1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Appends the lowest `bytes` bytes of v in little-endian order; for example v = 16 with bytes = 2
// appends 0x10 0x00.
void put(QByteArray &b, quint32 v, int bytes)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, bytes);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Builds a mono 16-bit PCM WAV whose samples are a sine of amplitude 8000 stepping 0.06 radians
// per sample, about 210 Hz at 22050 samples per second.
QByteArray waveTone(int seconds, int rate)
{
    QByteArray samples;
    for (int i = 0; i < seconds * rate; ++i)
        put(samples, quint16(qint16(8000 * std::sin(i * 0.06))), 2);
    QByteArray file("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the samples.
    put(file, 36 + samples.size(), 4);
    file += "WAVEfmt ";
    // Writes the fmt chunk size 16 as 4 bytes, then format 1 (PCM) and one channel as 2 bytes
    // each.
    for (quint32 v : {16u, 1u, 1u}) put(file, v, v == 16 ? 4 : 2);
    put(file, rate, 4);
    // The byte rate is rate * 2 because each frame is one channel of 2 bytes, which is also the
    // block align written next.
    put(file, rate * 2, 4);
    put(file, 2, 2);
    put(file, 16, 2);
    file += "data";
    put(file, samples.size(), 4);
    return file + samples;
}

// A minute of a chord pattern: one quarter note (192 ticks) after another.
QByteArray midiMinute()
{
    // Each of the 120 chords lasts 192 ticks, and the header sets 192 ticks per quarter note; at
    // MIDI's default 120 beats per minute this gives 60 seconds.
    QByteArray track;
    for (int n = 0; n < 120; ++n) {
        const char keys[] = {char(60 + n % 12), char(64 + n % 12), char(67 + n % 12)};
        for (char k : keys) track += QByteArray("\x00\x90", 2) + k + char(90);
        // 0x81 0x40 is a variable-length delta of 1 * 128 + 64 = 192 ticks; the other two
        // note-offs follow at delta 0.
        track += QByteArray("\x81\x40\x80", 3) + keys[0] + char(0);
        track += QByteArray("\x00\x80", 2) + keys[1] + char(0);
        track += QByteArray("\x00\x80", 2) + keys[2] + char(0);
    }
    track += QByteArray("\x00\xFF\x2F\x00", 4);
    // Format 0 with one track and a division of 0x00C0, followed by the MTrk tag.
    QByteArray file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\xC0MTrk", 18);
    char len[4];
    qToBigEndian(quint32(track.size()), len);
    return file + QByteArray(len, 4) + track;
}

// Sums the user and system CPU time spent by the whole process.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Unlike a sleep, this keeps timers and queued events serviced while the time passes.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core spent over ms of the event loop.
double cpuPercent(int ms)
{
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoop(ms);
    // Divides by the measured wall time rather than ms, because the loop can run past its timer;
    // 100 means one full core.
    return 100.0 * (cpuSeconds() - before) / (wall.elapsed() / 1000.0);
}

void positionAccuracy(const QString &folder)
{
    const int rate = 22050;
    const QString path = folder + "/ten.wav";
    writeFile(path, waveTone(10, rate));
    auto player = audio::createPlayer();
    player->open(path);
    QElapsedTimer wall;
    wall.start();
    player->play();
    QThread::sleep(5);
    // Both readings are taken together after five seconds, so the printout shows how far the
    // reported position drifts from the wall clock.
    const qint64 midPosition = player->position(), midWall = wall.elapsed();
    // Polls every millisecond, so the end time is at most about a millisecond late.
    while (player->mode() == audio::Mode::Playing)
        QThread::msleep(1);
    const qint64 endWall = wall.elapsed();
    std::printf("position after %lld ms of wall clock: %lld ms\n", midWall, midPosition);
    std::printf("position at the end: %lld ms for the file's %d samples (%d ms of sound), "
                "reached after %lld ms of wall clock\n",
                player->position(), 10 * rate, 10 * 1000, endWall);
}

void idleAndPlayingCpu(const QString &folder)
{
    QDir().mkpath(folder + "/app");
    QDir().mkpath(folder + "/music");
    writeFile(folder + "/music/a.mid", midiMinute());
    QDir::setCurrent(folder + "/music");
    TForm1 form(folder + "/app/", folder + "/");
    form.show();
    // Runs one second of events before measuring, so start-up work stays out of the idle figure.
    runEventLoop(1000);
    std::printf("CPU, window idle with its one-second timer: %.2f %% of one core (20 s)\n", cpuPercent(20000));
    form.CheckListBox1->setCurrentRow(0);
    form.SpeedButton2->click();
    std::printf("CPU, while playing MIDI: %.2f %% of one core (20 s)\n", cpuPercent(20000));
    form.SpeedButton3->click();
    std::printf("CPU, stopped with the file open: %.2f %% of one core (10 s)\n", cpuPercent(10000));
}

void buildBeside(const QString &folder)
{
    const QString source = folder + "/src", copies = folder + "/cp", work = folder + "/work/";
    for (const QString &f : {source, copies, work})
        QDir().mkpath(f);
    QByteArray mebibyte(1 << 20, '\0');
    for (int i = 0; i < mebibyte.size(); ++i)
        mebibyte[i] = char(i * 7 + i / 4096);
    QStringList selection;
    for (int i = 0; i < 500; ++i) {
        // Names run m000.mid, m001.wav and so on; odd numbers get .wav.
        const QString path = source + QString("/m%1.%2").arg(i, 3, 10, QChar('0')).arg(i % 2 ? "wav" : "mid");
        // Changes the first byte for each file, so no two of the 500 files are identical.
        mebibyte[0] = char(i);
        writeFile(path, mebibyte);
        selection << path;
    }
    QElapsedTimer timer;
    timer.start();
    // The shell expands the glob, and $0 and $1 take the source and copy folders passed after the
    // script.
    QProcess::execute("/bin/sh", {"-c", "cp \"$0\"/* \"$1\"/", source, copies});
    const qint64 cpMs = timer.restart();
    onka::buildArchives({selection, work, folder + "/", "/bin/true", folder + "/BGM_MA.ALD",
                         folder + "/SE_WA.ALD"});
    const qint64 buildMs = timer.elapsed();
    // The max with 1 keeps the ratio finite when cp finishes in under a millisecond.
    std::printf("build of 500 files of 1 MiB: %lld ms; cp of the same files: %lld ms (%.2f x)\n",
                buildMs, cpMs, double(buildMs) / double(std::max<qint64>(cpMs, 1)));
}

} // namespace

int main(int argc, char **argv)
{
    // Set before Application is constructed.
    qputenv("SDL_AUDIODRIVER", "dummy");
    Application app(argc, argv, QStringLiteral("ONKA"));
    QTemporaryDir folder;
    positionAccuracy(folder.path());
    idleAndPlayingCpu(folder.path());
    buildBeside(folder.path());
    return 0;
}
