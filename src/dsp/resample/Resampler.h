#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bt6::dsp {

/// The filter length for a rate pair: 64, and longer in proportion when down-sampling, up to 512.
int resampleTapCount(int fromRate, int toRate) noexcept;

/// Rows of `taps` coefficients, one row for each fractional phase.
using KernelTable = std::vector<double>;

/// The table for a reduced rate pair, built on first use and shared by the whole process. An exact table has a row
/// for each of the `to` phases, any other has 1025 rows to interpolate between. Takes a lock.
std::shared_ptr<const KernelTable> kernelTableFor(int from, int to, int taps, bool exact);

/// Converts one channel between two integer rates with a windowed-sinc filter.
///
/// Output k lies at input position k * from / to, so there is no delay to make up for; a stream merely holds back
/// the outputs whose filter still reaches past the input. One thread at a time, and not the audio thread.
class Resampler {
public:
    /// Rates below 1 count as 1.
    Resampler(int fromRate, int toRate, int taps);

    /// Before the first input: gives the samples that precede it, which otherwise count as silence.
    void prime(std::span<const float> precedingInput);

    /// Takes the next input and appends every output that it completes.
    void process(std::span<const float> input, std::vector<float>& output);
    std::vector<float> process(std::span<const float> input);

    /// Ends the stream: appends the outputs held back, for a total of ceil(inputs * to / from).
    void flush(std::vector<float>& output);

    bool isIdentity() const noexcept { return from == to; }

private:
    /// How many outputs lie before the input of this index.
    std::int64_t outputsBefore(std::int64_t inputIndex) const noexcept;
    /// Where the first tap of an output lies, counted from the start of the history.
    std::int64_t windowOffset(std::int64_t output) const noexcept;

    void render(std::vector<float>& output, std::int64_t end);
    void renderFour(std::span<float> output) const noexcept;
    float renderOne(std::int64_t output) const noexcept;
    void trimHistory();

    int taps;
    int half;
    int from;
    int to;
    bool exact;
    bool started = false;
    std::shared_ptr<const KernelTable> table;
    std::vector<float> history;
    std::int64_t historyStart = 0;
    std::int64_t inputCount = 0;
    std::int64_t outputIndex = 0;
};

/// Converts a whole buffer: ceil(size * to / from) samples, or a plain copy when the rates are equal.
std::vector<float> resampleBuffer(std::span<const float> input, int fromRate, int toRate, int taps);

/// The same with the filter length of `resampleTapCount`.
std::vector<float> resampleBuffer(std::span<const float> input, int fromRate, int toRate);

} // namespace bt6::dsp
