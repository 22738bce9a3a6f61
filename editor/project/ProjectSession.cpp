#include "ProjectSession.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <malloc.h>

#include <memory>
#include <utility>

namespace {

// The pause after the last keystroke before a page is scanned again; a page
// that costs more to scan waits longer, so that typing is never held up.
constexpr int kPauseMs = 60;
constexpr int kPauseCostFactor = 3;

} // namespace

ProjectSession::ProjectSession(project::TextSource source, QObject *parent)
    : QObject(parent)
    , m_index(std::move(source))
    , m_pause(new QTimer(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &ProjectSession::scanInBackground);
    m_pool.setMaxThreadCount(1);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ProjectSession::fileChangedOnDisk);
}

void ProjectSession::open(const QString &baseHeaderPath)
{
    m_baseHeader = baseHeaderPath;
    ++m_generation;
    m_note.clear();
    m_compilerHeader.clear();
    m_waiting.clear();
    project::Layout layout;
    bool isProject = false;
    if (!baseHeaderPath.isEmpty()) {
        try {
            layout = project::readLayout(baseHeaderPath);
            m_compilerHeader = layout.compilerHeader;
            isProject = true;
        } catch (const Error &error) {
            m_note = error.text();
        }
    }
    m_index.setPages(layout.pages, isProject);
    QStringList watched{m_baseHeader, m_compilerHeader};
    for (const project::PageFile &page : layout.pages)
        watched << page.path;
    watchFiles(watched);
    emit reset();
    // The compiler's findings follow after the pause, off this thread.
    m_compileWaiting = true;
    m_pause->start(pauseMs());
}

void ProjectSession::watchFiles(const QStringList &paths)
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    QStringList existing;
    for (const QString &path : paths)
        if (!path.isEmpty() && QFileInfo::exists(path))
            existing << path;
    if (!existing.isEmpty())
        m_watcher->addPaths(existing);
}

void ProjectSession::fileChangedOnDisk(const QString &path)
{
    if (path == m_baseHeader || path == m_compilerHeader) {
        // Replaced through a temporary file: the watch went with the old one.
        open(m_baseHeader);
        return;
    }
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
    textChanged(path);
}

int ProjectSession::pageFor(const QString &path, const QString &title)
{
    const bool known = m_index.pageOf(path) >= 0;
    const int page = m_index.addLonePage(path, title);
    if (!known)
        textChanged(path);
    return page;
}

int ProjectSession::pauseMs() const
{
    return int(std::max<qint64>(kPauseMs, kPauseCostFactor * m_lastCostMs));
}

void ProjectSession::textChanged(const QString &path)
{
    m_waiting.insert(path);
    m_pause->start(pauseMs());
}

ProjectSession::Job ProjectSession::readWaiting()
{
    Job job;
    job.generation = m_generation;
    job.started.start();
    for (const QString &path : std::exchange(m_waiting, {}))
        if (const int page = m_index.pageOf(path); page >= 0)
            job.texts.emplace_back(path, m_index.textOf(page));
    m_compileWaiting = false;
    job.compileInput = m_index.compileInput(m_version ? m_version() : scompiler::Version::System35);
    return job;
}

void ProjectSession::scan(Job &job)
{
    for (const auto &[path, text] : job.texts)
        job.scans.push_back(project::ProjectIndex::scanned(text));
}

void ProjectSession::compile(Job &job)
{
    job.compiled = project::ProjectIndex::compiled(job.compileInput);
    job.compileInput = {};
}

void ProjectSession::takeScans(Job &job)
{
    m_lastCostMs = job.started.elapsed();
    if (job.generation != m_generation)
        return;
    QList<int> changed;
    for (std::size_t i = 0; i < job.texts.size(); ++i) {
        const int page = m_index.pageOf(job.texts[i].first);
        if (page < 0)
            continue;
        for (int each : m_index.take(page, std::move(job.scans[i])))
            if (!changed.contains(each))
                changed.append(each);
    }
    if (!changed.isEmpty())
        emit pagesChanged(changed);
    // The page's earlier symbols, and a long text's copies, were small
    // blocks by the hundred thousand, some of them freed on the scan's
    // thread: the allocator keeps such memory until asked to give it back.
    ::malloc_trim(0);
}

void ProjectSession::takeCompiled(Job &job)
{
    if (job.generation != m_generation)
        return;
    const QList<int> changed = m_index.takeCompiled(std::move(job.compiled));
    if (!changed.isEmpty())
        emit pagesChanged(changed);
    ::malloc_trim(0);
}

void ProjectSession::scanInBackground()
{
    // One scan at a time; what waits meanwhile goes after it.
    if (m_scanning || (m_waiting.isEmpty() && !m_compileWaiting))
        return;
    m_scanning = true;
    m_pool.start([this, job = std::make_shared<Job>(readWaiting())] {
        // The outline follows the scan at once; the marks come when the
        // whole project is compiled, which takes longer.
        scan(*job);
        QMetaObject::invokeMethod(this, [this, job] { takeScans(*job); }, Qt::QueuedConnection);
        compile(*job);
        QMetaObject::invokeMethod(this, [this, job] {
            m_scanning = false;
            takeCompiled(*job);
            if (!m_waiting.isEmpty() || m_compileWaiting)
                m_pause->start(pauseMs());
        }, Qt::QueuedConnection);
    });
}

void ProjectSession::flush()
{
    if (m_scanning) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    m_pause->stop();
    if (m_waiting.isEmpty() && !m_compileWaiting)
        return;
    {
        Job job = readWaiting();
        scan(job);
        compile(job);
        takeScans(job);
        takeCompiled(job);
    }
    // The texts the job copied and compiled are given back with it.
    ::malloc_trim(0);
}
