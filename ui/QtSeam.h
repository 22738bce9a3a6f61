/*
 * Declares the Qt-backed seam, whose methods run Qt's message boxes, file, folder, input and print
 * dialogs and a form's own exec(); qtSeam() returns one as a Seam pointer.
 */
#pragma once

#include "Seam.h"

namespace ui {

// The seam as the user sees it: Qt's message boxes and dialogs.
class QtSeam : public Seam
{
public:
    Answer message(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> openFile(QWidget *parent, const FileRequest &request) override;
    std::optional<QString> saveFile(QWidget *parent, const FileRequest &request) override;
    std::optional<QString> chooseFolder(QWidget *parent, const QString &title,
                                        const QString &start) override;
    std::optional<QString> prompt(QWidget *parent, const QString &caption, const QString &label,
                                  const QString &defaultText) override;
    bool print(QWidget *parent, QPrinter &printer) override;
    // Returns whatever the form's exec() returns.
    int showModal(QDialog &form) override;
};

} // namespace ui
