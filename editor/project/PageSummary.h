#pragma once

#include "TextMark.h"

#include <QList>
#include <QString>

#include <algorithm>

// What the outline shows of one page, and where a click on it leads.
namespace project {

// A place in a scenario: line from 1, column from 1 in code page 932 bytes.
struct Place
{
    QString path;
    int line = 1;
    int column = 1;

    friend bool operator==(const Place &, const Place &) = default;
};

struct Definition
{
    enum class Kind { Label, Function };
    Kind kind;
    QString name;
    int line = 1;
    int column = 1;

    friend bool operator==(const Definition &, const Definition &) = default;
};

struct PageSummary
{
    int number = 0;           // place in the compiler header; 0 for a document outside a project
    QString title;            // the header's entry, or the document's caption
    QString path;
    QString problem;          // why the page could not be read, "" when it was
    QList<Definition> definitions;   // in the order of the text
    QList<TextMark> marks;    // the checks' findings, in the order of the text

    friend bool operator==(const PageSummary &, const PageSummary &) = default;

    int count(TextMark::Kind kind) const
    {
        return int(std::count_if(marks.begin(), marks.end(), [kind](const TextMark &m) { return m.kind == kind; }));
    }
};

} // namespace project
