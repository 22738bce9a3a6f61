#pragma once

#include <QStringList>

// What completion offers of the project beyond the document being typed in:
// the functions its pages define and the pages its compiler header lists.
// The main window hands one to each document.
class ProjectNames
{
public:
    virtual ~ProjectNames() = default;
    virtual QStringList functionNames() const = 0;
    virtual QStringList pageNames() const = 0;
};
