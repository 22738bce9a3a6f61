// The scanner of the scenario language on the editor benches' scenario:
// tokens for the whole text (code page 932 as on disk, and the editor's UTF-8
// form of it), its symbols, and what is typed at a place near its end.
//
//   build/bench/bench_language [MiB]
#include "BenchScenario.h"
#include "Completion.h"
#include "Scanner.h"
#include "Symbols.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    const double mib = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 20.0;
    const QByteArray cp932 = benchScenario(qsizetype(mib * 1024 * 1024));
    const QByteArray utf8 = cp932::decodeToUtf8(cp932);
    std::printf("scenario: %.1f MiB, %lld lines\n", cp932.size() / 1048576.0, (long long)cp932.count('\n'));

    std::vector<scenario::Token> tokens(std::size_t(utf8.size()));
    const auto scanAll = [&](const QByteArray &text, scenario::Encoding encoding) {
        return bestSeconds(5, [&] {
            scenario::scanTokens(std::string_view(text.constData(), std::size_t(text.size())), scenario::ScanState(),
                                 encoding, tokens.data());
        });
    };
    const double scanCp932 = scanAll(cp932, scenario::Encoding::ShiftJis);
    const double scanUtf8 = scanAll(utf8, scenario::Encoding::Utf8);

    struct Counter : scenario::SymbolSink
    {
        std::size_t count = 0;
        void symbol(scenario::SymbolKind, std::string_view, std::size_t, int, int, int) override { ++count; }
    } counter;
    const double walkSymbols = bestSeconds(5, [&] {
        counter.count = 0;
        scenario::scanSymbols(std::string_view(cp932.constData(), std::size_t(cp932.size())),
                              scenario::Encoding::ShiftJis, counter);
    });
    std::size_t symbolCount = 0;
    const double symbols = bestSeconds(3, [&] {
        symbolCount = scenario::symbols(std::string_view(cp932.constData(), std::size_t(cp932.size()))).size();
    });

    // The caret in the values of the last command, asked from the start of
    // its line as the editor asks.
    const std::string_view whole(utf8.constData(), std::size_t(utf8.size()));
    const std::size_t lastCommand = whole.rfind("X ");
    const std::size_t lineStart = whole.rfind('\n', lastCommand) + 1;
    const std::size_t at = whole.find(',', lastCommand) + 1;
    scenario::CompletionContext context;
    const double completion = bestSeconds(1000, [&] {
        context = scenario::completionAt(whole.substr(lineStart), at - lineStart, scenario::ScanState(),
                                         scenario::Encoding::Utf8);
    });

    std::printf("tokens, code page 932:        %8.3f s  (%.0f MiB/s)\n", scanCp932, cp932.size() / 1048576.0 / scanCp932);
    std::printf("tokens, UTF-8 form:           %8.3f s  (%.0f MiB/s)\n", scanUtf8, utf8.size() / 1048576.0 / scanUtf8);
    std::printf("symbols, handed out:          %8.3f s  (%zu symbols)\n", walkSymbols, counter.count);
    std::printf("symbols, collected with names:%8.3f s  (%zu symbols)\n", symbols, symbolCount);
    std::printf("what is typed at a place:     %8.3f ms (%s, value %d)\n", completion * 1e3,
                context.typing == scenario::Typing::Argument ? context.command.c_str() : "NOT IN VALUES",
                context.argumentIndex + 1);
    return context.typing == scenario::Typing::Argument ? 0 : 1;
}
