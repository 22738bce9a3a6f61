// vesk-compile beside the open compiler of the language, each as a whole
// process (start included), on a generated project of 60 pages and about
// 54,000 lines and on the sample game: the best and median of several runs
// and each one's peak resident memory. The open compiler is the one
// COMPILER_REFERENCE names, else the one in ../shared/tools beside the
// checkout; without it only vesk-compile is timed. The large project's game
// is then made into a project again by vesk-decompile, beside the open
// decompiler (xsys35dc beside the open compiler).
//   bench_compiler [runs] [pages] [lines-per-page]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The process environment, passed on unchanged to each spawned program.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// One run of a program: the wall time from spawn to end, and the peak resident size that wait4
// reports, in KiB on Linux.
struct Figure
{
    double seconds;
    long peakKiB;
};

// Spawns arguments[0] in folder, with standard output and error sent to /dev/null, and waits for
// it. posix_spawn does not search PATH, so arguments[0] must be a path. A program that cannot
// start, or that ends other than with exit code 0, ends the bench with exit code 1.
Figure runOnce(const std::vector<std::string> &arguments, const std::string &folder)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes to folder; the bench keeps its own working folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before posix_spawn, so process start-up is counted in every timing.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage = {};
    // wait4 on this one pid gives that child's resource usage alone.
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

// before runs ahead of each run, untimed.
void report(const char *what, const std::vector<std::string> &arguments, const std::string &folder, int runs,
            const std::function<void()> &before = {})
{
    std::vector<Figure> figures;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        figures.push_back(runOnce(arguments, folder));
    }
    // After sorting by time, the first entry is the best and the entry at size/2 is the median;
    // with 10 runs that is index 5, the upper of the two middle runs.
    std::sort(figures.begin(), figures.end(), [](const Figure &a, const Figure &b) { return a.seconds < b.seconds; });
    // The peak shown is the largest over all runs, not the peak of the best run.
    long peak = 0;
    for (const Figure &f : figures)
        peak = std::max(peak, f.peakKiB);
    std::printf("  %-14s best %8.2f ms  median %8.2f ms  peak resident %7.1f MiB\n", what, figures.front().seconds * 1e3,
                figures[figures.size() / 2].seconds * 1e3, double(peak) / 1024);
}

// Shift-JIS of a few words used in the generated sources.
const std::string kMessage = "\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42"; // これはテストです。

std::string page(int index, int pages, int lines)
{
    std::string text;
    const std::string p = "p" + std::to_string(index);
    if (index == 0)
        text += "!count:0!!flag:0!!x:0!!y:0!!arr:0!!arg:0!\r\n";
    text += "**f" + std::to_string(index) + " arg:\r\n~0, arg * 2 + 1:\r\n";
    int written = 2;
    for (int block = 0; written < lines; ++block) {
        const std::string b = std::to_string(block);
        text += "*" + p + "_" + b + ":\r\n";
        text += "!count +: 1!\r\n!x : (count * 3 + " + b + ") % 640!\r\n";
        text += "{flag = 0 & x < 320:\r\n\t'" + kMessage + "'\r\n\tA\r\n}\r\n";
        text += "<y, 0, 10, 1, 1:\r\n\t!arr[y] : y + " + b + "!\r\n>\r\n";
        // The called function moves on with block, so page 3 of 60 calls f3, f4 and so on,
        // wrapping after f59 to f0.
        text += "~f" + std::to_string((index + block) % pages) + " count:\r\n~~y:\r\n";
        text += "B1,1,450,20,172,240,1:\r\nWW 640, 480, 24:\r\n";
        text += "$" + p + "_" + b + "$'" + kMessage + "'$\r\n]\r\n";
        text += "@" + p + "_" + b + ":\r\n; " + kMessage + "\r\n";
        written += 20;
    }
    return text;
}

// Writes a project into a fresh folder: one .adv per page listed in comp.hed, and the matching
// .sco names in obj/LINK.HED. DIR.HED points with absolute paths at those files, the obj folder
// and game/BENCHSA.ALD.
void writeProject(const fs::path &folder, int pages, int lines)
{
    fs::remove_all(folder);
    fs::create_directories(folder / "obj");
    fs::create_directories(folder / "game");
    // Both files stay open while the loop adds one line per page; binary mode keeps the CR LF line
    // ends as written.
    std::ofstream comp(folder / "comp.hed", std::ios::binary), link(folder / "obj" / "LINK.HED", std::ios::binary);
    comp << "#SYSTEM35\r\n";
    for (int i = 0; i < pages; ++i) {
        const std::string name = "page" + std::to_string(i);
        std::ofstream(folder / (name + ".adv"), std::ios::binary) << page(i, pages, lines);
        comp << name << ".adv\r\n";
        link << "1," << name << ".sco\r\n";
    }
    std::ofstream(folder / "DIR.HED", std::ios::binary)
        << "#NAME\r\nBENCH\r\n#CANT\r\n" << (folder / "comp.hed").string() << "\r\n" << folder.string() << "\r\n"
        << (folder / "obj").string() << "/\r\n#NL\r\n" << (folder / "obj" / "LINK.HED").string() << "\r\n"
        << (folder / "obj").string() << "/\r\n" << (folder / "game" / "BENCHSA.ALD").string() << "\r\n";
}

void compare(const char *what, const fs::path &folder, const std::string &ours, const std::string &reference, int runs)
{
    std::printf("%s\n", what);
    report("vesk-compile", {ours, (folder / "DIR.HED").string()}, folder.string(), runs);
    if (!reference.empty())
        report("open compiler",
               {reference, "-Es", "-s", "3.5", "-g", "-i", (folder / "comp.hed").string(), "-o", "REF", "-d",
                (folder / "reference").string()},
               folder.string(), runs);
}

// The game vesk-compile built (linked into game/ by vesk-link, with its
// debug symbols) made into a project again by vesk-decompile, and by the
// open decompiler when there is one; each run into an empty folder.
void compareDecompilers(const fs::path &folder, const std::string &linker, const std::string &ours,
                        const std::string &reference, int runs)
{
    runOnce({linker, (folder / "DIR.HED").string()}, folder.string());
    std::printf("  its game made into a project again\n");
    const fs::path project = folder / "decompiled";
    // The removal runs before each run, outside the timing, so every run writes into a missing
    // folder.
    report("vesk-decompile", {ours, (folder / "game").string(), project.string()}, folder.string(), runs,
           [&] { fs::remove_all(project); });
    if (!reference.empty())
        report("open decompiler", {reference, "-Es", "-o", project.string(), (folder / "game").string()},
               folder.string(), runs, [&] { fs::remove_all(project); });
}

} // namespace

int main(int argc, char **argv)
{
    // The defaults are 10 runs of 60 pages with 900 lines each, 54,000 lines in all.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 60;
    const int lines = argc > 3 ? std::atoi(argv[3]) : 900;
    // The tools are looked for in bin, beside the folder that holds this bench's executable.
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string ours = (self.parent_path() / "bin" / "vesk-compile").string();
    std::string reference = std::getenv("COMPILER_REFERENCE") ? std::getenv("COMPILER_REFERENCE") : "";
    const fs::path beside = fs::path(VESK_SOURCE_DIR).parent_path() / "shared/tools/open-toolchain/xsys35c";
    if (reference.empty() && fs::exists(beside))
        reference = beside.string();

    const fs::path work = fs::temp_directory_path() / "bench_compiler";
    writeProject(work / "large", pages, lines);
    compare(("A project of " + std::to_string(pages) + " pages, " + std::to_string(pages * lines) + " lines").c_str(),
            work / "large", ours, reference, runs);
    const std::string decompiler = (self.parent_path() / "bin" / "vesk-decompile").string();
    const fs::path openDecompiler = fs::path(reference).parent_path() / "xsys35dc";
    compareDecompilers(work / "large", (self.parent_path() / "bin" / "vesk-link").string(), decompiler,
                       !reference.empty() && fs::exists(openDecompiler) ? openDecompiler.string() : std::string(), runs);

    writeProject(work / "hello", 1, 0);
    std::ofstream(work / "hello" / "page0.adv", std::ios::binary) << "'" << kMessage << "'\r\nA\r\n";
    // The small project is run five times as often as the large one.
    compare("The sample game", work / "hello", ours, reference, runs * 5);
    fs::remove_all(work);
}
