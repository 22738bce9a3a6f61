/*
 * Puts a proxy between the file dialog and its file system model that rewrites only the displayed
 * size and date texts in QLocale's default locale, then sizes those columns to their text. The
 * proxy reads each file's details back from the source model through mapToSource.
 */
#include "JapaneseFileDialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace ui {

namespace {

// The file system model's columns.
enum Column { Name, Size, Type, Modified };

class JapaneseColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of the size and date columns changes, and only when the source is a
    // QFileSystemModel; folders get an empty size.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != Size && index.column() != Modified))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == Size)
            return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
        return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    }
};

} // namespace

void showInJapanese(QFileDialog &dialog)
{
    // The dialog is the proxy's parent, so the proxy lives as long as the dialog.
    dialog.setProxyModel(new JapaneseColumns(&dialog));
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        for (int column : {Size, Type, Modified})
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace ui
