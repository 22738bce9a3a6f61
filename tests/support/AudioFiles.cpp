/*
 * Builds WAVE and MIDI files in memory and writes them to disk for the player's tests.
 */
#include "AudioFiles.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace testaudio {

namespace {

void put32(QByteArray &b, quint32 v) { char x[4]; qToLittleEndian(v, x); b.append(x, 4); }
void put16(QByteArray &b, quint16 v) { char x[2]; qToLittleEndian(v, x); b.append(x, 2); }
void putBig32(QByteArray &b, quint32 v) { char x[4]; qToBigEndian(v, x); b.append(x, 4); }

} // namespace

QByteArray waveTone(double seconds, int sampleRate, int channels, double hertz)
{
    // The frame count is truncated to whole frames. For example, 1 s at 22050 Hz mono gives 22050
    // frames, which is 44100 data bytes.
    const int frames = int(seconds * sampleRate);
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        // The amplitude of 12000 stays inside the 16-bit range, and every channel gets the same
        // sample.
        const auto value = qint16(12000 * std::sin(2 * M_PI * hertz * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            put16(samples, quint16(value));
    }
    QByteArray file("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // samples, 44136 in the example above.
    put32(file, quint32(36 + samples.size()));
    file += "WAVEfmt ";
    put32(file, 16);
    put16(file, 1);
    put16(file, quint16(channels));
    put32(file, quint32(sampleRate));
    put32(file, quint32(sampleRate * channels * 2));
    put16(file, quint16(channels * 2));
    put16(file, 16);
    file += "data";
    put32(file, quint32(samples.size()));
    return file + samples;
}

QByteArray midiNotes(int noteCount)
{
    QByteArray track;
    for (int n = 0; n < noteCount; ++n) {
        // The keys rise by two from 60, so the default of three notes plays 60, 62 and 64.
        const char key = char(60 + 2 * n);
        track += QByteArray::fromRawData("\x00\x90", 2) + key + char(100); // note on at once
        // The delta 0x81 0x40 is the variable-length number 1 × 128 + 64 = 192 ticks, one beat at
        // the header's 192 ticks a beat.
        track += QByteArray::fromRawData("\x81\x40\x80", 3) + key + char(0); // off a beat later
    }
    track += QByteArray::fromRawData("\x00\xFF\x2F\x00", 4);
    QByteArray file("MThd");
    putBig32(file, 6);
    file += QByteArray::fromRawData("\x00\x00\x00\x01\x00\xC0", 6); // format 0, one track, 192 ticks a beat
    file += "MTrk";
    putBig32(file, quint32(track.size()));
    return file + track;
}

QString write(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, so the path may point into folders that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    testenv::writeFile(path, bytes);
    return path;
}

} // namespace testaudio
