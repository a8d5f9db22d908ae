#pragma once

#include "ui/edit/settings/ArticulationSettings.h"
#include "ui/widgets/services/Accessibility.h"

#include <functional>
#include <optional>
#include <vector>

namespace bt6::ui::edit {

/// The hi-hat's articulations from closed to open, and the openness at which each hands over to the next.
struct PedalLadder {
    struct Rung {
        int articulation = 0; ///< From 1.
        juce::String name;
    };

    std::vector<Rung> rungs;
    std::vector<LadderCut> cuts;     ///< One fewer than the rungs, rising.
    std::vector<Rung> choices; ///< What may become a rung.
};

/// Shows a copy of the ladder along a bar. Cuts are dragged, sections are dragged into another order, and the right
/// button chooses the rungs. Every `onCutDragBegin` is followed by one `onCutDragEnd` or `onCutDragCancel`.
class PedalPositionRibbon : public TitledComponent, public juce::SettableTooltipClient {
public:
    static constexpr int preferredHeight = 41;

    PedalPositionRibbon();

    /// Other rungs than before cancel a cut drag.
    void setLadder(PedalLadder);

    /// The openness of the latest hit, negative for none, and how brightly it is lit.
    void setHit(float openness, float flash);

    void cancelCutDrag();

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    std::function<void(int cut)> onCutDragBegin, onCutReset;
    std::function<void(int cut, int percent)> onCutDrag;
    std::function<void()> onCutDragEnd, onCutDragCancel;
    std::function<void(int articulation)> onToggleRung;
    std::function<void(int from, int to)> onMoveRung;
    std::function<int(int cut, int percent)> clampCut;

private:
    struct CutDrag {
        int cut = 0;
        float grabOffset = 0.0f;
        std::optional<int> percent; ///< Nothing before the first move.
    };

    struct SectionDrag {
        int section = 0;
        std::optional<int> dropIndex; ///< The gap under the pointer; nothing before the first move.
        float x = 0.0f;

        bool wouldMove() const { return dropIndex && *dropIndex != section && *dropIndex != section + 1; }
    };

    int rungCount() const noexcept { return static_cast<int>(ladder.rungs.size()); }
    int cutCount() const noexcept { return static_cast<int>(ladder.cuts.size()); }
    bool isReordering() const noexcept { return sectionDrag && sectionDrag->dropIndex; }
    juce::Rectangle<float> bar() const;
    float cutX(int cut) const;
    juce::Rectangle<float> sectionBounds(int section) const;
    std::optional<int> cutAt(float x) const;
    int sectionAt(float x) const;

    void setHoverCut(std::optional<int>);
    void dragCutTo(float x);
    void showRungMenu();

    void paintCaptions(juce::Graphics&) const;
    void paintBar(juce::Graphics&) const;
    void paintRungNames(juce::Graphics&) const;
    void paintCuts(juce::Graphics&) const;
    void paintReorder(juce::Graphics&) const;

    PedalLadder ladder;
    std::optional<CutDrag> cutDrag;
    std::optional<SectionDrag> sectionDrag;
    std::optional<int> hoverCut;
    float hitOpenness = -1.0f;
    float hitFlash = 0.0f;
};

} // namespace bt6::ui::edit
