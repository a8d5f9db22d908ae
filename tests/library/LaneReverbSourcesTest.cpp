/*
 * Drives the per-lane choice of reverb impulses and morph banks against real files. The fixture's
 * callbacks record what each lane is handed, and the tests compare those records after a choice, a
 * copy, an undo or a new engine rate. Callbacks are installed by prepare(), so a test calls it
 * before it looks at a lane.
 */
#include "library/reverb/LaneReverbSources.h"
#include "drums/Sets.h"
#include "library/reverb/MorphBankFile.h"
#include "platform/FileReplace.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <numeric>

namespace bt6::test {
namespace {

using namespace reverb;
using state::IrSelection;
using testing::ElementsAre;

struct ReverbSources : testing::Test {
    /// Each impulse is told by its length.
    ReverbSources()
    {
        // The sources object already exists here, as members are built before this body runs, so
        // it must look into the folder later than in its constructor. Sorted by name the files get
        // the ids 0 Alive Hall, 1 Drum Room and 2 Snare Plate.
        std::filesystem::create_directory(folder);
        for (const auto& [name, frames] : {std::pair("Snare Plate", 300), {"Alive Hall", 100}, {"Drum Room", 200}})
            drums::writeWav(folder + '/' + name + ".wav", delayed(Signal(frames, 0.5f), frames / 2), 48000);
        // The first item differs left and right, so a swapped channel shows; the second differs in
        // length.
        valueOf(writeMorphBank(bankPath, {48000, {{noise(50, 1), noise(50, 2)}, {noise(70), noise(70)}}}));
    }

    void prepare(int rate)
    {
        // A lane without an impulse is recorded as length 0.
        sources.prepare(rate, {[&](int lane, const ResampledIr* ir) { irLengths[lane] = ir ? ir->right.size() : 0; },
                               [&](int lane, auto bank) { banks[lane] = bank; }});
    }

    // Must stay above the sources member, which is initialised from it.
    const std::string folder = scratchPath("IR Files"), bankPath = scratchPath("Bodies.morph");
    LaneReverbSources sources{folder};
    core::PerLane<std::size_t> irLengths{};
    core::PerLane<std::shared_ptr<const ResampledMorphBank>> banks;
};

TEST_F(ReverbSources, LanesGetTheirChoiceOrTheirDefaultAtTheEnginesRate)
{
    const std::string own = drums::writeWav(scratchPath("own.wav"), noise(40), 48000);
    // Id 99 does not exist, so lane 1 falls back to its default of 300 frames, just as the lanes
    // with an empty selection get theirs.
    sources.restoreSelections({{{}, {99, ""}, {}, {}, {IrSelection::byPath, own}, {2, ""}}});
    prepare(48000);
    EXPECT_THAT(irLengths, ElementsAre(200, 300, 100, 200, 40, 300));
    EXPECT_EQ(sources.irState(core::Lane::Kick).data, sources.irState(core::Lane::Toms).data);

    // The impulse was read at the first prepare(), so its 40 frames still become 80 at twice the
    // rate without the file.
    std::filesystem::remove(own);
    prepare(96000);
    EXPECT_THAT(irLengths, ElementsAre(400, 600, 200, 400, 80, 600));
    // Half of the 200 frames are 0.5, which sums to 50. Twice as many taps must therefore be about
    // half as high, or the reverb would grow louder with the rate.
    const Signal& taps = sources.irState(core::Lane::Kick).data->left;
    EXPECT_NEAR(std::reduce(taps.begin(), taps.end()), 50.0f, 0.5f) << "as loud as at the file's rate";
}

TEST_F(ReverbSources, ARefusedChoiceChangesNothing)
{
    prepare(48000);
    const auto before = sources.irState(0);
    // Three files give the ids 0 to 2, and the six lanes end at 5, so 3 and 6 are the first values
    // past the end.
    EXPECT_EQ(sources.selectFactoryIr(0, 3), "IR select: unknown factory id 3");
    EXPECT_EQ(sources.selectUserIrFile(0, "/gone.wav"), "cannot open: /gone.wav");
    EXPECT_EQ(sources.selectUserIrFile(6, bankPath), "IR select: lane out of range");
    EXPECT_EQ(sources.irState(0), before);

    EXPECT_EQ(sources.selectFactoryIr(0, 0), "");
    EXPECT_EQ(irLengths[0], 100u);
    prepare(24000);
    // The state was taken at 48000 with 200 frames and must be fitted to the present rate: 200 / 2
    // = 100. The impulse it replaces would give 50.
    sources.setIrState(0, before);
    EXPECT_EQ(irLengths[0], 100u) << "the undone impulse, at half the rate";
}

TEST_F(ReverbSources, ACopiedLaneSoundsLikeItsSource)
{
    prepare(48000);
    EXPECT_EQ(sources.loadMorphFile(core::Lane::Snare, bankPath), "");
    sources.copyLane(core::Lane::Snare, core::Lane::Kick);
    // Kick's own default is the 200-frame room, so the copy must store the id that Snare's default
    // stands for, not the empty selection.
    EXPECT_EQ(sources.selections()[core::Lane::Kick].index, 2);
    EXPECT_EQ(irLengths[core::Lane::Kick], 300u);
    EXPECT_EQ(banks[core::Lane::Kick]->items[0].right, noise(50, 2));

    prepare(96000);
    EXPECT_EQ(banks[core::Lane::Kick]->items[1].left.size(), 140u);
    sources.loadMorphFile(core::Lane::Kick, "");
    EXPECT_FALSE(banks[core::Lane::Kick]);
}

TEST_F(ReverbSources, ADamagedBankIsRefusedAndTheLaneKeepsItsOwn)
{
    prepare(48000);
    sources.loadMorphFile(0, bankPath);
    const auto bank = banks[0];
    fmt::Bytes sound;
    fs::readWholeFile(bankPath, sound);

    const std::string damagedPath = scratchPath("Damaged.morph");
    // Tries each of the first 40 positions, then every 97th, to keep the number of file writes
    // low.
    for (std::size_t at = 0; at < sound.size(); at += at < 40 ? 1 : 97) {
        fmt::Bytes flipped = sound;
        flipped[at] ^= 0x40;
        // One copy has a single bit flipped, the other is cut off at the same position; at 0 that
        // is an empty file.
        for (const fmt::ByteSpan damaged : {fmt::ByteSpan(flipped), fmt::ByteSpan(sound).first(at)}) {
            fs::writeAll(fs::openForWrite(damagedPath).get(), damaged, damagedPath);
            ASSERT_THAT(sources.loadMorphFile(0, damagedPath),
                        testing::ContainsRegex("^This Morph file could not be opened.*433"))
                << at;
        }
    }
    EXPECT_EQ(banks[0], bank);
    EXPECT_EQ(sources.loadMorphFile(6, bankPath), "bad lane");
}

} // namespace
} // namespace bt6::test
