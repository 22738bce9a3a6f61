/*
 * Spoils one page of a copy of the project, drawing from an mt19937 seeded by `seed`. It picks a
 * page and a position up to that page's end, then erases 1 to 16 bytes there. On the other half of
 * the draws, or when the position is at the very end, it inserts one kInserted entry instead. The
 * project must have at least one source.
 */
#include "Mutation.h"

#include <algorithm>
#include <random>

namespace compilerproof {

namespace {

// Characters with a meaning in the language, and one double-byte character.
const char *const kInserted[] = {":", "!", "{", "}", "<", ">", "$", "'", "\"", ",", "@", "*", "\\", "A", "1",
                                 "\x82\xa0" /* あ */};

} // namespace

Project mutateProject(const Project &project, uint32_t seed)
{
    std::mt19937 random(seed);
    const auto between = [&](size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random); };
    Project mutant = project;
    std::string &page = mutant.sources[between(0, mutant.sources.size() - 1)].bytes;
    const size_t at = between(0, page.size());
    if (between(0, 1) == 0 && at < page.size())
        page.erase(at, std::min(between(1, 16), page.size() - at));
    else
        page.insert(at, kInserted[between(0, std::size(kInserted) - 1)]);
    return mutant;
}

} // namespace compilerproof
