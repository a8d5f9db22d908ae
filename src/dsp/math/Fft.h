#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace bt6::dsp {

/// A real FFT of power-of-two size. `forward` is unscaled and `inverse` divides by the size, so one undoes the other.
/// It may be prepared for a range of sizes, each with its own plan, in buffers that hold the largest; `resize` picks
/// one without allocating, and a size's results are the same to the bit whichever others were prepared.
///
/// One thread at a time. Copies share the plans and have work buffers of their own.
class Fft {
public:
    using Bin = std::complex<float>;

    Fft() = default;
    explicit Fft(unsigned order) { init(order); }

    /// Not the audio thread. Prepares for 2^order points.
    void init(unsigned order) { init(order, order); }
    /// Not the audio thread. Prepares for every power of two from 2^smallestOrder to 2^largestOrder points, and takes
    /// the largest.
    void init(unsigned smallestOrder, unsigned largestOrder);

    /// Takes a size that `init` prepared: the work buffers then hold that many samples and bins, the time buffer's
    /// contents staying where they were. Does not allocate.
    void resize(std::size_t points) noexcept;

    std::size_t size() const noexcept { return points; }
    std::size_t bins() const noexcept { return points / 2 + 1; }
    /// The sizes that `init` prepared.
    std::size_t smallestSize() const noexcept { return samples.size() >> (plans.empty() ? 0 : plans.size() - 1); }
    std::size_t largestSize() const noexcept { return samples.size(); }

    /// `size()` samples to `bins()` bins. Does not allocate.
    void forward(std::span<const float> in, std::span<Bin> out) noexcept;

    /// `bins()` bins to `size()` samples; the imaginary parts of the first and last bin are ignored. Does not allocate.
    void inverse(std::span<const Bin> in, std::span<float> out) noexcept;

    /// @name The work buffers, for callers that would otherwise copy into and out of them
    /// Fill `timeBuffer()`, `forwardInPlace()`, read `frequencyBuffer()`; or fill `frequencyBuffer()`,
    /// `inverseInPlace()`, read `timeBuffer()` times `inverseScale()`. The forward transform leaves the time buffer as
    /// it was, so a caller that writes only part of it need clear only what it wrote before; the inverse destroys the
    /// frequency buffer. The results are those of `forward` and `inverse` to the bit.
    /// @{
    std::span<float> timeBuffer() noexcept { return std::span(samples).first(size()); }
    std::span<const float> timeBuffer() const noexcept { return std::span(samples).first(size()); }
    std::span<Bin> frequencyBuffer() noexcept { return std::span(spectrum).first(bins()); }
    void forwardInPlace() noexcept;
    void inverseInPlace() noexcept;
    /// `inverseInPlace`, but the samples go to `out`, which holds at least `size()` and is no buffer of this
    /// transform: another transform's `frequencyBufferAsSamples()` whose spectrum has been used, say, so that this
    /// one's time buffer keeps its input.
    void inverseInto(std::span<float> out) noexcept;
    /// The frequency buffer's memory as `2 * bins()` samples, aligned as the time buffer is.
    std::span<float> frequencyBufferAsSamples() noexcept;
    std::span<const float> frequencyBufferAsSamples() const noexcept;
    float inverseScale() const noexcept { return 1.0f / static_cast<float>(size()); }
    /// @}

private:
    class Plan;

    /// One a size, smallest first.
    std::vector<std::shared_ptr<const Plan>> plans;
    const Plan* plan = nullptr;
    std::size_t points = 0;
    std::vector<float> samples;
    std::vector<Bin> spectrum;
};

} // namespace bt6::dsp
