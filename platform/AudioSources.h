#pragma once

#include <QString>

#include <memory>

// What the audio player plays: a file decoded into float samples on demand,
// from the audio output's thread.
namespace audio {

class Source
{
public:
    virtual ~Source() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Writes up to frames interleaved frames; fewer (down to none) once the
    // sound has ended. Returns how many were written.
    virtual int render(float *out, int frames) = 0;
    virtual void rewind() = 0;
};

// Both throw Error naming the file with the reason it cannot be played.
std::unique_ptr<Source> openWave(const QString &path);
std::unique_ptr<Source> openMidi(const QString &path, const QString &soundFont);

} // namespace audio
