#pragma once

#include "ProjectIndex.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <utility>
#include <vector>

class QFileSystemWatcher;
class QTimer;

// The project the editor works in, kept up to date as the author types: the
// base header names the compiler header, whose pages are read and scanned
// once; afterwards a page is scanned again only when it changed (an edit in
// its document, after a short pause that grows with what a scan costs, or its
// file, base header or compiler header on disk). Without a base header, or
// with one that cannot be read, the open documents stand alone.
class ProjectSession : public QObject
{
    Q_OBJECT
public:
    explicit ProjectSession(project::TextSource source, QObject *parent = nullptr);

    // Reads the project of this base header ("" for none) and scans its pages.
    void open(const QString &baseHeaderPath);
    QString baseHeaderPath() const { return m_baseHeader; }
    // Why there is no project although a base header was named, "" otherwise.
    QString note() const { return m_note; }

    project::ProjectIndex &index() { return m_index; }
    const project::ProjectIndex &index() const { return m_index; }
    // The project's pages first, then documents outside it; the outline
    // shows the first projectPageCount().
    int projectPageCount() const { return m_index.projectPageCount(); }
    // The page of an open document, added as a document alone when the
    // project has no such page; a page added is read after the pause.
    int pageFor(const QString &path, const QString &title);

    // The text of this file changed (its document was edited, opened,
    // closed or saved): it is scanned again after the pause.
    void textChanged(const QString &path);
    // What the pause starts: the texts that wait are read, and scanned on a
    // thread of their own, so that typing goes on meanwhile; pagesChanged
    // follows when the scan is taken in, and again when the compiler's
    // findings, made after the scan on the same thread, are.
    void scanInBackground();
    // Scans what waits at once, after taking in a scan still under way, so
    // that the index holds every text as it is now (going to a definition,
    // a test or bench).
    void flush();
    // How long the pause is now, in milliseconds.
    int pauseMs() const;
    // The engine the kit chosen builds for, asked before each compile of the
    // pages for their marks (System 3.5 until set).
    void setEngineVersion(std::function<scompiler::Version()> version) { m_version = std::move(version); }

signals:
    // The project was read again: every page may differ.
    void reset();
    // These pages were scanned again, or their findings changed.
    void pagesChanged(const QList<int> &pages);

private:
    // Texts read for a scan, by path, and what the scan made of them.
    struct Job
    {
        quint64 generation = 0;
        QElapsedTimer started;
        std::vector<std::pair<QString, project::PageText>> texts;
        std::vector<project::ProjectIndex::Scan> scans;
        // Every page's text, compiled for the marks after the scan.
        project::ProjectIndex::CompileInput compileInput;
        std::vector<QList<TextMark>> compiled;
    };
    Job readWaiting();
    // On whichever thread runs them: they touch nothing but the job.
    static void scan(Job &job);
    static void compile(Job &job);
    void takeScans(Job &job);
    void takeCompiled(Job &job);
    void watchFiles(const QStringList &paths);
    void fileChangedOnDisk(const QString &path);

    project::ProjectIndex m_index;
    QString m_baseHeader;
    QString m_compilerHeader;
    QString m_note;
    QSet<QString> m_waiting;   // paths whose text changed since the last scan
    bool m_compileWaiting = false;   // the pages are compiled again after the pause
    std::function<scompiler::Version()> m_version;
    QTimer *m_pause;
    qint64 m_lastCostMs = 0;
    QFileSystemWatcher *m_watcher;
    quint64 m_generation = 0;   // counts the projects opened: a scan of an earlier one is dropped
    bool m_scanning = false;    // a scan runs on the pool
    // Last, so that it is destroyed first: its end waits for a scan under way.
    QThreadPool m_pool;
};
