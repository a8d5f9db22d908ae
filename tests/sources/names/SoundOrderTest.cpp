/*
 * Checks how sound names, and measured values where given, turn into an order of slots and then
 * into a sound for a zone. The first two tests pin what is read from a single name; the later ones
 * pass lists of names through slotChoices and the ordering functions, then test the choice per
 * zone. Slots count from 1, so 0 can stand for no sound.
 */
#include "sources/names/SoundOrder.h"

#include "sources/names/SoundNames.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit::tomqub {
namespace {

using Names = std::vector<std::string>;
using Routes = std::array<std::uint8_t, 4>;

TEST(SoundNames, TellATomsSizeAndPlace)
{
    // Floor names start at 10 and rack names at 30, and a small number lowers the key by a tenth
    // of itself: "Floor Tom 2" gives 10 - 0.2 = 9.8.
    const std::tuple<const char*, std::optional<double>, double> cases[] = {
        {"10x14 Floor Tom", 14, 10}, {"Tom 12in", 12, 0},      {"14″ rack", 14, 30}, {"Floor Tom 2", {}, 9.8}, {"Rack Tom Hi", {}, 35},
        {"Low Mid", {}, 25},         {"Tom 3", {}, 29.7},      {"Tom 12", {}, 0},    {"5x14", {}, 0},          {"Rack 8''", 8, 30},
    };
    for (const auto& [name, inches, pitchKey] : cases) {
        EXPECT_EQ(guessTomName(name).inches, inches) << name;
        EXPECT_NEAR(guessTomName(name).pitchKey, pitchKey, 1e-9) << name;
    }
}

TEST(SoundNames, TellAHiHatsPosition)
{
    // A fraction f lies at 1 + 2f: 1/4 and 2/8 both give 1.5, while 3/2 is more than a whole and
    // gives no position.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"Hat 1/4 open", 1.5}, {"Three Quarter", 2.5}, {"Open Foot Splash", 0}, {"Half Closed", 2},
        {"HH Tip", {}},        {"2/8", 1.5},           {"3/2", {}},             {"TIGHT", 1},
    };
    for (const auto& [name, position] : cases)
        EXPECT_EQ(hatPositionOfName(name), position) << name;
}

TEST(SoundOrder, GoesByNamesThenByMeasures)
{
    const auto toms = [](const Names& names, std::vector<float> hz = {}) { return orderToms(slotChoices(names, 0xFFFF, hz)).slots; };
    EXPECT_EQ(toms({"Rack 1", "Rack 2", "Floor"}), (std::vector{3, 2, 1}));
    // Low to high is 16, 12, 10 inches; slot 3, the second 12-inch name, is left out.
    EXPECT_EQ(toms({"12in", "16in", "12in rim", "10in"}), (std::vector{2, 1, 4}));
    EXPECT_EQ(toms({"Tom 1", "Rack"}, {90, 140}), (std::vector{1, 2}));
    EXPECT_EQ(toms({"Tom 1", "Rack"}), (std::vector{2, 1}));

    const auto hats = [](const Names& names, std::vector<float> open = {}) { return orderHatRungs(slotChoices(names, 0xFFFF, open), true, 0).slots; };
    EXPECT_EQ(hats({"Open", "Foot", "Closed", "1/2"}), (std::vector{3, 4, 1}));
    // Sorted by measure this would be 1, 3, 2, yet slot order stands; the wider spread in the next
    // check does decide.
    EXPECT_EQ(hats({"a", "b", "c"}, {0.1f, 0.3f, 0.2f}), (std::vector{1, 2, 3}));
    EXPECT_EQ(hats({"a", "b", "c"}, {0.9f, 0.1f, 0.5f}), (std::vector{2, 3, 1}));
}

TEST(SoundOrder, GivesEachClassItsSound)
{
    EXPECT_EQ(assignTomZones(std::array{7, 9}, {0, 40, 0, 30}), (Routes{7, 7, 7, 9}));
    EXPECT_EQ(assignTomZones(std::array{7, 9}, {1, 1, 1, 1}), (Routes{7, 7, 9, 9}));
    EXPECT_EQ(assignTomZones(std::array{1, 2, 3, 4, 5}), (Routes{1, 2, 4, 5}));

    const Names hats{"Open", "Closed", "Half"};
    // Zone 3 finds none of the three names fitting and gets 0.
    for (const auto& [zone, sound] : {std::pair(0, 2), {1, 3}, {2, 1}, {3, 0}})
        EXPECT_EQ(pickSound({.names = hats, .usable = 0b111, .measures = {}}, zone, true), sound);
}

} // namespace
} // namespace bt6::ui::edit::tomqub
