#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::test {

/// Collects what a component and its children ask to have repainted, in the window's place.
class RepaintLog final : public juce::CachedComponentImage {
public:
    /// The component owns the result.
    static RepaintLog& attachTo(juce::Component& component)
    {
        auto* log = new RepaintLog(component);
        component.setCachedComponentImage(log);
        return *log;
    }

    /// What has been asked for since the last call.
    juce::RectangleList<int> take() { return std::exchange(dirty, {}); }

private:
    explicit RepaintLog(juce::Component& watched) : component(watched) {}

    void paint(juce::Graphics& g) override { component.paintEntireComponent(g, false); }
    bool invalidateAll() override { return invalidate(component.getLocalBounds()); }
    void releaseResources() override {}

    bool invalidate(const juce::Rectangle<int>& area) override
    {
        dirty.add(area);
        return false;
    }

    juce::Component& component;
    juce::RectangleList<int> dirty;
};

} // namespace bt6::test
