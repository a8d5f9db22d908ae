/*
 * Gives the articulation controls their state, places and paints them, and passes the user's
 * choices on. refresh() comes first: it takes the lane's texts and the note map and derives the
 * mode, which decides whether the slider or the class chips are shown. layOut() and paint() then
 * expect CardRows made for that same mode. Edits leave through the model, its backend or the
 * hooks, and are followed by a refresh where a control could otherwise show something that was not
 * stored. flashTick() is polled with a clock and lights the row of the latest hit's class.
 */
#include "ui/edit/card/ArticulationSection.h"

#include "core/log/Trace.h"
#include "ui/edit/panels/Dimming.h"
#include "ui/widgets/theme/DrumGlyphs.h"

namespace bt6::ui::edit {
namespace {

constexpr int nameWidth = 96, chipWidth = 118, gap = 8;
constexpr std::uint16_t hatTraceCode = 0x820, tomTraceCode = 0x821;

} // namespace

ArticulationSection::GearButton::GearButton() : Button("Trigger ranges")
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ArticulationSection::GearButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    widgets::paintGearGlyph(g, getLocalBounds().toFloat(),
                            themeColour(highlighted || down ? ThemeColour::textStrong : ThemeColour::textMuted));
}

ArticulationSection::ArticulationSection(juce::Component& owner, const CardHooks& cardHooks, EditViewModel& edited)
    : card(owner), hooks(cardHooks), model(edited)
{
    slider.setTooltip("Which of the qub's articulations every hit plays");
    slider.setDefaultValue(1.0);
    slider.onDragStart = [this] { model.beginEngineGesture(EngineField::Articulation); };
    slider.onDragEnd = [this] { model.commitEngineSetting(); };
    slider.onValueChange = [this] {
        // setEngineValue() names no lane, so a value is passed on only while this section still
        // shows the model's current lane.
        if (!texts.noQub && lane == model.currentLane())
            model.setEngineValue(EngineField::Articulation, static_cast<float>(slider.getValue()));
    };
    autoToggle.onClick = [this] { onAutoClicked(); };
    gear.onClick = [this] { juce::NullCheckedInvocation::invoke(hooks.openTriggerRanges); };

    // Added hidden; what is seen depends on the mode that refresh() finds.
    for (auto* control : std::initializer_list<juce::Component*>{&slider, &autoToggle, &gear, &ladder.ribbon})
        card.addChildComponent(control);
    for (int zone = 0; zone < std::ssize(chips); ++zone) {
        chips[zone].box.onChange = [this, zone] { onRouteChosen(zone); };
        card.addChildComponent(chips[zone].box);
    }
}

// Has to run before refresh() replaces `lane`, so that neither an unfinished drag nor the old
// lane's flash carries over to the next lane.
void ArticulationSection::leaveLane()
{
    ladder.ribbon.cancelCutDrag();
    slider.cancelInteraction();
    flash = {};
}

void ArticulationSection::refresh(int newLane, const LaneTexts& newTexts)
{
    lane = newLane;
    texts = newTexts;
    noteMap = hooks.noteMap ? hooks.noteMap() : midi::NoteMap();
    // Lanes without classes read the toms' flag here too, which has no effect because the mode is
    // decided by their zone count first.
    const bool autoOn = isHat() ? noteMap.hatAuto : noteMap.tomAuto;
    // The order of the tests matters: without a qub a hi-hat or tom lane is Manual even when its
    // AUTO flag is on.
    mode = zoneCountOf(lane) == 0   ? RouteMode::None
           : texts.noQub || !autoOn ? RouteMode::Manual
           : isHat()                ? RouteMode::HatAuto
                                    : RouteMode::TomAuto;

    // A slider's range may not be empty; with a single articulation it is disabled instead.
    const int count = static_cast<int>(texts.articulationList.size());
    // Five articulations give 1 to 5 in whole steps; one or none gives 1 to 2.
    slider.setRange(1.0, std::max(count, 2), 1.0);
    // Set after the range, since a value outside the slider's range is clipped. It is silent so
    // that showing a lane does not count as an edit.
    slider.setValue(texts.selectedArticulation, juce::dontSendNotification);
    slider.setEnabled(count > 1);
    // Without a qub the clicks fall through to the card underneath.
    slider.setInterceptsMouseClicks(!texts.noQub, !texts.noQub);
    slider.setVisible(!isAuto());

    refreshAutoControls(autoOn);
    // Goes through all four chips, so that those the new mode does not use are hidden.
    for (int zone = 0; zone < std::ssize(chips); ++zone)
        refreshChip(zone);
    ladder.refresh(mode == RouteMode::HatAuto);
}

// Relies on `mode` being up to date. The toggle shows the stored flag rather than the mode, so it
// can be lit while a lane without a qub is in Manual.
void ArticulationSection::refreshAutoControls(bool autoOn)
{
    autoToggle.setVisible(mode != RouteMode::None);
    gear.setVisible(mode != RouteMode::None && hooks.hasRangesEditor && hooks.hasRangesEditor());
    if (mode == RouteMode::None)
        return;

    // Silent, because a click notification would run onAutoClicked(), which refreshes again.
    autoToggle.setToggleState(autoOn, juce::dontSendNotification);
    autoToggle.setEnabled(model.hasArticulationChoices(lane));
    autoToggle.setInterceptsMouseClicks(!texts.noQub, !texts.noQub);
    if (!texts.noQub && model.selectableArticulations(lane).size() < 2)
        autoToggle.setTooltip(
            "AUTO follows the detected articulation for STACK and MIDI; this qub has one articulation");
    else
        autoToggle.setTooltip(
            core::utf8(std::string("AUTO: every hit is classified from the audio ") +
                       (isHat() ? "(closed · half · open) and plays the rung its pedal position lands in"
                                : "(floor · low · mid · high) and routed below") +
                       " — off: every hit plays the articulation chosen below"));

    setUsable(gear, !texts.noQub, disabledOpacity);
    setNameAndTitle(gear, isHat() ? "Hi-hat trigger ranges" : "Tom trigger ranges");
    gear.setTooltip(juce::String("Trigger ranges: set where hits split into ") +
                    (isHat() ? "closed, half and open" : "floor, low, mid and high"));
}

// Collects what choiceText() needs to word one class's choices. The automatic sound is found by
// turning the zone's split range into a layer among the rungs; an empty ladder gives 0 and is
// never indexed.
tomqub::RouteState ArticulationSection::routeStateOf(int zone) const
{
    auto routing = model.ladderRouting(lane);
    // The splits come from the note map read by the last refresh() and replace those in the
    // model's routing.
    routing.splits = {noteMap.hatSplits[0], noteMap.hatSplits[1]};
    const auto rungs = model.ladderRungs(lane);
    const auto own = model.hasArticulationChoices(lane) ? model.backend().classSlot(lane, zone) : ClassSlotInfo();
    return {.hiHat = isHat(),
            .autoSound =
                rungs.empty()
                    ? 0
                    : rungs[routing.layerForVelocity(static_cast<int>(rungs.size()), routing.splitRange(zone))],
            .defaultSound = texts.selectedArticulation,
            .available = model.selectableArticulations(lane),
            .soundNames = texts.articulationList,
            .currentSound = routing.zoneSlots[zone],
            .laneQubName = texts.qubName,
            .hasOwnQub = own.present,
            .ownQubName = own.qubName,
            .ownQubDetail = own.articulationName};
}

void ArticulationSection::refreshChip(int zone)
{
    auto& [box, items] = chips[zone];
    // isVisible() is the chip's own flag, so the test below works even while the card itself is
    // hidden. A hidden chip keeps its old items until it is shown again.
    box.setVisible(isAuto() && zone < zoneCountOf(lane));
    if (!box.isVisible())
        return;

    auto choices = tomqub::choiceText(routeStateOf(zone));
    // Removed before the comparison, so that `items` matches what the box really lists.
    if (!hooks.hasSetChooser || !hooks.hasSetChooser())
        std::erase_if(choices.items, [](const auto& item) { return item.id == tomqub::routeId::chooseQub; });
    // exchange() returns the previous list, so the box is rebuilt only when its choices differ.
    // The first list always fills it, as `items` starts empty.
    if (std::exchange(items, choices.items) != choices.items) {
        box.clear(juce::dontSendNotification);
        for (const auto& item : items) {
            if (item.separatorBefore)
                box.addSeparator();
            if (!item.text.empty())
                box.addItem(core::utf8(item.text), item.id);
        }
    }
    // Comes after the rebuild, which clears the selection, and is silent because onChange would
    // carry out the route as if the user had picked it.
    box.setSelectedId(choices.selectedId, juce::dontSendNotification);
    box.setTooltip(core::utf8(choices.tooltip));
    setNameAndTitle(box, core::utf8(zoneName(lane, zone)) + " articulation route");
}

// Stores the new flag before refreshing, since refresh() reads the note map back through the hook.
// If either hook is empty nothing is stored, and the toggle returns to what the map says.
void ArticulationSection::onAutoClicked()
{
    if (hooks.noteMap && hooks.setNoteMap) {
        auto map = hooks.noteMap();
        (isHat() ? map.hatAuto : map.tomAuto) = autoToggle.getToggleState();
        map.preset = midi::NoteMapPreset::Custom;
        hooks.setNoteMap(map);
    }
    refresh(lane, model.laneStatusTexts());
    // The mode may have changed, and with it the rows and the card's height, so the card is laid
    // out again before its owner is told.
    card.resized();
    card.repaint();
    juce::NullCheckedInvocation::invoke(hooks.layoutChanged);
}

void ArticulationSection::onRouteChosen(int zone)
{
    namespace routeId = tomqub::routeId;
    const int id = chips[zone].box.getSelectedId();
    // A sound's id is one above the value stored for the zone.
    if (id >= routeId::firstSound && id <= routeId::lastSound)
        model.setPanelField(PanelField::TomSlot, zone, static_cast<float>(id - 1));
    else if (id == routeId::chooseQub && model.hasArticulationChoices(lane))
        model.backend().chooseClassSlotQub(lane, zone);
    else if (id == routeId::useLaneQub)
        model.clearClassSlotOf(zone);
    // Puts the box back to the route in force, which matters when the chosen entry was an action
    // and not a route.
    refreshChip(zone);
}

void ArticulationSection::flashTick(juce::uint32 nowMs, const CardRows& rows)
{
    if (!isAuto())
        return;

    // The hit is offered to `flash` whether or not there is a log. An unclassified one is logged
    // with value 0 and class -1.
    if (const auto hit = hooks.lastArticulation ? std::optional(hooks.lastArticulation()) : std::nullopt;
        hit && flash.take(*hit, isHat(), nowMs) && hooks.logLine)
        hooks.logLine(core::formatTraceLine(
            isHat() ? hatTraceCode : tomTraceCode,
            {hit->classified ? hit->value : 0.0f, hit->classified ? hit->hatClass : -1, hit->classified}));

    const float level = flash.levelAt(nowMs);
    // Also repaints when only the previous level was above zero: a step from 0.2 to 0 needs one
    // last paint to remove the glow, while 0 to 0 needs none.
    if (std::exchange(flashLevel, level) > 0.0f || level > 0.0f)
        card.repaint(rows.routeRow(0, card.getWidth()).withHeight(rows.routeRowCount * CardRows::routeRowHeight));
    if (isHat())
        ladder.ribbon.setHit(flash.value, level);
}

void ArticulationSection::layOut(const CardRows& rows)
{
    const int width = card.getWidth();
    auto header = CardPainter::row(width, rows.articulationTop, rows.articulationHeight);
    // Takes 28 pixels off the right, 8 of them the gap to the toggle. When the gear is hidden the
    // toggle moves to the edge instead.
    if (gear.isVisible())
        gear.setBounds(header.removeFromRight(20 + gap).withTrimmedLeft(gap).withSizeKeepingCentre(18, 18));
    autoToggle.setBounds(header.removeFromRight(44));
    // In Manual, 104 pixels on the right stay free for the articulation's name. In the auto modes
    // the line is `absent`, but the slider is hidden then.
    slider.setBounds(
        sliderBounds(width, rows.articulationLine).withTrimmedRight(mode == RouteMode::Manual ? nameWidth + gap : 0));
    ladder.ribbon.setBounds(CardPainter::row(width, rows.ribbonTop, PedalPositionRibbon::preferredHeight));
    for (int zone = 0; zone < rows.routeRowCount; ++zone)
        chips[zone].box.setBounds(rows.routeRow(zone, width).reduced(CardRows::margin, 1).removeFromRight(chipWidth));
}

juce::Colour ArticulationSection::accent() const
{
    return accentColour(model.mode() == ViewMode::Kit ? lane : noAccentLane);
}

void ArticulationSection::paint(const CardPainter& painter, const CardRows& rows) const
{
    const auto header = painter.row(rows.articulationTop, rows.articulationHeight);
    painter.label("ARTICULATION", header);
    // Label and name share the header here, so the name's area starts after the label's width.
    if (mode == RouteMode::None)
        return painter.readout(core::utf8(texts.articulationName),
                               header.withTrimmedLeft(textWidthCeil("ARTICULATION", type::caps) + gap));

    // 23.5 is the row's margin of 14 plus 9.5 beyond the label. The dot does not go through
    // text(), so the painter's alpha is applied here.
    fillDot(painter.g, {textWidth("ARTICULATION", type::caps) + 23.5f, header.toFloat().getCentreY()},
            accent().withMultipliedAlpha(painter.alpha));
    // Placed by the toggle's position, so layOut() must have run.
    painter.label("AUTO", header.withRight(autoToggle.getX() - 6), juce::Justification::centredRight);
    if (mode == RouteMode::Manual)
        painter.readout(core::utf8(texts.articulationName),
                        painter.row(rows.articulationLine - 3, 18).removeFromRight(nameWidth));
    for (int zone = 0; zone < rows.routeRowCount; ++zone)
        paintRouteRow(painter, rows.routeRow(zone, painter.cardWidth), zone);
}

void ArticulationSection::paintRouteRow(const CardPainter& painter, juce::Rectangle<int> row, int zone) const
{
    // Only the row of the latest hit's class glows; the others get 0, which leaves their fill
    // transparent and their text plain.
    const float glow = zone == flash.row ? flashLevel : 0.0f;
    const auto lit = row.reduced(10, 1).toFloat();
    painter.g.setColour(accent().withAlpha(0.32f * glow));
    painter.g.fillRoundedRectangle(lit, cornerRadiusFor(lit));

    const auto colour = themeColour(ThemeColour::text).interpolatedWith(accent(), glow);
    const auto firstGlyph = isHat() ? widgets::DrumClassGlyph::ClosedHat : widgets::DrumClassGlyph::FloorTom;
    auto area = row.reduced(CardRows::margin, 0).withTrimmedRight(chipWidth + gap);
    // Adds the zone to the first glyph, so the glyphs of each family must be consecutive and in
    // zone order.
    widgets::paintDrumClassGlyph(painter.g, area.removeFromLeft(24).toFloat(),
                                 static_cast<widgets::DrumClassGlyph>(static_cast<int>(firstGlyph) + zone), colour);
    painter.text(core::utf8(zoneName(lane, zone)), type::caps, colour, area.withTrimmedLeft(gap));
    // The pitch shares the area with the name, at its right end, and fades with the glow.
    if (!isHat() && glow > 0.0f && flash.value > 0.0f)
        painter.text(juce::String(juce::roundToInt(flash.value)) + " Hz", type::tiny, accent().withAlpha(glow), area,
                     juce::Justification::centredRight);
}

} // namespace bt6::ui::edit
