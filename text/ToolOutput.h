#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a kit tool prints, as bytes become text: lines out of a stream of
// bytes and the text of each. The editor's kit output band and the add-ins'
// error boxes read a tool's words the same way.
namespace tooloutput {

// The text of one line of output. The kit speaks code page 932; a line that
// is valid UTF-8 but not code page 932 came from a tool that speaks UTF-8.
// Bytes that neither reads show as U+FFFD.
QString decodeLine(const QByteArray &bytes);

// The text of each line of one run of a tool, in one encoding decided from
// the run's bytes: the first line that is not plain ASCII decides, UTF-8 when
// it is valid UTF-8 and code page 932 otherwise. A UTF-8 tool's Japanese is
// often valid code page 932 too, which a guess per line would show as
// mojibake. A line the chosen encoding cannot read is read as decodeLine does.
class RunDecoder
{
public:
    QString decode(const QByteArray &line);

private:
    enum class Choice { Undecided, Cp932, Utf8 };
    Choice m_choice = Choice::Undecided;
};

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

// All of a tool's output at once, line by line as one run, joined by "\n".
QString decodeText(const QByteArray &bytes);

} // namespace tooloutput
