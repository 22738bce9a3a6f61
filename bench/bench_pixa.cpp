// PIXA: the file page with 10,000 files and 10,000 rows on the selection
// list, loading 1,000 plug-ins, a large PNG through the plug-in helper beside
// QImage, the PMS conversion beside the PMS saver's own time, and what a
// hung plug-in costs: its row in a conversion, and PIXA's start.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_pixa [list] [plugins] [png] [conversion] [hung]
#include "Application.h"
#include "Bitmap.h"
#include "Conversion.h"
#include "FolderTree.h"
#include "Mainform.h"
#include "Process.h"
#include "Seam.h"
#include "SettingsFile.h"
#include "Susie.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The PMS saver is waited for as long as it takes, with no window.
bool waitToTheEnd(process::Running &saver, const QString &)
{
    // The file name passed as the second argument is ignored. `convertToPms` gets this function as
    // its waiter, so the saver's time is counted in full and never cut short.
    return saver.waitForEnd(-1);
}

// Best of `runs`, in milliseconds; prepare runs untimed before each run.
double bestOf(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    // Starting at 1e300 lets the first run always set the best. With `runs` at 0 the function
    // returns 1e300.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        // `prepare` runs before the timer starts, so only `work` is measured. Nanoseconds divided
        // by 1e6 keep fractions of a millisecond, e.g. 1,500,000 ns gives 1.5 ms.
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Every interface request is answered without a window: messages are printed and answered Ok,
// file, folder and prompt requests come back empty, printing reports false and modal dialogs
// return 0. No part of a run can stop and wait for a person.
class QuietSeam : public ui::Seam
{
public:
    ui::Answer message(QWidget *, const QString &, const QString &text, ui::Buttons, ui::Icon) override
    {
        std::printf("  (message: %s)\n", qPrintable(text));
        return ui::Answer::Ok;
    }
    std::optional<QString> openFile(QWidget *, const ui::FileRequest &) override { return {}; }
    std::optional<QString> saveFile(QWidget *, const ui::FileRequest &) override { return {}; }
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QString> prompt(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool print(QWidget *, QPrinter &) override { return false; }
    int showModal(QDialog &) override { return 0; }
};

// The fixed seed and the linear congruential step (the quint32 wraps modulo 2^32) make each call
// with the same size produce the same picture. Red, for example, is x * 255 / width plus the
// seed's top four bits (0 to 15), masked to 0..255: at x = 960 of 1920 that is 127 plus the grain.
QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        // The cast holds because Format_RGB32 stores one 32-bit QRgb per pixel.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // A photograph-like mix: smooth gradients with some grain.
            line[x] = qRgb((x * 255 / width + (seed >> 28)) & 255, (y * 255 / height + (seed >> 26 & 15)) & 255,
                           ((x + y) / 8 + (seed >> 24 & 7)) & 255);
        }
    }
    return image;
}

// This part builds 10,000 empty pictures in a folder, shows them on a fresh main form and checks
// every row, so the selection holds all of them. It then times a list refresh, a refresh with the
// folder re-read, and unchecking one row.
void selectionList(const QString &root)
{
    const QString appDir = root + "/app/", pictures = root + "/pictures/";
    QDir().mkpath(appDir);
    QDir().mkpath(pictures);
    for (int i = 0; i < 10000; ++i)
        QFile(pictures + QStringLiteral("f%1.bmp").arg(i, 5, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    CSusie susie{QStringLiteral(PIXA_HELPER)};
    std::unique_ptr<TMainForm1> main(createForms(susie, appDir));
    main->DirectoryListBox1->setFolder(pictures);
    for (int i = 0; i < main->CheckListBox1->count(); ++i)
        main->CheckListBox1->item(i)->setCheckState(Qt::Checked);
    std::printf("file page of %d files with %lld rows on the list:\n", main->CheckListBox1->count(),
                qlonglong(main->selection().size()));
    std::printf("  refresh (FileListBox1Change): %.1f ms\n", bestOf(9, [&] { main->FileListBox1Change(); }));
    std::printf("  refresh with the folder re-read: %.1f ms\n",
                bestOf(5, [&] { main->DirectoryListBox1->setFolder(pictures); }));
    // Row 5000 is the middle of the 10,000 rows, so this assumes the list holds at least 5,001
    // rows.
    QListWidgetItem *middle = main->CheckListBox1->item(5000);
    // The untimed prepare step checks the row again, so each timed run unchecks a row that is
    // checked.
    std::printf("  uncheck one file: %.2f ms\n",
                bestOf(5, [&] { middle->setCheckState(Qt::Unchecked); },
                       [&] { middle->setCheckState(Qt::Checked); }));
}

// One test plug-in is copied 1,000 times under names p0000 to p0999. Each of the three runs uses a
// fresh CSusie, so loading starts empty every time. Loading and filter building are timed apart
// and the best of each is kept. The count and filter length reported come from the last run.
void thousandPlugins(const QString &root)
{
    const QString folder = root + "/plugins/";
    QDir().mkpath(folder);
    for (int i = 0; i < 1000; ++i)
        QFile::copy(QStringLiteral(PIXA_TEST_PLUGINS "/star.spi"), folder + QStringLiteral("p%1.spi").arg(i, 4, 10, QLatin1Char('0')));
    int count = 0;
    qsizetype filterLength = 0;
    double loading = 1e300, filtering = 1e300;
    for (int run = 0; run < 3; ++run) {
        CSusie susie{QStringLiteral(PIXA_HELPER)};
        QElapsedTimer timer;
        timer.start();
        count = susie.LoadPlugins(folder);
        loading = std::min(loading, timer.nsecsElapsed() / 1e6);
        timer.restart();
        filterLength = susie.BuildFilter().size();
        filtering = std::min(filtering, timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d plug-ins (distinct files): loading %.0f ms, building the filter (%lld characters) %.0f ms\n",
                count, loading, qlonglong(filterLength), filtering);
}

void largePng(const QString &root)
{
    const QString png = root + "/large.png";
    noisePicture(1920, 1080).save(png, "png");
    const QString folder = root + "/shipped/";
    QDir().mkpath(folder);
    QFile::link(QStringLiteral(PIXA_SHIPPED_PLUGINS "/qtimage.spi"), folder + "qtimage.spi");
    CSusie susie{QStringLiteral(PIXA_HELPER)};
    susie.LoadPlugins(folder);
    Bitmap warm;
    // Without this untimed first open, the first timed run would carry the readers' loading.
    susie.OpenPicture(png, warm); // the helper's first picture loads Qt's readers
    // Turn about, so that both meet the same load on a shared machine.
    double helper = 1e300, direct = 1e300;
    // Each round times one helper open and then one QImage load, keeping each minimum. The ratio
    // is helper over direct, e.g. 30 ms over 10 ms prints 3.00 x.
    for (int run = 0; run < 15; ++run) {
        helper = std::min(helper, bestOf(1, [&] {
            Bitmap bitmap;
            susie.OpenPicture(png, bitmap);
        }));
        direct = std::min(direct, bestOf(1, [&] { QImage image(png); }));
    }
    std::printf("1920 x 1080 PNG: through the plug-in helper %.1f ms, QImage in-process %.1f ms (%.2f x)\n",
                helper, direct, helper / direct);
}

// 200 noise BMPs of 640 x 480 are converted with a copying saver, best of three. That time is
// compared with 200 bare saver runs on one work file and with the conversion's own per-row file
// steps. Each figure is divided by 200 to give a time per picture.
void pmsConversion(const QString &root)
{
    const QString appDir = root + "/conv/", pictures = root + "/conv-pictures/", pms = root + "/conv-pms/";
    for (const QString &f : {appDir, pictures, pms})
        QDir().mkpath(f);
    const QString saver = QStringLiteral(VESK_FIXTURES_DIR "/fake-pmss-copy");
    QList<conversion::Row> rows;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("p%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
        noisePicture(640, 480).convertToFormat(QImage::Format_RGB888).save(pictures + name, "bmp");
        rows.append({name, 0, 0, QString(), pictures + name});
    }
    CSusie susie{QStringLiteral(PIXA_HELPER)};
    const QString tempDir = root + "/conv-temp/";
    QDir().mkpath(tempDir);
    auto clear = [&] {
        for (const QString &f : QDir(pms).entryList(QDir::Files))
            QFile::remove(pms + f);
    };
    // `clear` empties the PMS folder before each of the three runs, untimed, so every run writes
    // all 200 outputs again.
    const double total = bestOf(3, [&] { conversion::convertToPms(susie, rows, {tempDir, pms, saver}, [](int) {}, waitToTheEnd); }, clear);
    // The saver alone, on work files of the same size.
    const QString work = tempDir + "alone.bmp";
    QFile::copy(pictures + "p000.bmp", work);
    const double saverAlone = bestOf(3, [&] {
        for (int i = 0; i < 200; ++i)
            process::runAndWait(saver, work);
    });
    // PIXA's own steps of a row, the saver's work done in-process and untimed.
    double own = 0;
    for (const conversion::Row &row : rows) {
        own += bestOf(1, [&] {
            Bitmap bitmap;
            susie.OpenPicture(row.fullPath, bitmap);
            bitmap::saveBmp(bitmap, tempDir + row.caption);
        });
        // This copy runs between the two timed parts, so it is not counted; only the rename into
        // the PMS folder and the removal of the work files are.
        QFile::copy(tempDir + row.caption, tempDir + "own.pms");
        own += bestOf(1, [&] {
            QFile::rename(tempDir + "own.pms", pms + "own.pms");
            QFile::remove(tempDir + row.caption);
            QFile::remove(tempDir + "own.pms");
        });
        // Removing the output untimed lets the next row's rename start with no own.pms in place.
        QFile::remove(pms + "own.pms");
    }
    std::printf("converting 200 pictures of 640 x 480 with a copying PMS saver: %.2f ms a picture in all; "
                "the saver alone %.2f ms a picture; PIXA's own steps %.2f ms a picture\n",
                total / 200, saverAlone / 200, own / 200);
}

// The hostile plug-in and its file give one row whose conversion hangs. That row is timed once and
// set beside a good PNG row, timed best of three with its output removed before each run. The
// start of a main form is then timed with a plug-in that hangs in its format information, and
// again after that plug-in is removed.
void hungPlugin(const QString &root)
{
    const QString appDir = root + "/hung/", pms = root + "/hung-pms/", tempDir = root + "/hung-temp/";
    for (const QString &f : {appDir, pms, tempDir})
        QDir().mkpath(f);
    for (const char *name : {"qtimage", "zip"})
        QFile::link(QStringLiteral(PIXA_SHIPPED_PLUGINS "/") + name + ".spi", appDir + name + ".spi");
    QFile::link(QStringLiteral(PIXA_TEST_PLUGINS "/hostile.spi"), appDir + "hostile.spi");
    const QString hung = appDir + "a.hostile", png = appDir + "b.png";
    QFile file(hung);
    file.open(QIODevice::WriteOnly);
    file.write("HOSTILE hang");
    file.close();
    noisePicture(64, 48).save(png, "png");
    CSusie susie{QStringLiteral(PIXA_HELPER)};
    susie.LoadPlugins(appDir);
    const QString saver = QStringLiteral(VESK_FIXTURES_DIR "/fake-pmss-copy");
    const double row = bestOf(1, [&] {
        conversion::convertToPms(susie, {{"a.hostile", 0, 0, QString(), hung}}, {tempDir, pms, saver}, [](int) {}, waitToTheEnd);
    });
    const double goodRow = bestOf(3, [&] {
        conversion::convertToPms(susie, {{"b.png", 0, 0, QString(), png}}, {tempDir, pms, saver}, [](int) {}, waitToTheEnd);
    }, [&] { QFile::remove(pms + "b.pms"); });

    QFile::link(QStringLiteral(PIXA_TEST_PLUGINS "/hangs-in-info.spi"), appDir + "stuck.spi");
    // The form and its CSusie are both created and destroyed inside the lambda, so their teardown
    // is part of each timed start.
    auto start = [&] {
        CSusie fresh{QStringLiteral(PIXA_HELPER)};
        std::unique_ptr<TMainForm1> main(createForms(fresh, appDir));
    };
    const double withHung = bestOf(2, start);
    QFile::remove(appDir + "stuck.spi");
    const double without = bestOf(2, start);
    std::printf("a row whose plug-in hangs: %.0f ms (a good row %.1f ms); PIXA's start with one plug-in hung "
                "in its formats: %.0f ms, without it %.0f ms\n", row, goodRow, withHung, without);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // These are set before Application is built, so settings and data read from then on land under
    // the temporary folder.
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    Application app(argc, argv, QStringLiteral("PIXA"));
    ui::install(std::make_unique<QuietSeam>());
    // Arguments name the parts to run (list, plugins, png, conversion, hung); none runs all.
    const QStringList parts = QCoreApplication::arguments().mid(1);
    // Parts run in this table's order whatever order the arguments give; names not in the table
    // are ignored.
    const std::pair<const char *, void (*)(const QString &)> table[] = {
        {"list", selectionList}, {"plugins", thousandPlugins}, {"png", largePng}, {"conversion", pmsConversion},
        {"hung", hungPlugin}};
    for (const auto &[name, part] : table)
        if (parts.isEmpty() || parts.contains(QLatin1String(name)))
            part(root.path());
    return 0;
}
