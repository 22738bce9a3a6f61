#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The frame of a kit tool, in standard C++ so that a tool may load no Qt:
// exactly one argument (or two), the job run on it, and any failure told on standard
// error (in Japanese, naming the file) with exit status 1. A wrong argument
// count gives a usage line and status 2. Texts are UTF-8.
namespace toolframe {

// What a job throws to fail with its text.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string &text) : std::runtime_error(text) {}
};

int run(int argc, char **argv, const std::string &usage, const std::function<void(const std::string &)> &job);
// The same for a tool of two arguments.
int runOnTwo(int argc, char **argv, const std::string &usage,
             const std::function<void(const std::string &, const std::string &)> &job);

// A line on standard error, after the tool's name, as the failures are told.
// Bytes that are no UTF-8 show as \xNN.
void tell(const std::string &text);

} // namespace toolframe
