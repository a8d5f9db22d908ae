/*
 * Checks the parts of the mixer that need no window: scope traces, the spectrum, the impulse
 * response menu, number texts and strip layout. Most cases feed fixed input to a function or a
 * small object and compare the whole result. The feed is polled with made-up times, and the menu
 * is also asked of a view model that has no backend.
 */
#include "support/gui/PlayingMixBackend.h"
#include "ui/mix/ConsoleLayout.h"
#include "ui/mix/eq/EqText.h"
#include "ui/mix/model/MixViewModel.h"
#include "ui/mix/scopes/MixVizFeed.h"

#include <gtest/gtest.h>

namespace bt6::ui::mix {
namespace {

TEST(ScopeRing, ColumnsHoldThePeaksWithTheNewestAtTheRight)
{
    ScopeRing ring;
    for (const float value : {0.2f, 0.5f, -3.0f, 0.1f})
        ring.push(value);
    // Sixteen samples over the least width of 8 columns makes two samples a column. The last two
    // columns hold the larger of 0.2 and 0.5, and of -3 and 0.1; a negative value counts as 0.
    EXPECT_EQ(rawColumns(ring, 16, 3), (Columns{0, 0, 0, 0, 0, 0, 0.5f, 0.1f}));
    // Four samples over 8 columns fill two columns each.
    EXPECT_EQ(rawColumns(ring, 4, 8), (Columns{0.2f, 0.2f, 0.5f, 0.5f, 0, 0, 0.1f, 0.1f}));
    EXPECT_EQ(rawColumns(ring, 0, 8), Columns(8));

    Columns spike{0, 0, 4, 0, 8};
    // Inner columns become (left + 2 x own + right) / 4 from the old values, such as (4 + 0 + 8) /
    // 4 = 3, and the two ends are kept.
    smoothColumns(spike);
    EXPECT_EQ(spike, (Columns{0, 1, 2, 3, 8}));
}

TEST(SpectrumScope, AFullScaleSinePeaksNearZeroDecibelsAndThenFalls)
{
    constexpr int width = 300;
    SpectrumScope scope;
    scope.sampleRate = 48000.0;
    scope.push(test::sine(8192, 1000.0, scope.sampleRate));
    scope.analyse(1);
    const auto loud = scope.spectrumColumns(width);
    const auto peak = std::ranges::max_element(loud);
    EXPECT_NEAR(*peak, 0.0, 1.5);
    // The axis is logarithmic from 20 Hz to 20 kHz. 1000 Hz is 50 times the low end out of a range
    // of 1000, which puts the peak near column 170 of 300.
    EXPECT_NEAR(peak - loud.begin(), width * std::log(50.0) / std::log(1000.0), 1.5);

    scope.push(test::Signal(4096));
    // Two of the four keys repeat the one before them, so the fall of 2.8 dB is two steps of 1.4
    // dB.
    for (const int key : {1, 2, 2, 3})
        scope.analyse(key);
    EXPECT_NEAR(std::ranges::max(scope.spectrumColumns(width)), *peak - 2.8, 0.01);
}

TEST(MixVizFeed, StartsAfreshOnlyAfterMoreThanHalfASecond)
{
    test::PlayingMixBackend backend;
    MixVizFeed feed;
    feed.poll(backend, 1000.0);
    // The gap of exactly 500 ms still continues the trace, at 33 values a poll. The next gap is
    // 501 ms, and the count starts over.
    feed.poll(backend, 1500.0);
    EXPECT_EQ(feed.masterTrace().written(), 66u);
    feed.poll(backend, 2001.0);
    EXPECT_EQ(feed.masterTrace().written(), 33u);
}

TEST(IrChoice, NamesAndTicksWhatIsInUse)
{
    using Kind = IrMenuEntry::Kind;
    const std::vector<std::string> names{"A", "B"};
    const IrMenuEntry load{-1, "Load IR file…", false, Kind::LoadFile};

    // With nothing chosen, as with the index 7 that is out of range below, the last field picks
    // the entry.
    EXPECT_EQ(irLabelFor({names, -1, "", 1}), "B");
    EXPECT_EQ(irMenuEntries({names, 7, "", 1}), (std::vector<IrMenuEntry>{{0, "A", false}, {1, "B", true}, load}));
    EXPECT_EQ(irMenuEntries({names, -2, "/ir/Big.Hall.wav", 1}),
              (std::vector<IrMenuEntry>{{0, "A"}, {1, "B"}, {-1, "Big.Hall", true, Kind::UserFile}, load}));
    EXPECT_EQ(irLabelFor({}), "—");
    // A leading dot does not start an extension, so the name is not cut down to nothing. A path
    // without a file name gets a general label.
    EXPECT_EQ(irDisplayName(".wav"), ".wav");
    EXPECT_EQ(irDisplayName("/ir/"), "IR file");

    MixViewModel unattached;
    EXPECT_EQ(unattached.buildIrMenu(core::Lane::Hat), std::vector{load});
    EXPECT_TRUE(unattached.irLabel(core::Lane::Hat).starts_with("IR select: no factory IR directory"));
}

TEST(EqText, ShowsAGainOnlyForTypesThatHaveOne)
{
    EXPECT_EQ(formatEqReadout({true, dsp::EqBandType::Bell, 1234.0f, 3.0f, 0.9f}), "1.23k Hz  +3.0 dB  Q 0.90");
    EXPECT_EQ(formatEqReadout({true, dsp::EqBandType::LowCut, 80.0f, 3.0f, 0.7071f}), "80.0 Hz  Q 0.71");
}

TEST(ConsoleLayout, ScrollsCentresAndShrinks)
{
    const ConsoleLayout narrow({1000, 900, 6, 845});
    EXPECT_EQ(narrow.scrollWidth, 1116);
    // The strip after the six lanes ends at 960 + 150 = 1110, and a margin of 6 gives the scroll
    // width of 1116.
    EXPECT_EQ(narrow.strip(6), juce::Rectangle(960, 6, 150, 845));

    const ConsoleLayout single({1000, 900, 1, 845});
    EXPECT_EQ(single.strip(0), juce::Rectangle(175, 6, 320, 845));

    const ConsoleLayout compact({1342, 400, 6, 388, true});
    // At half scale the height of 400 holds 800 units, which are the strip's 788 and a margin of 6
    // at either end.
    EXPECT_FLOAT_EQ(compact.scale, 0.5f);
    EXPECT_EQ(compact.strip(0), juce::Rectangle(6, 6, 374, 788));
}

TEST(MixText, TenthsRoundHalvesAwayFromZero)
{
    // 0.25 is exact in binary, so rounding halves to even would give 0.2. A negative value that
    // rounds to zero loses its sign.
    for (const auto& [value, text] : std::initializer_list<std::pair<double, const char*>>{
             {0.25, "0.3"}, {3.14, "3.1"}, {-0.04, "0.0"}, {-0.06, "-0.1"}, {-0.25, "-0.3"}, {12.0, "12.0"}})
        EXPECT_EQ(formatTenths(value), text) << value;
}

TEST(MixLayout, ARowSpreadsItsSpareOverThreeAndKeepsWhatDoesNotFit)
{
    const std::array widths{40, 40, 40};
    // The three share 139 pixels, 19 more than they need, so each gains 6 and the last takes the
    // odd one.
    EXPECT_EQ(distributeRowWidths(200, widths), (std::array{46, 46, 47}));
    EXPECT_EQ(distributeRowWidths(100, widths), (std::array{40, 40, 40}));
    // A single item takes all the spare, and the unused places stay 0.
    EXPECT_EQ(distributeRowWidths(200, std::span(widths).first(1)), (std::array{153, 0, 0}));
}

} // namespace
} // namespace bt6::ui::mix
