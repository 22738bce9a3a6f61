// libFuzzer target for the compiler of the scenario language: any bytes, as
// one to three pages for any engine version, end in pages or in messages that
// name a place within their page; a project that compiles compiles again to
// the same pages.
#include "Compiler.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto version = scompiler::Version(data[0] % 3);
    // Pages are split at a zero byte, at most three.
    std::vector<scompiler::Source> sources;
    std::string text;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && sources.size() < 2) {
            sources.push_back({"p" + std::to_string(sources.size()) + ".adv", text});
            text.clear();
        } else {
            text += char(data[i]);
        }
    }
    sources.push_back({"p" + std::to_string(sources.size()) + ".adv", text});

    const scompiler::Result result = scompiler::compile(sources, version, true);
    check(result.failed == result.pages.empty());
    for (const scompiler::Diagnostic &d : result.diagnostics) {
        check(d.page < sources.size() && d.line >= 1 && d.column >= 1 && !d.message.empty());
        check(size_t(d.line) <= size_t(std::count(sources[d.page].text.begin(), sources[d.page].text.end(), '\n')) + 2);
    }
    if (!result.failed) {
        check(result.debugSymbols.compare(0, 4, "DSYM") == 0);
        check(scompiler::compile(sources, version, true).pages == result.pages);
    }
    return 0;
}
