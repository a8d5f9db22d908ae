/*
 * Checks how a cymbal's kind is read from its name and folders, and how that kind steers which
 * entry a lane gets. The first tests cover the reading alone; the later ones pair rows with an
 * index snapshot holding records at the same paths. Those two must agree on paths for a row to
 * have its record.
 */
#include "ui/library/feed/CymbalFit.h"

#include "ui/library/support/LibraryRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::ui::library {
namespace {

lib::IndexRecord cymbal(std::string path, std::string name = {})
{
    lib::IndexRecord record;
    record.path = std::move(path);
    record.name = std::move(name);
    record.drumType = lib::DrumType::Cymbal;
    return record;
}

// Sorts the records by path, so callers may list them in any order. The vector is shared and
// const, so copies of the snapshot see the same records.
lib::IndexSnapshot snapshotOf(std::vector<lib::IndexRecord> records)
{
    std::ranges::sort(records, {}, &lib::IndexRecord::path);
    return {std::make_shared<const std::vector<lib::IndexRecord>>(std::move(records)), 1};
}

TEST(CymbalFit, TheFirstDecisiveWordOfANameWins)
{
    // Bell alone means a ride, but not after "cow", whether joined or apart. HH does not decide,
    // so the crash after it does, while Hat does and beats the later Bell. Plurals and underscores
    // are handled too.
    const struct {
        const char* name;
        CymbalKind kind;
    } cases[]{
        {"Ride Bell 20", CymbalKind::Ride},   {"Cowbell", CymbalKind::Unknown}, {"Cow Bell", CymbalKind::Unknown},
        {"Bell 1", CymbalKind::Ride},         {"HH Crash Stack", CymbalKind::Crash},
        {"Hat Bell", CymbalKind::HiHat},      {"China 18", CymbalKind::Effect},
        {"crashes_dark", CymbalKind::Crash},  {"Sample 01", CymbalKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cymbalKindOfName(c.name), c.kind) << c.name;
}

TEST(CymbalFit, FoldersAreAskedUpToOneThatNamesADrum)
{
    // The search climbs from the file towards the root. Cymbals is too general and is passed,
    // Rides answers, and Snare Drums ends the search even with Rides above it. In the last path
    // Rides is the ninth folder up, beyond the reach of the climb.
    const struct {
        const char* path;
        CymbalKind kind;
    } cases[]{
        {"/kits/Rides/Sample 01.qub", CymbalKind::Ride},
        {"/kits/Cymbals/Rides/Sample 01.qub", CymbalKind::Ride},
        {"/kits/Snare Drums/Rides/Sample 01.qub", CymbalKind::Ride},
        {"/kits/Rides/Snare Drums/Sample 01.qub", CymbalKind::Unknown},
        {"/kits/Crash Sample.qub", CymbalKind::Crash},
        {"/a/b/c/d/e/f/g/h/i/Rides/x/y/z/w/v/u/t/s/Sample.qub", CymbalKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cymbalKindOfRecord("Sample 01", cymbal(c.path)), c.kind) << c.path;
    EXPECT_EQ(cymbalKindOfRecord("Splash", cymbal("/kits/Rides/Sample 01.qub")), CymbalKind::Effect)
        << "the display name comes first";
}

TEST(CymbalFit, CrashLaneChoosesTheCrashThenTheEffect)
{
    const auto index = snapshotOf({cymbal("/c/china.qub", "China"), cymbal("/c/ride.qub", "Ride"),
                                   cymbal("/c/crash.qub", "Crash")});
    std::vector<QubEntry> rows{test::row("China", "/c/china.qub"), test::row("Ride", "/c/ride.qub"),
                               test::row("Crash", "/c/crash.qub")};
    EXPECT_EQ(chooseEntryForLane(rows, core::Lane::Crash, index, {})->name, "Crash");
    // The last argument holds paths to pass over. With the crash ruled out, the effect cymbal is
    // taken.
    EXPECT_EQ(chooseEntryForLane(rows, core::Lane::Crash, index, {"/c/crash.qub"})->name, "China");
    EXPECT_EQ(chooseEntryForLane(rows, core::Lane::Ride, index, {})->name, "Ride");
    EXPECT_EQ(chooseEntryForLane(rows, core::Lane::Snare, index, {})->name, "China") << "other lanes take the first";
    rows[0].skip = true;
    EXPECT_EQ(chooseEntryForLane(rows, core::Lane::Snare, index, {})->name, "Ride");
    // With no rows the result is empty, so a caller must test it before using it.
    EXPECT_FALSE(chooseEntryForLane({}, core::Lane::Crash, index, {}));
}

TEST(CymbalFit, ACrashOnTheRideLaneFitsPoorly)
{
    const auto index = snapshotOf({cymbal("/c/ride.qub", "Ride 20"), cymbal("/c/crash.qub", "Crash 16")});
    const QubEntry crash = test::row("Crash 16", "/c/crash.qub"), ride = test::row("Ride 20", "/c/ride.qub");
    EXPECT_TRUE(isPoorCymbalFit(crash, core::Lane::Ride, index, true));
    EXPECT_FALSE(isPoorCymbalFit(ride, core::Lane::Ride, index, true));
    // The same crash row is no poor fit once the last argument is false, nor on a lane that is not
    // for cymbals.
    EXPECT_FALSE(isPoorCymbalFit(crash, core::Lane::Ride, index, false));
    EXPECT_FALSE(isPoorCymbalFit(crash, core::Lane::Kick, index, true));
    // A copy of the ride that fitted above with one flag changed, so the flag alone makes it a
    // poor fit.
    QubEntry unclassified = ride;
    unclassified.isArticulationRow = true;
    EXPECT_TRUE(isPoorCymbalFit(unclassified, core::Lane::Ride, index, true));
    EXPECT_EQ(cymbalRank(core::Lane::Crash, CymbalKind::HiHat, false), 3);
    EXPECT_EQ(cymbalRank(core::Lane::Ride, CymbalKind::Unknown, false), 1);
}

} // namespace
} // namespace bt6::ui::library
