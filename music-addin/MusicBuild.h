#pragma once

#include "LinkerRun.h"

#include <QList>
#include <QString>
#include <QStringList>

// The build of the music and wave archives, without a window: the chosen
// files are copied into the work folder, and for each kind a linker header
// and a base header are written and the kit's linker is run on them.
namespace onka {

struct BuildRequest
{
    QStringList selection; // full paths, in the order of the build
    QString tempDir;       // ends in a separator
    QString appDir;        // ends in a separator
    QString linkerPath;
    QString maFile;        // the music archive, for the MIDI files
    QString waFile;        // the wave archive, for the WAVE files
    linker::Wait waitForLinker;
};

// The linker header of each group: "1," + file name per file, in selection
// order; files whose extension is ".mid" in any case are MIDI, all others
// WAVE. A file left out keeps its line, and so its link number, empty.
struct Groups
{
    QStringList midi, wave;
};

// The five lines of "ONKA_DIR.HED" for one group.
QStringList baseHeaderLines(const QString &tempDir, const QString &archive);

// A file of the selection that is not in its archive: its link number stays
// free, so the files after it keep theirs.
struct LeftOut
{
    QString archive; // "MIDI_ALD" or "WAVE_ALD"
    int link = 0;
    QString why;     // names the file
};

struct BuildReport
{
    QStringList made;     // the archives linked, MIDI first
    QStringList failures; // what kept a group from being linked
    bool stopped = false; // the user stopped a linker
    QList<LeftOut> leftOut;
};

// Copies, links the MIDI group and then the WAVE group, and appends the
// history entry naming the archives that were linked. A linker the user
// stopped ends the build: no group after it is linked. An empty selection does
// nothing. A file whose name a header cannot hold, that has the name of an
// earlier file (the earlier one is kept), or that cannot be copied is left
// out. A work folder or archive path that a header cannot hold throws Error
// before anything is written.
BuildReport buildArchives(const BuildRequest &request);

// The closing message: the failures, then which link numbers stay empty.
QString reportText(const BuildReport &report);
// The message of a build that went through: the archives it made.
QString madeText(const BuildReport &report);

} // namespace onka
