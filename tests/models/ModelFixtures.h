#pragma once

#include "models/ModelError.h"
#include "support/Signals.h"
#include "weights/ModelSetWriter.h"

#include <chrono>
#include <functional>
#include <thread>

namespace bt6::test {

/// The number of the model error that `action` throws; 0 when it throws none.
int modelErrorOf(const std::function<void()>& action);

/// Runs one of the forward passes of tools/weights/python/reference.py.
weights::Tensor runReference(const std::string& network, const weights::Checkpoint& model, std::vector<int> inputShape,
                             const Signal& input, const std::string& settings = {});

/// Noise whose level jumps about, so that a network's state matters.
Signal restlessNoise(std::size_t length, std::uint32_t seed);

/// A small model set. Its frame network's class values all follow the level of its input, and its judges rate
/// everything as `rating`, with a pass threshold of 0.5.
weights::ModelSetDraft levelModelSet(double rating);

/// False when the condition does not come true within a minute.
template <class Condition>
bool eventually(const Condition& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

} // namespace bt6::test
