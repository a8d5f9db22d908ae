/*
 * Translates between the positions and slider values that the settings rows show and the places
 * where they are stored. Reads go through choice and sliderValue, which fetch from the source
 * again at each call. Writes to the engine copy the whole record, change one field and hand the
 * record back; auto-trim edits work the same way on their own settings. A choice opens and closes
 * its own undo gesture, whereas a slider's caller must put beginGesture and endGesture around its
 * run of values.
 */
#include "ui/shell/settings/SettingsModel.h"

#include "dsp/math/Decibels.h"
#include "library/settings/TrimLevels.h"
#include "ui/widgets/sliders/B6Knob.h"

namespace bt6::ui::shell {
namespace {

using enum SettingsRow::Id;
using settings::EngineSettings;

/// The automatic hi-hat threshold runs from here to 1, and is shown as 0 to 100 %.
constexpr float lowestHhThreshold = 0.01f;
// One shown percent is 0.99 / 100 = 0.0099 of threshold, so 50 % is 0.01 + 50 × 0.0099 = 0.505.
constexpr float hhThresholdPerPercent = (1.0f - lowestHhThreshold) / 100.0f;

// The inverse of storeValue; a slider row needs a case in both. The choke runs backwards: an
// engine value of 0.25 is shown as (1 - 0.25) × 100 = 75 %.
float shownValue(const SettingsRow& row, const EngineSettings& engine)
{
    switch (row.id) {
    case handTimingRow: return engine.handTimingMs;
    case stealthResponseRow: return dsp::gainToDb(engine.stealthLevel, row.minimum);
    case stealthCrossfadeRow: return engine.stealthFadeMs;
    case autoHhThresholdRow: return (engine.autoHhThreshold - lowestHhThreshold) / hhThresholdPerPercent;
    case autoHhChokeRow: return (1.0f - engine.autoHhChoke) * 100.0f;
    case duckingLevelRow: return engine.duckLevelDb;
    default: return row.defaultValue;
    }
}

// Changes just the field that belongs to the row and leaves the record alone for an id without a
// case. The exact float comparison is deliberate, since a reset puts the row's own default number
// on the slider.
void storeValue(const SettingsRow& row, float value, EngineSettings& engine)
{
    // A slider on its default stores the default itself, not what is left of it after two conversions.
    const bool onDefault = value == row.defaultValue;
    const EngineSettings defaults;

    switch (row.id) {
    case handTimingRow: engine.handTimingMs = value; break;
    case stealthResponseRow: engine.stealthLevel = onDefault ? defaults.stealthLevel : dsp::dbToGain(value); break;
    case stealthCrossfadeRow: engine.stealthFadeMs = value; break;
    case autoHhThresholdRow:
        engine.autoHhThreshold = onDefault ? defaults.autoHhThreshold : lowestHhThreshold + value * hhThresholdPerPercent;
        break;
    case autoHhChokeRow: engine.autoHhChoke = 1.0f - value / 100.0f; break;
    case duckingLevelRow: engine.duckLevelDb = value; break;
    default: break;
    }
}

} // namespace

SettingsModel::SettingsModel(SettingsHooks given) : hooks(std::move(given))
{
    // Tests the member, because `given` has already been moved from. The member hooks is declared
    // before paramUndo and is therefore ready here.
    if (hooks.apvts != nullptr && hooks.undoHost != nullptr)
        paramUndo.emplace(*hooks.apvts, hooks.undoHost);
}

EngineSettings SettingsModel::engine() const
{
    return hooks.engineSettings ? hooks.engineSettings() : EngineSettings();
}

void SettingsModel::editEngine(const std::function<void(EngineSettings&)>& edit)
{
    // Both hooks are needed: without the reader, engine() would supply defaults, and writing those
    // back would overwrite every other setting.
    if (!hooks.engineSettings || !hooks.setEngineSettings)
        return;

    auto record = engine();
    edit(record);
    hooks.setEngineSettings(record);
    // Runs after the write, so a listener that reads the settings again finds the new record.
    if (hooks.afterChange)
        hooks.afterChange();
}

lib::trim::AutoTrim SettingsModel::autoTrim() const
{
    return hooks.viewState != nullptr ? hooks.viewState->autoTrim() : lib::trim::autoTrimSettings();
}

// Reads and writes by the same route, either the view state or the process-wide settings, so
// fields that the edit leaves alone keep their values.
void SettingsModel::editAutoTrim(const std::function<void(lib::trim::AutoTrim&)>& edit)
{
    auto trim = autoTrim();
    edit(trim);
    if (hooks.viewState != nullptr)
        hooks.viewState->setAutoTrim(trim);
    else
        lib::trim::setAutoTrimSettings(trim);
}

int SettingsModel::choice(const SettingsRow& row) const
{
    const auto* preferences = hooks.viewState;
    // Brings a stored position outside the list to its nearest end: group 7 among four options
    // gives 3. The row must have at least one option, or the upper bound would fall below the
    // lower.
    const auto nearestOption = [&](int index) { return std::clamp(index, 0, row.options.size() - 1); };

    switch (row.id) {
    // Booleans become positions here, false 0 and true 1, matching "OFF" and "ON". Without a hook
    // the row reads "ON", and isEnabled greys it out.
    case handSwitchingRow: return !hooks.handSwitching || hooks.handSwitching();
    case autoDuckingRow: return engine().duckMode;
    case duckingGroupRow: return nearestOption(engine().duckGroup);
    case bleedReductionRow: return engine().bleedMode;
    case qualityRow: return nearestOption(engine().resamplerQuality);
    case knobModeRow:
        return (preferences != nullptr ? preferences->knobMode() : widgets::B6Knob::currentKnobMode()) ==
               lib::KnobMode::Linear;
    case previewHitsRow: return preferences == nullptr || preferences->previewHits();
    case autoTrimRow: return autoTrim().enabled;
    // The stored level need not be one of those offered, so the nearest is shown; the stored value
    // changes only when the user picks.
    case autoTrimStartRow: return lib::nearestTrimLevel(lib::trimStartLevelsDb, autoTrim().thresholds.startDb);
    case autoTrimEndRow: return lib::nearestTrimLevel(lib::trimEndLevelsDb, autoTrim().thresholds.endDb);
    default: return 0;
    }
}

// The change has to happen between the two gesture calls to become part of the undo step. A
// position of -1, which a list gives when nothing is selected, is clamped to 0.
void SettingsModel::setChoice(const SettingsRow& row, int index)
{
    beginGesture(row);
    applyChoice(row.id, std::clamp(index, 0, row.options.size() - 1));
    endGesture(row);
}

// Expects a position already clamped by setChoice, as it indexes the trim level arrays directly.
void SettingsModel::applyChoice(SettingsRow::Id id, int index)
{
    const bool on = index == 1;
    const auto position = static_cast<std::size_t>(index);

    switch (id) {
    case handSwitchingRow: return juce::NullCheckedInvocation::invoke(hooks.setHandSwitching, on);
    case autoDuckingRow: return editEngine([=](auto& record) { record.duckMode = index; });
    case duckingGroupRow: return editEngine([=](auto& record) { record.duckGroup = index; });
    case bleedReductionRow: return editEngine([=](auto& record) { record.bleedMode = index; });
    case qualityRow: return editEngine([=](auto& record) { record.resamplerQuality = index; });
    case autoTrimRow: return editAutoTrim([=](auto& trim) { trim.enabled = on; });
    case autoTrimStartRow:
        return editAutoTrim([=](auto& trim) { trim.thresholds.startDb = lib::trimStartLevelsDb[position]; });
    case autoTrimEndRow:
        return editAutoTrim([=](auto& trim) { trim.thresholds.endDb = lib::trimEndLevelsDb[position]; });
    case knobModeRow:
        widgets::B6Knob::setKnobMode(index == 0 ? lib::KnobMode::Circular : lib::KnobMode::Linear);
        // The knobs switch first, then the mode now in force is saved, so the preference records
        // what the knobs use.
        if (hooks.viewState != nullptr)
            hooks.viewState->setKnobMode(widgets::B6Knob::currentKnobMode());
        return;
    case previewHitsRow:
        if (hooks.viewState != nullptr)
            hooks.viewState->setPreviewHits(on);
        return;
    default: return;
    }
}

// An engine value beyond the slider's ends is shown at the end, for example -72 dB as -60 on the
// ducking level; reading does not write it back.
float SettingsModel::sliderValue(const SettingsRow& row) const
{
    return std::clamp(shownValue(row, engine()), row.minimum, row.maximum);
}

void SettingsModel::setSliderValue(const SettingsRow& row, float value)
{
    editEngine([&](EngineSettings& record) { storeValue(row, value, record); });
}

void SettingsModel::beginGesture(const SettingsRow& row)
{
    if (paramUndo)
        paramUndo->begin({row.parameterId});
}

void SettingsModel::endGesture(const SettingsRow& row)
{
    if (paramUndo)
        paramUndo->commit(row.label);
}

// The thresholds follow the auto-trim switch, so a change of that switch must be followed by a
// refresh of their rows.
bool SettingsModel::isEnabled(const SettingsRow& row) const
{
    if (row.id == handSwitchingRow)
        return hooks.handSwitching && hooks.setHandSwitching;
    return (row.id != autoTrimStartRow && row.id != autoTrimEndRow) || autoTrim().enabled;
}

} // namespace bt6::ui::shell
