#include "Childform.h"

#include "AtomicFile.h"
#include "Etc.h"
#include "Folders.h"
#include "Mainform.h"
#include "ScenarioEditor.h"
#include "Seam.h"
#include "ToolBarPictures.h"

#include <QCloseEvent>
#include <QMenu>

QString TChildForm1::fileFilter()
{
    return QStringLiteral("シナリオファイル (*.adv);;すべてのファイル (*)");
}

TChildForm1::TChildForm1(TMainForm1 *mainForm)
    : m_main(mainForm)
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
    menu->addAction(QStringLiteral("切り取り(&C)"), this, ui::handler(m_main, &TMainForm1::Cut1Click));
    menu->addAction(QStringLiteral("コピー(&P)"), this, ui::handler(m_main, &TMainForm1::Copy1Click));
    menu->addAction(QStringLiteral("貼り付け(&V)"), this, ui::handler(m_main, &TMainForm1::Paste1Click));
    connect(m_editor, &ScenarioEditor::contextMenuRequested, menu,
            [menu](const QPoint &at) { menu->popup(at); });
}

TChildForm1::~TChildForm1()
{
    m_main->forgetDocument(this);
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
    switch (m_main->askToSave(FilePath)) {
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

bool TChildForm1::FormClose()
{
    m_main->closeSearchDialogs();
    return mayClose();
}

void TChildForm1::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    ui::guarded([&] { allowed = FormClose(); });
    if (allowed) {
        // The window is gone for the main window now, not when Qt gets
        // round to deleting it.
        m_main->forgetDocument(this);
        QMdiSubWindow::closeEvent(event);
    }
    else
        event->ignore();
}
