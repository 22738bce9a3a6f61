#pragma once

#include "PageSummary.h"
#include "TextMark.h"

#include <QList>
#include <QString>

// What is wrong at a place of a page, whoever found it: the editor's checks
// while the author types, or the compiler at the last build. The problems
// band lists them and F8 walks them, whatever produced them.
namespace project {

struct Finding
{
    using Severity = TextMark::Kind;

    Place place;      // the page's file, line from 1, column from 1 in code page 932 bytes
    QString page;     // as the compiler header lists it, or the file's name
    Severity severity = Severity::Error;
    QString message;

    friend bool operator==(const Finding &, const Finding &) = default;
};

using Findings = QList<Finding>;

} // namespace project
