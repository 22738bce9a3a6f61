#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the kit's tools print, read without a window: lines out of a stream of
// bytes, their text, the scenario places they name and whether they speak of
// an error or a warning.
namespace kitoutput {

// The text of one line of output. The kit speaks code page 932; a line that
// is valid UTF-8 but not code page 932 came from a tool that speaks UTF-8.
// Bytes that neither reads show as U+FFFD.
QString decodeLine(const QByteArray &bytes);

// Cuts output into lines as it comes, whatever the chunks: CR LF, LF and a
// lone CR end a line. A line longer than kMaxLineBytes is cut there, so that
// a tool that never ends its line cannot fill the memory.
class LineSplitter
{
public:
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    // The lines that chunk completes, without their line breaks.
    QList<QByteArray> feed(const QByteArray &chunk);
    // The last line when the output did not end with a line break.
    std::optional<QByteArray> finish();

private:
    QByteArray m_pending;
};

// A place in a scenario that a line names, as the tool wrote it.
struct Place
{
    QString file;     // relative to the folder the tool ran in, or absolute
    int line = 1;     // from 1
    int column = 0;   // from 1; 0 when the line names none
};

struct PlaceInLine
{
    Place place;
    int start = 0;    // where the place's text begins in the line, in characters
    int length = 0;
};

// The place at the start of a line in one of the forms the kit's and other
// compilers write: "FILE line N column M:", "FILE(N,M):", "FILE(N):",
// "FILE:N:M:" and "FILE:N:".
std::optional<PlaceInLine> placeIn(const QString &line);

enum class Severity { None, Warning, Error };

// Told by the words error / エラー and warning / 警告; a line with both is an
// error.
Severity severityOf(const QString &line);

} // namespace kitoutput
