/*
 * Opens a SampleChooser on sets written to scratch files and checks its columns, presses, keys and
 * scrolling. The fixture's open wires the chooser's callbacks to a list of chosen numbers and a
 * count of closes, so a test can tell a choice, which also closes, from a preview, which doesn't.
 * Geometry is read back from the chooser's own rows, list and panel, so most presses follow the
 * layout instead of fixed positions.
 */
#include "ui/qubedit/chooser/SampleChooser.h"
#include "drums/Sets.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/RecordingPreview.h"
#include "support/gui/Snapshot.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

struct Choosing : testing::Test {
    std::vector<int> chosen;
    std::shared_ptr<test::RecordingPreview> preview = std::make_shared<test::RecordingPreview>();
    int closes = 0;
    // Declared last and so destroyed first, while the members that its callbacks write to still
    // exist.
    std::unique_ptr<SampleChooser> chooser;

    // Replaces any chooser opened before. An empty path stands for a set without samples.
    void open(const std::string& path, std::uint32_t current = 0, bool pinned = false)
    {
        SampleChooserDeps deps;
        deps.deps.qubPath = path;
        deps.deps.setPreview = preview;
        deps.currentSample = current;
        deps.hasChoice = pinned;
        deps.onChoose = [this](int number) { chosen.push_back(number); };
        deps.onClose = [this] { ++closes; };
        chooser = std::make_unique<SampleChooser>(std::move(deps));
        chooser->setBounds(0, 0, 1000, 640);
    }

    std::string set(int bands, int takes, const std::string& name)
    {
        return drums::writeSet(test::scratchPath(name + ".qub"),
                               drums::SetRecipe{.bands = bands, .takes = takes, .name = name});
    }

    // A point on the row's middle line, counted back from its right edge. JUCE's getRight is one
    // past the last pixel, so for a row ending at 500, 20 gives x = 480 and 21 gives 479.
    juce::Point<int> inside(const SampleChooser::Row& row, int fromRight)
    {
        return {row.bounds.getRight() - fromRight, row.bounds.getCentreY()};
    }
};

TEST_F(Choosing, ShowsOneColumnForEachBandWithItsSamplesInOrder)
{
    open(set(3, 2, "Three"), 4);
    const auto& columns = chooser->columns();
    ASSERT_EQ(columns.size(), 3u);
    std::set<int> numbers;
    // The set drops duplicates, so six different numbers from three columns of two rows prove that
    // no sample is shown twice.
    for (const auto& column : columns) {
        EXPECT_EQ(column.rows.size(), 2u);
        for (const auto& row : column.rows)
            numbers.insert(row.number);
    }
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4, 5, 6)) << "every stored sample once, from 1";
    EXPECT_EQ(columns.front().lowVelocity, 1);
    EXPECT_EQ(columns.back().highVelocity, 127);
    // Neighbouring bands share their boundary velocity: one band starts at the value where the
    // band below it ends.
    EXPECT_EQ(columns[1].lowVelocity, columns[0].highVelocity);
    EXPECT_EQ(chooser->getTitle(), "Sample chooser");
}

TEST_F(Choosing, ARowChoosesAndItsRightEdgePreviews)
{
    const std::string path = set(2, 2, "Two");
    open(path);
    const SampleChooser::Row row = chooser->columns()[1].rows[0];
    // The preview zone is 20 pixels wide: 20 from the right edge still previews, while 21 already
    // chooses the sample and closes.
    test::click(*chooser, inside(row, 20));
    EXPECT_THAT(preview->previews, ElementsAre(std::pair<std::string, int>{path, row.number}));
    EXPECT_EQ(closes, 0) << "previewing keeps it open";
    test::click(*chooser, inside(row, 21));
    EXPECT_THAT(chosen, ElementsAre(row.number));
    EXPECT_EQ(closes, 1);

    // Automatic is reported as 0, a number no sample can have because samples count from 1.
    test::click(test::control(*chooser, "AUTOMATIC"));
    EXPECT_THAT(chosen, ElementsAre(row.number, 0));
    EXPECT_EQ(closes, 2);
    test::click(*chooser, {2, 2});
    EXPECT_EQ(closes, 3) << "a press beside the panel closes";
    EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(Choosing, EscapeClosesAndOtherKeysPassOn)
{
    open(set(1, 1, "One"));
    // Returning false lets JUCE offer the key to the parent components.
    EXPECT_FALSE(chooser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(chooser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(chooser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(closes, 1);
}

TEST_F(Choosing, AnEmptySetStillOffersAutomatic)
{
    open("");
    // Without any rows the panel still keeps a height that leaves room for the AUTOMATIC button.
    EXPECT_EQ(chooser->panel().getHeight(), 220);
    test::click(test::control(*chooser, "AUTOMATIC"));
    EXPECT_THAT(chosen, ElementsAre(0));
}

TEST_F(Choosing, TheWheelScrollsOnlyAsFarAsTheRowsGo)
{
    open(set(2, 40, "Long"));
    chooser->setBounds(0, 0, 1000, 400);
    // The bands stand side by side, so the length of one column counts: 40 rows plus two more row
    // heights, less what the list shows at once.
    const int most = (40 + 2) * SampleChooser::rowHeight - chooser->list().getHeight();
    ASSERT_GT(most, 0);
    test::turnWheel(*chooser, chooser->list().getCentre(), -1.0f);
    EXPECT_EQ(chooser->scroll(), 120);
    // With the first turn this asks for 21 × 120 = 2520 pixels, and the scroll must stop at the
    // limit. The 30 turns back ask for 3600 and must stop at 0.
    for (int i = 0; i < 20; ++i)
        test::turnWheel(*chooser, chooser->list().getCentre(), -1.0f);
    EXPECT_EQ(chooser->scroll(), most);
    for (int i = 0; i < 30; ++i)
        test::turnWheel(*chooser, chooser->list().getCentre(), 1.0f);
    EXPECT_EQ(chooser->scroll(), 0);
}

TEST_F(Choosing, SeventeenBandsLookRight)
{
    open(set(17, 1, "Seventeen"), 3, true);
    // 2700 pixels leave each of the 17 columns less than 159, so a width above 60 is a real demand
    // on the layout.
    chooser->setBounds(0, 0, 2700, 640);
    ASSERT_EQ(chooser->columns().size(), 17u);
    test::saveSnapshot(*chooser, "sample-chooser-17-bands");
    // Every band's sample stands in the list, apart from and left of the next band's, with room for its name.
    int right = chooser->list().getX();
    for (const auto& column : chooser->columns()) {
        // Must be an assertion that ends the test, because front on an empty column is undefined.
        ASSERT_EQ(column.rows.size(), 1u) << column.name;
        const auto& row = column.rows.front().bounds;
        EXPECT_TRUE(chooser->list().contains(row)) << column.name;
        EXPECT_GE(row.getX(), right) << column.name;
        EXPECT_GT(row.getWidth(), 60) << column.name;
        // The next column is measured against this edge. Touching it is allowed, overlapping it
        // isn't.
        right = row.getRight();
    }
}

} // namespace
} // namespace bt6::ui::qubedit
