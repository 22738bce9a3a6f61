// vesk-compile: the open kit's compiler, started by the editor with the
// project's base header DIR.HED. It loads no Qt.
#include "Compiling.h"
#include "ToolFrame.h"

#include <climits>
#include <pthread.h>
#include <unistd.h>

namespace {

// The compiler follows nested blocks by recursion: it runs on a thread whose
// stack holds the deepest nesting it accepts.
constexpr std::size_t kStackSize = std::size_t(1) << 30;

struct Job
{
    int argc;
    char **argv;
    int status = 1;
};

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, length > 0 ? std::size_t(length) : 0);
    return exe.substr(0, exe.rfind('/'));
}

void *runJob(void *data)
{
    auto *job = static_cast<Job *>(data);
    job->status = toolframe::run(job->argc, job->argv, "基本ヘッダ(DIR.HED)",
                                 [](const std::string &baseHeader) { compiling::compile(baseHeader, ownFolder()); });
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    Job job{argc, argv};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, runJob, &job) != 0)
        runJob(&job);
    else
        pthread_join(thread, nullptr);
    return job.status;
}
