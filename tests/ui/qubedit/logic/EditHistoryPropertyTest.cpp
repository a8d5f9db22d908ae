/*
 * Checks that any run of random edits can be undone to the exact start and redone to the exact
 * end. For each seed, RandomEdits drives a freshly loaded model, whose commands end up in
 * UndoStack in the order they were applied. Snapshots of the visible state are taken before and
 * after the edits; reverting the commands from last to first must give the first snapshot, and
 * applying them again the second. Names gathered over all seeds show that each kind of command
 * took part.
 */
#include "rooms/Review.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/SetFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;

namespace {

/// A sink with undo and redo, as the editor's undo manager gives them.
struct UndoStack final : QubHistorySink {
    // Kept in the order applied. Undo has to walk it backwards and redo forwards, since each
    // command builds on the state that the ones before it left.
    std::vector<std::unique_ptr<QubCmd>> done;
    std::vector<std::string> names;

    bool perform(std::unique_ptr<QubCmd> command, QubEditModel& model) override
    {
        // The command is applied before it is stored, so a refused one leaves no entry that undo
        // would later revert.
        if (!command || !command->apply(model))
            return false;
        // The name has to be read before the move, which leaves the pointer null.
        names.emplace_back(command->name());
        done.push_back(std::move(command));
        return true;
    }
};

/// What a user can see of a model: everything but counters, flags and the selection.
struct Seen {
    std::string name;
    std::uint8_t drumType = 0;
    std::vector<Definition> layers, articulations;
    std::vector<std::tuple<std::int32_t, std::string, double, std::optional<fmt::DynamicsEntry>>> bands;
    // The samples of each band in order, so a sample that returns to the right band at the wrong
    // place is noticed.
    std::vector<std::vector<std::uint64_t>> columns;
    std::vector<std::int32_t> boundaries;
    std::vector<double> bandLevels;
    // Keyed by uid, with the slot beside the sample: undo must bring a sample back to the same
    // slot, not just bring it back.
    std::map<std::uint64_t, std::pair<std::int32_t, Sample>> live;
    std::vector<double> layerLevels;
    ViewFilter filter;
    std::uint64_t liveCount = 0;
    std::map<std::uint64_t, std::uint64_t> roomLinks;

    // Compares every member, so a new one takes part at once. The function below lists them by
    // hand and needs it added too, or a failure would name no part.
    bool operator==(const Seen&) const = default;
};

/// Which part differs, for the failure message.
std::string difference(const Seen& a, const Seen& b)
{
    std::string parts;
    const auto note = [&](bool same, const char* part) {
        if (!same)
            parts += std::string(part) + " ";
    };
    note(a.name == b.name, "name");
    note(a.drumType == b.drumType, "drumType");
    note(a.layers == b.layers, "layers");
    note(a.articulations == b.articulations, "articulations");
    note(a.bands == b.bands, "bands");
    note(a.columns == b.columns, "columns");
    note(a.boundaries == b.boundaries, "boundaries");
    note(a.bandLevels == b.bandLevels, "bandLevels");
    note(a.filter == b.filter, "filter");
    note(a.liveCount == b.liveCount, "liveCount");
    note(a.layerLevels == b.layerLevels, "layerLevels");
    note(a.roomLinks == b.roomLinks, "roomLinks");
    if (a.live != b.live) {
        parts += "samples:";
        // A bare uid is missing from the second state or differs there. A uid with a plus sign
        // exists only in the second.
        for (const auto& [uid, entry] : a.live)
            if (!b.live.contains(uid) || b.live.at(uid) != entry)
                parts += " " + std::to_string(uid);
        for (const auto& [uid, entry] : b.live)
            if (!a.live.contains(uid))
                parts += " +" + std::to_string(uid);
    }
    return parts;
}

Seen seen(const QubEditModel& model)
{
    // Copies the plain members. Those left out here, the bands, columns, live samples and layer
    // levels, are built from the model further down.
    Seen s{.name = model.name,
           .drumType = model.drumType,
           .layers = model.layers,
           .articulations = model.articulations,
           .boundaries = model.boundaries,
           .bandLevels = model.bandLevels,
           .filter = model.viewFilter,
           .liveCount = model.liveSampleCount,
           .roomLinks = model.roomLinks};
    // What undo leaves behind on purpose: a name once edited stays marked, and numbering is decided anew.
    for (auto* list : {&s.layers, &s.articulations})
        for (Definition& d : *list) {
            // These are the copies in the snapshot, so clearing them leaves the model untouched.
            d.nameEdited = false;
            d.numberPending = false;
            d.numberValue = 0;
            // Undo restores the level a room channel plays at, not whether it was set by hand.
            d.levelOverride.reset();
        }
    // The level in effect is recorded for each layer, which still catches a wrong level although
    // the override itself was cleared above.
    for (std::size_t i = 0; i < model.layers.size(); ++i)
        s.layerLevels.push_back(model.layerDefaultLevel(i));
    for (std::size_t i = 0; i < model.bands.size(); ++i) {
        const Band& band = model.bands[i];
        s.bands.emplace_back(band.id, band.name, band.level, band.origin);
        s.columns.push_back(test::columnOf(model, i));
    }
    // The index holds the live samples only. Slots of removed samples may keep their old contents
    // without counting as a difference.
    for (const auto& [uid, slot] : model.uidIndex) {
        Sample sample = model.samples[static_cast<std::size_t>(slot)];
        sample.boundsEdited = false; // an audio edit never clears it
        s.live.emplace(uid, std::pair{slot, sample});
    }
    return s;
}

class RandomEdits {
public:
    RandomEdits(QubEditModel& model, std::uint32_t seed) : model(model), random(seed) {}

    /// One edit of a kind picked at random; false when it built nothing or was refused.
    bool edit()
    {
        // The draw runs from 0 to 20, and 20 falls to the default. A new case needs a larger bound
        // here, or it takes the place of the removal.
        switch (pick(21)) {
        // The two uids are drawn independently, so the same sample may be named twice.
        case 0: return model.moveSamplesToBand({someUid(), someUid()}, pickBand());
        case 1: return assign(pick(2) == 0 ? 'l' : 'a');
        case 2: return replaceAudio();
        case 3: return pick(2) == 0 ? model.setSampleMuted(someUid(), pick(2) == 0)
                                    : model.setSampleSoloed(someUid(), pick(2) == 0);
        case 4: return sortLock();
        case 5: return dragBoundary();
        case 6: return model.renameBand(pickBand(), pick(2) == 0 ? "loud" : " Band x ");
        case 7: return drumType();
        case 8: return model.addBand();
        case 9: return model.deleteBand(pickBand());
        case 10: return pick(2) == 0 ? model.addLayer("") : model.addArticulation("");
        case 11: return model.renameArticulation(pick(model.articulations.size()), "Edge " + std::to_string(pick(3)));
        case 12: return model.addRoomChannel();
        // The index is drawn without looking at the length of the list, so it may lie past the end
        // and be refused.
        case 13: return model.deleteDefinition(pick(2) == 0, pick(3));
        case 14: return numberArticulations();
        case 15: return model.pruneEmptyGroups();
        case 16: return model.moveDefinition(pick(2) == 0, pick(4), pick(4), pick(2) == 0);
        case 17: return channelLevel();
        case 18: return addSample();
        case 19: return pairRooms();
        default: return removeSamples();
        }
    }

private:
    // An empty list gives 0 instead of a division by zero. The plain remainder is used because the
    // standard fixes the numbers of mt19937 but not those of its distributions, which could make a
    // seed mean different draws on another library.
    std::uint32_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(random() % n); }
    // Goes one past the last band on purpose: with four bands it gives 0 to 4, and 4 names no
    // band.
    std::int32_t pickBand() { return static_cast<std::int32_t>(pick(model.bands.size() + 1)); }

    std::uint64_t someUid()
    {
        // With no live sample left the uid is 0, and edits that look the sample up stop when they
        // find none.
        if (model.uidIndex.empty())
            return 0;
        auto it = model.uidIndex.begin();
        std::advance(it, pick(model.uidIndex.size()));
        return it->first;
    }

    bool assign(char field)
    {
        const Sample* sample = model.findSample(someUid());
        if (sample == nullptr)
            return false;
        const auto count = static_cast<std::int32_t>(field == 'l' ? model.layers.size() : model.articulations.size());
        auto command = std::make_unique<AssignFieldCmd>();
        command->uid = sample->uid;
        command->field = field;
        command->oldValue = field == 'l' ? sample->layer : sample->articulation;
        // Moves on to the next definition and wraps at the end: with three layers, 2 becomes 0.
        // With a single one the value stays the same and only the order key changes.
        command->newValue = (command->oldValue + 1) % count;
        command->oldOrderKey = sample->orderKey;
        // The counter advances outside the command and undo does not turn it back, which is why
        // counters are no part of the snapshot. Redo uses the key stored here, so the order comes
        // out the same.
        command->newOrderKey = model.nextOrderKey++;
        return model.execute(std::move(command));
    }

    bool replaceAudio()
    {
        const Sample* sample = model.findSample(someUid());
        if (sample == nullptr)
            return false;
        // Starts from the present state, so fields not set below carry over unchanged.
        AudioState after = AudioState::of(*sample);
        after.frames = 100 + pick(900);
        // At most 49, while there are at least 100 frames, so playback starts inside the audio.
        after.playStart = pick(50);
        after.playEnd = 0;
        after.rms = pick(100) / 100.0;
        after.audioVersion = sample->audioVersion + 1;
        // Only the first byte varies, so different samples can end up with equal hashes.
        after.plainHash = Digest128{static_cast<std::uint8_t>(pick(256))};
        after.analysis = {.measured = true, .hasLevel = true, .level = -1.0 * pick(40), .position = 60};
        return model.replaceAudio(sample->uid, after);
    }

    bool sortLock()
    {
        const Sample* sample = model.findSample(someUid());
        if (sample == nullptr)
            return false;
        auto command = std::make_unique<SetSortLockCmd>();
        command->uid = sample->uid;
        command->oldValue = sample->sortLock;
        command->newValue = !sample->sortLock;
        return model.execute(std::move(command));
    }

    bool dragBoundary()
    {
        if (model.boundaries.empty())
            return false;
        const std::size_t at = pick(model.boundaries.size());
        model.boundaryDrag.boundary = static_cast<std::int32_t>(at);
        model.boundaryDrag.working = model.boundaries;
        // A boundary may move only between its neighbours, or to 1 and 126 at the ends. With 34,
        // 68 and 100 the middle one may go from 35 to 99. As the boundaries ascend strictly, its
        // own place is always in range and the draw is never empty.
        const std::int32_t low = at == 0 ? 1 : model.boundaries[at - 1] + 1;
        const std::int32_t high = at + 1 == model.boundaries.size() ? 126 : model.boundaries[at + 1] - 1;
        model.boundaryDrag.working[at] = low + static_cast<std::int32_t>(pick(static_cast<std::size_t>(high - low + 1)));
        // Goes through the drag state and its commit, so the command is built by the model and not
        // by the test.
        return model.commitBoundaryDrag();
    }

    bool drumType()
    {
        auto command = std::make_unique<SetDrumTypeCmd>();
        command->oldType = model.drumType;
        command->newType = static_cast<std::uint8_t>(pick(6));
        return model.execute(std::move(command));
    }

    bool numberArticulations()
    {
        auto command = std::make_unique<NumberArticulationsCmd>();
        // The three lists run in parallel, with one entry for each articulation. About half of the
        // ids move up by 100 and the rest stay.
        for (const Definition& articulation : model.articulations) {
            command->oldIds.push_back(articulation.id);
            command->newIds.push_back(articulation.id + (pick(2) == 0 ? 100 : 0));
            command->wasPending.push_back(articulation.numberPending ? 1 : 0);
        }
        return model.execute(std::move(command));
    }

    bool channelLevel()
    {
        auto command = std::make_unique<SetChannelLevelCmd>();
        // May be one past the last layer. The old level is then left unread, since there is no
        // layer to ask.
        command->layerIndex = pick(model.layers.size() + 1);
        if (command->layerIndex < model.layers.size())
            command->oldLevel = model.layerDefaultLevel(command->layerIndex);
        command->newLevel = pick(10) / 10.0;
        return model.execute(std::move(command));
    }

    bool addSample()
    {
        return model.addNewSample({.name = "Added", .layer = static_cast<std::int32_t>(pick(model.layers.size())),
                                   .articulation = static_cast<std::int32_t>(pick(model.articulations.size())),
                                   .bandPosition = pickBand(), .frames = 100, .audioBytes = 400});
    }

    /// A few pairings at once, some of one room sample, some letting one go.
    bool pairRooms()
    {
        std::vector<rooms::PartnerEdit> edits;
        // One to three pairings. Drawing the uids independently lets a room sample occur more than
        // once, or be paired with itself.
        for (std::uint32_t i = 0, n = 1 + pick(3); i < n; ++i)
            edits.push_back({.room = someUid(), .direct = pick(3) == 0 ? 0 : someUid(), .link = pick(4) != 0});
        return model.setRoomPartners(edits);
    }

    bool removeSamples()
    {
        auto command = std::make_unique<RemoveSamplesCmd>();
        // Both draws may pick the same sample, and with no live samples the command stays empty.
        // The band and order key are what undo needs to put a sample back in its place.
        for (int i = 0; i < 2; ++i)
            if (const Sample* sample = model.findSample(someUid()))
                command->entries.push_back({sample->uid, sample->bandId, sample->orderKey});
        return model.execute(std::move(command));
    }

    QubEditModel& model;
    std::mt19937 random;
};

} // namespace

TEST(EditHistory, RandomEditsUndoToTheStartAndRedoToTheEnd)
{
    std::set<std::string> kinds;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        // Each seed gets its own model and stack, so a failure can be repeated from its seed
        // alone.
        QubEditModel model;
        UndoStack undo;
        test::loadInto(model, test::setModel(4, 10));
        // Attached once the set is loaded, so that the stack begins at the state recorded as the
        // start.
        model.historySink = &undo;
        const Seen start = seen(model);

        RandomEdits edits(model, seed);
        // The results are ignored, because refused edits are part of the test. The stack can
        // therefore hold fewer than 40 commands.
        for (int step = 0; step < 40; ++step)
            edits.edit();
        const Seen end = seen(model);

        for (auto command = undo.done.rbegin(); command != undo.done.rend(); ++command)
            ASSERT_TRUE((*command)->revert(model)) << "seed " << seed;
        // Compares with a plain == so that a failure prints only the parts that differ and the
        // commands that ran.
        ASSERT_TRUE(seen(model) == start) << "seed " << seed << ": " << difference(seen(model), start) << " after "
                                          << testing::PrintToString(undo.names);
        // Applies the stored commands directly and not through the sink, which would append to the
        // list while it is being walked.
        for (auto& command : undo.done)
            ASSERT_TRUE(command->apply(model)) << "seed " << seed;
        ASSERT_TRUE(seen(model) == end) << "seed " << seed << ": " << difference(seen(model), end);
        // One seed need not reach every kind of edit, so the names are collected over all of them.
        // A command with a new name changes the count expected below.
        kinds.insert(undo.names.begin(), undo.names.end());
    }
    // Every command took part, some under each of their names.
    EXPECT_EQ(kinds.size(), 26u) << testing::PrintToString(kinds);
}
