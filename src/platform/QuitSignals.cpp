/*
 * Carries quit signals out of a signal handler into ordinary code through a non-blocking pipe: the
 * handler writes the number to one end and a message loop reads the other. The pipe and the flag
 * are globals because a handler is given nothing but the number.
 */
#include "platform/QuitSignals.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace bt6::platform {
namespace {

constexpr int watched[]{SIGINT, SIGTERM, SIGHUP};

int pipeEnds[2]{-1, -1};
std::atomic<bool> requested{false};

// Only async-signal-safe calls here.
void onQuitSignal(int number)
{
    // The flag is never cleared, so only the first signal reaches the pipe. A repeat raised here
    // stays blocked until the handler returns, and then the default action ends the process.
    if (requested.exchange(true)) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = write(pipeEnds[1], &byte, 1);
}

int install() noexcept
{
    // The pipe must exist before the handlers do, or an early signal would be written to
    // descriptor -1.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : watched)
        sigaction(number, &action, nullptr);
    return pipeEnds[0];
}

} // namespace

int watchQuitSignals() noexcept
{
    static const int descriptor = install();
    return descriptor;
}

int takeQuitSignal(int descriptor) noexcept
{
    int last = 0;
    unsigned char bytes[16];
    for (ssize_t count; (count = read(descriptor, bytes, sizeof bytes)) > 0;)
        last = bytes[count - 1];
    return last;
}

} // namespace bt6::platform
