#pragma once

#include "ui/mix/strips/StripSection.h"

namespace bt6::ui::mix {

class ScopeView;

/// One of a lane's effects with all its views and controls, as a channel strip or the zoom shows it.
class EffectSection final : public StripSection {
public:
    enum class Size { Strip, Zoom };

    EffectSection(StripHost&, int lane, SectionKind, Size);
    ~EffectSection() override;

    /// Brings up to date what does not follow a parameter by itself.
    void refresh();

private:
    template <typename Content, typename... Arguments>
    Content& own(Arguments&&...);

    bool isZoomed() const noexcept { return size == Size::Zoom; }
    void addPlot(Component&, bool growsInStrip);
    void addControls(Component&, int heightInStrip);
    ScopeView& gated(ScopeView&);
    void buildGate();
    void buildEq();
    void buildShaper();
    void buildReverb();

    const SectionKind kind;
    const Size size;
    juce::OwnedArray<Component> contents;
    std::function<void()> refreshContents;
};

} // namespace bt6::ui::mix
