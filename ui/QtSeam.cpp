/*
 * Implements the seam with Qt's modal dialogs: each call builds a dialog on the stack, runs it
 * with exec() and turns its result into the seam's own types. The anonymous helpers map the seam's
 * Buttons and Icon onto QMessageBox values and map the pressed button back to an Answer. Open and
 * save share one file dialog routine that differs only in accept mode, and every file and folder
 * dialog goes through showInJapanese before it runs. A cancelled or empty choice comes back as
 * nullopt.
 */
#include "Seam.h"

#include "JapaneseFileDialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only with a value outside the enum; falls back to a plain OK box.
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any other result, Cancel itself included, counts as Cancel.
    default: return Answer::Cancel;
    }
}

std::optional<QString> runFileDialog(QWidget *parent, const FileRequest &request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, request.initialPath, request.filter);
    dialog.setAcceptMode(mode);
    // mustExist matters only when opening; a save dialog always accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen && request.mustExist
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The Qt option is a negative one, so confirmOverwrite is inverted here: true leaves Qt's
    // replace question on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    showInJapanese(dialog);
    // Rejecting the dialog and accepting with nothing selected both give nullopt; otherwise the
    // first selected file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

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
    int showModal(QDialog &form) override;
};

Answer QtSeam::message(QWidget *parent, const QString &caption, const QString &text,
                       Buttons buttons, Icon icon)
{
    QMessageBox box(standardIcon(icon), caption, text, standardButtons(buttons), parent);
    return answerOf(box.exec());
}

std::optional<QString> QtSeam::openFile(QWidget *parent, const FileRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtSeam::saveFile(QWidget *parent, const FileRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtSeam::chooseFolder(QWidget *parent, const QString &title,
                                            const QString &start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    showInJapanese(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtSeam::prompt(QWidget *parent, const QString &caption,
                                      const QString &label, const QString &defaultText)
{
    bool ok = false;
    // ok is false when the user cancels; an accepted empty text still comes back as an empty
    // string, not nullopt.
    QString text = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

bool QtSeam::print(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

int QtSeam::showModal(QDialog &form)
{
    // The form's own exec() result, so the form's accept() or reject() decides it.
    return form.exec();
}

// Each call makes a fresh instance; the seam accessor uses it as the initial implementation.
std::unique_ptr<Seam> qtSeam()
{
    return std::make_unique<QtSeam>();
}

} // namespace ui
