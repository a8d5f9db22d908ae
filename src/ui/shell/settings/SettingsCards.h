#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the settings page lists, and where.
namespace bt6::ui::shell {

struct SettingsRow {
    enum class Kind { choice, slider, indicator, folderList };
    enum class Id {
        handSwitchingRow,
        handTimingRow,
        stealthResponseRow,
        stealthCrossfadeRow,
        autoHhThresholdRow,
        autoHhChokeRow,
        autoDuckingRow,
        receivingRow,
        duckingGroupRow,
        duckingLevelRow,
        bleedReductionRow,
        qualityRow,
        knobModeRow,
        previewHitsRow,
        sampleLibraryRow,
        autoTrimRow,
        autoTrimStartRow,
        autoTrimEndRow,
    };

    Id id;
    Kind kind;
    juce::String label;
    juce::String hint = {};
    juce::String parameterId = {};  ///< What an undo step records; empty for a row that makes none.
    juce::StringArray options = {}; ///< The choices, the indicator's caption, or the folder list's button text.
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    juce::String unit = {};
    int decimals = 0;
};

struct SettingsCard {
    juce::String title;
    int accentLane;
    int narrowColumn; ///< Of two.
    int widestColumn; ///< Of five.
    std::vector<SettingsRow> rows;
};

const std::vector<SettingsCard>& settingsCards();

/// "−30.3 dB".
juce::String formatRowValue(const SettingsRow&, double value);

} // namespace bt6::ui::shell
