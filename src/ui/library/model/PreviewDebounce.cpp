#include "ui/library/model/PreviewDebounce.h"

#include "ui/library/model/ListPreview.h"

namespace bt6::ui::library {
namespace {

/// A keyboard step this soon after an automatic preview does not start another.
constexpr std::uint32_t stepDebounceMs = 140;
/// Nor does anything on the same entry this soon.
constexpr std::uint32_t sameEntryDebounceMs = 400;

} // namespace

bool PreviewDebounce::admit(std::uint8_t gesture, std::uint64_t key, std::uint32_t nowMs) noexcept
{
    if (lastValid) {
        const std::uint32_t elapsed = nowMs - lastAtMs;
        if (gesture == static_cast<std::uint8_t>(logic::ListPreviewGesture::Step) && elapsed < stepDebounceMs)
            return false;
        if (key == lastKey && elapsed < sameEntryDebounceMs)
            return false;
    }
    lastValid = true;
    lastAtMs = nowMs;
    lastKey = key;
    return true;
}

} // namespace bt6::ui::library
