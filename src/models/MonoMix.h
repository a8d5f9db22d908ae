#pragma once

namespace bt6::kitsense {

/// The mean of a pair, made in `scratch`; the left channel itself when there is no right one.
inline const float* mixToMono(const float* left, const float* right, int count, float* scratch) noexcept
{
    if (right == nullptr)
        return left;
    for (int i = 0; i < count; ++i)
        scratch[i] = (left[i] + right[i]) * 0.5f;
    return scratch;
}

} // namespace bt6::kitsense
