#include "ProjectSession.h"

#include "Error.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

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
    connect(m_pause, &QTimer::timeout, this, &ProjectSession::flush);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ProjectSession::fileChangedOnDisk);
}

void ProjectSession::open(const QString &baseHeaderPath)
{
    m_baseHeader = baseHeaderPath;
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

void ProjectSession::flush()
{
    m_pause->stop();
    if (m_waiting.isEmpty())
        return;
    QElapsedTimer cost;
    cost.start();
    QList<int> changed;
    for (const QString &path : std::exchange(m_waiting, {})) {
        const int page = m_index.pageOf(path);
        if (page < 0)
            continue;
        for (int each : m_index.reread(page))
            if (!changed.contains(each))
                changed.append(each);
    }
    m_lastCostMs = cost.elapsed();
    if (!changed.isEmpty())
        emit pagesChanged(changed);
}
