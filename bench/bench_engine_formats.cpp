// Figures for the engine's formats, a small timing program:
// - decoding a 1024 × 768 PMS (8-bit and 16-bit) and QNT through
//   engine-pictures.spi, beside QImage decoding a PNG of the same picture;
// - listing an ALD of 10,000 members through ald.spi;
// - vesk-pmss on 200 pictures of 640 × 480 (time per picture, sizes beside
//   BMP and PNG);
// - vesk-link on 10,000 small members and on 500 members of 1 MiB (time and
//   page faults per run).
#include "Ald.h"
#include "EngineSamples.h"
#include "HeaderFile.h"
#include "PmsSaving.h"
#include "spi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <time.h>

namespace {

// A picture like a game's: a sky gradient, flat discs and shaded panels.
QImage scene(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    struct Disc { int x, y, r; QRgb colour; };
    struct Panel { int x, y, w, h, hue; };
    std::vector<Disc> discs;
    std::vector<Panel> panels;
    for (int i = 0; i < 6; ++i)
        discs.push_back({pick(width), pick(height), 20 + pick(height / 3), qRgb(pick(256), pick(256), pick(256))});
    for (int i = 0; i < 4; ++i)
        panels.push_back({pick(width), pick(height), 40 + pick(width / 2), 30 + pick(height / 3), pick(256)});
    const int top = pick(256);
    QImage image(width, height, QImage::Format_RGB32);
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

QByteArray pmsOf(const bmpfile::Bitmap &bitmap)
{
    const std::vector<uint8_t> pms = pmssaving::encode(bitmap);
    return QByteArray(reinterpret_cast<const char *>(pms.data()), qsizetype(pms.size()));
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3
           + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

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
Timing time(int runs, const std::function<void()> &job)
{
    std::vector<double> ms;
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
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    std::vector<QRgb> pixels;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(rgb.pixel(x, y));
    struct Row
    {
        const char *what;
        QByteArray file, png;
    } rows[] = {
        {"PMS 8-bit", pmsOf({indexed, true, false}), pngOf(indexed)},
        {"PMS 16-bit", pmsOf({rgb, false, false}), pngOf(rgb)},
        {"QNT 24-bit", samples::qnt(1024, 768, pixels, true, false), pngOf(rgb)},
    };
    std::printf("Decoding 1024 x 768 (wall best / median / processor best of 20, ms; sizes in bytes)\n");
    std::printf("%-12s %8s %24s %8s %24s\n", "format", "size", "plug-in", "PNG size", "QImage PNG");
    for (const Row &r : rows) {
        const Timing plug = time(20, [&] {
            void *info = nullptr, *bits = nullptr;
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
    for (int i = 0; i < 10000; ++i)
        data.emplace_back(size_t(100 + i % 300), uint8_t(i));
    engine::ald::Links links;
    for (int i = 0; i < 10000; ++i)
        links.push_back(engine::ald::MemberToWrite{
            1, QStringLiteral("CG%1.PMS").arg(i, 5, 10, QLatin1Char('0')).toStdString(), 1600000000,
            {data[size_t(i)].data(), data[size_t(i)].size()}});
    const QString path = folder + QStringLiteral("/BIG_GA.ALD");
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
        getArchiveInfo(name.constData(), 0, 0, &records);
        count = 0;
        for (auto *r = static_cast<const SpiFileInfo *>(records); r->method[0]; ++r)
            ++count;
        std::free(records);
    });
    const Timing extract = time(20, [&] {
        void *bytes = nullptr;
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
    const double startCpu = childrenCpuMs();
    for (int i = 0; i < kPictures; ++i) {
        QImage image = scene(640, 480, unsigned(100 + i));
        if (eightBit)
            image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        const QString bmp = folder + QStringLiteral("/cg%1.bmp").arg(i);
        image.save(bmp, "BMP");
        bmpBytes += QFile(bmp).size();
        pngBytes += pngOf(image).size();
        QElapsedTimer t;
        t.start();
        QProcess::execute(QStringLiteral(VESK_BIN_DIR "/vesk-pmss"), {bmp});
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        pmsBytes += QFile(folder + QStringLiteral("/cg%1.pms").arg(i)).size();
    }
    std::sort(ms.begin(), ms.end());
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

// Objects in a folder, the linker header listing them all in volume 1 and
// the base header naming it; vesk-link is run on it a few times.
void linkFigure(const QString &folder, int members, int bytesEach)
{
    const QString objects = folder + QStringLiteral("/obj");
    QDir().mkpath(objects);
    QByteArray data(bytesEach, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 4096);
    QStringList lines;
    for (int i = 0; i < members; ++i) {
        const QString name = QStringLiteral("M%1.DAT").arg(i, 5, 10, QLatin1Char('0'));
        data[0] = char(i);
        QFile file(objects + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        lines << QStringLiteral("1,") + name;
    }
    header::writeLines(objects + QStringLiteral("/LINK.HED"), lines);
    const QString base = folder + QStringLiteral("/DIR.HED");
    header::writeLines(base, {QStringLiteral("#NL"), objects + QStringLiteral("/LINK.HED"), objects + u'/',
                              folder + QStringLiteral("/OUT_GA.ALD"), QStringLiteral("AUTO")});

    constexpr int kRuns = 5;
    std::vector<double> ms;
    const double startCpu = childrenCpuMs();
    const long startFaults = childrenMinorFaults();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if (QProcess::execute(QStringLiteral(VESK_BIN_DIR "/vesk-link"), {base}) != 0)
            std::abort();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %d members of %d bytes (archive %lld bytes): wall best %.1f / median %.1f ms, processor %.1f ms, "
                "%ld minor page faults a run\n",
                members, bytesEach, (long long)QFile(folder + QStringLiteral("/OUT_GA.ALD")).size(), ms.front(),
                ms[ms.size() / 2], (childrenCpuMs() - startCpu) / kRuns, (childrenMinorFaults() - startFaults) / kRuns);
}

void linkFigures(const QString &folder)
{
    std::printf("\nvesk-link, process start included (of 5 runs):\n");
    QDir().mkpath(folder + QStringLiteral("/small"));
    QDir().mkpath(folder + QStringLiteral("/large"));
    linkFigure(folder + QStringLiteral("/small"), 10000, 200);
    linkFigure(folder + QStringLiteral("/large"), 500, 1 << 20);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument names the one figure to take: decode, list, save or link.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder;
    if (only.isEmpty() || only == u"decode")
        decodeFigures();
    if (only.isEmpty() || only == u"list")
        listingFigures(folder.path());
    if (only.isEmpty() || only == u"save") {
        QDir().mkpath(folder.path() + QStringLiteral("/24"));
        QDir().mkpath(folder.path() + QStringLiteral("/8"));
        saverFigures(folder.path() + QStringLiteral("/24"), false);
        saverFigures(folder.path() + QStringLiteral("/8"), true);
    }
    if (only.isEmpty() || only == u"link")
        linkFigures(folder.path());
    return 0;
}
