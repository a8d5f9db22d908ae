#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace bt6::ui::qubedit::logic {
class QubEditModel;
}

namespace bt6::ui::qubedit {

/// Where the detail strip draws one sample; painting keeps the result for hit testing.
struct DetailLayout {
    juce::Rectangle<int> play;
    juce::Rectangle<int> layerChip;
    juce::Rectangle<int> articulationChip;
    juce::Rectangle<int> phasePill;
    juce::Rectangle<int> mutePill;
    juce::Rectangle<int> soloPill;
    juce::Rectangle<int> name;
    juce::Rectangle<int> formatLine;
    juce::Rectangle<int> statistics;
};

/// A strip of `width` × `height` whose chips read `layerText` and `articulationText`. Pure function.
DetailLayout layoutDetail(int width, int height, const juce::String& layerText, const juce::String& articulationText);

/// The strip under the band area: the selected sample's play button, name, room channel and articulation chips,
/// format and levels with MUTE and SOLO; with several selected, only how many. It shows what the last
/// `syncFromModel` left and reports clicks through callbacks. Message thread.
class DetailStrip : public juce::Component, public juce::SettableTooltipClient {
public:
    DetailStrip();
    ~DetailStrip() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void syncFromModel(const logic::QubEditModel& model);

    std::uint64_t shownUid() const { return uid; }
    const std::string& selectionText() const { return selectionLine; }

    std::function<void(std::uint64_t uid)> onAudition;
    std::function<void(std::uint64_t uid, char field)> onReassign; ///< 'l' room channel, 'a' articulation
    std::function<void(std::uint64_t uid, bool muted)> onSetMute;
    std::function<void(std::uint64_t uid, bool soloed)> onSetSolo;
    /// A right click on the strip while it shows a room sample: the menu that pairs it, at `screen`.
    std::function<void(std::uint64_t uid, juce::Point<int> screen)> onPairMenu;

private:
    juce::String layerChipText() const;
    juce::String articulationChipText() const;
    void paintSample(juce::Graphics&);

    std::uint64_t uid = 0;
    std::string selectionLine;
    std::string name;
    std::string layerName;
    std::string articulationName;
    std::string format;
    double levelDb = 0.0;
    double gainDb = 0.0;
    double tune = 0.0;
    bool muted = false;
    bool soloed = false;
    bool onRoomChannel = false;
    DetailLayout hot;
};

} // namespace bt6::ui::qubedit
