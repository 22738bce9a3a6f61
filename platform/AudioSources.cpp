#include "AudioSources.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace audio {

namespace {

Error cannotPlay(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("ファイル \"%1\" を再生できません: %2").arg(path, reason));
}

void requireFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw cannotPlay(path, Error::reason(ENOENT));
    if (!info.isFile())
        throw cannotPlay(path, Error::reason(EISDIR));
    if (!info.isReadable())
        throw cannotPlay(path, Error::reason(EACCES));
}

// libsndfile speaks English. Its general codes say nothing more than our
// own words do; a detailed one names the field at fault, which we keep.
QString unreadableWave(int code)
{
    const QString unreadable = QStringLiteral("WAVE ファイルとして読めません");
    switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT: return unreadable;
    case SF_ERR_SYSTEM: return unreadable + QStringLiteral(" (読み込みに失敗しました)");
    case SF_ERR_MALFORMED_FILE: return unreadable + QStringLiteral(" (ファイルが壊れています)");
    case SF_ERR_UNSUPPORTED_ENCODING: return unreadable + QStringLiteral(" (対応していない符号化方式です)");
    default:
        return unreadable + QStringLiteral(" (ヘッダが正しくありません: %1)")
                                .arg(QString::fromLocal8Bit(sf_error_number(code)));
    }
}

class WaveSource : public Source
{
public:
    explicit WaveSource(const QString &path)
    {
        requireFile(path);
        m_file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &m_info);
        if (!m_file)
            throw cannotPlay(path, unreadableWave(sf_error(nullptr)));
        if (m_info.channels < 1 || m_info.channels > 8 || m_info.samplerate < 1000
            || m_info.samplerate > 384000) {
            sf_close(m_file);
            throw cannotPlay(path, QStringLiteral("対応していない WAVE 形式です"));
        }
    }
    ~WaveSource() override { sf_close(m_file); }

    int sampleRate() const override { return m_info.samplerate; }
    int channels() const override { return m_info.channels; }
    int render(float *out, int frames) override
    {
        const sf_count_t got = sf_readf_float(m_file, out, frames);
        return got > 0 ? int(got) : 0;
    }
    void rewind() override { sf_seek(m_file, 0, SEEK_SET); }

private:
    SF_INFO m_info{};
    SNDFILE *m_file = nullptr;
};

// One synthesizer with its sound font for the whole run: loading a General
// MIDI font takes far longer than opening a file.
struct Synthesizer
{
    explicit Synthesizer(const QString &soundFont)
    {
        // What goes wrong with a file is reported by our own error; the
        // library's messages would only reach a terminal.
        fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        // The file's events are timed by the samples rendered, not by a clock.
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        synth = new_fluid_synth(settings);
        if (soundFont.isEmpty()
            || fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED)
            loaded = false;
    }
    ~Synthesizer()
    {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }

    static constexpr int kRate = 44100;
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    bool loaded = true;
};

Synthesizer &synthesizer(const QString &soundFont)
{
    static Synthesizer shared(soundFont);
    return shared;
}

class MidiSource : public Source
{
public:
    MidiSource(const QString &path, const QString &soundFont)
        : m_synth(synthesizer(soundFont))
        , m_path(QFile::encodeName(path))
    {
        requireFile(path);
        if (!m_synth.loaded)
            throw cannotPlay(path, QStringLiteral("MIDI の音色ファイル (サウンドフォント) がありません"));
        if (!fluid_is_midifile(m_path.constData()))
            throw cannotPlay(path, QStringLiteral("MIDI ファイルではありません"));
        rewind();
        // The player reads the file when the synthesizer renders its next
        // block. One block's worth of samples is sure to render one: fewer
        // may come from what the last file left in the synthesizer's buffer,
        // and then the file is not read yet and seems to play.
        std::vector<float> probe(size_t(fluid_synth_get_internal_bufsize(m_synth.synth)) * 2);
        renderBlock(probe.data(), int(probe.size() / 2));
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING)
            throw cannotPlay(path, QStringLiteral("MIDI ファイルとして読めません"));
        rewind();
    }
    ~MidiSource() override { dropPlayer(); }

    int sampleRate() const override { return Synthesizer::kRate; }
    int channels() const override { return 2; }
    int render(float *out, int frames) override
    {
        // Block by block, so the sound ends within a block of the music.
        const int block = fluid_synth_get_internal_bufsize(m_synth.synth);
        int written = 0;
        while (written < frames && musicGoesOn()) {
            const int count = std::min(block, frames - written);
            renderBlock(out + 2 * written, count);
            written += count;
        }
        return written;
    }
    void rewind() override
    {
        dropPlayer();
        fluid_synth_system_reset(m_synth.synth);
        m_player = new_fluid_player(m_synth.synth);
        fluid_player_add(m_player, m_path.constData());
        fluid_player_play(m_player);
    }

private:
    // FluidSynth's player goes on after the last event until the notes have
    // died away and a grace time has passed, seconds more; the music has
    // ended with its last event, as the time display counts it.
    bool musicGoesOn() const
    {
        if (!m_player || fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING)
            return false;
        const int total = fluid_player_get_total_ticks(m_player); // 0 until the file is read
        return total == 0 || fluid_player_get_current_tick(m_player) < total;
    }

    void renderBlock(float *out, int frames)
    {
        fluid_synth_write_float(m_synth.synth, frames, out, 0, 2, out, 1, 2);
    }

    void dropPlayer()
    {
        if (!m_player)
            return;
        fluid_player_stop(m_player);
        delete_fluid_player(m_player);
        m_player = nullptr;
    }

    Synthesizer &m_synth;
    QByteArray m_path;
    fluid_player_t *m_player = nullptr;
};

} // namespace

std::unique_ptr<Source> openWave(const QString &path)
{
    return std::make_unique<WaveSource>(path);
}

std::unique_ptr<Source> openMidi(const QString &path, const QString &soundFont)
{
    return std::make_unique<MidiSource>(path, soundFont);
}

} // namespace audio
