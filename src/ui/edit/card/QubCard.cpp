/*
 * Ties the card's controls, sections and painting to one lane of the model. Edits in the level
 * match group and the toggles go straight to the model, and refresh() reads them back without
 * notifying, so no loop arises. Geometry comes from rows(), worked out anew from the sections'
 * state and the insert heights; layout, painting and hit tests all ask it, so they agree. Whatever
 * changes that state must therefore be followed by resized() and repaint(). The constructor ends
 * with setLane(), which binds the sliders and fills the card for the first time.
 */
#include "ui/edit/card/QubCard.h"

#include "ui/edit/card/ArticulationSection.h"
#include "ui/edit/card/PitchSection.h"
#include "ui/edit/panels/Dimming.h"
#include "ui/widgets/sets/QubDrag.h"

namespace bt6::ui::edit {
namespace {

using FillStyle = widgets::B6HSlider::FillStyle;

// Used by resized() and paint() alike, so a painted label stays level with the control in its row.
// Change a height here, not in one of the two.
constexpr int blendRowHeight = 20, labelRowHeight = 14, segmentRowHeight = 28, toggleRowHeight = 24;

constexpr auto trackingTip = "How much each hit’s own dynamics shape the sample level: 0% holds at 50% level; 100% "
                             "follows the hit — double-click to reset";

} // namespace

QubCard::QubCard(juce::AudioProcessorValueTreeState& apvts, EditViewModel& edited, shell::ParamUndo* undo)
    : TitledComponent("Qub card"), model(edited),
      blend(std::make_unique<CardSlider>(*this, apvts, undo,
                                         CardSlider::Spec{"Blend", "blend", FillStyle::gradient,
                                                          "0% = the untouched track · 100% = full replacement"})),
      articulation(std::make_unique<ArticulationSection>(*this, *this, model)),
      pitch(std::make_unique<PitchSection>(*this, apvts, model, undo)),
      tracking(std::make_unique<CardSlider>(*this, apvts, undo,
                                            CardSlider::Spec{"Dynamic tracking", "tracking", FillStyle::gradient, trackingTip}))
{
    blend->slider.setUnit("%");
    tracking->slider.setUnit("%");
    addEngineControls();
    // This must come last, because it refreshes controls and sections that have to exist by then.
    // Since lane starts at -1 and the new lane is clamped to 0 or more, this first call never
    // returns early.
    setLane(model.currentLane());
}

// Defined here because the unique_ptr members need the complete section types to delete them, and
// the header only declares those types.
QubCard::~QubCard() = default;

void QubCard::addEngineControls()
{
    levelMatch.setFitToText(true);
    levelMatch.setTooltip(
        core::utf8("How each hit's loudness is measured to set the replacement's level — PEAK: the hit's "
                   "peak level · RMS: its energy (claps and sustained hits match truer). Also drives "
                   "dynamic-group selection and MIDI-out velocity."));
    // The qualified call reads back the text stored just above, even if the control overrides
    // getTooltip().
    levelMatch.setHelpText(levelMatch.SettableTooltipClient::getTooltip());
    // The segment index is the stored value: 0 for PEAK, 1 for RMS. refresh() maps it back, so the
    // order of the segments must not change alone.
    levelMatch.onSelect = [this](int index) { model.setEngineValue(EngineField::DetectGauge, static_cast<float>(index)); };
    addAndMakeVisible(levelMatch);

    // The click handler keeps a reference to the toggle, so this may be used only for toggles that
    // live as long as the card, as its members do. The field is captured by value.
    const auto addToggle = [this](widgets::B6Toggle& toggle, EngineField field, std::string_view tooltip) {
        toggle.setTooltip(core::utf8(tooltip));
        toggle.onClick = [this, &toggle, field] { model.setEngineValue(field, toggle.getToggleState()); };
        addAndMakeVisible(toggle);
    };
    addToggle(roundRobin, EngineField::RoundRobin, "Truly random selection rather than a repeating pattern; avoids immediate repeats");
    addToggle(stealth, EngineField::Stealth, "Replaces only the hits — the track passes through between them");
}

void QubCard::setLane(int newLane)
{
    newLane = std::clamp(newLane, 0, core::laneCount - 1);
    // The new lane is stored before the comparison, so from here on lane names the new one while
    // the sliders are still bound to the old one. Choosing the same lane again ends no gesture and
    // refreshes nothing.
    if (std::exchange(lane, newLane) == newLane)
        return;

    articulation->leaveLane();
    for (auto* amount : {blend.get(), tracking.get()}) {
        // The gesture has to end before bind(), while the slider still belongs to the lane where
        // the gesture began. The other way round, its end would reach the new lane's parameter.
        amount->finishGesture();
        amount->bind(lane);
    }
    refresh();
}

void QubCard::refresh()
{
    const auto texts = model.laneStatusTexts();
    // Set before the sections and controls are updated, since they take it as their usable state,
    // and paint() and mouseDown() read it later.
    loaded = !texts.noQub;
    setTooltip(loaded ? "" : "Load a qub from the library");
    pitch->refresh(lane, loaded);
    articulation->refresh(lane, texts);

    // Engine values are floats even for switches; 0.5 and above counts as on, so 0 is PEAK or off
    // and 1 is RMS or on.
    const auto isOn = [this](EngineField field) { return model.engineValue(field, lane) >= 0.5f; };
    levelMatch.setSelectedIndex(isOn(EngineField::DetectGauge) ? 1 : 0, false);
    roundRobin.setToggleState(isOn(EngineField::RoundRobin), juce::dontSendNotification);
    stealth.setToggleState(isOn(EngineField::Stealth), juce::dontSendNotification);

    blend->setUsable(loaded);
    tracking->setUsable(loaded);
    for (auto* control : std::initializer_list<Component*>{&levelMatch, &roundRobin, &stealth})
        setUsable(*control, loaded, disabledOpacity);
    // Called directly because the articulation section may have changed its route mode, which
    // moves the rows while the card's own size stays the same. JUCE would not call it in that
    // case.
    resized();
    repaint();
}

void QubCard::restoreSpeedRevealed()
{
    // Without a hook to ask, the speed row stays hidden.
    pitch->showSpeed(speedRevealed && speedRevealed());
    resized();
    repaint();
}

QubCard::Rows QubCard::rows() const
{
    // A change in any of these four values moves rows, so a caller that alters one has to lay out
    // and repaint.
    return Rows::of({articulation->routeMode(), pitch->isSpeedShown(), insertAbove, insertBelow});
}

void QubCard::setInsertHeights(int above, int below)
{
    // Negative heights count as 0, so (-5, 30) is kept as (0, 30). Clamping comes before the
    // comparison, so repeating the same negative request causes no new layout.
    const std::pair heights(std::max(above, 0), std::max(below, 0));
    if (heights == std::pair(insertAbove, insertBelow))
        return;
    std::tie(insertAbove, insertBelow) = heights;
    resized();
    repaint();
}

void QubCard::flashTick(juce::uint32 nowMs)
{
    articulation->flashTick(nowMs, rows());
}

std::optional<int> QubCard::routeRowAt(juce::Point<int> point) const
{
    const auto layout = rows();
    // The side margins do not belong to a row, so a point there finds nothing. With no route rows
    // the loop does not run and the result is empty.
    for (int row = 0; row < layout.routeRowCount; ++row)
        if (layout.routeRow(row, getWidth()).reduced(Rows::margin, 0).contains(point))
            return row;
    return std::nullopt;
}

void QubCard::setDropHighlight(int row, bool wholeCard)
{
    // Repainting before the fields are set is fine: repaint() only marks the area, and painting
    // happens later with the new values. Dragging on within the same target costs no repaint.
    if (row != dropRow || wholeCard != dropWhole)
        repaint();
    dropRow = row;
    dropWhole = wholeCard;
}

void QubCard::mouseDown(const juce::MouseEvent& event)
{
    // The click matters only on the disclosure of the pitch section, and not while the lane has no
    // set.
    if (!loaded || !PitchSection::disclosureBounds(rows()).contains(event.getPosition()))
        return;

    pitch->showSpeed(!pitch->isSpeedShown());
    resized();
    repaint();
    juce::NullCheckedInvocation::invoke(setSpeedRevealed, pitch->isSpeedShown());
    // The owner is told last, when the new row is already shown, so preferredHeight() gives it the
    // new height. Hooks that were not filled are skipped.
    juce::NullCheckedInvocation::invoke(layoutChanged);
}

void QubCard::resized()
{
    const auto layout = rows();
    const auto row = [this](int top, int height) { return CardPainter::row(getWidth(), top, height); };
    blend->setBounds(getWidth(), layout.blendLine, row(layout.blendTop, blendRowHeight));
    articulation->layOut(layout);
    pitch->layOut(layout);
    tracking->setBounds(getWidth(), layout.trackingLine, row(layout.trackingTop, labelRowHeight));
    // The control takes just its content width from the right end of the row; the left part stays
    // free for the label that paint() draws there.
    levelMatch.setBounds(row(layout.levelMatchTop, segmentRowHeight).removeFromRight(levelMatch.contentWidth()));
    roundRobin.setBounds(row(layout.roundRobinTop, toggleRowHeight).removeFromRight(44));
    stealth.setBounds(row(layout.stealthTop, toggleRowHeight).removeFromRight(44));
}

void QubCard::paintBoxes(juce::Graphics& g, const Rows& layout) const
{
    const auto box = [&](int top, int bottom, ThemeColour fill) {
        fillAndStrokeThemed(g, getLocalBounds().withTop(top).withBottom(bottom).toFloat(), Theme::cornerRadius, fill, ThemeColour::divider);
    };
    // The end labels are 13 high, so 19 leaves 6 below them before the box closes.
    box(0, layout.originalSampleTop + 19, ThemeColour::raised);
    box(layout.articulationTop - 8, layout.articulationEnd, ThemeColour::raised);
    // This box runs to the bottom edge, so any extra height of the card falls into it.
    box(layout.pitchTop - 8, getHeight(), ThemeColour::backgroundAlt);
}

void QubCard::paint(juce::Graphics& g)
{
    const auto layout = rows();
    const CardPainter painter{g, getWidth(), loaded ? 1.0f : disabledOpacity};
    // The boxes are drawn directly and not through the painter, so its reduced opacity does not
    // reach them. They go first because the texts lie on top.
    paintBoxes(g, layout);

    const auto blendRow = painter.row(layout.blendTop, blendRowHeight), endsRow = painter.row(layout.originalSampleTop, 13);
    painter.text("BLEND", type::label, themeColour(ThemeColour::textStrong), blendRow);
    painter.readout(blend->percentText(), blendRow);
    painter.label("ORIGINAL", endsRow);
    painter.label("SAMPLE", endsRow, juce::Justification::centredRight);

    articulation->paint(painter, layout);
    pitch->paint(painter, layout);

    const auto trackingRow = painter.row(layout.trackingTop, labelRowHeight);
    painter.label("DYNAMIC TRACKING", trackingRow);
    painter.readout(tracking->percentText(), trackingRow);
    painter.label("LEVEL MATCH", painter.row(layout.levelMatchTop, segmentRowHeight));
    painter.label("ROUND ROBIN", painter.row(layout.roundRobinTop, toggleRowHeight));
    painter.label("STEALTH MODE", painter.row(layout.stealthTop, toggleRowHeight));
}

void QubCard::paintOverChildren(juce::Graphics& g)
{
    const auto layout = rows();
    // The whole card wins over a row. A row number that no longer exists, such as after the route
    // rows have gone, marks nothing.
    if (!dropWhole && (dropRow < 0 || dropRow >= layout.routeRowCount))
        return;
    const auto target = (dropWhole ? getLocalBounds().reduced(1) : layout.routeRow(dropRow, getWidth()).reduced(10, 1)).toFloat();
    widgets::paintDropHighlight(g, target, cornerRadiusFor(target));
}

} // namespace bt6::ui::edit
