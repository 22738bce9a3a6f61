/*
 * Two helpers make a read-only file writable: one asks first with a Yes/No box over the active
 * window, the other does not ask.
 */
#include "Etc.h"

#include "FileAttributes.h"
#include "Seam.h"

#include <QApplication>

void ConfirmClearReadOnly(const QString &path)
{
    if (!files::isReadOnly(path))
        return;
    const ui::Answer answer =
        ui::message(QApplication::activeWindow(), QStringLiteral("Information"),
                    QStringLiteral("読み取り専用ファイルです。解除しますか？"), ui::Buttons::YesNo,
                    ui::Icon::Information);
    if (answer == ui::Answer::Yes)
        files::clearReadOnly(path);
}

void ClearReadOnly(const QString &path)
{
    files::clearReadOnly(path);
}
