/*
 * Tests whether a write survives sudden death, by forking a writer, killing it and inspecting what
 * it left.
 */
#include "support/KillLoop.h"

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace bt6::test {

namespace {

constexpr int longestWaitMicros = 40000;

} // namespace

int killLoop(int kills, const std::function<void(int round)>& write, const std::function<bool(int round)>& isWhole)
{
    std::mt19937 random(static_cast<unsigned>(kills));
    int torn = 0;
    for (int round = 0; round < kills; ++round) {
        const pid_t writer = fork();
        if (writer == 0) {
            // The child never leaves this loop, so it cannot return into the caller's test.
            for (;;)
                write(round);
        }
        usleep(static_cast<useconds_t>(random() % longestWaitMicros));
        kill(writer, SIGKILL);
        // Waits until the writer is gone, so isWhole looks at files that it no longer changes.
        waitpid(writer, nullptr, 0);
        torn += isWhole(round) ? 0 : 1;
    }
    return torn;
}

std::filesystem::path killFolder()
{
    const char* folder = std::getenv("BT6_KILL_FOLDER");
    return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

} // namespace bt6::test
