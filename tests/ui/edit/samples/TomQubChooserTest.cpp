/*
 * Checks the chooser's search, its preview buttons, how a row is picked and how wide rows are laid
 * out. Choices are made from labels alone, and the rows are read back through rowCount and rowAt,
 * so the tests see what the filter left and in which order. The hooks are plain callbacks that
 * collect what was picked; the one for previews also decides whether rows get a button, so rows
 * must be rebuilt after it is set.
 */
#include "ui/edit/samples/TomQubChooser.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

tomqub::Choice choice(std::string label, bool nothingToHear = false)
{
    tomqub::Choice made;
    made.path = "/sets/" + label + ".qub";
    made.name = made.label = std::move(label);
    // A known count, with the count itself left at its default, marks a choice that has nothing to
    // hear.
    made.previewCountKnown = nothingToHear;
    return made;
}

std::vector<tomqub::Choice> hats()
{
    return {choice("Open Hat 14"), choice("Closed Hat"), choice("hat open dark", true), choice("Ride Bell")};
}

std::vector<std::string> shownLabels(TomQubChooser& chooser)
{
    std::vector<std::string> labels;
    for (int index = 0; index < chooser.rowCount(); ++index)
        labels.push_back(chooser.rowAt(index).label.toStdString());
    return labels;
}

TEST(TomQubChooser, SearchKeepsChoicesWithEveryWordInTheirOrder)
{
    TomQubChooser chooser(2, hats(), TomQubChooser::hiHat);
    // Case, extra spaces and the order of the words make no difference, but each word must occur:
    // Closed Hat fails on open. The matches keep the order of the list, not of the query.
    for (const auto& query : {"open HAT", "  Hat   open ", "OPEN hat"}) {
        test::typeInto(chooser.searchBox.field(), query);
        EXPECT_EQ(shownLabels(chooser), (std::vector<std::string>{"Open Hat 14", "hat open dark"})) << query;
    }
    test::typeInto(chooser.searchBox.field(), "cowbell");
    EXPECT_EQ(chooser.rowCount(), 0);
    EXPECT_EQ(chooser.emptyText(), "No hi-hat QUB matches your search.");
    // An empty list has its own message, apart from a search without matches, and the last
    // argument picks the word tom or hi-hat.
    EXPECT_EQ(TomQubChooser(0, {}, 2).emptyText(), "There are no tom QUBs in your sample library yet.");
}

TEST(TomQubChooser, PreviewButtonsComeWithTheHookAndOnlyWhereThereIsSomethingToHear)
{
    test::Stage stage(600, 500);
    TomQubChooser chooser(0, hats(), TomQubChooser::hiHat);
    stage.show(chooser, {0, 0, 520, 460});
    for (int index = 0; index < chooser.rowCount(); ++index) {
        EXPECT_EQ(chooser.previewButtonAt(index), nullptr);
        EXPECT_EQ(chooser.rowAt(index).detailWidth, 110);
    }

    std::vector<std::string> previewed;
    chooser.onPreview = [&](const tomqub::Choice& picked) { previewed.push_back(picked.label); };
    // Rows made before the hook was set have no buttons, so they are built anew.
    chooser.rebuildRows();
    ASSERT_EQ(chooser.rowCount(), 4);
    EXPECT_EQ(chooser.previewButtonAt(2), nullptr);
    EXPECT_EQ(chooser.rowAt(2).detailWidth, 110);
    ASSERT_NE(chooser.previewButtonAt(1), nullptr);
    // A preview button adds 32 to the detail width, 110 + 32 = 142. Row 2 has nothing to hear and
    // stays at 110.
    EXPECT_EQ(chooser.rowAt(1).detailWidth, 142);
    test::click(*chooser.previewButtonAt(1));
    EXPECT_EQ(previewed, std::vector<std::string>{"Closed Hat"});
}

TEST(TomQubChooser, ARowChoosesOnlyWhenReleasedInsideIt)
{
    test::Stage stage(600, 500);
    TomQubChooser chooser(3, {choice("Floor 16"), choice("Rack 10")}, 2);
    stage.show(chooser, {0, 0, 520, 460});
    std::vector<std::string> chosen;
    chooser.onChoose = [&](const tomqub::Choice& picked) { chosen.push_back(picked.path); };

    test::click(chooser.rowAt(1));
    // Rows are 32 high, so a press at y 10 that is released at y 80 ends outside row 0 and must
    // choose nothing.
    test::Press press(chooser.rowAt(0), {20, 10});
    press.moveTo({20, 80});
    press.release();
    EXPECT_EQ(chosen, std::vector<std::string>{"/sets/Rack 10.qub"});
    // Row 1 starts at 34, one row height of 32 plus a gap of 2. Its width is 520 - 32 - 12 = 476.
    EXPECT_EQ(chooser.rowAt(1).getBounds(), juce::Rectangle(0, 34, 520 - 32 - 12, 32));
}

TEST(TomQubChooser, RowsKeepAWidthOfAHundredInANarrowViewport)
{
    test::Stage stage(200, 500);
    TomQubChooser chooser(1, hats(), TomQubChooser::hiHat);
    stage.show(chooser, {0, 0, 130, 460});
    // The same sum would give 130 - 32 - 12 = 86, so the lower limit of 100 takes over.
    EXPECT_EQ(chooser.rowAt(0).getWidth(), 100);
}

} // namespace
} // namespace bt6::ui::edit
