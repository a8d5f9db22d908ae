#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

// The panel that the grid and the list show while their list is loading or failed, and its offline sign. Message
// thread, from paint.
namespace bt6::ui::community {

/// The title and body of a failed state; both empty for any other state.
struct ServiceStateTexts {
    juce::String title, body;
};
ServiceStateTexts serviceStateTexts(logic::LoadState state);

/// "Loading…" while idle or loading, a card with TRY AGAIN once failed, nothing when loaded. Returns where TRY AGAIN
/// was painted, empty without it.
juce::Rectangle<int> paintServiceState(juce::Graphics&, logic::LoadState state, juce::Rectangle<int> area);

/// Three arcs crossed out.
void paintOfflineGlyph(juce::Graphics&, juce::Rectangle<float> box);

} // namespace bt6::ui::community
