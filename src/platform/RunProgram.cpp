#include "platform/RunProgram.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bt6::platform {

ProgramEnd runProgram(const std::string& path, const std::string& argument, int timeoutMs)
{
    using namespace std::chrono;
    constexpr milliseconds pollInterval{2};

    char* const words[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, words, environ) != 0)
        return ProgramEnd::NotStarted;

    for (const auto deadline = steady_clock::now() + milliseconds(timeoutMs); steady_clock::now() < deadline;) {
        int status = 0;
        if (const pid_t ended = waitpid(child, &status, WNOHANG); ended != 0)
            return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ProgramEnd::Succeeded
                                                                                   : ProgramEnd::Failed;
        std::this_thread::sleep_for(pollInterval);
    }

    // A process that is stuck in a driver may outlast even this, so nobody waits for it but a thread of its own.
    kill(child, SIGKILL);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return ProgramEnd::TimedOut;
}

} // namespace bt6::platform
