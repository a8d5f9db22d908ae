#pragma once

#include "ui/widgets/undo/GestureValues.h"
#include "ui/widgets/undo/UndoHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <string_view>

namespace bt6::ui::shell {

/// The on/off switch of the section that holds the parameter, or empty. Applied again, it walks outwards:
/// "kick.synth.morphhue", "kick.synth.morphon", "kick.synth.on".
std::string enclosingSwitchId(std::string_view id);

/// Sets a normalised value as one complete host gesture.
void setAsGesture(juce::AudioProcessorParameter&, float normalised);

/// Records each gesture of a page as one named undo step. Between `begin` and `commit` the controls change the
/// parameters live. Moving a value inside a switched-off section switches the section on, and an all-lanes gesture
/// moves the other five lanes too; both belong to the step. Ids without a parameter are skipped. Message thread.
class ParamUndo {
public:
    /// From a state key to the same value's keys on the other lanes.
    using StateLinks = std::function<std::vector<int>(int key)>;

    explicit ParamUndo(juce::AudioProcessorValueTreeState&, UndoHost* = nullptr);

    /// Replaces any earlier gesture.
    void begin(const juce::StringArray& ids);

    /// After each live change: switches on the sections around the parameters that moved off their default.
    void refreshChanged();

    /// Mirrors the gesture onto the other lanes, or takes the mirroring back.
    void syncSiblings(bool allLanes);

    /// Records nothing when every value ends where it began.
    void commit(const juce::String& stepName, bool allLanes = false);

    /// A whole gesture around `change`.
    void record(const juce::StringArray& ids, const juce::String& stepName, const std::function<void()>& change);

    /// A whole gesture that sets one parameter to a value in its own unit.
    void recordValue(const juce::String& id, const juce::String& stepName, float value);

    /// After `begin`: adds values that have no parameter behind them, addressed by keys of the caller's choosing.
    void beginState(std::function<float(int)> getState, std::function<void(int, float)> setState,
                    const std::vector<int>& keys, StateLinks);
    void syncStateSiblings(bool allLanes);

    /// Ends both parts as one step. The state part covers all lanes exactly when `links` is given.
    void commitWithState(const juce::String& stepName, bool allLanes, const StateLinks* links);

    /// Nothing is recorded while this is null.
    UndoHost* host;

    /// Whether a value that moves inside a switched-off section switches the section on.
    bool switchesSectionsOn = true;

private:
    using Parameter = juce::RangedAudioParameter;

    std::vector<Parameter*> switchesAround(const Parameter&) const;
    std::vector<Parameter*> siblingsOf(const Parameter&) const;
    bool engagesSection(Parameter&, float value) const;
    void linkStateSiblings(StateLinks);
    std::unique_ptr<juce::UndoableAction> makeParamsAction(bool allLanes);
    std::unique_ptr<juce::UndoableAction> makeStateAction(const StateLinks*);

    juce::AudioProcessorValueTreeState& apvts;

    std::vector<Parameter*> primaries;
    widgets::GestureValues<Parameter*> parameters;
    std::optional<bool> siblingsAllLanes; ///< As last synchronised; nothing after a commit.

    std::vector<int> stateKeys;
    StateLinks stateLinks;
    widgets::GestureValues<int> states;
    std::optional<bool> stateSiblingsAllLanes;
};

using MixParamsAction = widgets::ValueChangesAction<juce::RangedAudioParameter*>;
using MixStateAction = widgets::ValueChangesAction<int>;

} // namespace bt6::ui::shell
