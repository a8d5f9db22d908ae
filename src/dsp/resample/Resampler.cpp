/*
 * Filters a stream by sliding a row of coefficients over a stored stretch of input, one row
 * position per output. Input is appended to the history, the outputs whose taps it now covers are
 * rendered, and the history is trimmed to what the next output reads. Input and output indices
 * count from the stream's start, and historyStart ties them to the vector. The coefficient tables
 * are immutable and shared between instances through a locked cache.
 */
#include "dsp/resample/Resampler.h"

#include "dsp/resample/WindowedSinc.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

namespace bt6::dsp {

namespace {

constexpr int baseTaps = 64;
constexpr int maxTaps = 512;
constexpr int maxExactPhases = 8192;
constexpr int interpolatedPhases = 1024;
constexpr int batchSize = 4;

KernelTable buildKernelTable(int from, int to, int taps, bool exact)
{
    const int phases = exact ? to : interpolatedPhases;
    // The extra row stands for a fraction of exactly 1, so that renderOne can blend row 1023 with
    // a following row.
    const std::size_t rows = exact ? phases : phases + 1;
    // Down-sampling narrows the band to what the output rate can carry: 2 to 1 gives 0.5.
    const double cutoff = to < from ? static_cast<double>(to) / from : 1.0;

    KernelTable table(rows * taps);
    for (std::size_t row = 0; row < rows; ++row)
        sincRow(std::span(table).subspan(row * taps, taps), taps / 2, cutoff, static_cast<double>(row) / phases);
    return table;
}

int reduced(int rate, int otherRate) noexcept
{
    rate = std::max(rate, 1);
    return rate / std::gcd(rate, std::max(otherRate, 1));
}

} // namespace

int resampleTapCount(int fromRate, int toRate) noexcept
{
    if (toRate <= 0 || toRate >= fromRate)
        return baseTaps;
    // Rounded up, then made even so that half the taps fall on either side: 44100 to 32000 gives
    // 88.2, then 89, then 90. The product is 64-bit because 64 times a rate can overflow an int.
    const std::int64_t taps = (std::int64_t{baseTaps} * fromRate + toRate - 1) / toRate;
    return static_cast<int>(std::min<std::int64_t>(taps + taps % 2, maxTaps));
}

std::shared_ptr<const KernelTable> kernelTableFor(int from, int to, int taps, bool exact)
{
    static std::mutex cacheMutex;
    static std::map<std::tuple<int, int, int, bool>, std::shared_ptr<const KernelTable>> cache;

    const std::tuple key{from, to, taps, exact};
    {
        const std::scoped_lock lock(cacheMutex);
        if (const auto found = cache.find(key); found != cache.end())
            return found->second;
    }
    // A large table takes long to build, and threads that want another one should not wait for it.
    auto table = std::make_shared<const KernelTable>(buildKernelTable(from, to, taps, exact));
    const std::scoped_lock lock(cacheMutex);
    // If another thread stored the same key meanwhile, its table is kept and returned, and this
    // one is discarded.
    return cache.try_emplace(key, std::move(table)).first->second;
}

Resampler::Resampler(int fromRate, int toRate, int tapCount)
    : taps(tapCount), half(tapCount / 2), from(reduced(fromRate, toRate)), to(reduced(toRate, fromRate)),
      exact(to <= maxExactPhases)
{
    // At equal rates the table stays null; process copies the input and never reaches the render
    // methods.
    if (!isIdentity())
        table = kernelTableFor(from, to, taps, exact);
}

void Resampler::prime(std::span<const float> precedingInput)
{
    history.assign(precedingInput.begin(), precedingInput.end());
    // The preceding samples take the indices below 0, so that the first input still has index 0.
    historyStart = -std::ssize(history);
}

void Resampler::process(std::span<const float> input, std::vector<float>& output)
{
    started = true;
    if (isIdentity()) {
        output.insert(output.end(), input.begin(), input.end());
        return;
    }
    history.insert(history.end(), input.begin(), input.end());
    inputCount += std::ssize(input);
    // An output's last tap lies half a filter after its whole input position, so just the outputs
    // before this index have all their input.
    render(output, outputsBefore(inputCount - half));
    trimHistory();
}

std::vector<float> Resampler::process(std::span<const float> input)
{
    std::vector<float> output;
    process(input, output);
    return output;
}

void Resampler::flush(std::vector<float>& output)
{
    // Taps past the last input now count as silence. At equal rates inputCount is still 0, so
    // nothing is appended.
    render(output, outputsBefore(inputCount));
}

std::int64_t Resampler::outputsBefore(std::int64_t inputIndex) const noexcept
{
    // The quotient is rounded up because output 0 lies at input 0: at 160 to 147, 100 inputs give
    // 91.875, so outputs 0 to 91 lie before input 100.
    return inputIndex > 0 ? (inputIndex * to + from - 1) / from : 0;
}

std::int64_t Resampler::windowOffset(std::int64_t output) const noexcept
{
    // With 64 taps and an unprimed history, output 0 starts at -31. The division truncates, and
    // the remainder is the phase that the renderers use.
    return output * from / to - half + 1 - historyStart;
}

void Resampler::render(std::vector<float>& output, std::int64_t end)
{
    if (end <= outputIndex)
        return;
    output.resize(output.size() + (end - outputIndex));

    for (auto rest = std::span(output).last(end - outputIndex); !rest.empty();) {
        // renderFour has no bounds checks, so all four windows must lie within the history.
        // Offsets never fall from one output to the next, so testing the first and the last is
        // enough.
        const bool batch = exact && rest.size() >= batchSize && windowOffset(outputIndex) >= 0 &&
                           windowOffset(outputIndex + batchSize - 1) + taps <= std::ssize(history);
        if (batch)
            renderFour(rest);
        else
            rest.front() = renderOne(outputIndex);

        const int done = batch ? batchSize : 1;
        outputIndex += done;
        rest = rest.subspan(done);
    }
}

// Each sum is added up in the same order as in renderOne; running four side by side hides the adder's latency.
void Resampler::renderFour(std::span<float> output) const noexcept
{
    std::array<const float*, batchSize> windows;
    std::array<const double*, batchSize> rows;
    for (int i = 0; i < batchSize; ++i) {
        windows[i] = history.data() + windowOffset(outputIndex + i);
        rows[i] = table->data() + (outputIndex + i) * from % to * taps;
    }

    std::array<double, batchSize> sums{};
    for (int tap = 0; tap < taps; ++tap) {
#pragma GCC unroll 4
        for (int i = 0; i < batchSize; ++i)
            sums[i] += windows[i][tap] * rows[i][tap];
    }
    std::ranges::transform(sums, output.begin(), [](double sum) { return static_cast<float>(sum); });
}

float Resampler::renderOne(std::int64_t output) const noexcept
{
    const std::int64_t offset = windowOffset(output);
    // Taps outside the history are left out, which equals reading silence there. If none overlap,
    // the sum stays 0.
    const std::int64_t firstTap = std::max<std::int64_t>(0, -offset);
    const std::int64_t endTap = std::min<std::int64_t>(taps, std::ssize(history) - offset);
    const std::int64_t phase = output * from % to;

    double sum = 0.0;
    if (exact) {
        const double* row = table->data() + phase * taps;
        for (auto tap = firstTap; tap < endTap; ++tap)
            sum += history[offset + tap] * row[tap];
    } else {
        // For 10000 phases, phase 5 falls at 0.512, so each coefficient lies 0.512 of the way from
        // row 0 to row 1.
        const double position = static_cast<double>(phase) / to * interpolatedPhases;
        const int rowIndex = static_cast<int>(position);
        const double weight = position - rowIndex;
        const double* row = table->data() + rowIndex * taps;
        for (auto tap = firstTap; tap < endTap; ++tap)
            sum += history[offset + tap] * (row[tap] + (row[taps + tap] - row[tap]) * weight);
    }
    return static_cast<float>(sum);
}

void Resampler::trimHistory()
{
    const std::int64_t spent = windowOffset(outputIndex);
    // The offset is negative while the filter still reaches before the history, and past its end
    // when a long step skips input that has yet to arrive. Neither can be erased, so trimming
    // waits for a later call.
    if (spent > 0 && spent <= std::ssize(history)) {
        history.erase(history.begin(), history.begin() + spent);
        historyStart += spent;
    }
}

std::vector<float> resampleBuffer(std::span<const float> input, int fromRate, int toRate, int taps)
{
    Resampler resampler(fromRate, toRate, taps);
    auto output = resampler.process(input);
    resampler.flush(output);
    return output;
}

std::vector<float> resampleBuffer(std::span<const float> input, int fromRate, int toRate)
{
    return resampleBuffer(input, fromRate, toRate, resampleTapCount(fromRate, toRate));
}

} // namespace bt6::dsp
