/*
 * Checks the MIDI page, the overlay for the tom trigger ranges and the analysis of tapped audio
 * and hits. The page's fixture is itself the note-map store, so a click or a preset in the view
 * ends up in its stored state, and a refresh makes the view read that state again. The overlay's
 * fixture keeps a bare note map and counts the edits begun and ended around each gesture. Sound
 * comes from a ClassVizTap that the tests fill by hand, and it is drawn or analysed when the
 * overlay ticks or the analysis drains.
 */
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Snapshot.h"
#include "ui/midiview/MidiView.h"
#include "engine/bank/ClassVizTap.h"
#include "ui/midiview/TriggerRangeOverlay.h"
#include "ui/midiview/notes/NoteRig.h"

namespace bt6::ui::midiview {
namespace {

/// The page over the rig's notes, with a note map kept here as the processor would keep it.
struct MidiViewTest : logic::NoteRig, NoteMapStore {
    MidiViewTest()
    {
        view.setSize(1000, 600);
    }

    midi::NoteMapState noteMapState() const override { return stored; }
    void setNoteMapState(const midi::NoteMapState& state) override
    {
        stored = state;
        ++stores;
    }

    void connect() { view.setHooks({.noteMap = this}); }

    // The view takes a changed mode parameter over on a tick, so both steps are needed before
    // anything is expected of it.
    void setMode(float mode)
    {
        parameters.automate("input.mode", mode);
        view.vizTick(0.0);
    }

    // Without an articulation it finds the lane's own row, whose articulation is -1. A header is
    // passed over even if both numbers match. The pointer leads into the view's list, so look the
    // row up again after a change of map or mode.
    const MidiView::Row* row(int lane, int articulation = -1) const
    {
        for (const auto& shown : view.noteMapRows())
            if (shown.lane == lane && shown.articulation == articulation &&
                shown.kind != MidiView::Row::Kind::ArticulationHeader)
                return &shown;
        return nullptr;
    }

    test::ParameterProcessor parameters;
    viz::B6VizService ticker;
    MidiView view{parameters.apvts, ticker, model};
    midi::NoteMapState stored;
    int stores = 0;
};

TEST_F(MidiViewTest, TheDefaultArrangementPutsTheColumnBesideTheRoll)
{
    setMode(2.0f);
    EXPECT_EQ(view.noteMapBox().getX(), 18);
    EXPECT_EQ(view.noteMapBox().getWidth(), 286);
    // The column ends at 304 and the roll starts 36 px further on. The roll ends at 982, which
    // leaves 18 px on the right, as much as the column has on its left.
    EXPECT_EQ(view.pianoRoll().getBounds(), juce::Rectangle<int>(340, 16, 642, 568));

    setMode(1.0f);
    view.fallbackLane = core::Lane::Snare;
    view.refreshFromModel();
    EXPECT_EQ(view.noteMapBox().getHeight(), 108) << "one lane row and the header";
    view.fallbackLane = core::Lane::Hat;
    view.refreshFromModel();
    EXPECT_EQ(view.noteMapBox().getHeight(), 218) << "a header, three articulations and the openness line";

    // Too narrow for either part: the widths must stop at 0 and not go negative.
    view.setSize(30, 600);
    EXPECT_EQ(view.noteMapBox().getWidth(), 0);
    EXPECT_EQ(view.pianoRoll().getWidth(), 0);
}

TEST_F(MidiViewTest, PresetsReplaceTheMapAndARowClickMakesItCustom)
{
    setMode(2.0f);
    const auto* kickRow = row(core::Lane::Kick);
    ASSERT_NE(kickRow, nullptr);
    test::click(view, kickRow->bounds.getCentre());
    EXPECT_EQ(stores, 0) << "without the note-map hooks nothing is stored";

    connect();
    auto* presets = dynamic_cast<widgets::B6SegmentGroup*>(test::findVisible(view, [](auto& c) {
        return c.getTitle() == "Note map";
    }));
    ASSERT_NE(presets, nullptr);
    presets->setSelectedIndex(1, true);
    EXPECT_EQ(stored.map.lanes[core::Lane::Toms].note, 47);
    // The presets differ in their tom notes and in the direction of the hi-hat controller. Going
    // back to the first one below shows that both are replaced and nothing of the second is left.
    EXPECT_EQ(stored.map.tomNotes, (std::array<std::uint8_t, 4>{41, 43, 47, 48}));
    EXPECT_TRUE(stored.map.hatCcInverted);
    presets->setSelectedIndex(0, true);
    EXPECT_EQ(stored.map.tomNotes, (std::array<std::uint8_t, 4>{41, 45, 47, 50}));
    EXPECT_FALSE(stored.map.hatCcInverted);

    // The row is looked up anew after the preset changes. The map is already Custom while the menu
    // is open, before an item is chosen, and the menu is then closed so that it does not outlast
    // the test.
    test::click(view, row(core::Lane::Kick)->bounds.getCentre());
    EXPECT_EQ(stored.map.preset, midi::NoteMapPreset::Custom) << "even when the menu is dismissed";
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F(MidiViewTest, TheDragChipFollowsTheInputModeAndThePortStaysHidden)
{
    connect();
    setMode(0.0f);
    EXPECT_EQ(view.dragChip().state(), MidiDragChip::State::LiveMode);
    setMode(2.0f);
    EXPECT_EQ(view.dragChip().state(), MidiDragChip::State::NoHits);
    EXPECT_EQ(test::findVisible(view, [](auto& c) { return c.getName() == "Virtual MIDI port"; }), nullptr);
}

// Rows of the segment's cell that hold ink of its text, from the first to the last.
int textInkHeight(juce::Component& group, juce::Rectangle<int> segment)
{
    const auto image = group.createComponentSnapshot(group.getLocalBounds());
    // Cuts off the segment's edges, so that the cell's first pixel can serve as the background
    // colour. A segment 28 px high loses 14 px at either side and 3 px above and below.
    const auto cell = segment.reduced(segment.getHeight() / 2, 3);
    const auto plain = image.getPixelAt(cell.getX(), cell.getY());
    const auto inked = [&](int x, int y) {
        const auto pixel = image.getPixelAt(x, y);
        const int difference = std::abs(pixel.getRed() - plain.getRed()) +
                               std::abs(pixel.getGreen() - plain.getGreen()) +
                               std::abs(pixel.getBlue() - plain.getBlue());
        // Keeps faint edge pixels out: one that is 20 off in each channel sums to 60 and does not
        // count as ink.
        return difference > 60;
    };
    int top = -1, bottom = -1;
    for (int y = cell.getY(); y < cell.getBottom(); ++y)
        for (int x = cell.getX(); x < cell.getRight(); ++x)
            if (inked(x, y)) {
                // Rows are visited from the top, so top keeps the first inked row and bottom ends
                // on the last. Ink from row 9 to row 17 gives 9; no ink gives 0.
                top = top < 0 ? y : top;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(MidiViewTest, TheSegmentGroupsWriteTheirChoicesLegibly)
{
    connect();
    setMode(2.0f);
    for (const juce::String name : {"Note map", "MIDI clip"}) {
        auto* group = dynamic_cast<widgets::B6SegmentGroup*>(
            test::findVisible(view, [&](auto& c) { return c.getTitle() == name; }));
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->getHeight(), 28) << name;
        EXPECT_GE(group->getWidth(), group->contentWidth()) << name << ": no segment is squeezed";
        const int unselected = group->selectedIndex() == 0 ? 1 : 0;
        EXPECT_GE(textInkHeight(*group, group->segmentBounds(unselected)), 8) << name << ": capitals 8 px or taller";
    }
}

TEST_F(MidiViewTest, ThePortToggleShowsWhereThePortCanBeUsedOrIsOff)
{
    struct Case {
        bool available, on, shown;
    };
    // The toggle is missing in one case, a port that is on but not available. A port that is off
    // keeps its toggle even when it is not available.
    for (const auto [available, on, shown] : {Case{true, true, true}, Case{true, false, true},
                                              Case{false, true, false}, Case{false, false, true}}) {
        struct Port : FeedPort {
            bool available, portOn;
            int switches = 0;

            Port(bool usable, bool enabled) : available(usable), portOn(enabled) {}
            bool feedEnabled() const override { return portOn; }
            void setFeedEnabled(bool enabled) override
            {
                portOn = enabled;
                ++switches;
            }
            bool feedAvailable() const override { return available; }
        } port{available, on};
        view.setHooks({.noteMap = this, .port = &port});
        setMode(1.0f);
        view.refreshFromModel();

        auto* toggle = test::findVisible(view, [](auto& c) { return c.getName() == "Virtual MIDI port"; });
        ASSERT_EQ(toggle != nullptr, shown) << available << on;
        if (toggle != nullptr) {
            test::click(*toggle, toggle->getLocalBounds().getCentre());
            EXPECT_EQ(port.switches, 1);
            EXPECT_EQ(port.portOn, !on) << "a click switches the port";
        }
        // Takes the port away from the view before it goes out of scope at the end of the round.
        view.setHooks({});
    }
}

TEST_F(MidiViewTest, KitModeShowsEveryLaneWithTheArticulationRows)
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (int i = 0; i < 8; ++i)
            detect(lane, 40000 + i * 22050 + lane * 3000, 0.3f + 0.1f * lane);
    model.flushChanges();
    connect();
    view.setSize(1400, 820);
    setMode(2.0f);
    EXPECT_EQ(view.pianoRoll().rowLanes().size(), 6u);
    EXPECT_NE(row(core::Lane::Hat, 2), nullptr) << "AUTO shows the hi-hat's articulations";
    test::saveSnapshot(view, "midi-view-kit");

    // Changes the stored map behind the view's back, so the view has to be refreshed to show it.
    stored.map.hatAuto = false;
    view.refreshFromModel();
    EXPECT_EQ(row(core::Lane::Hat, 2), nullptr);
    EXPECT_TRUE(row(core::Lane::Hat)->single) << "one ALL HITS row while AUTO is off";
    test::saveSnapshot(view, "midi-view-kit-hat-auto-off");
}

/// The tom overlay over a note map kept here, counting the gestures it opens and closes.
struct TriggerRangeTest : testing::Test {
    TriggerRangeTest()
    {
        overlay = std::make_unique<TriggerRangeOverlay>(ticker, TriggerRangeOverlay::Deps{
            .lane = core::Lane::Toms,
            .getNoteMap = [this] { return map; },
            .setNoteMap = [this](const midi::NoteMap& changed) { map = changed; },
            .beginEdit = [this] { ++begun; },
            .endEdit = [this] { ++ended; },
        });
        overlay->setSize(1200, 800);
    }

    // Gives a point on the line as it lies now; once a drag has moved the line, the same call
    // gives another point.
    juce::Point<int> onLine(int line) const
    {
        return {static_cast<int>(overlay->graphArea().getCentreX()), juce::roundToInt(overlay->lineY(line))};
    }

    viz::B6VizService ticker;
    midi::NoteMap map;
    int begun = 0, ended = 0;
    // A pointer, so that a test can replace the overlay or close it early. Declared last and so
    // destroyed first, because closing during a gesture still calls endEdit, which uses the
    // counter above.
    std::unique_ptr<TriggerRangeOverlay> overlay;
};

TEST_F(TriggerRangeTest, ALineStopsShortOfItsNeighbourAndIsOneGesture)
{
    test::drag(*overlay, onLine(0), onLine(2) + juce::Point<int>(0, -40));
    EXPECT_FLOAT_EQ(map.tomSplits[0], map.tomSplits[1] - 2.0f);
    EXPECT_EQ(map.preset, midi::NoteMapPreset::Custom);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(TriggerRangeTest, EscapeOrClosingDuringADragEndsTheGesture)
{
    test::Press press(*overlay, onLine(1));
    press.moveTo(onLine(1) + juce::Point<int>(0, -20));
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(overlay->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(ended, 1) << "a later change of the map is a step of its own";

    test::Press again(*overlay, onLine(1));
    again.moveTo(onLine(1) + juce::Point<int>(0, 20));
    // Closes the overlay with the button still down, which must end the second gesture without
    // ending the first one twice.
    overlay.reset();
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 2);
}

TEST_F(TriggerRangeTest, DraggingATomLineTakesItFromTheSongAtTheFirstMove)
{
    bool following = true;
    std::vector<bool> told;
    overlay = std::make_unique<TriggerRangeOverlay>(ticker, TriggerRangeOverlay::Deps{
        .lane = core::Lane::Toms,
        .getNoteMap = [this] { return map; },
        .setNoteMap = [this](const midi::NoteMap& changed) { map = changed; },
        .beginEdit = [this] { ++begun; },
        .endEdit = [this] { ++ended; },
        .getFollowSong = [&] { return following; },
        .setFollowSong = [&](bool on) { told.push_back(following = on); },
    });
    overlay->setSize(1200, 800);

    test::Press press(*overlay, onLine(0));
    EXPECT_TRUE(told.empty()) << "not on the click";
    press.moveTo(onLine(0) + juce::Point<int>(0, -10));
    // Starts from where the first move left the line, so it goes further up. The song has already
    // lost the lines and must not be told again.
    press.moveTo(onLine(0) + juce::Point<int>(0, -10));
    EXPECT_EQ(told, std::vector{false});
    press.release();
    EXPECT_GT(map.tomSplits[0], 115.0f);
    EXPECT_EQ(overlay->statusText(), "You set these lines. RESET gives them back to the song.");
}

TEST_F(TriggerRangeTest, TheSpectrogramLightsThePitchOfTheTomThatPlays)
{
    constexpr double rate = 44100.0, toneHz = 155.0;
    constexpr int block = 16384, blocks = 4; // 1.5 s, about 60 columns of the spectrogram
    ClassVizTap tap;
    map.tomSplits = {115.0f, static_cast<float>(toneHz), 300.0f};
    overlay = std::make_unique<TriggerRangeOverlay>(ticker, TriggerRangeOverlay::Deps{
        .lane = core::Lane::Toms,
        .sampleRate = rate,
        .getNoteMap = [this] { return map; },
        .tap = &tap,
    });
    overlay->setSize(1200, 800);
    overlay->vizTick(0.0);
    const juce::Image silent = overlay->createComponentSnapshot(overlay->getLocalBounds());

    // The sample index runs on from block to block, b * block + i, so the sine has no jump at a
    // block's start that would spread over other pitches.
    for (int b = 0; b < blocks; ++b) {
        std::vector<float> tone(block);
        for (int i = 0; i < block; ++i)
            tone[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(
                2.0 * juce::MathConstants<double>::pi * toneHz * (b * block + i) / rate));
        tap.writeAudio(tone);
        overlay->vizTick(0.1 * (b + 1));
    }
    const juce::Image heard = test::saveSnapshot(*overlay, "trigger-ranges-tom-tone");

    // How far the picture moved from the silent one, summed over a few rows on either side of a line.
    const auto change = [&](int x, int line) {
        int sum = 0;
        // Rows 4 and 6 px away from the line leave out the line itself, which would hide the
        // change beneath it.
        for (const int dy : {-6, -4, 4, 6}) {
            const int y = juce::roundToInt(overlay->lineY(line)) + dy;
            const auto a = silent.getPixelAt(x, y), b = heard.getPixelAt(x, y);
            sum += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue());
        }
        return sum;
    };
    const int newest = static_cast<int>(overlay->graphArea().getRight()) - 8;
    // 100 px back is further than the tone's columns reach, so this spot belongs to the time
    // before it.
    const int beforeTheTone = static_cast<int>(overlay->graphArea().getRight()) - 100;
    EXPECT_GT(change(newest, 1), 200) << "the tone's own pitch";
    EXPECT_LT(change(newest, 2), 20) << "a pitch an octave above it";
    EXPECT_LT(change(beforeTheTone, 1), 20) << "the time before the tone stays dark";
}

TEST(RangeAnalysis, HitsFromBeforeTheOverlayOpenedNeverAppear)
{
    ClassVizTap tap;
    tap.hits.push({.position = 100, .value = 120.0f});
    // Brings the tap to position 5000 before the analysis is attached, so this audio and the hit
    // at 100 are both old by then.
    tap.writeAudio(std::vector<float>(5000, 0.5f));
    RangeAnalysis analysis(true, 48000.0);
    analysis.attach(&tap);
    EXPECT_TRUE(tap.attached.load());

    tap.hits.push({.position = 7000, .value = 120.0f, .strength = 1.0f});
    // The first column needs 4096 samples and the next one 1024 more, so this makes two. With the
    // 5000 samples from before there would be six.
    tap.writeAudio(std::vector<float>(4096 + 1024, 0.0f));
    analysis.drain(1.0);
    ASSERT_EQ(analysis.hitCount(), 1);
    EXPECT_EQ(analysis.hit(0).value, 120.0f);
    // The hit at 7000 lies 2000 samples after the attach position of 5000, or about 1.95 columns.
    EXPECT_DOUBLE_EQ(analysis.hit(0).column, 2000.0 / 1024.0) << "counted in hops from the attach position";
    EXPECT_EQ(analysis.columnCount(), 2) << "the audio from before was skipped";

    analysis.detach();
    EXPECT_FALSE(tap.attached.load());
}

} // namespace
} // namespace bt6::ui::midiview
