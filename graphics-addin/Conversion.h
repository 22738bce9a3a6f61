#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The text rules of PIXA's two build actions, without windows.
namespace conversion {

// One row of the selection list.
struct Row
{
    QString caption;   // "FileName"
    int size = 0;      // "Size"
    int position = 0;  // "Position"
    QString arcName;   // "ArcName": empty for a plain file
    QString fullPath;  // "FullPathName"
};

// The work file's name: the caption's last part, with ".bmp" for its
// extension; no name leads out of the work folder.
QString bmpName(const QString &caption);
// The PMS file's name for a work file's name.
QString pmsName(const QString &shortName);

// "CGリンク番号", then k=name for every line of the linker header.
QStringList cgLinkList(const QStringList &linkerHeader);
// The archive build's base header: the "#NL" block closed by "AUTO".
QStringList baseHeader(const QString &linkerHeader, const QString &pmsDir, const QString &aldFile);

// The file at path, or one in the same folder whose name differs only in
// letter case; "" when there is none.
QString existingWithoutCase(const QString &path);

} // namespace conversion

class CSusie;

namespace process {
class Running;
}

namespace conversion {

// A row that gave no PMS file, and why.
struct Skipped
{
    QString caption;
    QString reason;
};

struct PmsRun
{
    QStringList linkerHeader; // "1," + PMS name per converted row
    QStringList history;      // TAB + caption + "->" + PMS name per converted row
    QList<Skipped> skipped;
    QStringList silencedPlugins; // hung during the run, not asked again
    QStringList droppedPlugins;  // crashed when asked about a file, not asked again while PIXA runs
};

struct PmsPlaces
{
    QString tempDir;  // the work folder
    QString pmsDir;   // a plain prefix of the PMS files' paths
    QString pmssPath; // the PMS saver
};

// Waits for the PMS saver working on a row's picture; false when the user
// stopped it.
using SaverWait = std::function<bool(process::Running &saver, const QString &caption)>;

// Converts each row: its picture into a fresh bitmap, saved as a BMP work
// file, the PMS saver run on it and waited for, the PMS file moved into the
// PMS folder without replacing one there, the work files deleted. A row whose
// name a header cannot hold is left out. Once the saver is stopped, the rows
// after it are left out too. progress is told each row's index when it is
// done. Throws Error when the PMS saver cannot be started or a work file
// cannot be written.
PmsRun convertToPms(CSusie &susie, const QList<Row> &rows, const PmsPlaces &places,
                    const std::function<void(int)> &progress, const SaverWait &waitForSaver);

// The closing message of a conversion.
QString pmsRunMessage(const PmsRun &run);

// Says that these plug-ins crashed when asked whether they take a file and
// are not used any more.
QString droppedPluginsText(const QStringList &plugins);

} // namespace conversion
