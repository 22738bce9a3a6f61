// The project's outline, navigation and checks over a project of 200 pages
// of 5,000 lines each (the bench writes it): reading and scanning every page
// until the outline shows them, then an edit in one open page until the
// outline and the page's marks show it (once with the page's functions
// unchanged, once with one added, which checks every page again), going to
// a function's definition and listing its uses across the project; the
// problems band filled with every finding of the project (a line of each
// block uses a command the catalogue does not know, and every other block
// jumps to a label that is nowhere), and the same edit while it shows.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_outline [pages [lines]]
#include "Application.h"
#include "Childform.h"
#include "Codec.h"
#include "Mainform.h"
#include "OutlinePane.h"
#include "ProblemsPane.h"
#include "ProjectSession.h"
#include "ReferencesPane.h"
#include "ScenarioEditor.h"
#include "QuietSeam.h"

#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString pageName(int page)
{
    return QStringLiteral("p%1.adv").arg(page, 3, 10, QLatin1Char('0'));
}

// A page as scenarios mix it: a label every 25 lines with jumps and calls to
// them, messages, commands, assignments, conditions, a menu, two functions
// defined and calls to the functions of other pages, page jumps.
QByteArray page(int number, int pages, int lines)
{
    QString text;
    text.reserve(lines * 40);
    for (int line = 0; line < lines; ++line) {
        const int block = line / 25;
        switch (line % 25) {
        case 0: text += QStringLiteral("*場面%1_%2:\r\n").arg(number).arg(block); break;
        case 1: text += QStringLiteral("'今日はいい天気ですね。散歩に行きましょう。' A\r\n"); break;
        case 2: text += QStringLiteral("!V%1:V%1+%2!\r\n").arg(block % 40).arg(line % 7); break;
        case 3: text += QStringLiteral("CF X+8,Y+8,W,H,%1:\r\n").arg(line % 16); break;
        case 4: text += QStringLiteral("~関数%1_%2 %3, V1:\r\n").arg((number + 1) % pages).arg(block % 2).arg(line); break;
        case 5: text += QStringLiteral("{V%1>3: @場面%2_%3: }\r\n").arg(block % 40).arg(number).arg(block); break;
        case 6: text += QStringLiteral("; 次の場面へ進む %1\r\n").arg(line); break;
        case 7: text += QStringLiteral("$場面%1_%2$'戻る'$ $場面%1_%2$'進む'$ ]\r\n").arg(number).arg(block); break;
        case 8: text += QStringLiteral("G %1: B1,1,450,100,150,100,1:\r\n").arg(line % 200); break;
        case 9: text += QStringLiteral("\\場面%1_%2:\r\n").arg(number).arg(block); break;
        case 10:
            text += block % 2 == 0 ? QStringLiteral("**関数%1_%2 p1, p2:\r\n").arg(number).arg(block / 2 % 2)
                                   : QStringLiteral("'「ここはどこだ……？」と勇者は呟いた。' R\r\n");
            break;
        case 11: text += QStringLiteral("~0, p1+p2:\r\n"); break;
        case 12: text += QStringLiteral("&#%1:\r\n").arg(pageName((number + 1) % pages)); break;
        case 13:
            text += block % 2 == 0 ? QStringLiteral("QX %1:\r\n").arg(line) : QStringLiteral("@無い%1:\r\n").arg(block);
            break;
        default: text += QStringLiteral("'魔王の城はまだ遠い。仲間を集めなければ。' A\r\n"); break;
        }
    }
    return cp932::encode(text);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv, QStringLiteral("VESK"));
    ui::install(std::make_unique<QuietSeam>());
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 5000;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QDir().mkpath(QStringLiteral("src"));
    QByteArray header = "#SYSTEM35\r\n";
    qint64 bytes = 0;
    for (int number = 0; number < pages; ++number) {
        QFile file(QStringLiteral("src/") + pageName(number));
        const QByteArray text = page(number, pages, lines);
        bytes += text.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 2;
        header += pageName(number).toLatin1() + "\r\n";
    }
    const QString dirHed = folder.filePath(QStringLiteral("DIR.HED"));
    for (const auto &[name, contents] :
         {std::pair<QString, QByteArray>{QStringLiteral("src/GAME.HED"), header},
          {dirHed, "#CANT\r\nsrc/GAME.HED\r\nsrc/\r\nobj/\r\n"}}) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return 2;
    }
    std::printf("project: %d pages of %d lines, %.1f MiB\n", pages, lines, bytes / 1048576.0);

    TMainForm1 *form = createForms();
    form->show();
    form->OutlineView->trigger();   // the band shows, and is filled
    QCoreApplication::processEvents();
    ProjectSession &project = *form->Project;
    const double build = bestMilliseconds(3, [&] { project.open(dirHed); });
    const int shown = form->Outline->pageCount();
    int definitions = 0;
    for (int index = 0; index < shown; ++index)
        definitions += form->Outline->pageItem(index)->childCount();

    // An edit in the middle page, opened in a document, the caret at its top.
    form->openDroppedFile(folder.filePath(QStringLiteral("src/") + pageName(pages / 2)));
    ScenarioEditor *editor = form->ChildForm1()->editor();
    editor->setCaretPosition(0);
    auto typeAndUpdate = [&](const QString &typed) {
        editor->replaceSelection(typed);
        return bestMilliseconds(1, [&] { project.flush(); });
    };
    double update = 1e12;
    for (int i = 0; i < 10; ++i) {
        update = std::min(update, typeAndUpdate(QStringLiteral(";")));
        editor->undo();
        project.flush();
    }
    const int pause = project.pauseMs();
    double functionAdded = 1e12;
    for (int i = 0; i < 3; ++i) {
        functionAdded = std::min(functionAdded, typeAndUpdate(QStringLiteral("**新関数 a:\r\n")));
        editor->undo();
        project.flush();
    }

    // The problems band shown and filled; then the edit again while it shows.
    double problems = 1e12;
    for (int i = 0; i < 3; ++i) {
        form->ProblemsBand->hide();
        form->Problems->clear();
        problems = std::min(problems, bestMilliseconds(1, [&] {
                                form->ProblemsView->trigger();
                                QCoreApplication::processEvents();   // drawn
                            }));
    }
    const int findings = form->Problems->errorCount() + form->Problems->warningCount();
    double updateWithProblems = 1e12;
    for (int i = 0; i < 10; ++i) {
        updateWithProblems = std::min(updateWithProblems, typeAndUpdate(QStringLiteral(";")));
        editor->undo();
        project.flush();
    }
    // A key typed, from the key to the text and its completion, while the band shows.
    const double key = bestMilliseconds(20, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(";"));
        QApplication::sendEvent(editor->focusProxy(), &press);
        QCoreApplication::processEvents();
    });

    // On the first function call of the page (line 5, after "~").
    editor->goToLine(5, 2);
    const double definition = bestMilliseconds(5, [&] {
        form->GoToDefinition1Click();
        form->MdiArea1->setActiveSubWindow(form->documents().first());
    });
    editor->goToLine(5, 2);
    const double references = bestMilliseconds(3, [&] { form->FindReferences1Click(); });
    const int uses = form->References->count();
    delete form;

    std::printf("outline built (every page read and scanned): %8.1f ms (best of 3), %d pages, %d definitions\n",
                build, shown, definitions);
    std::printf("outline and marks after an edit in one page: %8.1f ms (best of 10; pause before it %d ms)\n",
                update, pause);
    std::printf("  the same when the edit adds a function:    %8.1f ms (best of 3; every page checked again)\n",
                functionAdded);
    std::printf("problems band filled:                        %8.1f ms (best of 3), %d findings\n", problems,
                findings);
    std::printf("outline, marks and band after an edit:       %8.1f ms (best of 10; the band showing)\n",
                updateWithProblems);
    std::printf("a key typed while the band shows:            %8.1f ms (best of 20; its scan follows the pause)\n",
                key);
    std::printf("go to a function's definition (F12):        %8.1f ms (best of 5)\n", definition);
    std::printf("list a function's uses (Shift+F12):          %8.1f ms (best of 3), %d uses\n", references, uses);
    return shown == pages ? 0 : 1;
}
