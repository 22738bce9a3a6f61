// The command explorer: building the tree and the index list as the editor
// starts, and a click on a command row until its help text is in the pane
// (the first click, which has the library encode its texts, and later ones).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_explorer
#include "Application.h"
#include "ExplorerTree.h"
#include "ExplorerView.h"
#include "Mainform.h"
#include "QuietSeam.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv, QStringLiteral("VESK"));
    ui::install(std::make_unique<QuietSeam>());
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    const double fill = 1000.0 * bestMilliseconds(20, [] {
        QTreeWidget tree;
        QListWidget list;
        fillCommandTree(tree);
        fillIndexList(list);
    });

    TMainForm1 *form = createForms();
    form->New1Click();
    auto clickRow = [form](int row) {
        form->Outline1->setCurrentItem(treeItem(*form->Outline1, row));
        form->Outline1Click();
    };
    const double firstClick = 1000.0 * bestMilliseconds(1, [&] { clickRow(34); });
    int row = 4;
    const double laterClick = 1000.0 * bestMilliseconds(200, [&] {
        clickRow(row);
        row = row == 378 ? 4 : row + 1;
        if (treeRow(row).command == 0)
            ++row;
    });
    const bool filled = !form->RichEdit1->toPlainText().isEmpty();
    delete form;

    std::printf("tree and index list built:          %8.1f us (best of 20)\n", fill);
    std::printf("first click on a command row:       %8.1f us (cold: codec and fonts loaded)\n", firstClick);
    std::printf("click on a command row, help shown: %8.1f us (best of 200)\n", laterClick);
    return filled ? 0 : 1;
}
