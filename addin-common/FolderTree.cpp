/*
 * Shows a folder as a flat list: first the chain from the root down to it, indented two blanks a
 * level, then its subfolders one level deeper. Every row holds its full path under Qt::UserRole.
 * setFolder lists the subfolders and makes the folder the working folder before storing it, then
 * rebuilds the rows and emits folderChanged. Activating a row calls setFolder with that row's
 * path.
 */
#include "FolderTree.h"

#include "Error.h"
#include "Seam.h"

#include <QDir>
#include <QFile>
#include <QStyle>

#include <cerrno>
#include <dirent.h>

namespace {

QStringList subfoldersOf(const QString &folder)
{
    // Opening the folder first tells an unreadable folder, which QDir would list as empty, from a
    // folder that has no subfolders.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw Error::cannotListFolder(folder, errno);
    ::closedir(dir);
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// "/", "/home", "/home/a" for "/home/a".
QStringList chainTo(const QString &folder)
{
    QStringList chain{QStringLiteral("/")};
    QString path;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        chain << path;
    }
    return chain;
}

QString nameOf(const QString &path)
{
    return path == QLatin1String("/") ? path : path.section(u'/', -1);
}

} // namespace

FolderTree::FolderTree(QWidget *parent)
    : QListWidget(parent)
{
    setAccessibleName(QStringLiteral("フォルダ"));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        ui::guarded([&] { setFolder(item->data(Qt::UserRole).toString()); });
    });
}

void FolderTree::setFolder(const QString &folder)
{
    // A relative path is resolved against the working folder, and cleanPath removes ".." steps and
    // trailing separators. For example, "/home/a/../b/" becomes "/home/b".
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList subfolders = subfoldersOf(clean);
    // This runs after the listing succeeded and before m_folder changes, so either failure leaves
    // the tree on its old folder.
    if (!QDir::setCurrent(clean))
        throw Error::cannotListFolder(clean, errno);
    m_folder = clean;
    rebuild(subfolders);
    emit folderChanged(m_folder);
}

void FolderTree::rebuild(const QStringList &subfolders)
{
    clear();
    const QStringList chain = chainTo(m_folder);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QString indentUnit = QStringLiteral("  ");
    for (int depth = 0; depth < chain.size(); ++depth) {
        auto *row = new QListWidgetItem(open, indentUnit.repeated(depth) + nameOf(chain[depth]), this);
        row->setData(Qt::UserRole, chain[depth]);
        if (depth == chain.size() - 1)
            setCurrentItem(row);
    }
    // Avoids "//" when the root's subfolders are joined to it.
    const QString prefix = m_folder == QLatin1String("/") ? m_folder : m_folder + u'/';
    for (const QString &name : subfolders) {
        auto *row = new QListWidgetItem(closed, indentUnit.repeated(chain.size()) + name, this);
        row->setData(Qt::UserRole, prefix + name);
    }
}
