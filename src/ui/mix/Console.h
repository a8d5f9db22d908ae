#pragma once

#include "ui/mix/master/MasterStrip.h"
#include "ui/mix/strips/ChannelStrip.h"

namespace bt6::ui::mix {

/// A strip for each lane that the model shows and then the master strip, scaled to the room that it is given.
class Console final : public juce::Viewport {
public:
    Console(StripHost&, MixViewModel&, const MixVizFeed&);

    /// Brings the strips in line with the model. True when other lanes are shown than before.
    bool refresh();
    void setCompact(bool);

    void resized() override;

    MasterStrip master;

private:
    /// What the strips lie on.
    struct Desk final : Component {
        void paint(juce::Graphics&) override;

        juce::Rectangle<int> stripGroup, masterArea;
    };

    void rebuild(const std::vector<int>& lanes);
    void layOut();

    StripHost& host;
    MixViewModel& model;
    Component content;
    Desk desk;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    bool compact = false;
};

} // namespace bt6::ui::mix
