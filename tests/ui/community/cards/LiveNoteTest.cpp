/*
 * Checks the notes that tell a user how a share went, from the texts chosen for single and group
 * notes to the queue and the card that shows one. A note's outcome decides its title and subtitle;
 * the card takes its title from the note it holds and turns mouse releases into view or dismiss
 * callbacks.
 */
#include "ui/community/cards/LiveNoteCard.h"

#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace gui = bt6::test;

TEST(LiveNote, TitlesAndSubtitlesFollowTheOutcome)
{
    struct Case {
        // Optional because makeGroupNote can decline to make a note; the loop checks it before
        // use.
        std::optional<LiveNote> note;
        const char* title;
        const char* subtitle;
    };
    LiveNote single;
    single.name = "Dry Snare";
    LiveNote failed = single;
    failed.failed = true;
    // The two numbers passed to makeGroupNote are the live count and the total, and the flag means
    // more are still on their way. That flag picks "is going live"; without it, a count of 0 reads
    // as not shared, a full count as live for everyone, and anything between as "1 of 3".
    const Case cases[] = {
        {single, "Dry Snare is live", "Everyone can get it now."},
        {failed, "Dry Snare wasn't shared", "See why and what you can do."},
        {makeGroupNote("folder:a", "Kit", "kick", 2, 5, true), "Kit is going live", "2 of 5 QUBs are live so far."},
        {makeGroupNote("folder:a", "Kit", "kick", 5, 5, false), "Kit is live", "Everyone can get them now."},
        {makeGroupNote("folder:a", "Kit", "kick", 1, 1, false), "Kit is live", "Everyone can get it now."},
        {makeGroupNote("folder:a", "Kit", "kick", 1, 3, false), "Kit is live", "1 of 3 QUBs is live."},
        {makeGroupNote("folder:a", "Kit", "kick", 0, 3, false), "Kit wasn't shared", "See why and what you can do."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.note.has_value()) << c.title;
        EXPECT_EQ(title(*c.note), c.title);
        EXPECT_EQ(subtitle(*c.note), c.subtitle) << c.title;
    }
    // Nothing live yet while sharing still runs gives no note, and neither does an empty group.
    EXPECT_FALSE(makeGroupNote("folder:a", "Kit", "kick", 0, 3, true).has_value());
    EXPECT_FALSE(makeGroupNote("folder:a", "Kit", "kick", 0, 0, false).has_value());
}

TEST(LiveNote, TakeFirstNoteMovesTheRestUp)
{
    std::vector<LiveNote> notes(2);
    notes[0].id = "share:1";
    notes[1].id = "share:2";
    EXPECT_EQ(takeFirstNote(notes)->id, "share:1");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, "share:2");
    // Drops the second note, so the next call meets an empty list and returns no value.
    takeFirstNote(notes);
    EXPECT_FALSE(takeFirstNote(notes).has_value());
}

TEST(LiveNoteCard, TheCrossDismissesByWhereTheButtonIsReleasedAndTheRestViews)
{
    LiveNoteCard card;
    card.setBounds(0, 0, 600, 58);
    int views = 0, dismissals = 0;
    card.onView = [&] { ++views; };
    card.onDismiss = [&] { ++dismissals; };
    gui::click(card, {100, 20});
    // Without a note the card ignores clicks.
    EXPECT_EQ(views, 0);

    LiveNote note;
    note.id = "share:1";
    note.name = "Dry Snare";
    EXPECT_TRUE(card.setNote(note));
    // setNote returns whether anything changed; the same note again does not.
    EXPECT_FALSE(card.setNote(note));
    EXPECT_EQ(card.getTitle(), "Dry Snare is live");
    gui::click(card, {100, 20});
    gui::click(card, card.viewArea().getCentre());
    // Pressed on the body but released on the cross: the release point decides, so this counts as
    // a dismissal and not a third view.
    gui::drag(card, {100, 20}, card.closeBox().getCentre());
    EXPECT_EQ(views, 2);
    EXPECT_EQ(dismissals, 1);

    EXPECT_TRUE(card.setNote(std::nullopt));
    EXPECT_EQ(card.getTitle(), "Community note");
}

} // namespace
} // namespace bt6::ui::community
