#pragma once

#include <functional>

namespace bt6::test {

/// Makes the calling thread JUCE's message thread, once for the program. A test program without JUCE's GUI calls it
/// before it starts a thread that posts messages: JUCE makes its message manager on first use and does not guard that
/// against other threads, and posts that come before it are lost.
void startMessageThread();

/// Runs JUCE's message loop until `done` holds, and says whether it came to hold.
/// The limit only ends a test that has already failed, so it is far beyond any honest wait.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 120'000);

/// As `pumpUntil`, for work that shows how far it has come: the wait goes on while `progress` keeps moving, however
/// slow the machine, and gives up once the work has stood still for `stillLimitMs`.
bool pumpWhileAdvancing(const std::function<bool()>& done, const std::function<double()>& progress,
                        int stillLimitMs = 120'000);

/// Delivers the messages that are queued now.
void pumpPending();

} // namespace bt6::test
