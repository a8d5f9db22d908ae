#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace bt6::ui::synthed {

/// One rounded panel of the synth editor: a title with an optional badge and header control, a plot, a first row of
/// knobs, a second row of captioned entries and a footer. Its children belong to its owner. Message thread.
class SynthCard : public juce::Component {
public:
    struct SecondRowEntry {
        juce::Component* component = nullptr;
        bool captioned = false;
        juce::String caption;
        int width = 0; ///< 0 for the default
    };

    struct FirstRowItem {
        juce::Component* component = nullptr;
        int width = 0;
    };

    SynthCard(int cardIndex, int laneIndex);

    void setView(juce::Component*);
    void setHeaderControl(juce::Component*);
    void setSideControl(juce::Component*);
    void setFooter(juce::Component*);
    void setFirstRow(std::vector<juce::Component*>);
    void setFirstRowItems(std::vector<FirstRowItem>);
    /// Keeps the first three.
    void setSecondRow(std::vector<SecondRowEntry>);
    /// A child that its owner places.
    void addExtra(juce::Component*);

    void setPaintHook(std::function<void(juce::Graphics&)>);
    void setOverlayHook(std::function<void(juce::Graphics&)>);

    /// An inactive card dims its children to 85 % and its title to the muted colour. The caller repaints.
    void setActive(bool);
    bool isActive() const noexcept { return active; }

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    const int index;
    const int lane;
    const juce::String title, badge;

private:
    void adopt(juce::Component*);
    std::vector<int> secondRowWidths() const;

    bool active = true;
    juce::Component* view = nullptr;
    juce::Component* headerControl = nullptr;
    juce::Component* sideControl = nullptr;
    juce::Component* footer = nullptr;
    std::vector<juce::Component*> firstRow;
    std::vector<FirstRowItem> firstRowItems;
    std::vector<SecondRowEntry> secondRow;
    std::vector<juce::Component*> extras;
    std::function<void(juce::Graphics&)> paintHook, overlayHook;
};

} // namespace bt6::ui::synthed
