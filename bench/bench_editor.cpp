// The editor with a large scenario, coloured: open and display, save, Find
// Next to the last line (and its display, which colours all before it),
// paging down at the top and near the end, and resident memory, each beside iconv
// decoding the same file. Near the end, keys are typed too.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_editor [MiB [where to keep the scenario]]
//
// Paging is measured up to 50 MiB, all the way from the top to the end up to
// 20 MiB.
#include "Application.h"
#include "BenchScenario.h"
#include "Childform.h"
#include "Codec.h"
#include "Mainform.h"
#include "ProjectSession.h"
#include "ScenarioEditor.h"
#include "SearchDialogs.h"
#include "Seam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Answers the open dialog with the bench file and every question with No.
class BenchSeam : public ui::Seam
{
public:
    QString file;
    ui::Answer message(QWidget *, const QString &, const QString &, ui::Buttons, ui::Icon) override
    {
        return ui::Answer::No;
    }
    std::optional<QString> openFile(QWidget *, const ui::FileRequest &) override { return file; }
    std::optional<QString> saveFile(QWidget *, const ui::FileRequest &) override { return file; }
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QString> prompt(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    bool print(QWidget *, QPrinter &) override { return false; }
    int showModal(QDialog &) override { return 0; }
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, QStringLiteral("VESK"));
    const double mib = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 20.0;

    QTemporaryDir folder;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("bench.adv"));
    // Only the file's size and hash stay in memory, so that resident memory
    // is the editor's.
    QByteArray bytes = benchScenario(qsizetype(mib * 1024 * 1024));
    const qsizetype fileSize = bytes.size();
    const QByteArray fileHash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 1;
    }
    std::printf("scenario: %.1f MiB, %lld lines\n", bytes.size() / 1048576.0, (long long)bytes.count('\n'));
    bytes = QByteArray();

    const double iconv = bestSeconds(3, [&] {
        QProcess process;
        process.setStandardInputFile(file);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                                QStringLiteral("-t"), QStringLiteral("UTF-8")});
        process.waitForFinished(-1);
    });

    auto owned = std::make_unique<BenchSeam>();
    owned->file = file;
    ui::install(std::move(owned));
    std::unique_ptr<TMainForm1> form(createForms());
    form->resize(900, 600);
    form->show();
    QCoreApplication::processEvents();
    const long residentBefore = residentKiB();

    // From the Open handler to the text drawn on screen. Memory is taken
    // with the first document open; later runs close the one before, after
    // the reading of it for its marks, which follows a pause, is done.
    long residentOpen = 0;
    double open = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run) {
        form->Project->flush();
        QCoreApplication::processEvents();
        open = std::min(open, bestSeconds(1, [&] {
            form->Close1Click();
            form->Open1Click();
            QCoreApplication::processEvents();
            form->ChildForm1()->editor()->repaint();
            if (!residentOpen)
                residentOpen = residentKiB();
        }));
    }

    ScenarioEditor *editor = form->ChildForm1()->editor();
    const bool coloured = editor->colouring();

    // A letter typed and taken back again, each drawn.
    const auto typeAndErase = [&] {
        auto *text = editor->focusProxy();
        for (auto [key, letter] : {std::pair{Qt::Key_A, QStringLiteral("a")}, std::pair{Qt::Key_Backspace, QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
            QCoreApplication::sendEvent(text, &press);
            editor->repaint();
        }
    };

    // The first edit at the top moves all of the widget's text and styles;
    // a while later the styles' zero pages are given back again.
    const double firstEdit = bestSeconds(1, typeAndErase);
    const long residentEdited = residentKiB();
    // Meanwhile, after the pause in typing, the document is read again for
    // its marks: the longest the window is held is what a key would wait.
    double longestHeld = 0;
    for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 2500;) {
        if (!waited.isValid())
            waited.start();
        QElapsedTimer held;
        held.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        longestHeld = std::max(longestHeld, held.nsecsElapsed() / 1e9);
    }
    const long residentAfterEdits = residentKiB();
    // What that costs, with nothing left to give back.
    const double sweep = bestSeconds(1, [&] { editor->releaseUnusedMemory(); });

    // Page Down, each page drawn: a stretch from the top, and one from nine
    // tenths of the way down, as far as the view moves.
    double slowestPage = 0;
    const auto pageDown = [&](int count) {
        auto *text = static_cast<QAbstractScrollArea *>(editor->focusProxy());
        int pages = 0;
        slowestPage = 0;
        for (int before = -1; pages < count && text->verticalScrollBar()->value() != before; ++pages) {
            before = text->verticalScrollBar()->value();
            QElapsedTimer page;
            page.start();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(text, &key);
            editor->repaint();
            slowestPage = std::max(slowestPage, page.nsecsElapsed() / 1e9);
        }
        return pages;
    };
    constexpr int kScrollPages = 200;
    constexpr int kTypings = 20;
    int topPages = 0, endPages = 0, allPages = 0;
    double topScroll = 0, endScroll = 0, endTyping = 0, allScroll = 0, allSlowest = 0;
    // From the top to the end, page by page (a minute or so for 20 MiB).
    if (mib <= 20) {
        allScroll = bestSeconds(1, [&] { allPages = pageDown(std::numeric_limits<int>::max()); });
        allSlowest = slowestPage;
        editor->setCaretPosition(0);
        editor->repaint();
    }
    if (mib <= 50) {
        topScroll = bestSeconds(1, [&] { topPages = pageDown(kScrollPages); });
        editor->setCaretPosition(editor->length() / 10 * 9);
        editor->repaint();
        endScroll = bestSeconds(1, [&] { endPages = pageDown(kScrollPages); });
        endTyping = bestSeconds(1, [&] {
            for (int i = 0; i < kTypings; ++i)
                typeAndErase();
        });
    }
    const long residentScrolled = residentKiB();

    // Completion there, from the key to the list or call tip shown and drawn:
    // a command's first letter on a new line, a label's sign (the document's
    // labels are read then), a comma in a command's values.
    double completeCommand = 0, completeLabel = 0, completeValue = 0;
    bool offered = true;
    if (mib <= 50) {
        auto *text = editor->focusProxy();
        const auto key = [&](Qt::Key code, const QString &letter = {}) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, letter);
            QCoreApplication::sendEvent(text, &press);
            editor->repaint();
        };
        const auto offeredAfter = [&](Qt::Key code, const QString &letter, bool tip) {
            const double seconds = bestSeconds(3, [&] {
                key(code, letter);
                offered = offered && !(tip ? editor->callTip() : editor->completionList().join(QString())).isEmpty();
                key(Qt::Key_Escape);
                key(Qt::Key_Backspace);
            });
            return seconds;
        };
        key(Qt::Key_End);
        key(Qt::Key_Return);
        completeCommand = offeredAfter(Qt::Key_C, QStringLiteral("C"), false);
        completeLabel = offeredAfter(Qt::Key_At, QStringLiteral("@"), false);
        for (QChar letter : QStringLiteral("CF 1"))
            key(Qt::Key_unknown, letter);
        completeValue = offeredAfter(Qt::Key_Comma, QStringLiteral(","), true);
    }

    // A freshly opened document: the jump to the last line colours it all.
    form->Close1Click();
    form->Open1Click();
    QCoreApplication::processEvents();
    editor = form->ChildForm1()->editor();
    editor->repaint();
    form->FindDialog1()->setFindText(kLastLineMark);
    const double findShown = bestSeconds(1, [&] {
        form->FindDialog1Find();
        editor->repaint();
    });
    const bool styledToEnd = editor->styledLength() >= editor->length() - 2 * int(kLastLineMark.size());
    const long residentStyled = residentKiB();

    // The reading of the document for its marks runs on, after its pause,
    // beside the figures before; it is done before saving is timed.
    form->Project->flush();
    QCoreApplication::processEvents();
    const double save = bestSeconds(3, [&] { form->Save1Click(); });
    QFile saved(file);
    saved.open(QIODevice::ReadOnly);
    const bool identical = QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha1) == fileHash;

    const double find = bestSeconds(3, [&] {
        editor->setCaretPosition(0);
        form->FindDialog1Find();
    });
    const bool foundLast = editor->selectedText() == kLastLineMark;

    // A word with letters, with case ignored, goes through the widget's own
    // search; this one is nowhere, so all of the text is searched.
    form->FindDialog1()->setFindText(QStringLiteral("Nowhere"));
    const double findLetters = bestSeconds(3, [&] {
        editor->setCaretPosition(0);
        form->FindDialog1Find();
    });
    form->FindDialog1()->setFindText(kLastLineMark);

    std::printf("iconv -f CP932 -t UTF-8:        %8.3f s\n", iconv);
    std::printf("open and display:               %8.3f s  (%.2f x iconv)\n", open, open / iconv);
    std::printf("save:                           %8.3f s  (%.2f x iconv)%s\n", save, save / iconv,
                identical ? "" : "  SAVED BYTES DIFFER");
    std::printf("Find Next to the last line:     %8.3f s  (%.2f x iconv)%s\n", find, find / iconv,
                foundLast ? "" : "  NOT FOUND");
    std::printf("the same, shown, first time:    %8.3f s  (%.2f x iconv; colours all before it)%s\n", findShown,
                findShown / iconv, coloured && !styledToEnd ? "  NOT STYLED TO THE END" : "");
    std::printf("Find Next of a word not there:  %8.3f s  (%.2f x iconv; letters, case ignored)\n", findLetters,
                findLetters / iconv);
    if (topPages)
        std::printf("Page Down, drawn, at the top:   %8.3f ms a page (%d pages); at nine tenths: %.3f ms (%d)\n",
                    topScroll * 1e3 / topPages, topPages, endScroll * 1e3 / std::max(endPages, 1), endPages);
    if (allPages)
        std::printf("Page Down from the top to the end: %d pages, %.3f ms a page, the slowest %.1f ms\n", allPages,
                    allScroll * 1e3 / allPages, allSlowest * 1e3);
    if (topPages)
        std::printf("a key typed there, drawn:       %8.3f ms\n", endTyping * 1e3 / (2 * kTypings));
    if (completeCommand > 0)
        std::printf("completion, key to list drawn:  %8.3f ms a command's letter, %.3f ms a label's sign, "
                    "%.3f ms a comma to the call tip (each with Esc and Backspace)%s\n",
                    completeCommand * 1e3, completeLabel * 1e3, completeValue * 1e3, offered ? "" : "  NOTHING OFFERED");
    std::printf("first letter typed and erased:  %8.3f ms\n", firstEdit * 1e3);
    std::printf("held after the pause in typing: %8.3f ms (the document read again for its marks)\n",
                longestHeld * 1e3);
    std::printf("colouring:                      %s\n", coloured ? "on" : "off");
    std::printf("resident memory, document open: %8.1f MiB (%.2f x file; %.1f MiB before opening)\n",
                residentOpen / 1024.0, residentOpen * 1024.0 / fileSize, residentBefore / 1024.0);
    std::printf("  after the first edit:         %8.1f MiB (%.2f x file)\n", residentEdited / 1024.0,
                residentEdited * 1024.0 / fileSize);
    std::printf("    and 2.5 s later:            %8.1f MiB (%.2f x file; looking for zero pages again: %.1f ms)\n",
                residentAfterEdits / 1024.0, residentAfterEdits * 1024.0 / fileSize, sweep * 1e3);
    if (topPages)
        std::printf("  after paging at nine tenths:   %8.1f MiB (%.2f x file)\n", residentScrolled / 1024.0,
                    residentScrolled * 1024.0 / fileSize);
    std::printf("  coloured to the end:          %8.1f MiB (%.2f x file)\n", residentStyled / 1024.0,
                residentStyled * 1024.0 / fileSize);
    return identical && foundLast ? 0 : 1;
}
