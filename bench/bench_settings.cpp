// Figures for the settings file (one key read or written in a file of 10,000
// lines) and for decoding a 20 MiB code page 932 document, beside glibc's
// iconv on the same bytes.
#include "Codec.h"
#include "SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iconv.h>

namespace {

// There are 10000 / 500 = 20 sections, each one header plus 499 keys, or 500 lines. That is 10,000
// lines before the two lines of [VESK].
constexpr int kSettingsLines = 10000;

// Twenty sections of 499 keys with the kit's keys last, so a lookup walks the
// whole file.
QByteArray largeSettingsFile()
{
    QByteArray file;
    for (int section = 0; section < kSettingsLines / 500; ++section) {
        file += "[Section" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 499; ++key)
            file += "Key" + QByteArray::number(key) + " = C:\\\x95\x5C\\value " + QByteArray::number(key) + "\r\n";
    }
    file += "[VESK]\r\nLink=/kit/SLD.EXE\r\n";
    return file;
}

// The temporary folder lives as long as this object. The constructor's QFile closes the written
// file when it goes, before a SettingsFile reads it.
struct SettingsFolder
{
    QTemporaryDir dir;
    SettingsFolder()
    {
        QFile file(dir.path() + "/Vesk.ini");
        file.open(QIODevice::WriteOnly);
        file.write(largeSettingsFile());
    }
};

void ReadOneKey(benchmark::State &state)
{
    SettingsFolder folder;
    // The settings object is built before the loop, so only `readText` is timed.
    const SettingsFile settings(folder.dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.readText("VESK", "Link"));
}
BENCHMARK(ReadOneKey)->Unit(benchmark::kMicrosecond);

void WriteOneKey(benchmark::State &state)
{
    SettingsFolder folder;
    SettingsFile settings(folder.dir.path());
    int round = 0;
    // `++round % 4` cycles 1, 2, 3, 0, so each write changes the stored value.
    for (auto _ : state)
        settings.writeInteger("VESK", "System", ++round % 4);
}
BENCHMARK(WriteOneKey)->Unit(benchmark::kMicrosecond);

void ParseOneKeyInMemory(benchmark::State &state)
{
    const QByteArray file = largeSettingsFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(profile::readValue(file, "VESK", "Link"));
}
BENCHMARK(ParseOneKeyInMemory)->Unit(benchmark::kMicrosecond);

// A scenario-like document: command lines in ASCII, messages in Japanese with
// half-width katakana.
const QByteArray &largeDocument()
{
    // The static is built once, on the first call, before any benchmark loop starts. Every
    // decoding benchmark then shares the same bytes, and their building is never timed.
    static const QByteArray document = [] {
        const QString lines[] = {
            QStringLiteral("!VAR_A:%1!"),
            QStringLiteral("'「表示の確認です。今日は%1日目、よろしくお願いします。」'"),
            QStringLiteral("A ; ﾃｷｽﾄ %1 の後で待つ"),
            QStringLiteral("*label_%1:"),
            QStringLiteral("'ソースフォルダにある①②③を%1回読み込みました。'"),
        };
        QByteArray bytes;
        // The loop stops at the first line that takes the size past 20 MiB, so the document is
        // slightly larger than that.
        for (int i = 0; bytes.size() < 20 * 1024 * 1024; ++i)
            bytes += cp932::encode(lines[i % 5].arg(i)) + "\r\n";
        return bytes;
    }();
    return document;
}

void DecodeToUtf8(benchmark::State &state)
{
    const QByteArray &document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::decodeToUtf8(document));
    // Throughput is counted in input bytes, so this figure compares directly with `IconvToUtf8` on
    // the same document.
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(DecodeToUtf8)->Unit(benchmark::kMillisecond);

void IconvToUtf8(benchmark::State &state)
{
    const QByteArray &document = largeDocument();
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (auto _ : state) {
        // A caller needs a fresh buffer for each document, as decodeToUtf8 makes one.
        QByteArray out(document.size() * 3, Qt::Uninitialized);
        // Passing only null pointers returns the descriptor to its initial state, so each round
        // starts fresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(document.constData());
        char *at = out.data();
        size_t inLeft = size_t(document.size()), outLeft = size_t(out.size());
        // Converting in one call with a buffer three times the input leaves enough room: one input
        // byte gives at most three UTF-8 bytes, and two give at most three.
        if (iconv(cd, &in, &inLeft, &at, &outLeft) == size_t(-1))
            state.SkipWithError("iconv failed");
        // Cutting the buffer to what iconv wrote gives the same result length a decoder returning
        // a string would.
        out.truncate(at - out.constData());
        benchmark::DoNotOptimize(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(IconvToUtf8)->Unit(benchmark::kMillisecond);

void DecodeToText(benchmark::State &state)
{
    const QByteArray &document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::decode(document));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(DecodeToText)->Unit(benchmark::kMillisecond);

void EncodeText(benchmark::State &state)
{
    // The text is decoded once, untimed. Throughput is still counted in the code page 932
    // document's bytes, not in the encoded output.
    const QString text = cp932::decode(largeDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::encode(text));
    state.SetBytesProcessed(state.iterations() * largeDocument().size());
}
BENCHMARK(EncodeText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
