#pragma once

#include <QByteArray>
#include <QString>

// Small sound files made on the spot for the player's tests.
namespace testaudio {

// A 16-bit PCM WAVE file holding a sine tone.
QByteArray waveTone(double seconds, int sampleRate = 22050, int channels = 1, double hertz = 440);
// A format 0 MIDI file: notes of half a second each at 120 beats a minute.
QByteArray midiNotes(int noteCount = 3);

// Writes bytes to path (folders created) and returns path.
QString write(const QString &path, const QByteArray &bytes);

} // namespace testaudio
