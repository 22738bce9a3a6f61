#pragma once

#include <QProcess>
#include <QString>

// One run of a kit program from build/bin, as the add-ins start it.
struct KitRun
{
    int exitCode = -1;
    QString errors; // standard error

    static KitRun of(const char *program, const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VESK_BIN_DIR "/") + QLatin1String(program), arguments);
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
};
