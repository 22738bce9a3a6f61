/*
 * Lists the files of a folder that match a semicolon-separated mask and holds them in a hidden
 * list widget. setFolder reads the names first, and only then stores the folder, replaces the rows
 * and emits changed. setMask re-reads through the same path once a folder is known.
 */
#include "FileListBox.h"

#include "Error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>

namespace filelist {

namespace {

// QDir lists an unreadable folder as empty; asking the system first tells a
// folder without matches from one we may not read.
void checkReadable(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw Error::cannotListFolder(folder, errno);
    ::closedir(dir);
}

} // namespace

QStringList matchingNames(const QString &folder, const QString &mask)
{
    checkReadable(folder);
    QDir dir(folder);
    // SkipEmptyParts drops the empty pattern in a mask like "*.mid;;". An empty mask sets no
    // filters, so every file is listed.
    dir.setNameFilters(mask.split(u';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

} // namespace filelist

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent)
{
    hide();
}

void FileListBox::setMask(const QString &mask)
{
    m_mask = mask;
    if (!m_folder.isEmpty())
        reread();
}

void FileListBox::setFolder(const QString &folder)
{
    // The names are read before anything changes, so when matchingNames throws, the folder and the
    // rows stay as they were.
    const QStringList names = filelist::matchingNames(folder, m_mask);
    m_folder = folder;
    clear();
    addItems(names);
    emit changed();
}

QStringList FileListBox::names() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result << item(i)->text();
    return result;
}

void FileListBox::reread()
{
    setFolder(m_folder);
}
