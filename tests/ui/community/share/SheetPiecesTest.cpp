/*
 * Clicks through the drum chips of the share sheet and opens the handle editor, checking what
 * reaches the caller's model and callbacks.
 */
#include "ui/community/share/SheetPieces.h"
#include "ui/community/share/HandleBox.h"
#include "ui/widgets/buttons/B6Chip.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

TEST(SheetPieces, EachDrumChipFilesTheShareUnderItsOwnDrum)
{
    std::string drum = "kick";
    int changes = 0;
    const auto chips = makeShareDrumChips(drum, [&] { ++changes; });
    ASSERT_EQ(chips.size(), std::size(shareDrumRows));
    for (std::size_t i = chips.size(); i-- > 0;) {
        EXPECT_EQ(chips[i]->getButtonText(), shareDrumRows[i].text);
        EXPECT_EQ(chips[i]->lane, shareDrumRows[i].marker);
        chips[i]->triggerClick();
        // triggerClick posts the click to the JUCE message loop, so drum changes after the pending
        // messages have run.
        test::pumpPending();
        EXPECT_EQ(drum, shareDrumRows[i].key);
        EXPECT_FALSE(chips[i]->getToggleState()) << "the sheet lights the chip of the model's drum";
    }
    EXPECT_EQ(changes, static_cast<int>(chips.size()));
}

TEST(HandleBox, BeginningAnEditShowsTheDraftBeforeTheSheetRefreshes)
{
    logic::HandleField handle;
    handle.setKnown("drummer");
    juce::TextEditor text;
    juce::String seen;
    // The callback reads the editor at the moment beginHandleEdit runs it, so a draft written
    // after the refresh would leave seen without the text.
    beginHandleEdit(handle, text, [&] { seen = text.getText(); });
    EXPECT_TRUE(handle.editing);
    EXPECT_EQ(seen, juce::String(handle.draft));
    EXPECT_FALSE(seen.isEmpty());
}

} // namespace
} // namespace bt6::ui::community
