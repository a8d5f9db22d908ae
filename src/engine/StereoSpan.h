#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace bt6::engine {

/// A view of two channels of equal length. An empty one stands for a signal that is absent.
template <typename Sample>
struct BasicStereoSpan {
    std::span<Sample> left;
    std::span<Sample> right;

    BasicStereoSpan() = default;
    BasicStereoSpan(std::span<Sample> leftChannel, std::span<Sample> rightChannel) noexcept
        : left(leftChannel), right(rightChannel)
    {}
    BasicStereoSpan(Sample* leftChannel, Sample* rightChannel, int count) noexcept
        : left(leftChannel, static_cast<std::size_t>(count)), right(rightChannel, static_cast<std::size_t>(count))
    {}
    template <typename Other>
    BasicStereoSpan(BasicStereoSpan<Other> other) noexcept : left(other.left), right(other.right)
    {}

    std::size_t size() const noexcept { return left.size(); }
    int frames() const noexcept { return static_cast<int>(left.size()); }
    bool empty() const noexcept { return left.empty(); }

    /// Absent unless the view holds all of these frames.
    BasicStereoSpan slice(int offset, int count) const noexcept
    {
        if (offset + count > frames())
            return {};
        return {left.data() + offset, right.data() + offset, count};
    }

    void clear() const noexcept
    {
        std::ranges::fill(left, 0.0f);
        std::ranges::fill(right, 0.0f);
    }

    void copyFrom(BasicStereoSpan<const float> source) const noexcept
    {
        // Iterator pairs, which the library turns into one memmove; GCC compiles the ranges form as a loop.
        const auto count = static_cast<std::ptrdiff_t>(size());
        if (source.left.data() != left.data())
            std::copy(source.left.begin(), source.left.begin() + count, left.begin());
        if (source.right.data() != right.data())
            std::copy(source.right.begin(), source.right.begin() + count, right.begin());
    }

    void add(BasicStereoSpan<const float> source) const noexcept
    {
        for (std::size_t i = 0; i < size(); ++i) {
            left[i] += source.left[i];
            right[i] += source.right[i];
        }
    }

    /// Multiplies frame i by `gainAt(i)`, which is asked once for each frame, in order.
    template <typename Gain>
    void scale(Gain&& gainAt) const noexcept
    {
        for (std::size_t i = 0; i < size(); ++i) {
            const float gain = gainAt(i);
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    /// Frame i becomes `(1 - w) * this + w * gain * other`, with w = `weightAt(i)`.
    template <typename Weight>
    void crossfadeTo(BasicStereoSpan<const float> other, float gain, Weight&& weightAt) const noexcept
    {
        for (std::size_t i = 0; i < size(); ++i) {
            const float weight = weightAt(i);
            left[i] = (1.0f - weight) * left[i] + weight * gain * other.left[i];
            right[i] = (1.0f - weight) * right[i] + weight * gain * other.right[i];
        }
    }
};

using StereoSpan = BasicStereoSpan<float>;
using ConstStereoSpan = BasicStereoSpan<const float>;

/// Working storage for a stereo block.
class StereoBuffer {
public:
    /// Not the audio thread. Leaves the buffer silent.
    void resize(int frames)
    {
        left.assign(static_cast<std::size_t>(frames), 0.0f);
        right = left;
    }

    StereoSpan first(int frames) noexcept { return {left.data(), right.data(), frames}; }
    ConstStereoSpan first(int frames) const noexcept { return {left.data(), right.data(), frames}; }

private:
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace bt6::engine
