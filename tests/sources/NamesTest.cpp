/*
 * Checks how names are split into words, and how those words give a drum type or mark pedal
 * articulations.
 */
#include "sources/names/DrumTypeGuess.h"
#include "sources/names/PedalArticulations.h"

#include <gmock/gmock.h>

namespace bt6::lib {
namespace {

using testing::ElementsAre;
using enum DrumType;

TEST(Names, SplitIntoLowerCaseWords)
{
    // Digits and non-ASCII letters only separate words. With the flag set, a change of case does
    // too, and "HH" stays together.
    EXPECT_THAT(nameWords("HiHat_02é-x", false), ElementsAre("hihat", "x"));
    EXPECT_THAT(nameWords("HiHat2HHOpen", true), ElementsAre("hi", "hat", "hh", "open"));
}

TEST(Names, GiveTheDrumTypeByFileAndThenByFolder)
{
    // Whole words count, the file goes before its folders, and the extension is ignored. Crash is
    // found as the eighth folder up, not the ninth.
    const std::pair<const char*, DrumType> cases[]{
        {"Kick_In 01.wav", Kick},
        {"KickIn.wav", Unknown},
        {"Bass Drum 3.wav", Kick},
        {"Bass.wav", Unknown},
        {"Snare Kick.wav", Snare},
        {"/Toms/Hi-Hat Open.wav", HiHat},
        {"C:\\Library\\Snare Drums\\Top\\Take1.wav", Snare},
        {"/Crash/1/2/3/4/5/6/7/a.tom", Cymbal},
        {"/Crash/1/2/3/4/5/6/7/8/a.wav", Unknown},
        {"", Unknown},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(guessDrumTypeFromPath(path), type) << path;
}

TEST(Names, MarkPedalArticulations)
{
    const std::string names[]{"Foot Splash", "Art 2", "", "Open", "Art", ""};
    // A real name decides alone, so "Open" ignores its pedal sample. Otherwise all samples must
    // agree, which articulation 3 fails.
    const sources::NamedSample samples[]{{2, "HatFoot 1"}, {2, "hat-pedal 2"}, {3, "chick"},
                                         {3, "closed"},    {4, "pedal"},       {6, "Stomp"}};
    EXPECT_EQ(sources::pedalMaskOf(names, samples), 0b100011);
}

} // namespace
} // namespace bt6::lib
