#include "KitOutput.h"

#include <QRegularExpression>

#include <algorithm>

namespace kitoutput {

std::optional<PlaceInLine> placeIn(const QString &line)
{
    // One file part for all five forms, so that the form whose file name
    // ends first wins.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\S.*?)(?: line (\d+) column (\d+)|\((\d+)(?:,\s*(\d+))?\)|:(\d+)(?::(\d+))?):)"));
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^\d+$)"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // Groups 2 and 3, 4 and 5, 6 and 7: line and column of each form.
    PlaceInLine found;
    found.place.file = match.captured(1);
    for (int group = 2; group <= 6; group += 2) {
        if (match.capturedStart(group) < 0)
            continue;
        found.place.line = std::max(1, match.captured(group).toInt());
        found.place.column = match.captured(group + 1).toInt();
        break;
    }
    found.start = int(match.capturedStart(1));
    // A word before the place, as in "Error: /a/start.adv(4): …", is no part
    // of the file's name.
    if (const qsizetype said = found.place.file.lastIndexOf(QStringLiteral(": ")); said >= 0) {
        found.place.file = found.place.file.mid(said + 2).trimmed();
        found.start = int(match.capturedEnd(1) - found.place.file.size());
    }
    // A time of day ("12:30:45", "Gtk-WARNING **: 21:54:06.143") is no place.
    if (found.place.file.isEmpty() || digitsOnly.match(found.place.file).hasMatch())
        return std::nullopt;
    found.length = int(match.capturedEnd(0) - 1 - found.start);
    return found;
}

Severity severityOf(const QString &line)
{
    // The compiler's "FILE line N column M: Warning: …" is a warning
    // whatever its text goes on to say.
    static const QRegularExpression warningAfterPlace(QStringLiteral(R"(^:?\s*(warning|警告))"),
                                                      QRegularExpression::CaseInsensitiveOption);
    if (const std::optional<PlaceInLine> place = placeIn(line);
        place && warningAfterPlace.match(line.mid(place->start + place->length)).hasMatch())
        return Severity::Warning;
    static const QRegularExpression error(QStringLiteral(R"(\berror\b|エラー)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warning(QStringLiteral(R"(\bwarning\b|警告)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (error.match(line).hasMatch())
        return Severity::Error;
    if (warning.match(line).hasMatch())
        return Severity::Warning;
    return Severity::None;
}

std::optional<Message> messageIn(const QString &line)
{
    const std::optional<PlaceInLine> found = placeIn(line);
    if (!found)
        return std::nullopt;
    QString text = line.mid(found->start + found->length);
    if (text.startsWith(u':'))
        text.remove(0, 1);
    return Message{found->place, severityOf(line) == Severity::Warning ? Severity::Warning : Severity::Error,
                   text.trimmed()};
}

} // namespace kitoutput
