#include "Childform.h"

#include "AtomicFile.h"
#include "Etc.h"
#include "Folders.h"
#include "ScenarioEditor.h"
#include "Seam.h"
#include "ToolBarPictures.h"

#include <QCloseEvent>
#include <QMenu>

QString TChildForm1::fileFilter()
{
    return QStringLiteral("シナリオファイル (*.adv);;すべてのファイル (*)");
}

TChildForm1::TChildForm1(QWidget *parent)
    : QMdiSubWindow(parent)
    , m_editor(new ScenarioEditor(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ChildForm1"));
    setWindowTitle(QStringLiteral("ChildForm1"));
    setWindowIcon(toolBarPicture(ToolBarPicture::New));
    setWidget(m_editor);

    // The context menu runs the main window's commands, which act on the
    // current document, whichever window it was opened in.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(QStringLiteral("切り取り(&C)"), this, &TChildForm1::cutRequested);
    menu->addAction(QStringLiteral("コピー(&P)"), this, &TChildForm1::copyRequested);
    menu->addAction(QStringLiteral("貼り付け(&V)"), this, &TChildForm1::pasteRequested);
    menu->addSeparator();
    // The keys are the main window's; the menu only names them.
    menu->addAction(QStringLiteral("定義へ移動(&D)\tF12"), this, &TChildForm1::definitionRequested);
    menu->addAction(QStringLiteral("参照を検索(&R)\tShift+F12"), this, &TChildForm1::referencesRequested);
    connect(m_editor, &ScenarioEditor::contextMenuRequested, menu,
            [menu](const QPoint &at) { menu->popup(at); });
}

TChildForm1::~TChildForm1()
{
    emit gone(this);
}

void TChildForm1::loadFile(const QString &path)
{
    loadFile(path, atomicfile::readAll(path));
}

void TChildForm1::loadFile(const QString &path, const QByteArray &bytes)
{
    m_editor->setBytes(bytes);
    setWindowTitle(path);
    FilePath = path;
    emit fileLoadedOrSaved(this);
}

void TChildForm1::Save1Click()
{
    if (folders::extensionOf(caption()).isEmpty()) {
        FilePath = QStringLiteral("新規作成.adv");
        Saveas1Click();
        return;
    }
    ConfirmClearReadOnly(FilePath);
    atomicfile::replace(FilePath, m_editor->bytes());
    m_editor->markSaved();
    emit fileLoadedOrSaved(this);
}

bool TChildForm1::Saveas1Click()
{
    ui::FileRequest request;
    request.title = QStringLiteral("名前を付けて保存");
    request.filter = fileFilter();
    request.initialPath = FilePath;
    request.defaultSuffix = QStringLiteral("adv");
    request.confirmOverwrite = false;
    const std::optional<QString> path = ui::seam().saveFile(this, request);
    if (!path)
        return false;
    FilePath = *path;
    setWindowTitle(folders::fileNameOf(FilePath));
    Save1Click();
    return true;
}

bool TChildForm1::mayClose()
{
    if (!m_editor->isModified())
        return true;
    switch (askToSave()) {
    case ui::Answer::Yes:
        // Only a save that took place lets the edits go: a cancelled dialog
        // keeps the window open, and a failed write throws.
        Saveas1Click();
        return !m_editor->isModified();
    case ui::Answer::No:
        return true;
    default:
        return false;
    }
}

ui::Answer TChildForm1::askToSave()
{
    return ui::message(window(), QStringLiteral("VESK"), FilePath + QStringLiteral("への変更を保存しますか？"),
                       ui::Buttons::YesNoCancel, ui::Icon::Question);
}

bool TChildForm1::FormClose()
{
    emit closeRequested();
    return mayClose();
}

void TChildForm1::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    ui::guarded([&] { allowed = FormClose(); });
    if (allowed) {
        // The window is gone for the main window now, not when Qt gets
        // round to deleting it.
        emit gone(this);
        QMdiSubWindow::closeEvent(event);
    }
    else
        event->ignore();
}
