#pragma once

#include <cstdint>

namespace bt6::ui::library {

/// Spaces out automatic previews: a keyboard step soon after the last one, or anything on the same entry soon after
/// it, starts none. Times are milliseconds of a clock that may wrap. Message thread.
class PreviewDebounce {
public:
    /// Whether a preview by the gesture (a `logic::ListPreviewGesture` value) of the entry under the key may start at
    /// `nowMs`; records it when it may.
    bool admit(std::uint8_t gesture, std::uint64_t key, std::uint32_t nowMs) noexcept;

private:
    bool lastValid = false;
    std::uint32_t lastAtMs = 0;
    std::uint64_t lastKey = ~std::uint64_t{0};
};

} // namespace bt6::ui::library
