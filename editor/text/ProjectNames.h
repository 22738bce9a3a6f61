#pragma once

#include <QStringList>

#include <optional>

// What completion offers of the project beyond the document being typed in:
// the functions its pages define (with their parameters, for the call tip)
// and the pages its compiler header lists. The main window hands one to each
// document.
class ProjectNames
{
public:
    virtual ~ProjectNames() = default;
    virtual QStringList functionNames() const = 0;
    // The parameters of the function as its definition names them, in
    // order; nullopt when no page defines it.
    virtual std::optional<QStringList> functionParameters(const QString &name) const = 0;
    virtual QStringList pageNames() const = 0;
};
