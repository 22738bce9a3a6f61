// The build buttons of the main window.
#include "Build.h"
#include "KitOutputPane.h"
#include "Mainform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

build::Tools toolsOf(const TMainForm1 &form)
{
    return {form.CompilerPath, form.LinkerPath, form.DecoderPath, form.DirHedPath};
}

} // namespace

void TMainForm1::ToolButton12Click()
{
    build::run({build::Step::Compile}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton13Click()
{
    build::run({build::Step::Link}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton14Click()
{
    build::run({build::Step::Run}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton15Click()
{
    build::run({build::Step::Compile, build::Step::Link, build::Step::Run}, toolsOf(*this), *KitOutput);
}

void TMainForm1::buildBuildMenu()
{
    // The tool buttons' own actions, so that a menu item and its button share
    // one handler and one enabled state; the buttons keep their hints.
    struct Item
    {
        QToolButton *button;
        const char *text;
        QKeySequence shortcut;
        const char *explanation;   // in the status bar while the item is pointed at
    };
    const Item items[] = {
        {ToolButton12, "コンパイル(&C)", QKeySequence(Qt::Key_F7), "DIR.HED のコンパイラヘッダに並ぶソースをコンパイルします"},
        {ToolButton13, "リンカ(&L)", QKeySequence(Qt::SHIFT | Qt::Key_F7), "オブジェクトをシナリオのアーカイブにまとめます"},
        {ToolButton14, "実行(&R)", QKeySequence(Qt::CTRL | Qt::Key_F5), "ゲームのフォルダでゲームを実行します"},
        {ToolButton15, "コンパイル->リンカ->実行(&A)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5),
         "コンパイル、リンク、実行を続けて行います"},
    };
    Build1 = new QMenu(QStringLiteral("ビルド(&B)"), this);
    Build1->setObjectName(QStringLiteral("Build1"));
    Build1->setToolTipsVisible(true);
    for (const Item &item : items) {
        QAction *action = item.button->defaultAction();
        action->setText(QString::fromUtf8(item.text));
        action->setShortcut(item.shortcut);
        action->setStatusTip(QString::fromUtf8(item.explanation));
        addAction(action);   // the keys work while the menu bar is elsewhere
        Build1->addAction(action);
    }
    menuBar()->insertMenu(O1->menuAction(), Build1);
}
