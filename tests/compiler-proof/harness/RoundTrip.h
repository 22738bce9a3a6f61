#pragma once

#include "ProjectGenerator.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The decompiler's proof: a project built into a game by the open compiler
// (and the open toolchain's archive tool for the pictures, music and waves),
// that game made into a project by vesk-decompile, that project built again
// by vesk-compile and vesk-link, and the two games compared archive by
// archive: every page byte for byte, every member's bytes, name, link number
// and volume (and, for the resources, its time), and the other files.
namespace compilerproof {

struct Tools
{
    QString openCompiler;  // xsys35c
    QString openArchiver;  // ald
    QString veskDecompile, veskCompile, veskLink;

    // The open toolchain beside the project, and our build's tools.
    static Tools ofThisBuild();
    bool haveOpenToolchain() const;
};

// A member of a resource archive: link number k is entry k - 1; an entry
// without a value leaves its number free.
struct ResourceMember
{
    int volume = 1;
    QByteArray name;  // code page 932
    QByteArray data;
};
struct ResourceArchive
{
    QString fileName;  // of its first volume, e.g. "TGA.ALD"
    std::vector<std::optional<ResourceMember>> members;
};

struct Game
{
    Project project;
    std::vector<ResourceArchive> resources;
    std::vector<std::pair<QString, QByteArray>> otherFiles;  // name, bytes
};

struct RoundTripResult
{
    bool openAccepted = false;  // the open compiler built the game
    QString difference;         // empty when the games are the same
    QString decompilerReport;   // what vesk-decompile said
};

// In `folder`: src/ (the project), game/ (the game built from it), proj/
// (what vesk-decompile made of game/, built again into proj/game/).
RoundTripResult roundTrip(const Game &game, const QString &folder, const Tools &tools);

// Where the archives and files of the rebuilt game folder differ from the
// original's; empty when they do not.
QString compareGames(const QString &original, const QString &rebuilt);

// The round trip of the project generated for each seed from first to
// last, several at once; the folders of those that went right are removed.
struct SeedRoundTrip
{
    uint32_t seed = 0;
    QString folder;
    RoundTripResult result;
    bool wentWrong() const { return !result.openAccepted || !result.difference.isEmpty(); }
};
std::vector<SeedRoundTrip> roundTripSeeds(Version version, uint32_t first, uint32_t last, const Tools &tools,
                                          const QString &keepIn);

} // namespace compilerproof
