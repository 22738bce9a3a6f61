// The plug-in helper process of PIXA. It loads the plug-ins and makes every
// call into them, so that a plug-in that crashes, aborts or hangs takes only
// this process down; PIXA starts it again. It serves one socket (given as the
// descriptor number in its only argument) until PIXA closes it.
#include "DibLayout.h"
#include "PluginProtocol.h"
#include "spi.h"

#include <QByteArray>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using namespace pluginprotocol;

namespace {

constexpr size_t kRecordSize = sizeof(SpiFileInfo);

std::vector<void *> g_plugins;

template <typename F> F entry(int64_t plugin, const char *name)
{
    if (plugin < 0 || size_t(plugin) >= g_plugins.size())
        return nullptr;
    return reinterpret_cast<F>(::dlsym(g_plugins[size_t(plugin)], name));
}

// A block that a plug-in handed back, released when the answer has gone.
struct Handed
{
    void *p = nullptr;
    ~Handed() { std::free(p); }
    size_t usable() const { return p ? ::malloc_usable_size(p) : 0; }
};

QByteArray text(const Block &block)
{
    return block.bytes(); // QByteArray keeps a NUL after its data
}

void load(const Incoming &in, Outgoing &out, QByteArray &tried)
{
    const auto limit = size_t(in.intAt(1));
    for (const QByteArray &path : text(in.blockAt(0)).split('\0')) {
        if (path.isEmpty() || g_plugins.size() >= limit)
            continue;
        void *library = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (library)
            g_plugins.push_back(library);
        tried.append(library ? '1' : '0');
    }
    out.add(tried);
}

void unload()
{
    for (void *library : g_plugins)
        ::dlclose(library);
    g_plugins.clear();
}

int pluginInfo(const Incoming &in, QByteArray &buffer)
{
    auto f = entry<SpiGetPluginInfo>(in.intAt(1), "GetPluginInfo");
    if (!f)
        return 0;
    const int length = int(std::clamp<int64_t>(in.intAt(3), 0, 4096));
    buffer = QByteArray(length + 1, '\0');
    const int result = f(int(in.intAt(2)), buffer.data(), length);
    buffer.truncate(qsizetype(std::strlen(buffer.constData())));
    return result;
}

QByteArray pluginFormats(const Incoming &in)
{
    QList<FormatAnswer> answers;
    auto f = entry<SpiGetPluginInfo>(in.intAt(1), "GetPluginInfo");
    const int length = int(std::clamp<int64_t>(in.intAt(2), 0, 4096));
    const int64_t most = in.intAt(3);
    QByteArray buffer(length + 1, '\0');
    auto ask = [&](int number, int &result, QByteArray &text) {
        buffer.fill('\0');
        result = f(number, buffer.data(), length);
        text = QByteArray(buffer.constData());
    };
    for (int n = 0; f && n < most; ++n) {
        FormatAnswer a;
        ask(2 * n + 2, a.patternsResult, a.patterns);
        ask(2 * n + 3, a.descriptionResult, a.description);
        if (a.patternsResult == 0 && a.descriptionResult == 0)
            break;
        answers.append(a);
    }
    return packFormatAnswers(answers);
}

int isSupportedFile(const Incoming &in)
{
    auto f = entry<SpiIsSupported>(in.intAt(1), "IsSupported");
    if (!f)
        return 0;
    const QByteArray path = text(in.blockAt(0));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int result = f(path.constData(), intptr_t(fd));
    ::close(fd);
    return result;
}

int isSupportedMemory(const Incoming &in)
{
    auto f = entry<SpiIsSupported>(in.intAt(1), "IsSupported");
    if (!f)
        return 0;
    std::vector<char> head(SPI_HEAD_SIZE, 0);
    const Block &bytes = in.blockAt(1);
    std::memcpy(head.data(), bytes.data(), std::min<size_t>(bytes.size(), SPI_HEAD_SIZE));
    return f(text(in.blockAt(0)).constData(), reinterpret_cast<intptr_t>(head.data()));
}

// A picture goes out only when its header lies within the block the plug-in
// handed back and the bits it describes within the other; otherwise the host
// is told that it was refused (the answer's second integer) and gets none of
// it.
int getPicture(const Incoming &in, Outgoing &out, Handed &info, Handed &bits, bool fromMemory)
{
    auto f = entry<SpiGetPicture>(in.intAt(1), "GetPicture");
    if (!f)
        return SPI_NOT_IMPLEMENTED;
    int result;
    if (fromMemory) {
        const Block &bytes = in.blockAt(1);
        result = f(bytes.data(), intptr_t(bytes.size()), SPI_INPUT_MEMORY, &info.p, &bits.p,
                   nullptr, 0);
    } else {
        result = f(text(in.blockAt(0)).constData(), intptr_t(in.intAt(2)), 0, &info.p, &bits.p,
                   nullptr, 0);
    }
    if (!info.p && !bits.p)
        return result;
    const std::optional<DibLayout> layout = dibLayout(info.p, info.usable());
    if (!layout || layout->bitsSize() > bits.usable()) {
        out.add(int64_t(1));
        return result;
    }
    out.add(int64_t(0)).add(info.p, layout->infoSize()).add(bits.p, layout->bitsSize());
    return result;
}

int getArchiveInfo(const Incoming &in, Outgoing &out, Handed &records)
{
    auto f = entry<SpiGetArchiveInfo>(in.intAt(1), "GetArchiveInfo");
    if (!f)
        return SPI_NOT_IMPLEMENTED;
    const int result = f(text(in.blockAt(0)).constData(), 0, 0, &records.p);
    const size_t limit = size_t(std::max<int64_t>(in.intAt(2), 0));
    const size_t available = records.usable() / kRecordSize;
    size_t count = 0;
    while (count < limit && count < available
           && static_cast<const unsigned char *>(records.p)[count * kRecordSize] != 0)
        ++count;
    out.add(records.p, count * kRecordSize);
    return result;
}

int getFile(const Incoming &in, Outgoing &out, Handed &bytes)
{
    auto f = entry<SpiGetFile>(in.intAt(1), "GetFile");
    if (!f)
        return SPI_NOT_IMPLEMENTED;
    const int result = f(text(in.blockAt(0)).constData(), intptr_t(in.intAt(2)),
                         reinterpret_cast<char *>(&bytes.p), SPI_OUTPUT_MEMORY, nullptr, 0);
    const size_t wanted = size_t(std::max<int64_t>(in.intAt(3), 0));
    out.add(bytes.p, std::min(wanted, bytes.usable()));
    return result;
}

bool serve(int socket)
{
    Incoming in;
    if (receiveAnswer(socket, in, -1) != Status::Ok)
        return false;
    Outgoing out;
    Handed first, second;
    QByteArray buffer;
    int64_t result = 0;
    switch (Request(in.intAt(0))) {
    case Request::Load: load(in, out, buffer); break;
    case Request::Unload: unload(); break;
    case Request::PluginInfo:
        result = pluginInfo(in, buffer);
        out.add(buffer);
        break;
    case Request::PluginFormats:
        buffer = pluginFormats(in);
        out.add(buffer);
        break;
    case Request::IsSupportedFile: result = isSupportedFile(in); break;
    case Request::IsSupportedMemory: result = isSupportedMemory(in); break;
    case Request::GetPictureFile: result = getPicture(in, out, first, second, false); break;
    case Request::GetPictureMemory: result = getPicture(in, out, first, second, true); break;
    case Request::GetArchiveInfo: result = getArchiveInfo(in, out, first); break;
    case Request::GetFile: result = getFile(in, out, first); break;
    }
    out.ints.insert(out.ints.begin(), result);
    return send(socket, out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const int socket = std::atoi(argv[1]);
    // PIXA ends us by closing the socket, but a plug-in that never returns
    // (from being unloaded, say) would keep us from reading it: we go when
    // PIXA goes, also if it went before we got this far.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd peer{socket, POLLIN, 0};
    if (::poll(&peer, 1, 0) == 1 && (peer.revents & (POLLHUP | POLLERR)))
        return 0;
    // Pictures come one after another at similar sizes: keep freed memory
    // for the next one instead of handing it back and faulting it in again.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    while (serve(socket)) {
    }
    return 0;
}
