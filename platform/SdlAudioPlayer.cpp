// The player on SDL's audio output: one callback of ours pulls samples from
// the open file's source and counts them.
#include "AudioPlayer.h"

#include "AudioSources.h"
#include "Error.h"
#include "Folders.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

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

// SDL speaks English and mostly repeats what our sentence says; what it adds
// is the driver at fault and the system's reason, which we put in our words.
QString outputFault()
{
    QString text = QString::fromUtf8(SDL_GetError());
    static const QRegularExpression missingDriver(QStringLiteral("^Audio target '(.*)' not available$"));
    if (const QRegularExpressionMatch match = missingDriver.match(text); match.hasMatch())
        return QStringLiteral("出力 \"%1\" がありません").arg(match.captured(1));
    if (text == QLatin1String("No available audio device"))
        return QStringLiteral("使える装置がありません");
    text.remove(QStringLiteral("Couldn't open audio device: "));
    for (int number = 1; number < 134; ++number) {
        const QString systemText = QString::fromLocal8Bit(std::strerror(number));
        if (text.endsWith(systemText)) {
            text = text.chopped(systemText.size()) + Error::reason(number);
            break;
        }
    }
    static const QRegularExpression cannotOpen(QStringLiteral("^Couldn't open (.+?)(: .+)?$"));
    return text.replace(cannotOpen, QStringLiteral("\"\\1\" を開けません\\2"));
}

Error noOutput(const QString &path)
{
    const QString fault = outputFault();
    return Error(QStringLiteral("ファイル \"%1\" を再生できません: 音声の出力装置を使えません%2")
                     .arg(path, fault.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fault)));
}

// The output device is open only while a file plays (and from open() to its
// play()): SDL keeps a paused device streaming silence, to the sound card or
// to the disk driver's file, for as long as it is open.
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
        m_source = std::move(source);
        m_path = path;
        m_frames = 0;
        m_ended = false;
        ++m_starts;
        m_mode = Mode::Stopped;
        try {
            openOutput();
        } catch (...) {
            m_source.reset();
            throw;
        }
    }

    void play() override
    {
        if (!m_source)
            return;
        if (m_device)
            SDL_PauseAudioDevice(m_device, 1); // the callback has returned and is not called again
        m_source->rewind();
        m_frames = 0;
        m_ended = false;
        ++m_starts;
        sound();
    }

    void pause() override
    {
        if (mode() != Mode::Playing)
            return;
        closeOutput();
        m_mode = Mode::Paused;
    }

    void resume() override
    {
        if (mode() == Mode::Paused)
            sound();
    }

    void stop() override
    {
        if (!m_source)
            return;
        closeOutput();
        m_mode = Mode::Stopped;
    }

    void close() override
    {
        closeOutput();
        m_source.reset();
    }

    std::optional<Mode> mode() const override
    {
        if (!m_source)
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

    void openOutput()
    {
        if (m_device)
            return;
        SDL_AudioSpec want{};
        want.freq = m_source->sampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(m_source->channels());
        want.samples = 2048;
        want.callback = &SdlPlayer::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0)
            throw noOutput(m_path);
    }

    void closeOutput()
    {
        if (!m_device)
            return;
        SDL_CloseAudioDevice(m_device); // waits for the callback to return
        m_device = 0;
    }

    void sound()
    {
        openOutput();
        m_mode = Mode::Playing;
        SDL_PauseAudioDevice(m_device, 0);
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
        if (written < frames && !self->m_ended)
            self->endOfSound();
    }

    // On the output's thread, which cannot close its own device: the window
    // thread closes it, unless a file has been opened or played from its
    // start meanwhile. The close is on its way before the player reports
    // Stopped.
    void endOfSound()
    {
        const int start = m_starts;
        QMetaObject::invokeMethod(
            &m_windowThread,
            [this, start] {
                if (m_starts == start)
                    closeOutput();
            },
            Qt::QueuedConnection);
        m_ended = true;
    }

    QObject m_windowThread;
    bool m_audioStarted = false;
    SDL_AudioDeviceID m_device = 0;
    std::unique_ptr<Source> m_source;
    QString m_path;
    Mode m_mode = Mode::Stopped;
    std::atomic<qint64> m_frames{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_starts{0}; // open() and play(), so a late close knows its file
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
