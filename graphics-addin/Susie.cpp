/*
 * Hosts the .spi plug-ins in a PluginHelper child process and uses them to open pictures, list
 * archives and extract archive members. LoadPlugins() loads each .spi file of a folder in byte
 * order under a shared time budget, asks each loaded plug-in for its formats, and keeps only those
 * that answered, so Plugins, m_formats and the helper's table share one numbering. Every request
 * goes through call(), which turns helper faults into PluginError kinds and refuses any answer
 * block above the request's own ceiling. Picture decoding gets a longer limit, and a plug-in that
 * crashes while asked whether it takes a file is dropped.
 */
#include "Susie.h"

#include "Codec.h"
#include "DibLayout.h"
#include "Folders.h"
#include "spi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcPlugins, "pixa.plugins", QtWarningMsg)

using namespace pluginprotocol;

namespace {

constexpr int kRecordSize = int(sizeof(SpiFileInfo));
constexpr int kPatternsBuffer = 256;
constexpr int kVersionBuffer = 20;
// A plug-in that never stops answering is not asked for more formats than this.
constexpr int kMaxFormats = 1000;

// The most that each answer can rightly carry in one block. A helper that
// announces more has been tampered with; the block is never mapped.
constexpr size_t kLargestFormats = 4 + size_t(kMaxFormats) * 2 * (8 + kPatternsBuffer);
// A listing holds at most kMaxMembers records of SpiFileInfo size.
constexpr size_t kLargestListing = size_t(CSusie::kMaxMembers) * kRecordSize;
// Four bytes per pixel at the largest picture kMaxDibPixels allows.
constexpr size_t kLargestPicture = size_t(kMaxDibPixels) * 4;
// How many times the plain time limit a plug-in gets to decode a picture.
constexpr int kDecodingLimitFactor = 3;

uint32_t littleEndian32(const char *p)
{
    const auto *b = reinterpret_cast<const uchar *>(p);
    // Assembled byte by byte, so records read the same on any host byte order.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The file must be readable before any plug-in is asked about it.
QByteArray firstBytes(const QString &path, qint64 count)
{
    // Throws when the file cannot be opened; a short file yields fewer than count bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error::cannotRead(path, errno);
    return file.read(count);
}

// Folder listing order, the same on every file system: by the bytes of the names.
QStringList pluginFiles(const QString &folder)
{
    // An empty folder is listed as the current one, and its names are returned without a prefix.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList names = dir.entryList({QStringLiteral("*.spi")},
                                      QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Sorting by encoded bytes puts "B.spi" before "a.spi" on every file system.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QFile::encodeName(a) < QFile::encodeName(b);
    });
    QStringList paths;
    for (const QString &name : names)
        paths << folder + name;
    return paths;
}

// Pattern pieces of one answer: cut at every ";", blanks and control
// characters removed in front; nothing after a final ";" is no piece.
QStringList patternPieces(const QString &answer)
{
    // For example "*.jpg; *.jpeg;" gives "*.jpg" and "*.jpeg"; an empty answer gives no piece at
    // all.
    QStringList pieces = answer.split(u';');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (QString &piece : pieces) {
        qsizetype start = 0;
        while (start < piece.size() && piece.at(start).unicode() <= 0x20)
            ++start;
        piece.remove(0, start);
    }
    return pieces;
}

} // namespace

CSusie::CSusie(const QString &helperProgram) : Arc(kMaxMembers), m_helper(helperProgram)
{
    // Pictures arrive one after another at similar sizes: keep freed memory
    // for the next one rather than handing it back and faulting it in again.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

CSusie::~CSusie() = default;

QString CSusie::defaultHelperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pixa-plugin-host");
}

PluginError CSusie::refused(int plugin, const QString &file)
{
    return PluginError(PluginError::Kind::Refused, QStringLiteral("プラグイン \"%1\" が \"%2\" の画像として正しくないデータを返しました。")
                           .arg(QFileInfo(Plugins.value(plugin)).fileName(), file));
}

Incoming CSusie::call(int plugin, const QString &file, const Outgoing &request, size_t largestBlock)
{
    const QString name = QFileInfo(Plugins.value(plugin)).fileName();
    Incoming answer;
    try {
        answer = m_helper.call(request);
    } catch (const PluginHelper::Fault &fault) {
        // The helper sent what no helper sends; this is reported as the plug-in's bad data.
        if (fault.kind == PluginHelper::Fault::Broken)
            throw refused(plugin, file);
        if (fault.kind == PluginHelper::Fault::Silent || fault.kind == PluginHelper::Fault::Stopped) {
            // During a run each plug-in that hung or was stopped is recorded once, for endRun() to
            // name.
            if (m_inRun && !m_silenced.contains(plugin))
                m_silenced << plugin;
            if (fault.kind == PluginHelper::Fault::Stopped)
                throw PluginError(PluginError::Kind::Stopped,
                                  QStringLiteral("プラグイン \"%1\" による \"%2\" の処理を中止しました。").arg(name, file));
            throw PluginError(PluginError::Kind::Hung,
                              QStringLiteral("プラグイン \"%1\" が \"%2\" の処理中に応答しなくなりました。").arg(name, file));
        }
        throw PluginError(PluginError::Kind::Crashed,
                          QStringLiteral("プラグイン \"%1\" が \"%2\" の処理中に異常終了しました。").arg(name, file));
    }
    // An oversized block is refused before anything maps it, and the next request goes to a fresh
    // helper.
    for (const Block &block : answer.blocks) {
        if (block.size() > largestBlock) {
            m_helper.restart();
            throw refused(plugin, file);
        }
    }
    return answer;
}

int CSusie::getPluginInfo(int plugin, int number, int bufferLength, QByteArray *text)
{
    // The text block may not exceed the buffer length the plug-in was given.
    const Incoming answer = call(plugin, Plugins.value(plugin),
                                 Outgoing().add(int64_t(Request::PluginInfo)).add(plugin).add(number).add(bufferLength),
                                 size_t(bufferLength));
    if (text)
        *text = answer.blockAt(0).bytes();
    return int(answer.intAt(0));
}

int CSusie::isSupported(int plugin, const QString &path)
{
    // A ceiling of 0 refuses any block in the answer; only the integer result is expected.
    return int(call(plugin, path,
                    Outgoing().add(int64_t(Request::IsSupportedFile)).add(plugin).add(QFile::encodeName(path)), 0)
                   .intAt(0));
}

int CSusie::isSupported(int plugin, const QByteArray &name, const char *bytes, size_t size)
{
    // At most SPI_HEAD_SIZE bytes are sent, however many the caller holds.
    return int(call(plugin, cp932::decode(name),
                    Outgoing().add(int64_t(Request::IsSupportedMemory)).add(plugin).add(name)
                        .add(bytes, std::min<size_t>(size, SPI_HEAD_SIZE)), 0)
                   .intAt(0));
}

bool CSusie::takes(int plugin, const std::function<int()> &isSupported)
{
    try {
        return isSupported() != 0;
    } catch (const PluginError &error) {
        // Only a crash drops the plug-in, which then counts as not taking the file; hangs, stops
        // and refused data reach the caller.
        if (error.kind != PluginError::Kind::Crashed)
            throw;
        m_dropped << plugin;
        m_droppedUnnamed << QFileInfo(Plugins.value(plugin)).fileName();
        return false;
    }
}

int CSusie::firstAccepting(const QString &path)
{
    // The lowest-numbered plug-in that asked() lets through and that takes the file wins.
    for (int plugin = 0; plugin < PluginCount; ++plugin)
        if (asked(plugin) && takes(plugin, [&] { return isSupported(plugin, path); }))
            return plugin;
    return -1;
}

bool CSusie::isArchivePlugin(int plugin)
{
    QByteArray version;
    getPluginInfo(plugin, 0, kVersionBuffer, &version);
    // Version text from info number 0 in a 20-byte buffer; containing "AM" marks an archive
    // plug-in.
    return version.contains("AM");
}

namespace {

// At start a plug-in gets this long for each call, and all of them together
// about the budget: a plug-in that hangs costs seconds, not the start.
constexpr int kStartCallMs = 2000;
constexpr int kStartBudgetMs = 4000;
constexpr int kStartFloorMs = 250;

int startLimit(const QElapsedTimer &clock)
{
    // Example: 0 ms elapsed gives 2000 (the per-call cap), 3000 ms gives 1000, and from 3750 ms on
    // each call gets the 250 ms floor.
    return int(std::clamp<qint64>(kStartBudgetMs - clock.elapsed(), kStartFloorMs, kStartCallMs));
}

} // namespace

void CSusie::noteStartFailure(const QString &path, bool hung, bool loading)
{
    m_startFailures << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
        loading ? (hung ? QStringLiteral("読み込み中に応答しなくなりました") : QStringLiteral("読み込み中に異常終了しました"))
                : (hung ? QStringLiteral("形式の問い合わせ中に応答しなくなりました")
                        : QStringLiteral("形式の問い合わせ中に異常終了しました")));
}

bool CSusie::loadAtStart(const QString &path, const QElapsedTimer &clock)
{
    m_helper.setTimeoutMs(startLimit(clock));
    try {
        // Faults are caught straight from the helper, since load() does not pass through call().
        return m_helper.load(path);
    } catch (const PluginHelper::Fault &fault) {
        noteStartFailure(path, fault.kind == PluginHelper::Fault::Silent, true);
        return false;
    }
}

bool CSusie::askFormatsAtStart(int plugin, const QElapsedTimer &clock)
{
    m_helper.setTimeoutMs(startLimit(clock));
    try {
        // m_formats grows only on success, so its entries line up with the plug-ins kept.
        m_formats.push_back(formatsOf(plugin));
        return true;
    } catch (const PluginError &error) {
        // Anything but a hang, refused data included, is noted as a crash.
        noteStartFailure(Plugins[plugin], error.kind == PluginError::Kind::Hung, false);
        return false;
    }
}

int CSusie::LoadPlugins(const QString &folder)
{
    // Loading happens once; later calls return the count until UnloadPlugins() resets it.
    if (PluginCount != 0)
        return PluginCount;
    const QStringList paths = pluginFiles(folders::withSeparator(folder));
    m_startFailures.clear();
    m_formats.clear();
    QElapsedTimer clock;
    clock.start();
    const int limit = m_helper.timeoutMs();
    auto restore = qScopeGuard([&] { m_helper.setTimeoutMs(limit); });
    for (const QString &path : paths) {
        if (Plugins.size() >= kMaxPlugins)
            break;
        qCDebug(lcPlugins).noquote() << path;
        // Only paths the helper loaded enter Plugins, in load order, which is the order a
        // restarted helper loads them again.
        if (loadAtStart(path, clock))
            Plugins << path;
    }
    QStringList kept;
    for (int plugin = 0; plugin < Plugins.size(); ++plugin) {
        if (askFormatsAtStart(plugin, clock))
            kept << Plugins[plugin];
    }
    // Dropping any plug-in restarts the helper with only the kept ones, renumbered to match
    // Plugins = kept; with none dropped keepOnly() does nothing.
    m_helper.keepOnly(kept);
    Plugins = kept;
    PluginCount = int(Plugins.size());
    return PluginCount;
}

QList<FormatAnswer> CSusie::formatsOf(int plugin)
{
    // The ceiling is 4 + 1000 × 2 × (8 + 256) = 528004 bytes: a count, then per answer two results
    // and two length-prefixed texts of up to 256 bytes.
    const Incoming answer = call(plugin, Plugins.value(plugin),
                                 Outgoing().add(int64_t(Request::PluginFormats)).add(plugin)
                                     .add(kPatternsBuffer).add(kMaxFormats),
                                 kLargestFormats);
    return unpackFormatAnswers(answer.blockAt(0).bytes());
}

QString CSusie::BuildFilter()
{
    if (PluginCount == 0)
        return QStringLiteral("Bitmap(*.BMP)|*.bmp");
    const std::vector<QList<FormatAnswer>> &formats = m_formats;

    QString collected;
    for (const QList<FormatAnswer> &answers : formats) {
        for (const FormatAnswer &format : answers) {
            // A plug-in's answers end at its first zero result.
            if (format.patternsResult == 0)
                break;
            for (const QString &piece : patternPieces(cp932::decode(format.patterns))) {
                // A bare "*" and any piece already contained in the collected text are skipped, so
                // "*.jpg" from two plug-ins appears once.
                if (piece == QLatin1String("*") || (!piece.isEmpty() && collected.contains(piece)))
                    continue;
                collected += piece + u';';
            }
        }
    }
    // Drops the final ";", leaving e.g. "*.jpg;*.png" after "*.bmp;".
    collected.chop(1);
    QString filter = QStringLiteral("すべての画像File|*.bmp;") + collected
                     + QStringLiteral("|すべてのFile(*.*)|*.*|");
    for (const QList<FormatAnswer> &answers : formats) {
        for (const FormatAnswer &format : answers) {
            if (format.descriptionResult == 0)
                break;
            // Each described format adds its own "description|patterns|" pair after the two
            // general entries.
            filter += QStringLiteral("%1|%2|").arg(cp932::decode(format.description), cp932::decode(format.patterns));
        }
    }
    return filter;
}

// Every size the answer announces is judged against the picture's own header
// before the bits are mapped: only a picture whose header lies within its
// block and whose bits fill theirs exactly is drawn.
bool CSusie::drawAnswer(int plugin, const QString &file, const Incoming &answer, Bitmap &bitmap)
{
    const Block &info = answer.blockAt(0), &bits = answer.blockAt(1);
    // A nonzero second integer refuses the picture without restarting the helper.
    const bool refusedByHelper = answer.intAt(1) != 0;
    if (!refusedByHelper && info.size() == 0 && bits.size() == 0) {
        // An empty answer draws nothing; when the plug-in still claimed success, its name is kept
        // in m_emptyAnswerFrom.
        if (answer.intAt(0) == SPI_SUCCESS)
            m_emptyAnswerFrom = QFileInfo(Plugins.value(plugin)).fileName();
        return false;
    }
    std::optional<DibLayout> layout;
    // The header is parsed only when it is within kMaxDibInfoBytes.
    if (!refusedByHelper && info.size() <= kMaxDibInfoBytes)
        layout = dibLayout(info.data(), info.size());
    if (!layout || layout->infoSize() != info.size() || layout->bitsSize() != bits.size()) {
        // A helper that sent this was not speaking for itself: the next
        // request goes to a new one.
        if (!refusedByHelper)
            m_helper.restart();
        throw refused(plugin, file);
    }
    return bitmap::drawDib(bitmap, info.data(), info.size(), bits.data(), bits.size());
}

Incoming CSusie::decode(int plugin, const QString &file, const Outgoing &request)
{
    // Decoding takes as long as the picture is large (a 16384 x 16384 PNG
    // takes seconds); a question about a file gets the plain limit.
    const int limit = m_helper.timeoutMs();
    auto restore = qScopeGuard([&] { m_helper.setTimeoutMs(limit); });
    // With the default 10000 ms a decode gets 30000 ms; the guard restores the plain limit, even
    // when call() throws.
    m_helper.setTimeoutMs(limit * kDecodingLimitFactor);
    return call(plugin, file, request, kLargestPicture);
}

bool CSusie::getPictureFromFile(int plugin, const QString &path, Bitmap &bitmap)
{
    auto request = [&](int offset) {
        return Outgoing().add(int64_t(Request::GetPictureFile)).add(plugin).add(offset).add(QFile::encodeName(path));
    };
    Incoming answer;
    try {
        answer = decode(plugin, path, request(0));
    } catch (const PluginError &error) {
        // A crash at the start of the file: some pictures carry a 128-byte
        // header of another program in front. A plug-in that hung is not
        // kept waiting for twice.
        if (error.kind != PluginError::Kind::Crashed)
            throw;
        // The crash already stopped the helper, so this try runs in a new one with the libraries
        // loaded again.
        answer = decode(plugin, path, request(128));
    }
    return drawAnswer(plugin, path, answer, bitmap);
}

bool CSusie::getPictureFromMemory(int plugin, const QByteArray &name, const Block &bytes, Bitmap &bitmap)
{
    const QString file = cp932::decode(name);
    const Incoming answer = decode(plugin, file,
                                   Outgoing().add(int64_t(Request::GetPictureMemory)).add(plugin).add(name)
                                       .add(bytes.data(), bytes.size()));
    return drawAnswer(plugin, file, answer, bitmap);
}

int CSusie::OpenPicture(const QString &path, Bitmap &bitmap)
{
    m_emptyAnswerFrom.clear();
    const QFileInfo file(path);
    // 2 means no picture, 1 an archive plug-in took the file, 0 a drawn picture.
    if (!file.exists() || file.isDir())
        return 2;
    const QByteArray head = firstBytes(path, 2);
    // A BMP is tried with the built-in loader first; if that fails the plug-ins are asked as for
    // any file.
    if (folders::extensionOf(path) == QLatin1String(".bmp") || head == "BM") {
        if (bitmap::loadBmpFile(bitmap, path))
            return 0;
    }
    const int plugin = firstAccepting(path);
    if (plugin < 0)
        return 2;
    if (isArchivePlugin(plugin))
        return 1;
    return getPictureFromFile(plugin, path, bitmap) ? 0 : 2;
}

int CSusie::ListArchive(const QString &path)
{
    // Reads nothing, but throws when the archive cannot be opened.
    firstBytes(path, 0);
    const int plugin = firstAccepting(path);
    if (plugin < 0)
        return 0;
    const Incoming answer = call(plugin, path,
                                 Outgoing().add(int64_t(Request::GetArchiveInfo)).add(plugin).add(kMaxMembers)
                                     .add(QFile::encodeName(path)),
                                 kLargestListing);
    const Block &records = answer.blockAt(0);
    // A trailing partial record is ignored: 3.5 records' worth of bytes lists 3 members.
    const int count = std::min(int(records.size() / kRecordSize), kMaxMembers);
    for (int k = 0; k < count; ++k) {
        const char *record = records.data() + qsizetype(k) * kRecordSize;
        const char *name = record + offsetof(SpiFileInfo, filename);
        ARC &entry = Arc[size_t(k)];
        // The name ends at its first NUL or at the end of its field.
        entry.FileName = cp932::decode(QByteArray(name, qsizetype(strnlen(name, sizeof(SpiFileInfo::filename)))));
        entry.Position = int32_t(littleEndian32(record + offsetof(SpiFileInfo, position)));
        entry.Size = int32_t(littleEndian32(record + offsetof(SpiFileInfo, filesize)));
    }
    return count;
}

void CSusie::ExtractPicture(const QString &archive, const QString &fileName, int position, int size,
                            Bitmap &bitmap)
{
    m_emptyAnswerFrom.clear();
    firstBytes(archive, 0);
    const int plugin = firstAccepting(archive);
    if (plugin < 0)
        return;
    // A negative size is sent as 0, and the returned bytes may not exceed the size asked for.
    const Incoming answer = call(plugin, archive,
                                 Outgoing().add(int64_t(Request::GetFile)).add(plugin).add(position)
                                     .add(std::max(size, 0)).add(QFile::encodeName(archive)),
                                 size_t(std::max(size, 0)));
    const Block &bytes = answer.blockAt(0);
    if (bytes.size() == 0)
        return;
    // A member that starts with "BM" and loads as a BMP needs no plug-in.
    if (bytes.size() >= 2 && std::memcmp(bytes.data(), "BM", 2) == 0
        && bitmap::loadBmpBytes(bitmap, bytes.data(), qsizetype(bytes.size())))
        return;
    const QByteArray name = cp932::encode(fileName);
    // Every accepting plug-in decodes; the last one's picture stands.
    for (int decoder = 0; decoder < PluginCount; ++decoder)
        if (asked(decoder) && takes(decoder, [&] { return isSupported(decoder, name, bytes.data(), bytes.size()); }))
            getPictureFromMemory(decoder, name, bytes, bitmap);
}

void CSusie::UnloadPlugins()
{
    try {
        // A fault is swallowed; the lists are cleared either way.
        m_helper.unload();
    } catch (const PluginHelper::Fault &) {
        // A plug-in that fails while it is being freed is gone all the same.
    }
    Plugins.clear();
    PluginCount = 0;
    m_formats.clear();
    m_dropped.clear();
    m_droppedUnnamed.clear();
}

QStringList CSusie::takeDropped()
{
    // Hands over the names and empties the list; m_dropped keeps the numbers.
    return std::exchange(m_droppedUnnamed, {});
}

void CSusie::beginRun()
{
    m_inRun = true;
    // call() records silenced plug-ins only while m_inRun is set.
    m_silenced.clear();
}

QStringList CSusie::endRun()
{
    QStringList names;
    // A number past the end of Plugins gives an empty name.
    for (int plugin : std::as_const(m_silenced))
        names << QFileInfo(Plugins.value(plugin)).fileName();
    m_inRun = false;
    m_silenced.clear();
    return names;
}
