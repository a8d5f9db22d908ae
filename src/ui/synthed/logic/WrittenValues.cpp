/*
 * Recovers the short decimals behind floats that took a rounding error in a parameter's normalised
 * range. withWrittenValues() visits the fields of a record and swaps in the six-digit decimal
 * where holdsAs() confirms it.
 */
#include "ui/synthed/logic/WrittenValues.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace bt6::ui::synthed::logic {
namespace {

/// The value with six significant digits.
float shortDecimal(float value)
{
    // A field read as 47.999996 prints as "48" and comes back as 48.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.6g", static_cast<double>(value));
    return std::strtof(text.data(), nullptr);
}

/// A value set reaches the parameter through its normalised range, once or, restored from a saved state, twice.
bool holdsAs(const juce::RangedAudioParameter& parameter, float held, float written)
{
    const auto trip = [&](float plain) { return parameter.convertFrom0to1(parameter.convertTo0to1(plain)); };
    // The comparison is exact: a decimal that the parameter would return as a neighbouring float
    // is refused.
    return held == trip(written) || held == trip(trip(written));
}

} // namespace

state::LaneSynthState withWrittenValues(const juce::AudioProcessorValueTreeState& tree, int lane,
                                        state::LaneSynthState read)
{
    state::LaneSynthState::forEachField(read, [&](std::string_view suffix, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, float>) {
            const auto* parameter = tree.getParameter(core::utf8(params::laneParamId(lane, suffix)));
            const float written = shortDecimal(field);
            // Without a parameter of that name the field stays as read.
            if (parameter != nullptr && written != field && holdsAs(*parameter, field, written))
                field = written;
        }
    });
    return read;
}

} // namespace bt6::ui::synthed::logic
