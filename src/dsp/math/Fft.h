#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace bt6::dsp {

/// A real FFT of power-of-two size. `forward` is unscaled and `inverse` divides by the size, so one undoes the other.
///
/// One thread at a time. Copies share the plan and have work buffers of their own.
class Fft {
public:
    using Bin = std::complex<float>;

    Fft() = default;
    explicit Fft(unsigned order) { init(order); }

    /// Not the audio thread. Prepares for 2^order points.
    void init(unsigned order);

    std::size_t size() const noexcept { return samples.size(); }
    std::size_t bins() const noexcept { return spectrum.size(); }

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
    std::span<float> timeBuffer() noexcept { return samples; }
    std::span<const float> timeBuffer() const noexcept { return samples; }
    std::span<Bin> frequencyBuffer() noexcept { return spectrum; }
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

    std::shared_ptr<const Plan> plan;
    std::vector<float> samples;
    std::vector<Bin> spectrum;
};

} // namespace bt6::dsp
