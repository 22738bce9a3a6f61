#pragma once

#include <QString>
#include <QStringList>

// The open kit's decoder: runs a built game with Debian's engine of System
// 3.x games (xsystem35), started in the game's folder, which it searches for
// the archives itself (…SA.ALD the scenario, …GA.ALD the pictures and so on)
// without regard to letter case. That search is what takes a folder whose
// path has blanks or any characters: the engine's game resource files,
// which would name the archives, split their lines at blanks.
namespace gamerunning {

// VESK_ENGINE when set, else "xsystem35" along PATH or in /usr/games; ""
// when there is none.
QString findEngine();

// The folder's scenario archive (the first volume, "…SA.ALD" in any letter
// case); "" when there is none.
QString scenarioArchiveIn(const QString &folder);

// A TrueType font with Japanese the engine draws messages in: IPA Gothic,
// which the set-up installs, else any Japanese font fontconfig knows.
QString japaneseFont();

// The engine's options: no shared memory (it refuses some displays), the
// font, and sound through the sound server or ALSA where the machine has
// one, none otherwise.
QStringList engineArguments(const QString &font);

// Runs the game in folder and waits until the engine has ended. The engine
// and whatever it starts form a process group of their own, which is ended
// with us when we are asked to end. Throws Error (in Japanese) for a folder
// without a scenario archive, a missing engine or font, no display, and an
// engine that ends with an error.
void run(const QString &folder);

} // namespace gamerunning
