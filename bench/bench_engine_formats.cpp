// Figures for the engine's formats, a small timing program:
// - decoding a 1024 × 768 PMS (8-bit and 16-bit) and QNT through
//   engine-pictures.spi, beside QImage decoding a PNG of the same picture;
// - listing an ALD of 10,000 members through ald.spi;
// - vesk-pmss on 200 pictures of 640 × 480 (time per picture, sizes beside
//   BMP and PNG), on 256 × 256 (start and conversion), and the sizes it
//   writes for five kinds of picture beside PNG and, when PMS_REFERENCE names
//   a reference encoder taking PNG (`pms -e -o OUT IN`), beside its files;
// - vesk-link on 10,000 members of 1-2 KB in two volumes, on 10,000 small
//   members and on 500 members of 1 MiB (time, resident memory and page
//   faults per run), with and without the flush that makes the archive
//   durable, beside the reference archive tool when ALD_REFERENCE names one
//   (`ald create OUT -m MANIFEST`, lines "volume,link,file") or else `cp` of
//   the same bytes.
#include "Ald.h"
#include "EngineSamples.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "PmsSaving.h"
#include "spi.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

// runChild builds each child's environment from this process's own.
extern char **environ;

namespace {

// A picture like a game's: a sky gradient, flat discs and shaded panels.
QImage scene(int width, int height, unsigned seed)
{
    // A fixed seed gives the same picture on every run. pick returns 0 to n-1 by modulo, so n must
    // be positive; the smallest n used here is 256 / 3 = 85.
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    struct Disc { int x, y, r; QRgb colour; };
    struct Panel { int x, y, w, h, hue; };
    std::vector<Disc> discs;
    std::vector<Panel> panels;
    // Six discs and four panels are placed at random and may reach past the edges. Each pixel is
    // tested on its own, so only the part inside the picture shows.
    for (int i = 0; i < 6; ++i)
        discs.push_back({pick(width), pick(height), 20 + pick(height / 3), qRgb(pick(256), pick(256), pick(256))});
    for (int i = 0; i < 4; ++i)
        panels.push_back({pick(width), pick(height), 40 + pick(width / 2), 30 + pick(height / 3), pick(256)});
    const int top = pick(256);
    QImage image(width, height, QImage::Format_RGB32);
    // For each pixel the sky gradient comes first, then panels over it, then discs over those;
    // later shapes win. Green runs from 120 at the top to 219 at the bottom row of 768, and blue
    // from 255 to 128.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = qRgb((top + y / 4) % 256, 120 + y * 100 / height, 255 - y * 128 / height);
            for (const Panel &p : panels)
                if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h)
                    c = qRgb(p.hue, (x - p.x) * 255 / p.w, 128);
            for (const Disc &d : discs)
                if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r)
                    c = d.colour;
            line[x] = c;
        }
    }
    return image;
}

// A picture as the PMS saver reads it from a BMP file.
engine::bmp::Bitmap bitmapOf(const QImage &image)
{
    // An 8-bit picture becomes a palette plus index rows; any other becomes ARGB rows. Both hold
    // width × height entries, top row first.
    engine::bmp::Bitmap b;
    b.width = image.width();
    b.height = image.height();
    if (image.format() == QImage::Format_Indexed8) {
        b.paletted8 = true;
        for (int i = 0; i < image.colorCount(); ++i)
            b.palette[size_t(i)] = {uint8_t(qRed(image.color(i))), uint8_t(qGreen(image.color(i))),
                                    uint8_t(qBlue(image.color(i)))};
        for (int y = 0; y < b.height; ++y)
            b.indices.insert(b.indices.end(), image.constScanLine(y), image.constScanLine(y) + b.width);
        return b;
    }
    // Other formats are converted so that every pixel is one opaque QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        b.argb.insert(b.argb.end(), line, line + b.width);
    }
    return b;
}

QByteArray pmsOf(const QImage &image)
{
    // The PMS is encoded in memory and copied into a QByteArray for timing and size.
    const std::vector<uint8_t> pms = pmssaving::encode(bitmapOf(image));
    return QByteArray(reinterpret_cast<const char *>(pms.data()), qsizetype(pms.size()));
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory for its size and as the input for the QImage decode timing.
    image.save(&buffer, "PNG");
    return bytes;
}

// By default this is the processor time of the whole process, all threads, in milliseconds.
double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Returns the user plus system time of all children waited for so far, which accumulates; a
// difference around a stretch of work gives that stretch's children alone.
double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3
           + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// Returns the minor page faults summed over all children waited for so far.
long childrenMinorFaults()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return r.ru_minflt;
}

// Wall clock (best and median) and processor time (best) of n runs, in
// milliseconds. The machine is shared, so the processor time is the steadier
// figure.
struct Timing
{
    double best, median, cpu;
};
// runs must be at least 1, since front() is read. Wall times are sorted for the best and the
// median (the 11th smallest of 20), and processor time keeps the smallest.
Timing time(int runs, const std::function<void()> &job)
{
    std::vector<double> ms;
    // The huge start value lets the first run set the minimum.
    double cpu = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double startCpu = cpuMs();
        t.start();
        job();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu = std::min(cpu, cpuMs() - startCpu);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], cpu};
}

// One run of a program: wall and processor time in ms, peak resident
// memory in KiB, minor page faults. The bench's probe, preloaded, tells the
// peak (which wait4 would give with this process's own before exec) and,
// with noSync, leaves the flushes to disk out.
struct ChildRun
{
    double wall, cpu;
    long residentKb, faults;
    int status;
};
ChildRun runChild(const QStringList &arguments, bool noSync = false)
{
    // argv and envp point into the QByteArrays held in args and env, which must outlive
    // posix_spawnp.
    std::vector<QByteArray> args;
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The peak file is named by this process's id and worked out once. It is removed before each
    // run, so a run whose probe writes none reads -1, not an old peak.
    static const QByteArray peakFile = QDir::tempPath().toLocal8Bit() + "/bench-peak-" + QByteArray::number(getpid());
    std::vector<QByteArray> env;
    // Inherited LD_PRELOAD and BENCH_ settings are dropped and replaced by this bench's probe and
    // its own settings.
    for (char **e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("LD_PRELOAD=") && !QByteArray(*e).startsWith("BENCH_"))
            env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" BENCH_PROBE);
    env.push_back("BENCH_PEAK_FILE=" + peakFile);
    if (noSync)
        env.push_back("BENCH_NO_SYNC=1");
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QFile::remove(QString::fromLocal8Bit(peakFile));
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    // posix_spawnp searches PATH, which lets cp and the reference tools be named bare; a program
    // that cannot be started aborts the bench.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    int status = 0;
    rusage r{};
    // wait4 returns the usage of this one child, so its processor time and faults are not mixed
    // with earlier children.
    wait4(pid, &status, 0, &r);
    const double wall = double(t.nsecsElapsed()) / 1e6;
    const double cpu = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3
                       + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
    QFile peak(QString::fromLocal8Bit(peakFile));
    // The probe's file holds one number in KiB; without the file the figure is -1.
    const long residentKb = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong() : -1;
    return {wall, cpu, residentKb, r.ru_minflt, status};
}

// Best and median wall, best processor time, and the largest resident
// memory and faults of n runs.
struct Runs
{
    double best, median, cpu;
    long residentKb, faults;
};
// A run that exits non-zero aborts everything. Resident memory and faults are the largest of the
// runs, not the best.
Runs runs(int n, const std::function<ChildRun()> &run)
{
    std::vector<double> wall;
    // Processor time starts high for the minimum; resident memory and faults start at 0 for the
    // maximum.
    Runs r{0, 0, 1e300, 0, 0};
    for (int i = 0; i < n; ++i) {
        const ChildRun c = run();
        if (c.status != 0)
            std::abort();
        wall.push_back(c.wall);
        r.cpu = std::min(r.cpu, c.cpu);
        r.residentKb = std::max(r.residentKb, c.residentKb);
        r.faults = std::max(r.faults, c.faults);
    }
    std::sort(wall.begin(), wall.end());
    r.best = wall.front();
    r.median = wall[wall.size() / 2];
    return r;
}

void printRuns(const char *what, const Runs &r)
{
    std::printf("  %-34s wall %7.1f / %7.1f ms, processor %6.1f ms, resident %6ld KiB, %6ld minor faults\n", what,
                r.best, r.median, r.cpu, r.residentKb, r.faults);
}

// The plug-in is loaded from the build's bin folder. RTLD_NOW resolves all its symbols at load, so
// an unresolved one fails here, and the bench exits with the loader's message.
void *plugin(const char *name)
{
    const QByteArray path = QByteArray(VESK_BIN_DIR) + "/" + name + ".spi";
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    return handle;
}

void decodeFigures()
{
    auto *getPicture = reinterpret_cast<SpiGetPicture>(dlsym(plugin("engine-pictures"), "GetPicture"));
    const QImage rgb = scene(1024, 768, 1);
    // The 8-bit version uses threshold dithering with AvoidDither, so no error diffusion noise is
    // added.
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // The pixels are row-major, as the QNT sample builder takes them.
    std::vector<QRgb> pixels;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(rgb.pixel(x, y));
    struct Row
    {
        const char *what;
        QByteArray file, png;
    } rows[] = {
        {"PMS 8-bit", pmsOf(indexed), pngOf(indexed)},
        {"PMS 16-bit", pmsOf(rgb), pngOf(rgb)},
        {"QNT 24-bit", samples::qnt(1024, 768, pixels, true, false), pngOf(rgb)},
    };
    std::printf("Decoding 1024 x 768 (wall best / median / processor best of 20, ms; sizes in bytes)\n");
    std::printf("%-12s %8s %24s %8s %24s\n", "format", "size", "plug-in", "PNG size", "QImage PNG");
    for (const Row &r : rows) {
        const Timing plug = time(20, [&] {
            void *info = nullptr, *bits = nullptr;
            // The picture is read from memory, and any non-zero return aborts. info and bits are
            // freed inside the timed job, so their release is counted.
            if (getPicture(r.file.constData(), r.file.size(), SPI_INPUT_MEMORY, &info, &bits, nullptr, 0) != 0)
                std::abort();
            std::free(info);
            std::free(bits);
        });
        const Timing png = time(20, [&] {
            QImage decoded;
            decoded.loadFromData(r.png, "PNG");
        });
        std::printf("%-12s %8lld %7.2f / %6.2f / %6.2f %8lld %7.2f / %6.2f / %6.2f\n", r.what,
                    (long long)r.file.size(), plug.best, plug.median, plug.cpu, (long long)r.png.size(), png.best,
                    png.median, png.cpu);
    }
}

void listingFigures(const QString &folder)
{
    std::vector<std::vector<uint8_t>> data;
    // The 10,000 members run from 100 to 399 bytes (100 + i % 300), each filled with byte i mod
    // 256.
    for (int i = 0; i < 10000; ++i)
        data.emplace_back(size_t(100 + i % 300), uint8_t(i));
    engine::ald::Links links;
    for (int i = 0; i < 10000; ++i)
        links.push_back(engine::ald::MemberToWrite{
            1, QStringLiteral("CG%1.PMS").arg(i, 5, 10, QLatin1Char('0')).toStdString(), 1600000000,
            {data[size_t(i)].data(), data[size_t(i)].size()}});
    const QString path = folder + QStringLiteral("/BIG_GA.ALD");
    // The whole volume is built in memory and then written in one go.
    const std::vector<uint8_t> volume = engine::ald::volumeFile(links, 1);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char *>(volume.data()), qint64(volume.size()));
    file.close();

    void *ald = plugin("ald");
    auto *getArchiveInfo = reinterpret_cast<SpiGetArchiveInfo>(dlsym(ald, "GetArchiveInfo"));
    auto *getFile = reinterpret_cast<SpiGetFile>(dlsym(ald, "GetFile"));
    const QByteArray name = QFile::encodeName(path);
    int count = 0;
    const Timing list = time(20, [&] {
        void *records = nullptr;
        // The listing is a block of records ending at one whose method starts with a zero byte;
        // count walks up to it.
        getArchiveInfo(name.constData(), 0, 0, &records);
        count = 0;
        for (auto *r = static_cast<const SpiFileInfo *>(records); r->method[0]; ++r)
            ++count;
        std::free(records);
    });
    const Timing extract = time(20, [&] {
        void *bytes = nullptr;
        // One member is fetched into memory; the plug-in hands its buffer back through bytes,
        // which is freed inside each timed run.
        getFile(name.constData(), 10000, reinterpret_cast<char *>(&bytes), SPI_OUTPUT_MEMORY, nullptr, 0);
        std::free(bytes);
    });
    std::printf("\nALD of %d members (%lld bytes), wall best / median / processor best of 20:\n"
                "  listing %.2f / %.2f / %.2f ms (bar 50 ms); one member %.2f / %.2f / %.2f ms\n",
                count, (long long)QFile(path).size(), list.best, list.median, list.cpu, extract.best,
                extract.median, extract.cpu);
}

void saverFigures(const QString &folder, bool eightBit)
{
    constexpr int kPictures = 200;
    qint64 bmpBytes = 0, pmsBytes = 0, pngBytes = 0;
    std::vector<double> ms;
    // Children's processor time is read before and after, so each picture's share covers every
    // vesk-pmss run. The BMP and PNG work done here is not included.
    const double startCpu = childrenCpuMs();
    for (int i = 0; i < kPictures; ++i) {
        // Seeds 100 to 299 make every picture different.
        QImage image = scene(640, 480, unsigned(100 + i));
        if (eightBit)
            image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        const QString bmp = folder + QStringLiteral("/cg%1.bmp").arg(i);
        image.save(bmp, "BMP");
        bmpBytes += QFile(bmp).size();
        pngBytes += pngOf(image).size();
        QElapsedTimer t;
        t.start();
        // execute waits for the program to end, so wall time includes the process start. The PMS
        // is expected beside the BMP under the same name.
        QProcess::execute(QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), {bmp});
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        pmsBytes += QFile(folder + QStringLiteral("/cg%1.pms").arg(i)).size();
    }
    std::sort(ms.begin(), ms.end());
    // The first figure is the mean: the total over 200, beside the median ms[100] and the slowest.
    double total = 0;
    for (double m : ms)
        total += m;
    const double cpu = (childrenCpuMs() - startCpu) / kPictures;
    std::printf("\nvesk-pmss on %d pictures of 640 x 480, %s BMP, process start included: wall %.1f ms a "
                "picture (median %.1f, slowest %.1f), processor %.1f ms a picture\n",
                kPictures, eightBit ? "8-bit" : "24-bit", total / kPictures, ms[ms.size() / 2], ms.back(), cpu);
    std::printf("  sizes: BMP %lld, PMS %lld (%.1f %% of BMP), PNG %lld (PMS is %.2f x PNG)\n", (long long)bmpBytes,
                (long long)pmsBytes, 100.0 * double(pmsBytes) / double(bmpBytes), (long long)pngBytes,
                double(pmsBytes) / double(pngBytes));
}

// The five kinds of picture the saver's sizes are compared on.
QImage smoothGradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Red runs across, green down and blue along the diagonal, each reaching 255 at the far edge;
    // w and h must exceed 1. At x = 639 of 640, red is 639*255/639 = 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) * 255 / (w + h - 2)));
    return image;
}

QImage noise(int w, int h)
{
    std::mt19937 random(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, QRgb(random()) | 0xFF000000u);
    return image;
}

QImage textOnPlain(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(250, 248, 240));
    QPainter painter(&image);
    painter.setPen(qRgb(20, 20, 60));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    for (int line = 0; line * 18 + 18 < h; ++line)
        painter.drawText(6, 18 + line * 18, QStringLiteral("The quick brown fox %1 jumps over the lazy dog; 0123456789").arg(line));
    return image;
}

// Smooth shapes with fine texture and a little sensor noise.
QImage photoLike(int w, int h)
{
    std::mt19937 random(11);
    // The grain has a standard deviation of 3 and is drawn anew for each channel. Red is shifted
    // up and blue down, and every channel is clamped to 0 to 255.
    std::normal_distribution<double> grain(0, 3);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double base = 110 + 60 * std::sin(6 * u + 3 * v) + 30 * std::cos(17 * u * v + 2);
            const double texture = 12 * std::sin(x * 0.9) * std::cos(y * 0.7);
            const auto channel = [&](double shift) {
                return std::clamp(int(base + shift + texture + grain(random)), 0, 255);
            };
            image.setPixel(x, y, qRgb(channel(20), channel(0), channel(-25)));
        }
    return image;
}

void pictureKindFigures(const QString &folder)
{
    const QByteArray reference = qgetenv("PMS_REFERENCE");
    struct Kind
    {
        const char *what;
        QImage image;
    } kinds[] = {
        {"smooth gradient", smoothGradient(640, 480)},
        {"flat areas, edges", scene(640, 480, 3)},
        {"noise", noise(640, 480)},
        {"text on plain", textOnPlain(640, 480)},
        {"photograph-like", photoLike(640, 480)},
    };
    std::printf("\nvesk-pmss sizes on 640 x 480 pictures (bytes)%s\n",
                reference.isEmpty() ? " (PMS_REFERENCE not set: beside PNG only)" : "");
    std::printf("  %-20s %9s %9s %9s\n", "picture", "ours", "reference", "PNG");
    qint64 ours = 0, theirs = 0, png = 0;
    for (const Kind &k : kinds) {
        // The label becomes the file name, spaces turned to underscores and commas dropped: "flat
        // areas, edges" gives flat_areas_edges.bmp.
        const QString bmp = folder + u'/' + QString::fromLatin1(k.what).replace(u' ', u'_').remove(u',') + QStringLiteral(".bmp");
        k.image.save(bmp, "BMP");
        // The same picture is saved as PNG, both for its size and as the reference encoder's
        // input.
        const QString pngPath = folders::changeExtension(bmp, QStringLiteral(".png"));
        k.image.save(pngPath, "PNG");
        // vesk-pmss must succeed and writes its PMS beside the BMP. The reference tool's exit
        // status is not checked.
        if (runChild({QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), bmp}).status != 0)
            std::abort();
        const qint64 size = QFile(folders::changeExtension(bmp, QStringLiteral(".pms"))).size();
        qint64 refSize = 0;
        // Without a reference encoder, its column and its total stay 0.
        if (!reference.isEmpty()) {
            const QString out = folders::changeExtension(bmp, QStringLiteral(".ref.pms"));
            runChild({QString::fromLocal8Bit(reference), QStringLiteral("-e"), QStringLiteral("-o"), out, pngPath});
            refSize = QFile(out).size();
        }
        ours += size;
        theirs += refSize;
        png += QFile(pngPath).size();
        std::printf("  %-20s %9lld %9lld %9lld\n", k.what, (long long)size, (long long)refSize,
                    (long long)QFile(pngPath).size());
    }
    std::printf("  %-20s %9lld %9lld %9lld\n", "all", (long long)ours, (long long)theirs, (long long)png);

    const QString small = folder + QStringLiteral("/small.bmp");
    scene(256, 256, 5).save(small, "BMP");
    std::printf("\nvesk-pmss on one 256 x 256 picture, start and conversion (of 20 runs):\n");
    // The same conversion runs 20 times with the flush to disk and 20 times with the probe leaving
    // it out.
    printRuns("with the flush to disk", runs(20, [&] { return runChild({QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), small}); }));
    printRuns("without it", runs(20, [&] { return runChild({QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), small}, true); }));
}

// Objects in a folder, the linker header listing them all (in `volumes`
// volumes taken in turn) and the base header naming the archive; vesk-link
// is run on it a few times with and without the flush to disk, beside the
// reference archive tool or cp of the same bytes.
void linkFigure(const QString &folder, int members, int bytesEach, int bytesMore, int volumes)
{
    const QString objects = folder + QStringLiteral("/obj");
    QDir().mkpath(objects);
    QStringList lines;
    QByteArray manifest;
    for (int i = 0; i < members; ++i) {
        const QString name = QStringLiteral("M%1.DAT").arg(i, 5, 10, QLatin1Char('0'));
        // Member sizes are bytesEach plus i*7919 mod bytesMore: with 1024 and 1024 they run from
        // 1024 to 2047, and member 1 gets 1024 + 751 = 1775. With bytesMore zero, every member is
        // bytesEach.
        QByteArray data(bytesEach + (bytesMore ? i * 7919 % bytesMore : 0), '\0');
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(k * 7 + k / 4096 + i);
        QFile file(objects + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        file.close();
        // Volumes are taken in turn: with two, even-numbered members go in volume 1 and odd ones
        // in volume 2.
        const int volume = 1 + i % volumes;
        // A linker header line is "volume,name". A manifest line is "volume,link,path", with links
        // numbered 1 upward in member order.
        lines << QStringLiteral("%1,").arg(volume) + name;
        manifest += QByteArray::number(volume) + ',' + QByteArray::number(i + 1) + ',' + QFile::encodeName(objects + u'/' + name) + '\n';
    }
    header::writeLines(objects + QStringLiteral("/LINK.HED"), lines);
    const QString base = folder + QStringLiteral("/DIR.HED");
    const QString archive = folder + QStringLiteral("/OUT_GA.ALD");
    header::writeLines(base, {QStringLiteral("#NL"), objects + QStringLiteral("/LINK.HED"), objects + u'/', archive,
                              QStringLiteral("AUTO")});
    // A second volume's archive is expected as OUT_GB.ALD beside the first.
    QStringList outputs{archive};
    if (volumes > 1)
        outputs << folder + QStringLiteral("/OUT_GB.ALD");

    const QString link = QStringLiteral(VESK_BIN_DIR "/vesk-link");
    // Five runs each, flushed and not. The archive sizes below are those left by the last run.
    const Runs withFlush = runs(5, [&] { return runChild({link, base}); });
    const Runs withoutFlush = runs(5, [&] { return runChild({link, base}, true); });
    qint64 bytes = 0;
    for (const QString &out : outputs)
        bytes += QFile(out).size();
    std::printf("  %d members of %d%s bytes in %d volume(s), %lld bytes (of 5 runs):\n", members, bytesEach,
                bytesMore ? qPrintable(QStringLiteral("-%1").arg(bytesEach + bytesMore - 1)) : "", volumes,
                (long long)bytes);
    printRuns("vesk-link, flushed to disk", withFlush);
    printRuns("vesk-link, without the flush", withoutFlush);

    const QByteArray reference = qgetenv("ALD_REFERENCE");
    if (!reference.isEmpty()) {
        const QString manifestPath = folder + QStringLiteral("/manifest.txt");
        QFile file(manifestPath);
        file.open(QIODevice::WriteOnly);
        file.write(manifest);
        file.close();
        const QString refArchive = folder + QStringLiteral("/REF_GA.ALD");
        printRuns("reference tool", runs(5, [&] {
                      return runChild({QString::fromLocal8Bit(reference), QStringLiteral("create"), refArchive,
                                       QStringLiteral("-m"), manifestPath});
                  }));
        // The comparison runs only if the reference archive opens; volume 0 is checked against
        // REF_GA.ALD and volume 1 against REF_GB.ALD.
        bool same = QFile(refArchive).open(QIODevice::ReadOnly);
        for (int v = 0; same && v < outputs.size(); ++v) {
            QFile ours(outputs[v]), theirs(folder + (v == 0 ? QStringLiteral("/REF_GA.ALD") : QStringLiteral("/REF_GB.ALD")));
            same = ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly) && ours.readAll() == theirs.readAll();
        }
        std::printf("  the reference tool's volumes are %s ours\n", same ? "byte for byte" : "NOT the same as");
    } else {
        QDir().mkpath(folder + QStringLiteral("/copy"));
        // cp copies the same archive files, which gives the time just to write those bytes.
        QStringList cp{QStringLiteral("cp")};
        cp << outputs << folder + QStringLiteral("/copy/");
        printRuns("cp of the same bytes (no reference)", runs(5, [&] { return runChild(cp); }));
    }
}

void linkFigures(const QString &folder)
{
    std::printf("\nvesk-link, process start included:\n");
    for (const char *part : {"/set", "/small", "/large"})
        QDir().mkpath(folder + QLatin1String(part));
    // There are three sets: 10,000 members of 1024 to 2047 bytes in two volumes, 10,000 of 200
    // bytes, and 500 of 1 MiB.
    linkFigure(folder + QStringLiteral("/set"), 10000, 1024, 1024, 2);
    linkFigure(folder + QStringLiteral("/small"), 10000, 200, 0, 1);
    linkFigure(folder + QStringLiteral("/large"), 500, 1 << 20, 0, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Text is drawn into pictures, which needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An argument names the one figure to take: decode, list, save or link.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Everything written goes under this folder, which is removed when the program ends.
    QTemporaryDir folder;
    if (only.isEmpty() || only == u"decode")
        decodeFigures();
    if (only.isEmpty() || only == u"list")
        listingFigures(folder.path());
    if (only.isEmpty() || only == u"save") {
        // The 24-bit and 8-bit sets get folders of their own, because both use the names cg0 to
        // cg199.
        QDir().mkpath(folder.path() + QStringLiteral("/24"));
        QDir().mkpath(folder.path() + QStringLiteral("/8"));
        saverFigures(folder.path() + QStringLiteral("/24"), false);
        saverFigures(folder.path() + QStringLiteral("/8"), true);
        QDir().mkpath(folder.path() + QStringLiteral("/kinds"));
        pictureKindFigures(folder.path() + QStringLiteral("/kinds"));
    }
    if (only.isEmpty() || only == u"link")
        linkFigures(folder.path());
    return 0;
}
