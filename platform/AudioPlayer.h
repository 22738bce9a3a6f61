#pragma once

#include <QString>

#include <memory>
#include <optional>

// The preview player of MIDI and WAVE files, standing in for the Windows
// media control interface. It holds at most one open file. The position
// counts the samples actually handed to the audio output, so it is exact and
// stands still whenever the output gets none.
namespace audio {

// Numbered as the media control interface numbers its device modes.
enum class Mode { Stopped = 1, Playing = 2, Paused = 5 };

class Player
{
public:
    virtual ~Player() = default;

    // Closes what was open, then opens the file: MIDI by the extension ".mid"
    // or ".midi", WAVE otherwise. A name that no file has exactly finds the
    // one whose name differs from it only in letter case. Throws Error naming the file and the reason (no
    // such file, not a MIDI or WAVE file, no audio output); nothing is open
    // afterwards.
    virtual void open(const QString &path) = 0;
    // Plays the open file from its start.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops and keeps the file open; play() starts it again from its start.
    virtual void stop() = 0;
    virtual void close() = 0;

    // nullopt while nothing is open. A file that has played to its end is
    // Stopped.
    virtual std::optional<Mode> mode() const = 0;
    // Milliseconds of the open file handed to the output since play().
    virtual qint64 position() const = 0;
};

// The player of this platform: MIDI through FluidSynth and a General MIDI
// sound font, WAVE through libsndfile, played through SDL's audio output.
std::unique_ptr<Player> createPlayer();

// The sound font the MIDI files are played with; "" when none is installed.
QString soundFontPath();

} // namespace audio
