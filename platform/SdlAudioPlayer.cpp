// The player on SDL's audio output: one callback of ours pulls samples from
// the open file's source and counts them.
#include "AudioPlayer.h"

#include "AudioSources.h"
#include "Error.h"
#include "Folders.h"

#include <QFileInfo>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace audio {

namespace {

bool isMidi(const QString &path)
{
    const QString extension = folders::extensionOf(path).toLower();
    return extension == QLatin1String(".mid") || extension == QLatin1String(".midi");
}

// The file as it is spelled on disk, when only letter case tells them apart.
QString existingSpelling(const QString &path)
{
    return folders::findIgnoringCase(folders::folderOf(path), folders::fileNameOf(path));
}

Error noOutput(const QString &path)
{
    return Error(QStringLiteral("ファイル \"%1\" を再生できません: 音声の出力装置を使えません (%2)")
                     .arg(path, QString::fromUtf8(SDL_GetError())));
}

class SdlPlayer : public Player
{
public:
    ~SdlPlayer() override
    {
        close();
        if (m_audioStarted)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void open(const QString &path) override
    {
        close();
        const QString file = existingSpelling(path);
        std::unique_ptr<Source> source = isMidi(file) ? openMidi(file, soundFontPath()) : openWave(file);
        startAudio(path);
        SDL_AudioSpec want{};
        want.freq = source->sampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(source->channels());
        want.samples = 2048;
        want.callback = &SdlPlayer::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0)
            throw noOutput(path);
        m_source = std::move(source);
        m_device = device;
        m_frames = 0;
        m_ended = false;
        m_mode = Mode::Stopped;
    }

    void play() override
    {
        if (!m_device)
            return;
        SDL_PauseAudioDevice(m_device, 1);
        SDL_LockAudioDevice(m_device);
        m_source->rewind();
        m_frames = 0;
        m_ended = false;
        SDL_UnlockAudioDevice(m_device);
        m_mode = Mode::Playing;
        SDL_PauseAudioDevice(m_device, 0);
    }

    void pause() override
    {
        if (mode() != Mode::Playing)
            return;
        SDL_PauseAudioDevice(m_device, 1);
        m_mode = Mode::Paused;
    }

    void resume() override
    {
        if (mode() != Mode::Paused)
            return;
        m_mode = Mode::Playing;
        SDL_PauseAudioDevice(m_device, 0);
    }

    void stop() override
    {
        if (!m_device)
            return;
        SDL_PauseAudioDevice(m_device, 1);
        m_mode = Mode::Stopped;
    }

    void close() override
    {
        if (!m_device)
            return;
        SDL_CloseAudioDevice(m_device); // waits for the callback to return
        m_device = 0;
        m_source.reset();
    }

    std::optional<Mode> mode() const override
    {
        if (!m_device)
            return std::nullopt;
        if (m_ended)
            return Mode::Stopped;
        return m_mode;
    }

    qint64 position() const override
    {
        if (!m_source)
            return 0;
        return m_frames.load() * 1000 / m_source->sampleRate();
    }

private:
    void startAudio(const QString &path)
    {
        if (m_audioStarted)
            return;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw noOutput(path);
        m_audioStarted = true;
    }

    static void callback(void *userdata, Uint8 *stream, int length)
    {
        auto *self = static_cast<SdlPlayer *>(userdata);
        const int channels = self->m_source->channels();
        const int frames = length / int(sizeof(float)) / channels;
        auto *out = reinterpret_cast<float *>(stream);
        const int written = self->m_ended ? 0 : self->m_source->render(out, frames);
        std::memset(out + written * channels, 0, size_t(frames - written) * channels * sizeof(float));
        self->m_frames += written;
        if (written < frames)
            self->m_ended = true;
    }

    bool m_audioStarted = false;
    SDL_AudioDeviceID m_device = 0;
    std::unique_ptr<Source> m_source;
    Mode m_mode = Mode::Stopped;
    std::atomic<qint64> m_frames{0};
    std::atomic<bool> m_ended{false};
};

} // namespace

std::unique_ptr<Player> createPlayer()
{
    return std::make_unique<SdlPlayer>();
}

QString soundFontPath()
{
    // The larger FluidR3 font sounds better; TimGM6mb is what the setup installs.
    for (const char *candidate : {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                  "/usr/share/sounds/sf2/default-GM.sf2"})
        if (QFileInfo::exists(QLatin1String(candidate)))
            return QLatin1String(candidate);
    return {};
}

} // namespace audio
