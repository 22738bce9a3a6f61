#pragma once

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
};

// The linker header of each group: "1," + file name per file, in selection
// order; files whose extension is ".mid" in any case are MIDI, all others WAVE.
struct Groups
{
    QStringList midi, wave;
};
Groups groupsOf(const QStringList &fileNames);

// The five lines of "ONKA_DIR.HED" for one group.
QStringList baseHeaderLines(const QString &tempDir, const QString &archive);

// Copies, links the MIDI group and then the WAVE group, and appends the
// history entry naming the archives that were linked. An empty selection does
// nothing. A file that cannot be copied is left out of its group and named in
// the Error thrown at the end; a header or history that cannot be written, or
// a linker that cannot be started, throws at once.
void buildArchives(const BuildRequest &request);

} // namespace onka
