/*
 * Checks the small value types behind a library row: how QubEntry takes its name from a path and
 * settles its articulation number, and how QubDrag turns a row into a drag that may come out
 * invalid.
 */
#include "core/Lane.h"
#include "ui/widgets/sets/QubDrag.h"
#include "ui/widgets/sets/QubEntry.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

// A dot cuts the name only if it comes after the last backslash: in D:\a.b\c the last dot belongs
// to a folder, so the name is c. The path stays as given.
TEST(QubEntry, FromFileNamesTheTextBetweenLastBackslashAndLastDot)
{
    const struct {
        const char* path;
        const char* name;
    } cases[]{
        {"C:\\Kits\\Snares\\Tight.snare.qub", "Tight.snare"},
        {"C:\\Kits\\Plain", "Plain"},
        {"D:\\a.b\\c", "c"},
        {"/home/me/kits/Tight.qub", "/home/me/kits/Tight"}, // forward slashes do not cut
        {"C:\\Kits\\.qub", ".qub"},                          // nothing between the backslash and the dot
        {"Snare", "Snare"},
    };
    for (const auto& c : cases) {
        const auto entry = QubEntry::fromFile(juce::String::fromUTF8(c.path));
        EXPECT_EQ(entry.name, c.name) << c.path;
        EXPECT_EQ(entry.path, c.path);
    }
}

TEST(QubEntry, NewEntryIsUnrankedVersion6WithoutArticulation)
{
    const QubEntry entry = QubEntry::fromFile("C:\\x\\y.qub");
    EXPECT_EQ(entry.closeness, -1.0);
    EXPECT_EQ(entry.similarityPercent, -1);
    EXPECT_TRUE(entry.isVersion6);
    EXPECT_FALSE(entry.articulation);
    EXPECT_EQ(entry.articulationNumber(), -1);
}

// Numbers from 0 to 16 are accepted. An articulation that is present decides alone, so 17 with an
// alternate of 3 gives -1 and not 3; the alternate counts just when the first is absent.
TEST(QubEntry, ArticulationNumberPrefersThePresentArticulation)
{
    const struct {
        std::optional<int64_t> articulation, alternate;
        int expected;
    } cases[]{
        {3, std::nullopt, 3},  {0, 5, 0},  {16, std::nullopt, 16}, {17, 3, -1},
        {-1, 3, -1},           {std::nullopt, 4, 4},               {std::nullopt, 17, -1},
        {std::nullopt, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        QubEntry entry;
        entry.articulation = c.articulation;
        entry.altArticulation = c.alternate;
        EXPECT_EQ(entry.articulationNumber(), c.expected)
            << c.articulation.value_or(-99) << " " << c.alternate.value_or(-99);
    }
}

TEST(QubDrag, FromEntryCarriesTheRowsSetArticulationAndLaneType)
{
    using logic::QubDrag;
    QubEntry entry = QubEntry::fromFile("/lib/Crash 18.qub");
    entry.name = "Crash 18";
    entry.articulation = 3;
    const QubDrag drag = QubDrag::fromEntry(entry, core::Lane::Crash);
    EXPECT_EQ(drag, (QubDrag{.path = "/lib/Crash 18.qub", .art = 3, .type = lib::DrumType::Cymbal, .name = "Crash 18"}));
    EXPECT_TRUE(drag.isValid());
    EXPECT_EQ(QubDrag::fromEntry(entry, 9).type, lib::DrumType::Unknown);

    entry.isArticulationRow = true;
    EXPECT_EQ(QubDrag::fromEntry(entry, core::Lane::Crash).type, lib::DrumType::Unknown);
    // An articulation of 17 becomes 0 but does not spoil the drag: the entry keeps 17 after this
    // loop, and the installed offer copied from it is still valid.
    for (const std::int64_t outside : {0, 17}) {
        entry.articulation = outside;
        EXPECT_EQ(QubDrag::fromEntry(entry, core::Lane::Crash).art, 0) << outside;
    }

    QubEntry storeOffer = entry;
    storeOffer.storeOnly = true;
    // An offer that is not installed gives the empty drag; setting installed lifts this even with
    // storeOnly still on.
    EXPECT_EQ(QubDrag::fromEntry(storeOffer, core::Lane::Kick), QubDrag{});
    storeOffer.installed = true;
    EXPECT_TRUE(QubDrag::fromEntry(storeOffer, core::Lane::Kick).isValid());
    EXPECT_FALSE(QubDrag::fromEntry(QubEntry{}, core::Lane::Kick).isValid());
}

} // namespace
} // namespace bt6::ui::library
