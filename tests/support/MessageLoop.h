#pragma once

#include <functional>

namespace bt6::test {

/// Runs JUCE's message loop until `done` holds, and says whether it came to hold.
/// The limit only ends a test that has already failed, so it is far beyond any honest wait.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 120'000);

/// Delivers the messages that are queued now.
void pumpPending();

} // namespace bt6::test
