/*
 * Checks how the library search row lays out its parts, what it reports when they are used, how
 * its chips fade to new words and which pixels it changes. Callbacks write into local lists or
 * counters that are compared after the clicks, so the order and number of reports count too. The
 * fade tests replace the row's clock and call its timer callback themselves, so no real time has
 * to pass.
 */
#include "ui/library/search/SearchTagRow.h"
#include "core/Utf8.h"
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

constexpr int rowHeight = 28;

struct Row {
    Row(int width = 1100) : stage(width, 40)
    {
        row.setStoreShown(true);
        stage.show(row, {0, 6, width, rowHeight});
    }

    test::Stage stage;
    SearchTagRow row;
    // Fake time in milliseconds. The row sees it only after a test has put it behind clockMs.
    double now = 1000.0;
};

TEST(SearchTagRow, LaysItsItemsOutFromTheRightAndGivesTheSearchBoxTheRest)
{
    Row fixture;
    auto& row = fixture.row;
    // With 100 px more than the preferred width, the search box must come out 100 wide. The first
    // chip then starts at 107, so preferredWidth() already includes the 7 px gap after the box.
    row.setBounds(0, 6, row.preferredWidth() + 100, rowHeight);

    EXPECT_EQ(row.searchBox.getBounds(), juce::Rectangle(0, 0, 100, rowHeight));
    EXPECT_EQ(row.store().getRight(), row.getWidth());
    EXPECT_EQ(row.store().getWidth(), row.store().bestWidth());
    EXPECT_EQ(row.radio.getRight() + 7, row.store().getX());
    EXPECT_EQ(row.favourites().getWidth(), 28);
    EXPECT_EQ(row.favourites().getRight() + 7, row.radio.getX());
    EXPECT_EQ(row.tagChip(5).getRight() + 7, row.favourites().getX());
    for (int i = 0; i < tagChipCount; ++i) {
        EXPECT_EQ(row.tagChip(i).getWidth(), row.tagChip(i).bestWidth()) << i;
        if (i > 0) {
            EXPECT_EQ(row.tagChip(i - 1).getRight() + 7, row.tagChip(i).getX()) << i;
        }
    }
    EXPECT_EQ(row.tagChip(0).getX(), 107);

    // The chip and its gap leave together: the search box gains both, and preferredWidth() shrinks
    // by the same amount.
    const int storeRoom = row.store().getWidth() + 7;
    row.setStoreShown(false);
    EXPECT_EQ(test::findControl(fixture.stage, "Store"), nullptr);
    EXPECT_EQ(row.radio.getRight(), row.getWidth()) << "a hidden store chip takes no room";
    EXPECT_EQ(row.searchBox.getWidth(), 100 + storeRoom);
    EXPECT_EQ(row.preferredWidth() + storeRoom + 100, row.getWidth());
}

TEST(SearchTagRow, KeepsItemWidthsInARowTooNarrowForThem)
{
    const std::array<int, tagChipCount> tags{50, 50, 50, 50, 50, 50};
    // The store chip takes the right 80 px and its gap 7, which leaves 113. The radio stays 150
    // wide and is centred there, from -19 to 131, so its centre is 56. The 28 px height is centred
    // in 40, hence y = 6.
    const auto layout = layOutSearchRow({0, 0, 200, 40}, 80, 150, tags);

    EXPECT_EQ(layout.store, juce::Rectangle(120, 6, 80, 28));
    EXPECT_EQ(layout.radio.getWidth(), 150);
    EXPECT_EQ(layout.radio.getCentreX(), 56); // centred on the 113 px that were left
    EXPECT_EQ(layout.favourites.getWidth(), 28);
    EXPECT_EQ(layout.tags[0].getWidth(), 50);
    EXPECT_EQ(layout.search.getWidth(), 0);
    EXPECT_TRUE(layOutSearchRow({0, 0, 200, 40}, 0, 150, tags).store.isEmpty());
}

TEST(SearchTagRow, ReportsEachChipsBitAndTheFavouritesAndStoreChips)
{
    Row fixture;
    std::vector<unsigned int> bits;
    int favourites = 0, store = 0;
    fixture.row.onTagToggled = [&](unsigned int bit) { bits.push_back(bit); };
    fixture.row.onFavouritesToggled = [&] { ++favourites; };
    fixture.row.onStore = [&] { ++store; };

    // These are the words of a new row, and chip i reports 1 << i: RINGY is the fourth chip, so
    // its bit is 8.
    for (const char* word : {"CRACK", "FAT", "WIRES", "RINGY", "TIGHT", "PICCOLO"})
        test::click(test::control(fixture.stage, word));
    test::click(test::control(fixture.stage, "Favorites filter"));
    test::click(test::control(fixture.stage, "Store"));

    EXPECT_EQ(bits, (std::vector<unsigned int>{1, 2, 4, 8, 16, 32}));
    EXPECT_EQ(favourites, 1);
    EXPECT_EQ(store, 1);
    EXPECT_EQ(fixture.row.store().getButtonText(), core::utf8("STORE ▸"));
    // The store chip acts as a plain button, so a click must not leave it lit.
    EXPECT_FALSE(fixture.row.store().getToggleState());
}

TEST(SearchTagRow, FadesTheChipsOutSwapsTheWordsAndFadesThemIn)
{
    Row fixture;
    auto& row = fixture.row;
    row.clockMs = [&] { return fixture.now; };
    const auto at = [&](double ms) {
        fixture.now = 1000.0 + ms;
        row.timerCallback();
    };

    row.setTagWords(tagWordsForLane(1));
    EXPECT_EQ(row.fadePhase(), SearchTagRow::Fade::Idle) << "the same words start no fade";

    row.setTagWords(tagWordsForLane(0));
    EXPECT_EQ(row.fadePhase(), SearchTagRow::Fade::Out);
    // Each half of the fade lasts 60 ms: alpha is 0.5 at 30, the words change at 60, and alpha is
    // 0.5 again at 90 on its way up.
    at(30);
    EXPECT_NEAR(row.tagChip(0).getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ(row.tagChip(0).getButtonText(), "CRACK");
    at(60);
    EXPECT_EQ(row.fadePhase(), SearchTagRow::Fade::In);
    EXPECT_EQ(row.tagChip(0).getButtonText(), "SUB");
    EXPECT_EQ(row.tagChip(5).getTitle(), "BOOMY");
    EXPECT_EQ(row.tagChip(5).getName(), "BOOMY");
    at(90);
    EXPECT_NEAR(row.tagChip(3).getAlpha(), 0.5f, 0.01f);
    at(120);
    EXPECT_EQ(row.fadePhase(), SearchTagRow::Fade::Idle);
    EXPECT_EQ(row.tagChip(3).getAlpha(), 1.0f);
}

TEST(SearchTagRow, RestartsTheFadeWithTheNewestWords)
{
    Row fixture;
    auto& row = fixture.row;
    row.clockMs = [&] { return fixture.now; };

    row.setTagWords(tagWordsForLane(2));
    fixture.now += 40;
    row.timerCallback();
    // This request comes 40 ms into the first fade. At 80 ms the first one would already have
    // swapped its words, so still being in Out shows that the time is counted anew.
    row.setTagWords(tagWordsForLane(7));
    fixture.now += 40;
    row.timerCallback();
    EXPECT_EQ(row.fadePhase(), SearchTagRow::Fade::Out) << "40 ms into the new fade";
    fixture.now += 30;
    row.timerCallback();
    EXPECT_EQ(row.tagChip(0).getButtonText(), "FLOOR");
    // Lane 7 has fewer words than there are chips; a chip without a word has an empty text.
    EXPECT_EQ(row.tagChip(4).getButtonText(), "");
}

TEST(LibSearchBox, ReportsEveryEditWithTheWholeTextButNotItsOwnReplacements)
{
    test::Stage stage(300, 40);
    LibSearchBox box;
    stage.show(box, {0, 0, 300, 28});
    std::vector<juce::String> seen;
    box.onTextChanged = [&](const juce::String& text) { seen.push_back(text); };

    for (const char* typed : {"sn", "are"}) {
        // Pending messages run after each piece, so that two edits give two reports, the second
        // with the whole text.
        box.field().insertTextAtCaret(typed);
        test::pumpPending();
    }
    box.setTextIfDifferent("snare");
    box.setTextIfDifferent("kick");
    test::pumpPending();

    EXPECT_EQ(seen, (std::vector<juce::String>{"sn", "snare"}));
    EXPECT_EQ(box.getText(), "kick");
    EXPECT_EQ(box.getTitle(), "Search qubs");
    EXPECT_EQ(box.getName(), "Library search");
}

TEST(LibViewRadio, ReportsTheModeOfTheChosenSegment)
{
    LibViewRadio radio;
    std::vector<juce::String> modes;
    radio.onModeChosen = [&](const juce::String& mode) { modes.push_back(mode); };

    radio.setSelectedIndex(1, true);
    radio.setSelectedIndex(2, true); // only two items: nothing
    // Replacing the items reports nothing. MATCH at index 0 later reports "map", so a mode is not
    // simply its label in lower case.
    radio.setItems({"MATCH", "BROWSER", "COMMUNITY"}, 1);
    radio.setSelectedIndex(2, true);
    radio.setSelectedIndex(0, true);

    EXPECT_EQ(modes, (std::vector<juce::String>{"browser", "community", "map"}));
    EXPECT_EQ(radio.getName(), "Library view radio");
    EXPECT_EQ(radio.getTitle(), "Library view");
}

TEST(SearchTagRow, LooksRight)
{
    test::Stage stage(1000, 40);
    SearchTagRow row;
    row.setStoreShown(true);
    stage.show(row, {12, 6, 976, 28});
    row.searchBox.setPlaceholder({});
    const auto before = test::saveSnapshot(stage, "library-search-row-plain");
    row.searchBox.setPlaceholder(juce::String::fromUTF8("Search 128 qubs…"));
    row.tagChip(1).setToggleState(true, juce::dontSendNotification);
    const auto after = test::saveSnapshot(stage, "library-search-row");

    // The placeholder and the lit chip change their own pixels and nothing else.
    const auto chip = row.tagChip(1).getBounds() + row.getPosition();
    // The bounds are relative to the row but the picture is of the stage, so the row's position is
    // added, 12 across and 6 down.
    const auto box = row.searchBox.getBounds() + row.getPosition();
    int changedInChip = 0, changedInBox = 0, changedElsewhere = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (after.getPixelAt(x, y) != before.getPixelAt(x, y))
                ++(chip.contains(x, y) ? changedInChip : box.contains(x, y) ? changedInBox : changedElsewhere);
    EXPECT_GT(changedInChip, chip.getWidth());
    EXPECT_GT(changedInBox, 50);
    EXPECT_EQ(changedElsewhere, 0);
}

} // namespace
} // namespace bt6::ui::library
