#pragma once

#include <QString>

#include <functional>

// The frame of a kit tool: exactly one argument, the job run on it, and any
// failure told on standard error (in Japanese, naming the file) with exit
// status 1. A wrong argument count gives a usage line and status 2.
int runTool(int argc, char **argv, const QString &usage, const std::function<void(const QString &)> &job);

// A line on standard error, after the tool's name, as the failures are told.
void tell(const QString &text);
