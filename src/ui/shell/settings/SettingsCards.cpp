/*
 * Builds the fixed table behind the settings page: cards in order, each with a title, an accent, a
 * column for either page width and its rows. A row pairs an id and a control kind with texts, and
 * a slider adds its range, default, unit and decimals. SettingsModel looks at the id to find the
 * value's source, while SettingsRowView looks at the kind to pick a control. Choices travel
 * between them as positions in a row's options, so the order of those options is part of the
 * meaning.
 */
#include "ui/shell/settings/SettingsCards.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "library/settings/TrimLevels.h"
#include "params/EngineSettings.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::shell {
namespace {

using enum SettingsRow::Id;
using enum SettingsRow::Kind;

constexpr settings::EngineSettings defaults;

// Keeps the order of the levels it is given, one text for each, so a position in the texts is also
// a position in the level array.
juce::StringArray levelTexts(std::span<const int> levelsDb)
{
    juce::StringArray texts;
    for (const int db : levelsDb)
        texts.add(core::utf8(edit::withMinusSign(std::to_string(db)) + " dB"));
    return texts;
}

// After the empty options, a slider row lists minimum, maximum, default, unit and decimals. These
// are display values: the stealth response is in dB here, while the engine record holds a gain
// that the model converts.
std::vector<SettingsRow> triggeringRows()
{
    return {
        {handSwitchingRow, choice, "Hand switching", "Alternate hands on the selected drum when hits arrive quickly", "", {"OFF", "ON"}},
        {handTimingRow, slider, "Hand timing", "Switch hands when hits arrive faster than this", "global.handtiming", {}, 0.0f, 1000.0f, defaults.handTimingMs, "ms", 0},
        {stealthResponseRow, slider, "Stealth response", "Level the replacement must fall to before the track returns", "global.stealth.level", {}, -60.0f, 0.0f, settings::kStealthResponseDefaultDb, "dB", 1},
        {stealthCrossfadeRow, slider, "Stealth crossfade", "Fade between the replacement and the track", "global.stealth.fade", {}, 0.1f, 45.0f, defaults.stealthFadeMs, "ms", 1},
    };
}

std::vector<SettingsRow> hiHatRows()
{
    // The default 14.141414 % becomes 0.01 + 14.141414 × 0.0099, about 0.15, in the model's
    // mapping. storeValue compares a slider's value with this number exactly to recognise the
    // default.
    return {
        {autoHhThresholdRow, slider, "Auto HH threshold", "Sensitivity of the automatic hi-hat tracking", "global.autohh.threshold", {}, 0.0f, 100.0f, 14.141414f, "%", 0},
        {autoHhChokeRow, slider, "Auto HH choke", "How quickly an open hi-hat is choked", "global.autohh.choke", {}, 0.0f, 100.0f, 100.0f, "%", 0},
    };
}

// The model stores the chosen position itself as the mode or group, so "RECEIVE" is 2 and group
// "C" is 2. Reordering the options would change what existing settings mean.
std::vector<SettingsRow> duckingRows()
{
    const juce::StringArray sendModes{"OFF", "SEND", "RECEIVE"};
    return {
        {autoDuckingRow, choice, "Auto ducking", "A receive instance ducks its track when a send instance triggers", "duck.mode", sendModes},
        {receivingRow, indicator, "Receiving", "Lit while a send instance in this group is ducking this one", "", {"RECEIVING"}},
        {duckingGroupRow, choice, "Ducking group", "Instances duck within their group", "duck.group", {"A", "B", "C", "D"}},
        {duckingLevelRow, slider, "Ducking level", "How far the track ducks", "duck.level", {}, -60.0f, 0.0f, defaults.duckLevelDb, "dB", 1},
        {bleedReductionRow, choice, "Bleed reduction", "A receive instance vetoes triggers when a send instance fires first", "bleed.mode", sendModes},
    };
}

std::vector<SettingsRow> resamplingRows()
{
    return {{qualityRow, choice, "Quality", "Interpolation used when PITCH or SPEED is off zero", "global.resamplerquality", {"BETTER", "BEST"}}};
}

std::vector<SettingsRow> controlRows()
{
    return {
        {knobModeRow, choice, "Knob mode", "How every knob follows the mouse", "", {"CIRCULAR", "LINEAR"}},
        {previewHitsRow, choice, "Preview hits", "Play a hit when you nudge or use the tab key", "", {"OFF", "ON"}},
    };
}

std::vector<SettingsRow> libraryRows()
{
    // Both threshold rows take their options from the arrays that applyChoice indexes with the
    // chosen position, so texts and levels cannot drift apart.
    return {
        {sampleLibraryRow, folderList, "Sample library", "Brontal uses the QUBs in every folder below. New QUBs go in the first.", "", {"+ ADD LOCATION"}},
        {autoTrimRow, choice, "Auto-trim samples on import", "", "", {"OFF", "ON"}},
        {autoTrimStartRow, choice, "Auto-trim start threshold", "", "", levelTexts(lib::trimStartLevelsDb)},
        {autoTrimEndRow, choice, "Auto-trim end threshold", "", "", levelTexts(lib::trimEndLevelsDb)},
    };
}

} // namespace

const std::vector<SettingsCard>& settingsCards()
{
    // Built on the first call and kept until the program ends, so callers may hold references to
    // cards and rows, as the row views do.
    static const std::vector<SettingsCard> cards{
        {"TRIGGERING", noAccentLane, 0, 0, triggeringRows()},
        {"HI-HAT", core::Lane::Hat, 0, 1, hiHatRows()},
        {"DUCKING & BLEED", core::Lane::Toms, 0, 2, duckingRows()},
        {"RESAMPLING", noAccentLane, 0, 1, resamplingRows()},
        {"CONTROLS", core::Lane::Ride, 1, 3, controlRows()},
        {"SAMPLE LIBRARY", core::Lane::Crash, 1, 4, libraryRows()},
    };
    return cards;
}

// Only the text is rounded: 14.141414 with 0 decimals reads "14 %", and the slider keeps the full
// number.
juce::String formatRowValue(const SettingsRow& row, double value)
{
    return core::utf8(edit::withMinusSign(edit::formatFixed(value, row.decimals))) + " " + row.unit;
}

} // namespace bt6::ui::shell
