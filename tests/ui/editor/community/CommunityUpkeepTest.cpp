/*
 * Exercises the queue of live notes kept for the library page, through the real note card and tab
 * strip. A test hands notes to arrive, and syncLiveNotes takes them into the queue, shows the
 * front one on the card and marks the library tab while a note is unseen. Whether the stage is
 * visible decides if a sync counts the front note as seen.
 */
#include "ui/editor/community/CommunityUpkeep.h"

#include "support/gui/Stage.h"
#include "ui/community/cards/LiveNoteCard.h"
#include "ui/library/LibraryView.h"
#include "ui/widgets/choices/B6ViewTabs.h"

#include <gtest/gtest.h>

namespace bt6::ui::editor {
namespace {

using community::LiveNote;

/// A community side whose note card is the real one.
struct NoteSide final : library::CommunitySide {
    juce::Component& pane() override { return paneView; }
    juce::Component& termsCard() override { return terms; }
    juce::Component& liveNote() override { return card; }
    bool showsFullPage() const override { return false; }
    bool hasLiveNote() const override { return card.hasNote(); }
    juce::String query() const override { return {}; }
    juce::String placeholder() const override { return {}; }
    juce::Rectangle<int> termsInnerCard() const override { return {}; }
    void activate() override {}
    void deactivate() override {}
    void openDetail(const std::string&) override {}
    void search(const juce::String&, juce::uint32) override {}

    juce::Component paneView, terms;
    community::LiveNoteCard card;
};

LiveNote note(const std::string& id, const std::string& name)
{
    LiveNote made;
    made.id = id;
    made.name = name;
    return made;
}

struct Upkeep : testing::Test {
    Upkeep()
    {
        auto made = std::make_unique<NoteSide>();
        // The view takes ownership two lines down, so the raw pointer must be read before the
        // move; it stays good while the view keeps this side.
        side = made.get();
        view.setCommunitySide(std::move(made));
        stage.show(view);
        // Hidden from the start, so that notes arrive unseen until a test shows the stage.
        stage.setVisible(false);
        stage.addToDesktop(0);
    }

    std::vector<std::string> queued() const
    {
        std::vector<std::string> ids;
        for (const auto& n : upkeep.liveNotes)
            ids.push_back(n.id);
        return ids;
    }

    void arrive(std::vector<LiveNote> notes)
    {
        incoming = std::move(notes);
        upkeep.syncLiveNotes();
    }

    shell::ViewState state;
    viz::B6VizService ticker;
    test::Stage stage{1200, 800};
    library::LibraryView view{state, ticker};
    widgets::B6ViewTabs tabs{{"TRIGGER", "MIX", "MIDI", "LIBRARY"}};
    NoteSide* side = nullptr;
    std::vector<LiveNote> incoming;
    std::vector<std::string> opened;
    // Declared last because it is built from view and tabs and must be destroyed before them. Its
    // takeNotes hands over the batch and leaves incoming empty, so a later sync brings no old note
    // back.
    CommunityUpkeep upkeep{view, tabs,
        CommunityUpkeep::Env{.takeNotes = [this] { return std::exchange(incoming, {}); },
            .openNote = [this](const LiveNote& n) { opened.push_back(n.id); }}};
};

TEST_F(Upkeep, NotesQueueNewestFirstOnePerKeyAndAtMostFour)
{
    arrive({note("share:1", "One"), note("share:2", "Two")});
    EXPECT_EQ(queued(), (std::vector<std::string>{"share:2", "share:1"}));
    arrive({note("share:1", "One again"), note("", "No key")});
    // The repeated key moves to the front with its new name instead of queueing twice, and the
    // note with an empty id is dropped.
    EXPECT_EQ(queued(), (std::vector<std::string>{"share:1", "share:2"}));
    EXPECT_EQ(upkeep.liveNotes.front().name, "One again");
    arrive({note("share:3", "Three"), note("share:4", "Four"), note("share:5", "Five")});
    // Three more on top of share:1 and share:2 would make five, so the oldest, share:2, falls off.
    EXPECT_EQ(queued(), (std::vector<std::string>{"share:5", "share:4", "share:3", "share:1"}));
    EXPECT_FALSE(tabs.dotBounds(3).isEmpty()) << "unseen notes mark the library tab";
    ASSERT_TRUE(side->card.hasNote());
    EXPECT_EQ(side->card.currentNote()->id, "share:5");
}

TEST_F(Upkeep, AFrontNoteReadOnTheLibraryGoesWhenTheLibraryIsLeft)
{
    arrive({note("share:1", "One"), note("share:2", "Two")});
    stage.setVisible(true);
    upkeep.syncLiveNotes();
    ASSERT_TRUE(side->card.isVisible());
    EXPECT_TRUE(upkeep.liveNotes.front().seen);
    EXPECT_FALSE(side->card.currentNote()->seen);
    EXPECT_FALSE(tabs.dotBounds(3).isEmpty()) << "the second is still unseen";

    stage.setVisible(false);
    upkeep.syncLiveNotes();
    // share:2 was at the front and seen, so hiding the library drops it; share:1 was still unseen
    // and moves up.
    EXPECT_EQ(queued(), std::vector<std::string>{"share:1"});
    EXPECT_EQ(side->card.currentNote()->id, "share:1");
}

TEST_F(Upkeep, TheCardsViewAndDismissTakeTheFrontNote)
{
    arrive({note("share:1", "One"), note("share:2", "Two"), note("share:3", "Three")});
    view.onLiveNoteView();
    EXPECT_EQ(opened, std::vector<std::string>{"share:3"});
    view.onLiveNoteDismiss();
    // The view call already took share:3 out of the queue, so this dismiss removes share:2.
    EXPECT_EQ(queued(), std::vector<std::string>{"share:1"});
    view.onLiveNoteDismiss();
    EXPECT_FALSE(side->card.hasNote());
    EXPECT_TRUE(tabs.dotBounds(3).isEmpty());
}

} // namespace
} // namespace bt6::ui::editor
