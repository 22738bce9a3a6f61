// A kit tool that prints a great deal: the compile button runs cat on a file
// of compiler messages, and the kit output band takes all it says. Reports
// the editor's time beside cat writing to /dev/null, and its memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_kitoutput [MiB]
#include "Application.h"
#include "Codec.h"
#include "KitOutputPane.h"
#include "Mainform.h"
#include "Seam.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Peak (VmHWM) or current (VmRSS) resident memory in KiB.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Compiler messages in code page 932, a place in every other line, written
// a little at a time so that the peak memory stays the editor's. Returns
// the lines written.
long writeMessages(QFile &out, qint64 targetBytes)
{
    long line = 0;
    while (out.size() < targetBytes) {
        QByteArray chunk;
        for (int i = 0; i < 10000; ++i, ++line)
            chunk += cp932::encode(line % 2 ? QStringLiteral("main.adv(%1): error E12: 引数が足りません\r\n").arg(line)
                                            : QStringLiteral("コンパイル中: 場面 %1 を処理しています\r\n").arg(line));
        out.write(chunk);
        out.flush();
    }
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, QStringLiteral("VESK"));
    const double mib = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 100.0;

    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("output.txt"));
    {
        QFile out(output);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        const long lines = writeMessages(out, qint64(mib * 1024 * 1024));
        std::printf("tool output: %.1f MiB, %ld lines\n", out.size() / 1048576.0, lines);
    }
    const QString cat = QStandardPaths::findExecutable(QStringLiteral("cat"));

    QElapsedTimer timer;
    timer.start();
    QProcess alone;
    alone.setStandardOutputFile(QProcess::nullDevice());
    alone.start(cat, {output});
    alone.waitForFinished(-1);
    const double catAlone = timer.nsecsElapsed() / 1e9;

    std::unique_ptr<TMainForm1> form(createForms());
    form->resize(900, 600);
    form->show();
    QCoreApplication::processEvents();
    const long before = statusKiB("VmRSS:");
    form->CompilerPath = cat;
    form->DirHedPath = output;   // cat's one argument
    timer.restart();
    form->ToolButton12Click();
    const double editor = timer.nsecsElapsed() / 1e9;
    const long peak = statusKiB("VmHWM:");
    const long after = statusKiB("VmRSS:");
    const bool endShown = form->KitOutput->toPlainText().endsWith(QStringLiteral("■ 終了コード 0"));

    std::printf("cat to /dev/null:                %8.3f s\n", catAlone);
    std::printf("cat into the kit output band:    %8.3f s  (%.2f x)%s\n", editor, editor / catAlone,
                endShown ? "" : "  END NOT SHOWN");
    std::printf("resident memory before the run:  %8.1f MiB\n", before / 1024.0);
    std::printf("peak resident memory:            %8.1f MiB\n", peak / 1024.0);
    std::printf("resident memory after the run:   %8.1f MiB (%d lines kept)\n", after / 1024.0,
                form->KitOutput->document()->blockCount());
    return endShown ? 0 : 1;
}
