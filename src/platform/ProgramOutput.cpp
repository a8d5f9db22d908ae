#include "platform/ProgramOutput.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bt6::platform {
namespace {

struct Pipe {
    int ends[2] = {-1, -1};

    ~Pipe()
    {
        for (const int end : ends)
            if (end >= 0)
                close(end);
    }

    void closeEnd(int which)
    {
        close(ends[which]);
        ends[which] = -1;
    }
};

void readAvailable(int from, std::string& into)
{
    char chunk[4096];
    for (ssize_t count; (count = read(from, chunk, sizeof chunk)) > 0;)
        into.append(chunk, static_cast<std::size_t>(count));
}

} // namespace

ProgramOutput runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments, int timeoutMs,
                                  const std::atomic<bool>* cancel, CollectedStreams streams)
{
    using namespace std::chrono;
    constexpr int pollMs = 5;

    ProgramOutput result;
    Pipe pipe;
    if (pipe2(pipe.ends, O_CLOEXEC) != 0)
        return result;

    std::vector<char*> words{const_cast<char*>(path.c_str())};
    for (const auto& argument : arguments)
        words.push_back(const_cast<char*>(argument.c_str()));
    words.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe.ends[1], STDOUT_FILENO);
    if (streams == CollectedStreams::OutputAndErrors)
        posix_spawn_file_actions_adddup2(&actions, pipe.ends[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    pipe.closeEnd(1);
    fcntl(pipe.ends[0], F_SETFL, O_NONBLOCK);

    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    for (const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
         steady_clock::now() < deadline && !cancelled();) {
        pollfd readable{pipe.ends[0], POLLIN, 0};
        poll(&readable, 1, pollMs);
        readAvailable(pipe.ends[0], result.output);
        int status = 0;
        if (const pid_t ended = waitpid(child, &status, WNOHANG); ended != 0) {
            readAvailable(pipe.ends[0], result.output);
            result.crashed = ended == child && WIFSIGNALED(status);
            result.signal = result.crashed ? WTERMSIG(status) : 0;
            result.exitStatus = ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.end = ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ProgramEnd::Succeeded
                                                                                         : ProgramEnd::Failed;
            return result;
        }
    }

    // As in `runProgram`: a process stuck in a driver may outlast even the kill.
    kill(child, SIGKILL);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    result.end = ProgramEnd::TimedOut;
    return result;
}

} // namespace bt6::platform
