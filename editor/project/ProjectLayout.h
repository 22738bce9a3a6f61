#pragma once

#include <QList>
#include <QString>

// Which scenario sources make up the project and in which order: the pages
// that the compiler header lists, found through the base header (DIR.HED).
namespace project {

struct PageFile
{
    int number = 0;   // the page's place in the compiler header, from 1; empty lines count
    QString entry;    // the file name as the header writes it
    QString path;     // absolute, found in the header's folder without regard to letter case
};

struct Layout
{
    QString compilerHeader;   // absolute path
    QList<PageFile> pages;    // the non-empty entries, in order
};

// Reads the base header's "#CANT" block and the compiler header it names;
// a compiler header given without a folder lies beside the base header.
// Throws Error when either cannot be read or the base header names none.
Layout readLayout(const QString &baseHeaderPath);

} // namespace project
