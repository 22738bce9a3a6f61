/*
 * Runs a tool's job on its command-line arguments and reports any failure as one line on standard
 * error. runWith stores the program's base name in g_tool, checks the argument count, then calls
 * the job and turns a Failure or std::bad_alloc into a told line and exit status 1. run and
 * runOnTwo only fix the count at one or two. tell puts g_tool before every line, so it depends on
 * runWith having set the name first.
 */
#include "ToolFrame.h"

#include <cstdio>
#include <new>

namespace toolframe {

namespace {

std::string g_tool;

// The length of the UTF-8 character at text[at], or 0 when none starts there.
std::size_t characterLength(const std::string &text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    // Lead bytes 0xC2–0xDF start two-byte sequences, 0xE0–0xEF three and 0xF0–0xF4 four; any other
    // byte from 0x80 up starts none.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                ? 4
                                                                                             : 0;
    // A sequence cut off by the end of the text counts as no character, so each of its bytes is
    // escaped on its own.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char second = byte(at + 1);
    // For example E0 9F BF passes the continuation check but is refused, since after E0 the second
    // byte must be at least A0.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

std::string withBytesShown(const std::string &text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A valid character is copied whole; otherwise exactly one byte is escaped and the scan
        // goes on at the next byte, so a stray byte never swallows valid bytes after it.
        if (const std::size_t length = characterLength(text, at)) {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        // Four characters plus the terminator: the byte 0xFF becomes the text \xFF.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at++]));
        shown += escaped;
    }
    return shown;
}

} // namespace

void tell(const std::string &text)
{
    const std::string line = g_tool + ": " + withBytesShown(text) + '\n';
    std::fputs(line.c_str(), stderr);
}

namespace {

int runWith(int argc, char **argv, int arguments, const std::string &usage, const std::function<void()> &job)
{
    const std::string called = argc > 0 ? argv[0] : "";
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so all of argv[0] is kept;
    // "/usr/bin/vesk-run" gives "vesk-run".
    g_tool = called.substr(called.rfind('/') + 1);
    // argc counts the program name, so one argument needs argc 2; a wrong count returns 2 without
    // running the job.
    if (argc != arguments + 1) {
        tell("使い方: " + g_tool + ' ' + usage);
        return 2;
    }
    try {
        job();
        return 0;
    } catch (const Failure &failure) {
        tell(failure.what());
    } catch (const std::bad_alloc &) {
        tell("メモリが足りません");
    }
    return 1;
}

} // namespace

int run(int argc, char **argv, const std::string &usage, const std::function<void(const std::string &)> &job)
{
    // argv[1] is read only inside the lambda, which runWith calls after checking argc.
    return runWith(argc, argv, 1, usage, [&] { job(argv[1]); });
}

int runOnTwo(int argc, char **argv, const std::string &usage,
             const std::function<void(const std::string &, const std::string &)> &job)
{
    return runWith(argc, argv, 2, usage, [&] { job(argv[1], argv[2]); });
}

} // namespace toolframe
