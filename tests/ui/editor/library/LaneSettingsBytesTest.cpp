#include "ui/editor/library/LaneSettingsBytes.h"

#include <gtest/gtest.h>

namespace bt6::ui::editor {
namespace {

params::LaneSnapshot someSettings()
{
    params::LaneSnapshot settings;
    settings.values = {{"pitch", -2.5f}, {"layer1.level", 0.75f}};
    settings.articulation.present = true;
    settings.articulation.values = {{"art.sel", 3.0f}};
    settings.articulation.routing.zoneSlots = {1, 2, 3, 4};
    settings.articulation.routing.routingWord = 0xA55A;
    settings.articulation.routing.splitPercents[14] = 99;
    settings.articulation.routing.ladderOrder[0] = 16;
    return settings;
}

TEST(LaneSettingsBytes, ComeBackAsTheyWereWrittenInTheDocumentedLayout)
{
    const auto bytes = encodeLaneSettings(someSettings());
    EXPECT_EQ(decodeLaneSettings(bytes), someSettings());
    // version, two params, present, one articulation entry, 4 + 2 + 15 + 16 bytes of routing.
    EXPECT_EQ(bytes.size(), 1u + 2 + (1 + 5 + 4) + (1 + 12 + 4) + 1 + 2 + (1 + 7 + 4) + 4 + 2 + 15 + 16);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[bytes.size() - 16], 16);
}

TEST(LaneSettingsBytes, DecodeOnlyExactlyOneEncoding)
{
    const auto good = encodeLaneSettings(someSettings());
    auto longer = good, wrongVersion = good, shorter = good;
    longer.push_back(0);
    wrongVersion[0] = 2;
    shorter.pop_back();
    fmt::Bytes tooLarge(4097, 0);
    tooLarge[0] = 1;
    fmt::Bytes tooManyEntries = {1, 0x01, 0x02};
    for (const auto& bad : {longer, wrongVersion, shorter, tooLarge, tooManyEntries, fmt::Bytes()})
        EXPECT_FALSE(decodeLaneSettings(bad).has_value()) << bad.size();
}

TEST(LaneSettingsBytes, CutLongNamesAndReadTheArticulationThatTheyRemember)
{
    params::LaneSnapshot settings;
    settings.values = {{std::string(300, 'x'), 1.0f}};
    const auto decoded = decodeLaneSettings(encodeLaneSettings(settings));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->values.at(0).suffix, std::string(255, 'x'));

    for (const auto& [value, articulation] : {std::pair(0.0f, 1), {2.9f, 2}, {20.0f, 16}}) {
        settings.articulation.values = {{"art.sel", value}};
        EXPECT_EQ(rememberedArticulation(settings), articulation) << value;
    }
    settings.articulation.values.clear();
    EXPECT_EQ(rememberedArticulation(settings), 1);
}

} // namespace
} // namespace bt6::ui::editor
