/*
 * Runs the edit page inside a whole shell and checks it through its controls, the model and the
 * undo history. The fixture installs the page with a hand-driven clock, and load() attaches a
 * DrawnTrack whose hits lie at multiples of a fixed spacing, so tests can name a hit by its
 * number. Gestures go through the lane or named controls, while other tests call the model
 * directly. Time passes when a test advances the clock, and undoing until nothing is left tells
 * how many steps the edits made.
 */
#include "ui/shell/pages/EditPage.h"

#include "core/Utf8.h"
#include "dsp/detect/TrackerRecords.h"
#include "support/ManualClock.h"
#include "support/gui/DrawnTrack.h"
#include "ui/edit/detail/DetailLane.h"
#include "ui/shell/ShellFixture.h"
#include "ui/widgets/displays/B6StatePill.h"
#include "ui/widgets/sliders/B6ThresholdLine.h"
#include "ui/widgets/text/ValueText.h"

#include <random>

namespace bt6::ui::shell {
namespace {

using edit::HitKey;
using juce::KeyPress;
using test::DrawnTrack;

constexpr std::int64_t beat(int number)
{
    return number * DrawnTrack::hitSpacing;
}

// A base class of its own, listed before ShellFixture, so that the clock is built before the shell
// and destroyed after it. The page in the shell refers to this clock.
struct WithClock {
    test::ManualClock clock;
};

class EditPageTest : public WithClock, public ShellFixture {
protected:
    // Members are initialised in the order they are declared, so view must stay first: install()
    // creates the page from which model and lane are then taken.
    EditPageTest() : view(install()), model(view.model), lane(view.detailLane()) { setMode(params::InputMode::Drum); }

    edit::EditView& install()
    {
        shell.installPage(ViewId::Edit, std::make_unique<EditPage>(shell, clock));
        return shell.workspace.page<EditPage>(ViewId::Edit)->editView;
    }

    // The view takes ownership of the new track, so the reference is fetched back from the model.
    // Tests use it to change how the backend behaves.
    DrawnTrack& load(int seconds = 20)
    {
        view.attachBackend(std::make_unique<DrawnTrack>(seconds));
        return dynamic_cast<DrawnTrack&>(model.backend());
    }

    void setMode(params::InputMode mode) { processor.automate("input.mode", static_cast<float>(mode)); }
    // Both steps are needed: advancing the clock alone draws nothing, and vizTick takes its time
    // in seconds.
    void tick(double ms = 33.0)
    {
        clock.advanceMs(ms);
        view.vizTick(clock.nowMillis() / 1000.0);
    }

    const std::vector<edit::logic::LaneHit>& hits() { return model.laneHits(model.currentLane()); }
    // There must be a hit under this key, since the result is dereferenced unchecked. A detected
    // hit keeps the key of its first position, so a hit that was dragged away is still found by
    // its number.
    edit::logic::LaneHit hitOn(int number) { return *model.hitAt({model.currentLane(), beat(number)}); }
    // The point lies three pixels above the head's centre line, in the lane's coordinates, and
    // follows the hit's present position and velocity.
    juce::Point<int> headOf(int number)
    {
        const auto hit = hitOn(number);
        return {juce::roundToInt(lane.window().xOf(hit.position)), static_cast<int>(lane.logic.metrics().headY(hit.velocity)) - 3};
    }

    // Without a pill the result is empty, which is what the tests expect once a waveform is there.
    juce::String message()
    {
        const auto* pill = test::findControl<widgets::B6StatePill>(stage, "Empty detail chip");
        return pill != nullptr ? pill->text : juce::String();
    }
    // Undoes until the history refuses and returns how many steps that took. The false means undo;
    // true would redo.
    int undoAll()
    {
        int steps = 0;
        while (shell.undoHost.undoOrRedo(false))
            ++steps;
        return steps;
    }

    edit::EditView& view;
    edit::EditViewModel& model;
    edit::DetailLane& lane;
};

TEST_F(EditPageTest, SaysWhyThereIsNoWaveform)
{
    EXPECT_EQ(message(), "Play to capture waveform");
    saveAtScale("edit-drum-empty", 1.0);
    setMode(params::InputMode::Live);
    EXPECT_EQ(message(), "Waiting for audio");
    saveAtScale("edit-live-empty", 1.0);
    struct FailedKit final : edit::CaptureSource {
        // Empty at first, which leads to "Kit unavailable". Once it holds a state, the page asks
        // for a file instead, although the analysis still reports failure.
        std::optional<edit::StandaloneCaptureState> standalone;
        edit::AnalysisStatus analysisStatus() override { return edit::AnalysisStatus::Failed; }
        bool hasCapturedAudio() override { return false; }
        std::optional<edit::StandaloneCaptureState> standaloneCaptureState() override { return standalone; }
    } capture;
    view.hooks.capture = &capture;
    setMode(params::InputMode::Kit);
    EXPECT_EQ(message(), "Kit unavailable");
    capture.standalone = edit::StandaloneCaptureState();
    view.setStatusText({});
    EXPECT_EQ(message(), "Load an audio file");
    saveAtScale("edit-kit-empty", 0.75);
    load();
    EXPECT_EQ(message(), "");
}

TEST_F(EditPageTest, EditsHitsByMouseAndKeyAndUndoesEachGesture)
{
    load();
    // hits() returns a reference to the model's list, so the plain auto matters: it copies the
    // hits as they were before the edits.
    const auto original = hits();

    test::click(lane, headOf(2));
    test::click(control("Remove"));
    EXPECT_TRUE(hitOn(2).removed);

    // Ten pixels right become ten times the samples per pixel, within one sample of rounding, and
    // forty pixels down lower the velocity.
    test::drag(lane, headOf(4), headOf(4).translated(10, 40));
    EXPECT_NEAR(hitOn(4).position - beat(4), 10 * lane.window().spp(), 1.0);
    EXPECT_LT(hitOn(4).velocity, DrawnTrack::accentLevel);

    test::typeInto(control<juce::TextEditor>("Hit velocity"), "128");
    test::typeInto(control<juce::TextEditor>("Hit velocity"), "64");
    EXPECT_FLOAT_EQ(hitOn(4).velocity, 64.0f / 127.0f);

    // A double click near the lower edge, beside hit 6 and away from its head, adds a hit and
    // selects it.
    test::doubleClick(lane, {headOf(6).x + 12, lane.getHeight() - 2});
    const auto added = model.selection().value();
    for (int press = 0; press < 3; ++press) {
        // Each press moves the hit by one sample. An added hit's key moves along with it, so after
        // three presses the selection's key lies three samples on.
        test::pressKey(lane, KeyPress::rightKey, test::altKey);
        lane.keyStateChanged(false);
    }
    EXPECT_EQ(model.selection(), (HitKey{added.lane, added.position + 3}));
    EXPECT_EQ(hits().size(), original.size() + 1);
    saveAtScale("edit-drum", 1.0);

    // The five steps are the removal, the drag, the typed velocity, the added hit and the nudges.
    // Three nudges share one step, and typing 128 before 64 adds none.
    EXPECT_EQ(undoAll(), 5);
    EXPECT_EQ(hits(), original);
}

TEST_F(EditPageTest, ATypedVelocityIsTheShownHitsAndANudgeTheWholeSelections)
{
    load();
    const auto before = hitOn(3).velocity;
    model.setSelection(HitKey{model.currentLane(), beat(2)});
    // Hit 2 was selected first and stays the one whose velocity the field shows. Typing changes
    // that hit alone.
    model.addToSelection({HitKey{model.currentLane(), beat(3)}});
    model.notifyChanged();

    test::typeInto(control<juce::TextEditor>("Hit velocity"), "64");
    EXPECT_FLOAT_EQ(hitOn(2).velocity, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(hitOn(3).velocity, before);

    // The button reaches both hits: hit 2 goes from the typed 64 to 65, and hit 3 ends at 65 as
    // well.
    test::click(control("Velocity up"));
    EXPECT_FLOAT_EQ(hitOn(2).velocity, 65.0f / 127.0f);
    EXPECT_FLOAT_EQ(hitOn(3).velocity, 65.0f / 127.0f);
}

TEST_F(EditPageTest, RandomEditsUndoAndRedoCompletely)
{
    load();
    const auto original = hits();
    // The standard fixes the numbers this engine yields for a seed, and plain remainders are used
    // in place of a distribution, so a failure repeats with the same steps.
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const auto key = hits()[random() % 12].key;
        // The shift runs from -1000 to 999 samples, so hits move both ways.
        const auto shift = static_cast<std::int64_t>(random() % 2000) - 1000;
        model.setSelectionKeys({key, hits()[random() % 12].key});
        switch (random() % 8) {
        case 0: model.removeSelectedHits(); break;
        case 1: model.addHit(beat(2) + 3000 + step); break;
        case 2: model.dragHit(key, shift, 0.3f); break;
        case 3: model.changeHitVelocity(key, static_cast<float>(random() % 100) / 100.0f, 1); break;
        case 4: model.resetHitEdits(); break;
        // An undo in the middle leaves steps to redo, which the next edit has to discard.
        case 5: shell.undoHost.undoOrRedo(false); break;
        // Remainders 6 and 7 both end here.
        default: model.nudgeHit(key, shift, 0.0f, random() % 2);
        }
    }
    // The last random step may have been an undo. A new edit drops whatever could still be redone,
    // so redoing to the end below stops exactly at the edited state.
    model.addHit(7);

    const auto edited = hits();
    undoAll();
    EXPECT_EQ(hits(), original);
    while (shell.undoHost.undoOrRedo(true)) {}
    EXPECT_EQ(hits(), edited);
}

TEST_F(EditPageTest, AnEditThatIsRefusedHalfwayLeavesNothingBehind)
{
    auto& track = load();
    model.setSelectionKeys({hitOn(1).key, hitOn(2).key, hitOn(3).key});
    // The backend takes two of the three removals and refuses the third. The two already made must
    // be taken back, and no undo step may remain.
    track.editsAccepted = 2;
    model.removeSelectedHits();
    track.editsAccepted = 100;
    model.applySimilar(true, {}, {.referenceAnalysed = true, .analysedHits = {hitOn(1).key}});
    EXPECT_TRUE(track.track.edits.empty());
    EXPECT_EQ(undoAll(), 0);
}

TEST_F(EditPageTest, RaisingTheThresholdDropsTheGhostNotesInOneStep)
{
    auto& track = load(60);
    const auto original = hits();
    auto& line = control("THRESHOLD line");
    // The press is held across the tick, so that the preview can be checked before the release
    // commits it.
    test::Press press(line, line.getLocalBounds().getCentre());
    press.moveTo(line.getLocalBounds().getCentre().translated(0, -lane.getHeight() / 4));
    tick(100.0);
    EXPECT_TRUE(track.frozen);
    // During the preview hit 1 is already gone while hit 201 is still listed. The release then
    // settles the whole track, which halves the number of hits.
    EXPECT_EQ(model.hitAt({1, beat(1)}), nullptr);
    EXPECT_NE(model.hitAt({1, beat(201)}), nullptr);

    press.release();
    EXPECT_FALSE(track.frozen);
    EXPECT_EQ(hits().size(), original.size() / 2);
    // The whole drag, preview included, counts as one step.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(hits(), original);
}

TEST_F(EditPageTest, TheThresholdLineShowsTheFloorThatDecides)
{
    // Nobody has adjusted the threshold, so the floor lies 18 dB under the lane's loudest hits.
    auto& track = load();
    tick();
    auto& line = control<widgets::B6ThresholdLine>("THRESHOLD line");
    // The logarithm of the product adds the two levels: accents at about -1.9 dB and a floor 18 dB
    // below them give the -19.9 on the label.
    const double followedDb = 20.0 * std::log10(DrawnTrack::accentLevel * dsp::laneFloorShare);
    EXPECT_NEAR(line.getValue(), followedDb, 0.01);
    EXPECT_EQ(line.labelText(), core::utf8("THRESHOLD " + edit::formatDb(-19.9)));
    saveAtScale("edit-drum-followed-floor", 1.0);

    // The setting is linear and the line shows decibels: 0.3 is stored as it is and drawn at about
    // -10.5 dB.
    model.setDetection(edit::DetectionControl::Threshold, 0.3f);
    tick();
    EXPECT_NEAR(line.getValue(), 20.0 * std::log10(0.3), 0.01);
    EXPECT_FLOAT_EQ(track.track.threshold, 0.3f);
}

TEST_F(EditPageTest, AnAbandonedPreviewGivesItsHitsBackAndALockedLineStays)
{
    load();
    const auto original = hits();
    model.previewDetection(edit::DetectionControl::Threshold, 0.5f, 0.0);
    EXPECT_NE(hits(), original);
    // Ending a preview without setting a value restores the hits from before it.
    model.endDetectionPreview();
    EXPECT_EQ(hits(), original);

    // The lock makes the model ignore a new threshold, but Detail can still be changed below.
    model.setThresholdLocked(true);
    model.setDetection(edit::DetectionControl::Threshold, 0.5f);
    EXPECT_EQ(hits(), original);

    setMode(params::InputMode::Kit);
    model.setDetection(edit::DetectionControl::Detail, 0.25f);
    model.setDetection(edit::DetectionControl::Detail, 0.5f, 0.0f);
    // The engine holds percent, so 0.5 arrives as 50. The two Detail changes share one undo step,
    // and the refused threshold added none.
    EXPECT_EQ(shell.engineMirror.read(edit::EngineField::KitDetail, core::Lane::Snare), 50.0f);
    EXPECT_EQ(undoAll(), 1);
}

TEST_F(EditPageTest, TabStepsThroughTheHitsAndPreviewsThemNotTooFast)
{
    load();
    struct Counting final : edit::LaneAudition {
        int previews = 0;
        bool previewHitsEnabled() override { return true; }
        void auditionHit(const edit::HitAuditionFacts&) override { ++previews; }
        midiview::LastArticulationInfo lastArticulation(int) override { return {}; }
    } audition;
    const auto& previews = audition.previews;
    std::int64_t sought = -1;
    view.hooks.audition = &audition;
    view.setSeekHandler([&](std::int64_t position) { sought = position; });

    // Shift and Tab without an earlier seek go to the last hit. The next Tab wraps round to hit 1
    // and the one after it reaches hit 2.
    test::pressKey(shell, KeyPress::tabKey, test::shiftKey);
    EXPECT_EQ(sought, hits().back().position);
    EXPECT_TRUE(lane.window().showsX(lane.window().xOf(sought)));
    for (const double afterMs : {100.0, 50.0}) {
        clock.advanceMs(afterMs);
        test::pressKey(shell, KeyPress::tabKey);
    }
    EXPECT_EQ(sought, beat(2));
    // Three presses make two previews: the last comes just 50 ms after the one before, so it seeks
    // without sounding.
    EXPECT_EQ(previews, 2);
}

TEST_F(EditPageTest, ASeekHoldsThePlayheadUntilTheHostHasCaughtUp)
{
    auto& track = load();
    track.playhead = 0;
    // The handler does nothing, so the host's playhead stays at 0 as if the host had not yet
    // answered.
    view.setSeekHandler([](std::int64_t) {});
    test::click(lane, {lane.getWidth() / 2, 2});
    tick(1000.0);
    // The lane shows eight seconds, so its middle is second 4. The sought place still holds after
    // 1000 ms and is given up by 1300 ms, when the host's position shows again.
    EXPECT_NEAR(lane.playback.displayedPlayhead(), 4 * DrawnTrack::rate, 500);
    tick(300.0);
    EXPECT_EQ(lane.playback.displayedPlayhead(), 0);

    track.playing = true;
    // Second 15 lies outside the first eight, so the playhead has a place on screen only if the
    // lane has followed it.
    track.playhead = 15 * DrawnTrack::rate;
    tick();
    EXPECT_TRUE(lane.playback.playheadX());
}

TEST_F(EditPageTest, AsksBeforeARedetectionLosesEditsAndExplainsARefusedScan)
{
    auto& track = load();
    test::click(control("KEEP SIMILAR"));
    EXPECT_TRUE(control("Similar notice").getDescription().startsWith("Select a hit first"));
    test::click(control("OK"));
    EXPECT_FALSE(shows("Similar notice"));

    struct RedetectSteps final : edit::EditorDiagnostics {
        std::vector<std::string> steps;
        void log(const juce::String& line) override
        {
            // Only lines with this prefix are kept, and of those just the first word after it, so
            // other log output cannot disturb the comparison.
            if (const auto prefix = core::formatTraceLine(0x0832, {}); line.startsWith(prefix))
                steps.push_back(line.substring(static_cast<int>(prefix.size()))
                                    .trimStart()
                                    .upToFirstOccurrenceOf(" ", false, false)
                                    .toStdString());
        }
        edit::logic::MessageLoad takeMessages() override { return {}; }
    } diagnostics;
    const auto& steps = diagnostics.steps;
    view.hooks.diagnostics = &diagnostics;
    track.playedIn = true;
    model.addHit(100);
    test::click(control("RE-DETECT"));
    test::click(control("CANCEL"));
    EXPECT_EQ(track.track.edits.size(), 1u);

    // An answer that arrives after its card was replaced re-detects nothing, but is in the log.
    test::click(control("RE-DETECT"));
    // The handler is called directly and its answer waits in the queue. The other card replaces
    // this one before pumpPending() delivers it.
    test::control<juce::Button>(shell.overlayHost, "RE-DETECT").onClick();
    shell.overlayHost.showCard(std::make_unique<juce::Component>(), OverlayKind::Library);
    test::pumpPending();
    EXPECT_EQ(track.track.edits.size(), 1u);

    test::click(control("RE-DETECT"));
    shell.overlayHost.closeOverlay();
    test::click(control("RE-DETECT"));
    // The page has a button of the same name, so the one on the card is looked up in the overlay
    // host.
    test::click(test::control(shell.overlayHost, "RE-DETECT"));
    EXPECT_TRUE(track.track.edits.empty());
    // A re-detection cannot be undone, and it also removes the step of the hit added earlier.
    EXPECT_EQ(undoAll(), 0);
    // In pairs: asked and cancelled, asked and answered too late, asked and closed without an
    // answer, asked and confirmed. The late answer logs the same "1" as the valid one.
    EXPECT_THAT(steps, testing::ElementsAre("0", "2", "0", "1", "0", "3", "0", "1"));
}

TEST_F(EditPageTest, AKitAnalysedAgainInPlaceAsksBeforeItsEditsGo)
{
    auto& track = load();
    track.hostTrack = true;
    setMode(params::InputMode::Kit);
    tick();
    model.addHit(100);
    ASSERT_EQ(track.track.edits.size(), 1u);

    test::click(control("RE-DETECT"));
    test::click(control("CANCEL"));
    EXPECT_EQ(track.track.edits.size(), 1u);
    test::click(control("RE-DETECT"));
    test::click(test::control(shell.overlayHost, "RE-DETECT"));
    EXPECT_TRUE(track.track.edits.empty());
}

TEST_F(EditPageTest, AKitShowsItsLanesTakesDropsAndKeepsItsZoom)
{
    load();
    setMode(params::InputMode::Kit);
    auto& overview = control("LaneOverview");
    // With six equal rows, a twelfth of the height is the middle of the first row, and seven
    // twelfths, used for the drop below, the middle of the fourth.
    test::click(overview, {300, overview.getHeight() / 12});
    EXPECT_EQ(shell.laneSelection.current(), core::Lane::Kick);
    test::click(control("Solo Kick stem"));
    EXPECT_EQ(processor.value("kick.solo"), 1.0f);
    saveAtScale("edit-kit", 1.5);

    struct Drops final : edit::SetDrops {
        int loadedLane = -1;
        void pickRowQub(int, int, const std::string&, int) override {}
        void loadDragOnLane(int dropped, const library::logic::QubDrag&) override { loadedLane = dropped; }
    } drops;
    const auto& loadedLane = drops.loadedLane;
    view.hooks.drops = &drops;
    // The drop is given to the view, so the point is converted from the overview's coordinates to
    // the view's.
    const auto onToms = view.getLocalPoint(&overview, juce::Point(300, overview.getHeight() * 7 / 12));
    view.itemDropped({library::logic::QubDrag{.path = "/sets/tom.wav"}.toVar(), nullptr, onToms});
    EXPECT_EQ(loadedLane, core::Lane::Toms);

    lane.centreOn(beat(20) + 40);
    // Each click doubles the zoom and 2 to the power of 11 is 2048, so eight seconds shrink to 8 *
    // rate / 2048 samples, or 187.5 at a rate of 48000. Centring 40 samples after the hit keeps it
    // in view.
    for (int step = 0; step < 11; ++step)
        test::click(control("Zoom in"));
    model.flushChanges();
    EXPECT_DOUBLE_EQ(lane.window().span(), 8.0 * DrawnTrack::rate / 2048);
    EXPECT_TRUE(lane.waveform().sampleWindow().sampleAt(beat(20)));
    saveAtScale("edit-samples", 1.0);

    // Eleven clicks would undo the zoom. The three extra ones show that it stops at 1.
    for (int step = 0; step < 14; ++step)
        test::click(control("Zoom out"));
    model.flushChanges();
    EXPECT_EQ(lane.window().zoom(), 1.0);
    shell.setRoomMode(true);
    resize(2400, 600);
    saveAtScale("edit-compact", 1.0);
}

} // namespace
} // namespace bt6::ui::shell
