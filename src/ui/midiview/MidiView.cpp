/*
 * Edits a note map beside a note roll and offers the hits as a MIDI file. The data comes through
 * hooks that may be null, so readers have fallbacks. Map edits read the stored state, change a
 * copy, write it back and call refreshFromModel, which pushes the result to the controls, the roll
 * and the chip. vizTick feeds tempo and playhead to the roll and refreshes the rest when a
 * revision or the row layout's inputs changed. parameterChanged only raises a flag for the next
 * tick.
 */
#include "ui/midiview/MidiView.h"

#include "core/Clock.h"
#include "core/Utf8.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/TriggerRangeOverlay.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/widgets/theme/DrumGlyphs.h"
#include "ui/widgets/theme/Glyphs.h"

namespace bt6::ui::midiview {
namespace {

// The place of CUSTOM in presetGroup. Segment indexes and preset enum values are cast into each
// other, so the order of the segments must follow the enum.
constexpr int customPreset = 3;
constexpr double flashMs = 830.0;

// A negative articulation means the lane's own note. Otherwise the hat reads one of three notes
// and any other lane one of four tom notes, with the index clamped: articulation 3 gives
// hatNotes[2] on the hat but tomNotes[3] on the toms.
int noteOfRow(const midi::NoteMap& map, int lane, int articulation)
{
    const int l = std::clamp(lane, 0, core::laneCount - 1);
    if (articulation < 0)
        return map.lanes[l].note;
    return l == core::Lane::Hat ? map.hatNotes[static_cast<std::size_t>(std::clamp(articulation, 0, 2))]
                                : map.tomNotes[static_cast<std::size_t>(std::clamp(articulation, 0, 3))];
}

} // namespace

MidiView::MidiView(juce::AudioProcessorValueTreeState& tree, viz::B6VizService& vizService,
                   edit::EditViewModel& viewModel)
    : params(tree), ticker(vizService), model(viewModel), paramUndo(tree),
      presetGroup({"GM", "SD3", "EZD", "CUSTOM"}, widgets::B6SegmentGroup::Style::Standard, "Note map"),
      clipGroup({"ONE TRACK", "MULTIPLE"}, widgets::B6SegmentGroup::Style::Standard, "MIDI clip"),
      roll(tree, viewModel)
{
    setName("MIDI view");
    setTitle("MIDI view");

    presetGroup.setFitToText(true);
    presetGroup.onSelect = [this](int index) { applyPreset(index); };
    addAndMakeVisible(presetGroup);

    hatCcToggle.onClick = [this] {
        const bool on = hatCcToggle.getToggleState();
        // Unlike the AUTO toggles below, this edit leaves the preset as it is.
        storeEdit([on](midi::NoteMapState& state) { state.map.hatCcOn = on; });
    };
    addAndMakeVisible(hatCcToggle);

    for (auto* toggle : {&hatAutoToggle, &tomAutoToggle}) {
        toggle->onClick = [this, toggle] {
            const bool on = toggle->getToggleState();
            const bool hat = toggle == &hatAutoToggle;
            storeEdit([on, hat](midi::NoteMapState& state) {
                (hat ? state.map.hatAuto : state.map.tomAuto) = on;
                // A changed AUTO choice is an edit of the map, so it no longer counts as one of
                // the named presets.
                state.map.preset = midi::NoteMapPreset::Custom;
            });
            resized();
            // storeEdit does nothing without a note map; this call then puts the clicked toggle
            // back to the default map's value.
            refreshFromModel();
        };
        addChildComponent(*toggle);
    }

    if (auto* trigger = params.getParameter("input.midiTrigger")) {
        // Parameter changes reach the toggle without a notification, so showing them does not run
        // onClick and record them a second time.
        triggerAttachment = std::make_unique<juce::ParameterAttachment>(
            *trigger, [this](float value) { triggerToggle.setToggleState(value >= 0.5f, juce::dontSendNotification); });
        triggerAttachment->sendInitialUpdate();
    }
    triggerToggle.onClick = [this] {
        paramUndo.recordValue("input.midiTrigger", "Trigger from MIDI", triggerToggle.getToggleState() ? 1.0f : 0.0f);
    };
    addAndMakeVisible(triggerToggle);

    // Item ids are the parameter value plus one, because a combo box keeps id 0 for no selection.
    // ANY is value 0 and id 1; channel 5 is value 5 and id 6.
    channelChip.addItem("ANY", 1);
    for (int channel = 1; channel <= 16; ++channel)
        channelChip.addItem(juce::String(channel), channel + 1);
    if (auto* channel = params.getParameter("input.midiChannel")) {
        channelAttachment = std::make_unique<juce::ParameterAttachment>(*channel, [this, channel](float) {
            const int index = juce::roundToInt(channel->convertFrom0to1(channel->getValue()));
            // A value outside 0 to 16 selects id 0, which shows no item.
            channelChip.setSelectedId(index >= 0 && index <= 16 ? index + 1 : 0, juce::dontSendNotification);
        });
        channelAttachment->sendInitialUpdate();
    }
    channelChip.onChange = [this] {
        if (channelChip.getSelectedId() > 0)
            paramUndo.recordValue("input.midiChannel", "MIDI input channel",
                                  static_cast<float>(channelChip.getSelectedId() - 1));
    };
    addAndMakeVisible(channelChip);

    clipGroup.setFitToText(true);
    clipGroup.onSelect = [this](int index) {
        storeEdit([index](midi::NoteMapState& state) { state.clipOneTrack = index == 0; });
    };
    addAndMakeVisible(clipGroup);

    portToggle.onClick = [this] {
        if (hooks.port != nullptr)
            hooks.port->setFeedEnabled(portToggle.getToggleState());
    };
    addChildComponent(portToggle);

    chip.fileProvider = [this] { return provideClipFile(); };
    addAndMakeVisible(chip);

    roll.setParamUndo(&paramUndo);
    roll.onLaneNoteChange = [this](int lane, int note) {
        if (!core::isLane(lane))
            return;
        storeEdit([lane, note](midi::NoteMapState& state) {
            state.map.lanes[lane].note = static_cast<std::uint8_t>(std::clamp(note, 0, 127));
            state.map.preset = midi::NoteMapPreset::Custom;
        });
    };
    roll.onArticulationNoteChange = [this](int lane, int articulation, int note) {
        // Only hat articulations 0 to 2 and tom articulations 0 to 3 have notes of their own. Any
        // other pair is dropped here, before the value is used as an array index.
        const bool hat = lane == core::Lane::Hat && articulation >= 0 && articulation <= 2;
        const bool toms = lane == core::Lane::Toms && articulation >= 0 && articulation <= 3;
        if (!hat && !toms)
            return;
        storeEdit([=](midi::NoteMapState& state) {
            const auto value = static_cast<std::uint8_t>(std::clamp(note, 0, 127));
            if (hat)
                state.map.hatNotes[static_cast<std::size_t>(articulation)] = value;
            else
                state.map.tomNotes[static_cast<std::size_t>(articulation)] = value;
            state.map.preset = midi::NoteMapPreset::Custom;
        });
    };
    roll.onAudition = [this](int lane, float velocity, int articulation) {
        if (hooks.lanes != nullptr)
            hooks.lanes->auditionNote(lane, velocity, articulation);
    };
    roll.onTempoChange = [this](double bpm) {
        if (hooks.time != nullptr && hooks.time->tempoSettable())
            hooks.time->setTempo(bpm);
        // Runs even when the tempo was not settable, so the roll goes back to the tempo that is
        // really in force.
        pushTimeInfo();
    };
    roll.onViewChange = [this] {
        const auto& view = roll.viewport();
        // The 1 marks this view as the source of the change. The listener below ignores that
        // source, otherwise the roll's own scroll would come back to it.
        model.setViewWindow(view.samplesPerPixel, view.start, 1, view.totalSamples);
    };
    addAndMakeVisible(roll);

    // The destructor does not take this listener out of the model, so it holds the view weakly and
    // does nothing once the view is gone.
    model.addViewWindowListener([weak = juce::WeakReference<MidiView>(this)](int source) {
        auto* self = weak.get();
        if (self == nullptr || source == 1)
            return;
        const auto& window = self->model.viewWindow();
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // scales.
        if (!(window.samplesPerPixel > 0.0))
            return;
        const auto& view = self->roll.viewport();
        // A window that the roll already shows is not applied again. The scale is compared with a
        // tolerance because it is a double, the start exactly.
        if (std::abs(view.samplesPerPixel - window.samplesPerPixel) < 1e-9 && view.start == window.startSample)
            return;
        self->roll.applySharedWindow(window.samplesPerPixel, window.startSample, window.contentSamples);
    });
    // A plain assignment that replaces an earlier listener; the destructor clears it. A hidden
    // view skips the work of reading the notes again.
    model.rootListener = [weak = juce::WeakReference<MidiView>(this)] {
        if (auto* self = weak.get(); self != nullptr && self->isVisible())
            self->roll.refreshNotes();
    };

    params.addParameterListener("input.mode", this);
    params.addParameterListener("input.midiTrigger", this);
    ticker.addClient(this);
    refreshFromModel();
}

// Undoes the constructor's registrations. The ticker and the parameter tree were given a plain
// pointer to this view, so each addition there needs its removal here.
MidiView::~MidiView()
{
    model.rootListener = nullptr;
    ticker.removeClient(this);
    params.removeParameterListener("input.mode", this);
    params.removeParameterListener("input.midiTrigger", this);
}

// ---- state ----

bool MidiView::canEditMap() const
{
    return hooks.noteMap != nullptr;
}

// The one path for edits made by the controls, the roll and the range overlay. It starts from the
// stored state, not from the cached noteMap, so that changes made elsewhere since the last refresh
// survive. Without a note map the change is not even called.
void MidiView::storeEdit(const std::function<void(midi::NoteMapState&)>& change)
{
    if (!canEditMap())
        return;
    auto state = hooks.noteMap->noteMapState();
    change(state);
    hooks.noteMap->setNoteMapState(state);
    refreshFromModel();
}

midi::NoteMapState MidiView::noteMapState() const
{
    return hooks.noteMap != nullptr ? hooks.noteMap->noteMapState() : midi::NoteMapState{};
}

bool MidiView::hasHits() const
{
    return hooks.clips != nullptr && hooks.clips->hasHits();
}

// The mode is a float compared at half steps: below 0.5 the rest of this class treats it as Live,
// from 1.5 on it is the kit, and between them it is a single drum. So 1 gives false here and 2
// gives true. A missing parameter counts as kit.
bool MidiView::kitModeActive() const
{
    const auto* mode = params.getRawParameterValue("input.mode");
    return mode == nullptr || mode->load() >= 1.5f;
}

// The result is a valid lane in every case, so callers index lane arrays with it unchecked. The
// lane of the clips counts only outside kit mode; if it is not a lane, the clamped fallback is
// used.
int MidiView::effectiveLane() const
{
    const int fallback = std::clamp(fallbackLane, 0, core::laneCount - 1);
    if (kitModeActive() || hooks.clips == nullptr)
        return fallback;
    const int lane = hooks.clips->currentLane();
    return core::isLane(lane) ? lane : fallback;
}

// Replaces a rate of zero or less with 44100, so callers may divide by the result.
double MidiView::backendRate() const
{
    const double rate = model.backend().sampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

// Collects the inputs whose change calls for a new row layout. In kit mode the lane is entered as
// -1, so a change of the current lane does not cause a layout there.
MidiView::InputTuple MidiView::currentTuple(const midi::NoteMap& map) const
{
    const bool kit = kitModeActive();
    return {kit, kit ? -1 : effectiveLane(), map.hatAuto, map.tomAuto};
}

// The hooks are stored first because the tempo label and the refresh read them. The undo host must
// be passed on at each change, as paramUndo keeps its own copy of the pointer.
void MidiView::setHooks(const Hooks& filled)
{
    hooks = filled;
    paramUndo.host = hooks.undoHost;
    roll.setTempoLabelShown(hooks.time != nullptr && hooks.time->tempoSettable());
    refreshFromModel();
}

void MidiView::applyPreset(int index)
{
    // Index 3 is singled out before the clamp, which would turn it into 2. Any other index out of
    // range lands on the nearest named preset.
    storeEdit([index](midi::NoteMapState& state) {
        state.map.applyPreset(index == customPreset ? midi::NoteMapPreset::Custom
                                                    : static_cast<midi::NoteMapPreset>(std::clamp(index, 0, 2)));
    });
}

// Brings the whole view in line with the stored state and may be called at any time on the message
// thread. Controls are set without notifications so that none of them writes its value back.
// noteMap is replaced before the layout inputs are compared, since the comparison reads it.
void MidiView::refreshFromModel()
{
    const auto state = noteMapState();
    const int preset = static_cast<int>(state.map.preset);
    if (preset < presetGroup.segmentCount() && preset != presetGroup.selectedIndex())
        presetGroup.setSelectedIndex(preset, false);
    hatCcToggle.setToggleState(state.map.hatCcOn, juce::dontSendNotification);
    noteMap = state.map;
    hatAutoToggle.setToggleState(noteMap.hatAuto, juce::dontSendNotification);
    tomAutoToggle.setToggleState(noteMap.tomAuto, juce::dontSendNotification);
    updateAutoToggle(hatAutoToggle, core::Lane::Hat);
    updateAutoToggle(tomAutoToggle, core::Lane::Toms);

    // Lays out again only when the rows would differ. A view without a width is skipped; it gets
    // its layout when it is given a size.
    if (currentTuple(noteMap) != laidOut && getWidth() > 0)
        resized();
    roll.setNoteMap(noteMap);

    const bool kit = kitModeActive();
    // Without a note map the group shows MULTIPLE.
    const bool oneTrack = hooks.noteMap != nullptr ? hooks.noteMap->noteMapState().clipOneTrack : false;
    clipGroup.setSelectedIndex(oneTrack ? 0 : 1, false);
    clipGroup.setVisible(true);
    clipGroup.setEnabled(kit);
    hatCcToggle.setVisible(kit || effectiveLane() == core::Lane::Hat);

    const bool portOn = hooks.port != nullptr ? hooks.port->feedEnabled() : true;
    portToggle.setToggleState(portOn, juce::dontSendNotification);
    const bool available = hooks.port != nullptr ? hooks.port->feedAvailable() : true;
    // An unavailable feed hides the toggle only while the feed is on. If it is off the toggle
    // stays, so that the user can still turn it on again.
    portToggle.setVisible(hooks.port != nullptr && (available || !portOn));

    // The processor names a drum's clip after its lane.
    chip.setFileName(kit ? juce::String("Kit.mid") : core::utf8(core::laneNames[effectiveLane()]) + ".mid");
    chip.repaint();
    roll.setSingleDrum(!kit);
    updateClipState();
    // Remembered so that vizTick sees the notes just shown as current and does not refresh again.
    if (hooks.clips != nullptr)
        notesRevision = hooks.clips->notesRevision();
    pushTimeInfo();

    std::array<bool, 6> shown{};
    if (kit)
        for (int lane = 0; lane < core::laneCount; ++lane)
            shown[lane] = model.backend().hitMap().isEnabled(lane);
    else
        shown[effectiveLane()] = true;
    // A kit with every lane disabled would leave the roll empty, so the effective lane is shown
    // instead.
    if (std::ranges::none_of(shown, [](bool on) { return on; }))
        shown[effectiveLane()] = true;
    roll.setShownLanes(shown);
    roll.refreshNotes();
    repaint();
}

// Enabling depends on whether the lane has articulations at all, the tooltip on how many are in
// use. With two in use the tooltip is cleared; with one the toggle stays enabled and the tooltip
// explains why it makes no difference.
void MidiView::updateAutoToggle(widgets::B6Toggle& toggle, int lane)
{
    const auto names = model.backend().laneArticulations(lane);
    const auto used = model.backend().articulationUse(lane);
    toggle.setEnabled((lane == core::Lane::Hat || lane == core::Lane::Toms) && !names.empty());
    if (names.empty())
        toggle.setTooltip("Load a qub from the library");
    else if (std::ranges::count(used, true) > 1)
        toggle.setTooltip({});
    else
        toggle.setTooltip("AUTO follows the detected articulation for STACK and MIDI; this qub has one articulation");
}

// Runs at each tick because host tempo and meter can change at any moment. A missing time hook or
// a tempo of zero or less gives 120, and without the hook the meter keeps the defaults of
// TempoInfo.
void MidiView::pushTimeInfo()
{
    logic::TempoInfo info;
    const double bpm = hooks.time != nullptr ? hooks.time->tempo() : 0.0;
    info.bpm = bpm > 0.0 ? bpm : 120.0;
    if (hooks.time != nullptr) {
        const auto [numerator, denominator] = hooks.time->meter();
        info.beatsPerBar = numerator;
        info.beatUnit = denominator;
    }
    info.sampleRate = model.backend().sampleRate();
    info.map = hooks.time != nullptr ? hooks.time->hostTimeMap() : nullptr;
    roll.setTempo(info);
}

// Picks the chip's state from the cheapest test to the dearest. Live mode rules out a drag
// whatever files exist, and a clip file that is already current is not requested again. Only then
// is the lane's file asked for; if there is none, existing hits mean that writing failed, and no
// hits mean that there was nothing to write.
void MidiView::updateClipState()
{
    const auto* mode = params.getRawParameterValue("input.mode");
    if (mode != nullptr && mode->load() < 0.5f) {
        chip.setState(MidiDragChip::State::LiveMode, {});
    } else if (hooks.clips != nullptr && hooks.clips->clipFileCurrent()) {
        chip.setState(MidiDragChip::State::Ready, {});
    } else {
        const auto file = hooks.clips != nullptr ? hooks.clips->clipFileForLane(effectiveLane()) : juce::File();
        if (file.getFullPathName().isEmpty() || !file.exists() || file.isDirectory())
            chip.setState(hasHits() ? MidiDragChip::State::WriteFailed : MidiDragChip::State::NoHits, {});
        else
            chip.setState(MidiDragChip::State::Ready, {});
    }
    // Read last, so that a revision raised by the file request above already counts as seen and
    // the tick does not repeat the update.
    clipRevision = hooks.clips != nullptr ? hooks.clips->clipRevision() : 0;
}

// Called by the chip when a drag begins. It sets the chip's state before it returns, and the chip
// tests that state again, so a path without a file behind it is not dragged even though it is
// returned.
juce::File MidiView::provideClipFile()
{
    // Tested again here because a mode change reaches the chip only at the next tick, and until
    // then it may still show Ready.
    const auto* mode = params.getRawParameterValue("input.mode");
    if (mode != nullptr && mode->load() < 0.5f) {
        chip.setState(MidiDragChip::State::LiveMode, {});
        return {};
    }
    const auto file = hooks.clips != nullptr ? hooks.clips->clipFileForLane(effectiveLane()) : juce::File();
    if (file.getFullPathName().isEmpty() || !file.existsAsFile()) {
        chip.setState(hasHits() ? MidiDragChip::State::WriteFailed : MidiDragChip::State::NoHits, {});
        return file;
    }
    chip.setState(MidiDragChip::State::Ready, {});
    return file;
}

// ---- roll hand-offs ----

void MidiView::setOnSeek(std::function<void(std::int64_t)> seek)
{
    roll.onSeek = std::move(seek);
}

void MidiView::setOnLoopChange(std::function<void(std::int64_t, std::int64_t, bool)> loop)
{
    roll.onLoopChange = std::move(loop);
}

void MidiView::rewindRoll(bool notify)
{
    roll.rewindView(notify);
}

void MidiView::setCompactLayout(bool compact)
{
    compactLayout = compact;
    resized();
    repaint();
}

void MidiView::setPaused(bool shouldPause)
{
    paused = shouldPause;
    roll.setPaused(shouldPause);
}

// ---- menus ----

void MidiView::mouseDown(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (!rowsArea.contains(at))
        return;
    const auto* row = boxes.rowAt(at, true);
    if (row == nullptr)
        return;
    // The icon's click area is 4 pixels larger on each side. This comes before the test for an
    // editable map, so the ranges can be asked for without one; the rest of the header does
    // nothing.
    if (row->kind == Row::Kind::ArticulationHeader && row->iconArea.expanded(4).contains(at)) {
        openTriggerRanges(row->lane);
        return;
    }
    if (row->kind == Row::Kind::ArticulationHeader || !canEditMap())
        return;
    // Copied out of the row because storeEdit below can lay out the rows again, after which the
    // pointer must not be used. A lane's own row is passed on as articulation -1.
    const int lane = row->lane, articulation = row->kind == Row::Kind::ArticulationRow ? row->articulation : -1;
    if (noteMap.preset != midi::NoteMapPreset::Custom)
        storeEdit([](midi::NoteMapState& state) { state.map.preset = midi::NoteMapPreset::Custom; });
    showNoteMenu(lane, articulation, at.x);
}

// Builds the menu for one row. Item ids carry the choice in separate ranges that
// applyNoteMenuResult decodes: 1000 plus the note, 2000 plus the channel, 5000 plus the
// controller. Channel 10 is 2010 and controller 4 is 5004. A new kind of item needs a range that
// overlaps none of these.
void MidiView::showNoteMenu(int lane, int articulation, int x)
{
    const int l = std::clamp(lane, 0, core::laneCount - 1);
    const int current = noteOfRow(noteMap, l, articulation);
    juce::PopupMenu menu, notes;
    logic::buildNoteMenu(notes, 1000, current);
    auto title = "Note: " + logic::noteLabel(current);
    if (articulation >= 0)
        title = juce::String(logic::articulationWord(l, articulation)).toLowerCase() + " " + title.toLowerCase();
    menu.addSubMenu(title, notes);

    juce::PopupMenu channels;
    const int channel = noteMap.lanes[l].channel;
    for (int c = 1; c <= 16; ++c)
        channels.addItem(2000 + c, juce::String(c), true, c == channel);
    menu.addSubMenu("Channel: " + juce::String(channel), channels);

    if (l == core::Lane::Hat) {
        menu.addSeparator();
        juce::PopupMenu controllers;
        // These ids equal those in the Any submenu, so a controller gives the same result from
        // either place.
        for (const auto& [number, text] : {std::pair{1, "1 (Mod wheel)"}, {2, "2 (Breath)"}, {4, "4 (Foot)"},
                                           {11, "11 (Expression)"}, {16, "16"}, {20, "20"}, {74, "74 (Brightness)"}})
            controllers.addItem(5000 + number, text, true, number == noteMap.hatCc);
        juce::PopupMenu any;
        // Eight blocks of 16 cover 0 to 127; block 4, for example, holds 64 to 79.
        for (int block = 0; block < 8; ++block) {
            juce::PopupMenu numbers;
            for (int n = block * 16; n < block * 16 + 16; ++n)
                numbers.addItem(5000 + n, juce::String(n), true, n == noteMap.hatCc);
            any.addSubMenu(juce::String(block * 16) + core::utf8("\u2013") + juce::String(block * 16 + 15), numbers);
        }
        controllers.addSubMenu(core::utf8("Any (0\u2013127)"), any);
        menu.addSubMenu("Openness CC: " + juce::String(noteMap.hatCc), controllers);
    }

    // The whole rows area is the fallback when no row matches the lane and articulation.
    juce::Rectangle<int> target = rowsArea;
    for (const auto& row : rows)
        if (row.lane == l && row.kind != Row::Kind::ArticulationHeader &&
            (row.kind == Row::Kind::ArticulationRow ? row.articulation : -1) == articulation) {
            target = row.bounds;
            break;
        }
    // Narrows the target to one pixel column under the pointer, so the menu opens there and not at
    // the row's left edge. For a row from 10 to 210, an x of 300 becomes 209. The inner max keeps
    // the clamp's limits in order for an empty row; a negative x keeps the full row.
    if (x >= 0)
        target = target.withX(std::clamp(x, target.getX(), std::max(target.getRight() - 1, target.getX()))).withWidth(1);
    // The menu answers later, when the view may be gone, hence the weak reference. Result 0 means
    // that it was dismissed.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withParentComponent(getTopLevelComponent())
                           .withTargetScreenArea(localAreaToGlobal(target)),
                       [weak = juce::WeakReference<MidiView>(this), l, articulation](int result) {
                           if (auto* self = weak.get(); self != nullptr && result != 0)
                               self->applyNoteMenuResult(l, result, articulation);
                       });
}

// Decodes an item id and stores the edit. The state is read afresh, as it may have changed while
// the menu was open. An id that fits no range, or an articulation the lane does not have, leaves
// changed false, so neither the preset nor the stored map is touched.
void MidiView::applyNoteMenuResult(int lane, int result, int articulation)
{
    if (!canEditMap())
        return;
    auto state = hooks.noteMap->noteMapState();
    auto& map = state.map;
    bool changed = false;
    // 1036 becomes note 36. The bounds of each range also ensure that the casts to eight bits lose
    // nothing.
    if (result >= 1000 && result <= 1127) {
        const auto note = static_cast<std::uint8_t>(result - 1000);
        if (articulation >= 0 && lane == core::Lane::Hat && articulation <= 2) {
            map.hatNotes[static_cast<std::size_t>(articulation)] = note;
            changed = true;
        } else if (articulation >= 0 && lane == core::Lane::Toms && articulation <= 3) {
            map.tomNotes[static_cast<std::size_t>(articulation)] = note;
            changed = true;
        } else if (articulation < 0 && core::isLane(lane)) {
            map.lanes[lane].note = note;
            changed = true;
        }
    } else if (result >= 2001 && result <= 2016 && core::isLane(lane)) {
        map.lanes[lane].channel = static_cast<std::uint8_t>(result - 2000);
        changed = true;
    } else if (result >= 5000 && result <= 5127) {
        // There is one openness controller for the whole map, so no lane is looked at.
        map.hatCc = static_cast<std::uint8_t>(result - 5000);
        changed = true;
    }
    if (!changed)
        return;
    map.preset = midi::NoteMapPreset::Custom;
    hooks.noteMap->setNoteMapState(state);
    refreshFromModel();
}

// Hands an overlay to the host with callbacks that reach back into this view. Those that touch the
// view hold it weakly, because the overlay may outlast it. The host and the note map store are
// captured as plain pointers and must live as long as the overlay.
void MidiView::openTriggerRanges(int lane)
{
    auto* const host = hooks.triggerRanges;
    if (host == nullptr)
        return;
    TriggerRangeOverlay::Deps deps;
    deps.lane = lane;
    deps.sampleRate = host->tapRate();
    const juce::WeakReference<MidiView> weak(this);
    deps.getNoteMap = [weak] {
        auto* self = weak.get();
        if (self == nullptr)
            return midi::NoteMap{};
        // Prefers the stored map, so the overlay sees edits at once; the cached one serves when no
        // store is connected.
        return self->hooks.noteMap != nullptr ? self->hooks.noteMap->noteMapState().map : self->noteMap;
    };
    deps.setNoteMap = [weak](const midi::NoteMap& map) {
        if (auto* self = weak.get())
            self->storeEdit([&map](midi::NoteMapState& state) { state.map = map; });
    };
    // The edit brackets go straight to the store, without the view, and stay unset when there is
    // none.
    if (auto* const store = hooks.noteMap) {
        deps.beginEdit = [store] { store->beginNoteMapEdit(); };
        deps.endEdit = [store] { store->endNoteMapEdit(); };
    }
    deps.tap = host->tapForLane(lane);
    deps.close = [host] { host->closeOverlay(); };
    if (lane == core::Lane::Toms) {
        deps.getFollowSong = [host] { return host->followSong(); };
        deps.setFollowSong = [host](bool on) { host->setFollowSong(on); };
        deps.getSong = [host] { return host->song(); };
    }
    auto overlay = std::make_unique<TriggerRangeOverlay>(ticker, std::move(deps));
    // Ownership goes to the host in the next call. This pointer turns null if the host deletes the
    // overlay, so the focus test below can tell.
    const juce::Component::SafePointer<TriggerRangeOverlay> shown(overlay.get());
    host->showOverlay(std::move(overlay));
    // Its status line says that Esc closes it, which holds from the start only while it has the keys.
    if (shown != nullptr && shown->isShowing())
        shown->grabKeyboardFocus();
}

// ---- ticks ----

float MidiView::flashLevel(int lane) const
{
    // Slot 0 belongs to the hat, slot 1 to the toms; vizTick fills them by the same rule.
    const auto& flash = flashes[lane == core::Lane::Hat ? 0 : 1];
    // Id 0 stands for no hit so far.
    if (flash.eventId == 0)
        return 0.0f;
    const double age = core::monotonicMillis() - flash.seenMs;
    if (age < 0.0 || age >= flashMs)
        return 0.0f;
    // The flash rises over 70 ms, holds until 350 ms and falls over the 480 ms that remain of
    // flashMs. An age of 35 gives 0.5, 200 gives 1 and 590 gives 0.5 again. A change of flashMs
    // needs a matching change of the 480.
    if (age < 70.0)
        return static_cast<float>(age / 70.0);
    if (age < 350.0)
        return 1.0f;
    return static_cast<float>(1.0 - (age - 350.0) / 480.0);
}

// A pending mode change is handled first, so the rest of the tick works on the new layout. Tempo,
// flashes and playhead are updated at every tick, the note map and clip revisions only at every
// eighth.
void MidiView::vizTick(double)
{
    // The exchange clears the flag while reading it, so several changes between two ticks cost one
    // refresh and a later one is not lost.
    if (modeChanged.exchange(false, std::memory_order_acq_rel)) {
        resized();
        refreshFromModel();
    }
    pushTimeInfo();
    if (hooks.lanes != nullptr) {
        bool now = false;
        for (const int lane : {static_cast<int>(core::Lane::Hat), static_cast<int>(core::Lane::Toms)}) {
            const auto info = hooks.lanes->lastArticulation(lane);
            auto& flash = flashes[lane == core::Lane::Hat ? 0 : 1];
            // A new serial means a new hit and restarts the flash; an unchanged one lets the
            // running flash age.
            if (info.serial != flash.eventId) {
                flash.eventId = info.serial;
                flash.articulation = lane == core::Lane::Toms && info.tomClass >= 0 ? info.tomClass
                                     : info.classified                              ? info.hatClass
                                                                                    : -1;
                flash.seenMs = core::monotonicMillis();
            }
            now = now || flashLevel(lane) > 0.0f;
        }
        // The test of the previous tick's value gives one more repaint after a flash has ended,
        // which removes its last lit frame.
        if (now || flashing)
            repaint(noteMapArea);
        flashing = now;
    }
    roll.setPlayhead(model.backend().playheadSamples(), model.backend().isPlaying(),
                     playheadJumped ? playheadJumped() : false);

    if (++tickCount % 8 != 0)
        return;
    const unsigned notes = hooks.clips != nullptr ? hooks.clips->notesRevision() : 0;
    const auto state = noteMapState();
    // With the same notes and layout inputs only the chip can be out of date, so a new clip
    // revision updates it without the full refresh.
    if (notes == notesRevision && currentTuple(state.map) == laidOut) {
        const unsigned clip = hooks.clips != nullptr ? hooks.clips->clipRevision() : notes;
        if (clip != clipRevision)
            updateClipState();
        return;
    }
    refreshFromModel();
}

// isVisible is the view's own flag, so a hidden parent does not make this false.
bool MidiView::vizActive() const
{
    return isVisible() && !paused;
}

// The parameter's name is not needed, since both registered parameters lead to the same refresh.
// The release store pairs with the acquire in vizTick.
void MidiView::parameterChanged(const juce::String&, float)
{
    // Automation may arrive on the audio thread, which must not post or allocate: the next tick takes it up.
    modeChanged.store(true, std::memory_order_release);
}

// ---- the boxes ----

void MidiView::resized()
{
    boxes.layout();
}

void MidiView::paint(juce::Graphics& g)
{
    boxes.paint(g);
}

void MidiView::mouseMove(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    const int lane = boxes.iconLaneAt(at);
    const auto* row = boxes.rowAt(at, false);
    // A range icon always takes the hand cursor; a row does so only if a click could edit it, and
    // the rest of a header never does.
    const bool pointing = lane >= 0 || (row != nullptr && row->kind != Row::Kind::ArticulationHeader && canEditMap());
    setMouseCursor(pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints only when the pointer enters or leaves an icon, not at each move.
    if (lane != hoveredRangesLane) {
        hoveredRangesLane = lane;
        repaint(noteMapArea);
    }
}

void MidiView::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (std::exchange(hoveredRangesLane, -1) != -1)
        repaint(noteMapArea);
}

// Relies on mouseMove having recorded the hovered icon; away from the icons the text is empty.
juce::String MidiView::getTooltip()
{
    if (hoveredRangesLane == core::Lane::Hat)
        return "Hi-hat trigger ranges: set where hits split into closed, pedal and open";
    if (hoveredRangesLane == core::Lane::Toms)
        return "Tom trigger ranges: set where hits split into floor, low, mid and high";
    return {};
}

} // namespace bt6::ui::midiview
