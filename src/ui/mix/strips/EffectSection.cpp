/*
 * Assembles the plot, knobs and other controls of one effect, in a small form for the strip or a
 * large one for the zoom. The constructor picks a build method by kind; that method creates the
 * contents through `own`, which keeps them alive, and hands them to the base class as items from
 * top to bottom. It may also leave a `refreshContents` callback, which `refresh` runs for contents
 * that do not follow the host by themselves.
 */
#include "ui/mix/strips/EffectSection.h"

#include "ui/mix/effects/GateView.h"
#include "ui/mix/effects/IrChip.h"
#include "ui/mix/effects/ReverbCanvas.h"
#include "ui/mix/effects/ShaperView.h"
#include "ui/mix/eq/EqBandList.h"
#include "ui/mix/eq/EqBandPanel.h"
#include "ui/mix/eq/EqView.h"
#include "ui/mix/strips/KnobRow.h"

namespace bt6::ui::mix {
namespace {

/// In the order of `SectionKind`.
constexpr const char* switchSuffixes[] = {"gate.on", "preeq.on", "preshaper.on", "eq.on", "shaper.on", "verb.on"};
// Also indexed by `SectionKind`, so the pre-trigger kinds must be its first three values, in this
// order.
constexpr AuditionMode previewModes[] = {AuditionMode::AfterGate, AuditionMode::AfterEq, AuditionMode::AfterShaper};

constexpr StripSection::Metrics zoomMetrics{.headerTop = 12,
                                            .sidePad = 14,
                                            .bottomPad = 12,
                                            .headerHeight = 30,
                                            .itemGap = 10,
                                            .buttonSize = 22,
                                            .titleSize = 18.117647f,
                                            .badgeType = type::label,
                                            .toggleWidth = 44,
                                            .toggleHeight = 24};
constexpr int knobRowHeight = 50;

/// Keeps a chip from growing as wide as the zoom.
class LeftBox final : public TitledComponent {
public:
    // The chip is only borrowed here; the section's `contents` owns both the chip and this box.
    LeftBox(Component& chip, const juce::String& title) : TitledComponent(title), child(chip) { addAndMakeVisible(child); }

    void resized() override { child.setBounds(getLocalBounds().removeFromLeft(320)); }

private:
    Component& child;
};

// Walks the whole tree, because the knobs sit inside rows and panels rather than directly in the
// section.
void fitKnobReadouts(juce::Component& parent)
{
    for (auto* child : parent.getChildren()) {
        if (auto* knob = dynamic_cast<widgets::B6Knob*>(child))
            knob->textScale = 0.8f;
        fitKnobReadouts(*child);
    }
}

} // namespace

EffectSection::EffectSection(StripHost& stripHost, int laneIndex, SectionKind sectionKind, Size sectionSize)
    : StripSection(stripHost, laneIndex, sectionTitle(sectionKind), sectionName(sectionKind),
                   switchSuffixes[static_cast<int>(sectionKind)]),
      kind(sectionKind), size(sectionSize)
{
    switch (kind) {
    case SectionKind::Gate: buildGate(); break;
    case SectionKind::PreEq:
    case SectionKind::Eq: buildEq(); break;
    case SectionKind::PreShaper:
    case SectionKind::Shaper: buildShaper(); break;
    case SectionKind::Reverb: buildReverb(); break;
    }
    // Only the pre-trigger kinds may reach the lookup, as the table has no entry for the others.
    if (isPreTrigger(kind))
        enablePreAudition(previewModes[static_cast<int>(kind)]);

    if (isZoomed()) {
        metrics = zoomMetrics;
        // This has to follow the build step, since it reaches only knobs that already exist.
        fitKnobReadouts(*this);
    } else {
        setExpandable([this] { host.openZoom(lane, kind); });
    }
    // Comes last because the build methods set `refreshContents`, and the first refresh should
    // already reach the contents.
    refresh();
}

EffectSection::~EffectSection() = default;

void EffectSection::refresh()
{
    // The reason and the preview are read for each kind, while `refreshContents` stays empty for
    // the gate, and the checked call then does nothing.
    setBlockedReason(host.sectionBlockedReason(kind));
    refreshPreview();
    juce::NullCheckedInvocation::invoke(refreshContents);
}

// The array stores plain components, and the cast gives the caller back the type it asked for. The
// reference stays good as long as the section keeps its contents, so callbacks may capture it.
template <typename Content, typename... Arguments>
Content& EffectSection::own(Arguments&&... arguments)
{
    return static_cast<Content&>(*contents.add(std::make_unique<Content>(std::forward<Arguments>(arguments)...)));
}

// In the zoom a plot starts from no fixed height and always grows. In the strip it gets 42 pixels
// and grows only if asked to.
void EffectSection::addPlot(Component& plot, bool growsInStrip)
{
    addItem(plot, isZoomed() ? 0 : 42, isZoomed() || growsInStrip);
}

void EffectSection::addControls(Component& controls, int heightInStrip)
{
    addItem(controls, isZoomed() ? 132 : heightInStrip);
}

// Ties the plot to this section's own live state. The callback captures the section, which owns
// the view and so outlives its use.
ScopeView& EffectSection::gated(ScopeView& view)
{
    view.scopeGate = [this] { return isLive(); };
    return view;
}

void EffectSection::buildGate()
{
    addPlot(gated(own<GateView>(host, lane)), true);
    // In the strip the gate's four knobs stand in two rows of two, hence the greater height; in
    // the zoom they share one row.
    addControls(own<KnobRow>(host, lane, kind, isZoomed() ? std::nullopt : std::optional(2)), 118);
}

void EffectSection::buildEq()
{
    auto& view = own<EqView>(host, lane, isPreTrigger(kind));
    auto& list = own<EqBandList>(view.stage, !isZoomed());
    if (isZoomed()) {
        // The zoom puts plot and band list into one body that grows as a whole, while the strip
        // stacks them as two items.
        addPlot(own<EqEditorBody>(gated(view), list), true);
    } else {
        addPlot(gated(view), true);
        addItem(list, 20);
    }
    addControls(own<EqBandPanel>(view.stage), knobRowHeight);
    refreshContents = [&view] { view.stage.refresh(); };
}

void EffectSection::buildShaper()
{
    addPlot(gated(own<ShaperView>(host, lane, isPreTrigger(kind))), isPreTrigger(kind));
    auto& knobs = own<KnobRow>(host, lane, kind);
    addControls(knobs, knobRowHeight);
    // Matters for the pre-trigger shaper, whose knobs turn mix slots. The other shaper's knobs are
    // bound to parameters, so there the call finds nothing to do.
    refreshContents = [&knobs] { knobs.refresh(); };
}

void EffectSection::buildReverb()
{
    badge = "CONVOLUTION";
    auto& chip = own<IrChip>(host, lane);
    if (isZoomed())
        addItem(own<LeftBox>(chip, host.laneName(lane) + " impulse response box"), 30);
    else
        addItem(chip, 26);
    addPlot(gated(own<ReverbCanvas>(host, lane)), false);
    addControls(own<KnobRow>(host, lane, kind), knobRowHeight);
    refreshContents = [&chip] { chip.refresh(); };
}

} // namespace bt6::ui::mix
