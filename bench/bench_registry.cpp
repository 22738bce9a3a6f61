// Figures for the registry store: reading one value and writing one value
// through the registry (the whole store read, and for a write replaced) in
// stores of 1,000, 10,000 and 40,000 keys, beside only reading the file's
// bytes. The value asked for is in the last key, in a UTF-16LE `reg export`
// and in a code page 932 REGEDIT4 file.
#include "AtomicFile.h"
#include "Codec.h"
#include "Registry.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kLastKey = QStringLiteral("Software\\AliceSoft\\Kit%1");

QString storeText(int keys)
{
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (int key = 1; key <= keys; ++key) {
        text += QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\AliceSoft\\Kit%1]\r\n").arg(key);
        text += QStringLiteral("\"ｺﾝﾊﾟｲﾗ\"=\"C:\\\\System35\\\\表示\\\\SYS35C.EXE\"\r\n");
        text += QStringLiteral("\"Flags\"=hex(2):25,00,50,00,41,00,\\\r\n  54,00,48,00,00,00\r\n");
        text += QStringLiteral("\"Count\"=dword:%1\r\n").arg(key, 8, 16, QLatin1Char('0'));
    }
    return text;
}

// The store in a temporary configuration folder for the time of one benchmark.
class StoreFolder
{
public:
    StoreFolder(int keys, bool utf16)
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QDir().mkpath(m_dir.path() + QStringLiteral("/vesk"));
        const QString text = storeText(keys);
        QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        atomicfile::replace(registry::storePath(), utf16 ? QByteArray(toUtf16(text)) : cp932::encode(text));
    }

private:
    QTemporaryDir m_dir;
};

void ReadFileBytes(benchmark::State &state)
{
    StoreFolder folder(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(atomicfile::readAll(registry::storePath()));
}

void ReadOneValue(benchmark::State &state)
{
    const int keys = int(state.range(0));
    StoreFolder folder(keys, state.range(1) != 0);
    const QString key = kLastKey.arg(keys);
    for (auto _ : state) {
        const auto value = registry::Key::open(registry::Root::CurrentUser, key)->readString(QStringLiteral("ｺﾝﾊﾟｲﾗ"));
        if (!value)
            state.SkipWithError("value not found");
    }
}

void WriteOneValue(benchmark::State &state)
{
    const int keys = int(state.range(0));
    StoreFolder folder(keys, state.range(1) != 0);
    registry::Key key = registry::Key::create(registry::Root::CurrentUser, kLastKey.arg(keys));
    int round = 0;
    for (auto _ : state)
        key.writeString(QStringLiteral("Linker"), QStringLiteral("C:\\System35\\SYS35L%1.EXE").arg(++round % 4));
}

// keys, and 1 for UTF-16LE or 0 for code page 932.
void StoreSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"keys", "utf16"});
    for (int keys : {1000, 10000, 40000})
        for (int utf16 : {1, 0})
            b->Args({keys, utf16});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadFileBytes)->Apply(StoreSizes);
BENCHMARK(ReadOneValue)->Apply(StoreSizes);
BENCHMARK(WriteOneValue)->Apply(StoreSizes);

} // namespace

BENCHMARK_MAIN();
