/*
 * Tests how default channel levels travel from the view model to a panel of sliders and back.
 * channelLevelRows turns the model into rows, setRows shows them, and a finished drag reaches the
 * commit hook; commitChannelLevel, which writes a level as an undo step, is tested on its own. The
 * fixture opens a newly written set before each test and logs what the hooks receive in two shared
 * lists, which a test clears itself when it needs a fresh start.
 */
#include "ui/qubedit/panels/ChannelLevelPanel.h"
#include "drums/Sets.h"
#include "support/PrivateHome.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

/// A set with a direct channel and a room channel at level 0.5.
struct Levels : testing::Test {
    logic::QubEditViewModel view;
    std::vector<std::string> heard;
    std::vector<std::tuple<std::uint32_t, std::uint64_t, double>> committed;

    void SetUp() override
    {
        const std::string path =
            drums::writeSet(test::scratchPath("Room.qub"), drums::SetRecipe{.bands = 1, .takes = 1, .withRoom = true});
        ASSERT_TRUE(view.openFile(path, logic::standardReadLimits()));
    }

    // Lists the layer indices in ascending order, so the strip order equals the model order and no
    // channel is left out.
    std::vector<std::int32_t> everyLayer() const
    {
        std::vector<std::int32_t> order(view.model.layers.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::int32_t>(i);
        return order;
    }

    // The hooks capture the fixture and write to its lists. Live hooks identify a channel by slot,
    // whereas commit carries the channel with its identifier.
    void hook(ChannelLevelPanel& panel)
    {
        panel.begin = [this](int slot) { heard.push_back("begin " + std::to_string(slot)); };
        panel.update = [this](int slot, double value) {
            heard.push_back("set " + std::to_string(slot) + " " + std::to_string(static_cast<int>(value)));
        };
        panel.end = [this](int slot, bool changed) {
            heard.push_back("end " + std::to_string(slot) + (changed ? " changed" : " unchanged"));
        };
        panel.commit = [this](std::uint32_t channel, std::uint64_t id, double level) {
            committed.emplace_back(channel, id, level);
        };
    }

    // Plays a whole drag without a mouse. The notification is synchronous so that the value change
    // arrives between the start and end callbacks; sent later, it would miss the drag.
    static void dragTo(widgets::B6HSlider& slider, double value)
    {
        slider.onDragStart();
        slider.setValue(value, juce::sendNotificationSync);
        slider.onDragEnd();
    }
};

TEST_F(Levels, RowsListTheDirectAndRoomChannelsInStripOrder)
{
    const auto rows = channelLevelRows(view.model, everyLayer(), true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Direct");
    EXPECT_EQ(rows[0].liveSlot, 0);
    EXPECT_EQ(rows[1].liveSlot, 1);
    EXPECT_DOUBLE_EQ(rows[1].level, 0.5);
    EXPECT_EQ(channelLevelRows(view.model, everyLayer(), false)[1].liveSlot, -1);
    // Picks the index of the direct channel whichever of the two layers holds it, so the strip
    // names just that one.
    const std::vector<std::int32_t> onlyDirect = {rows[0].channel == 0 ? 0 : 1};
    EXPECT_EQ(channelLevelRows(view.model, onlyDirect, true).size(), 1u) << "not in the strip: not listed";
}

TEST_F(Levels, ACommitIsOneStepForAChannelThatIsStillThere)
{
    const ChannelLevelRow room = channelLevelRows(view.model, everyLayer(), true)[1];
    EXPECT_FALSE(commitChannelLevel(view.model, room.channel, room.channelId + 1, 0.8)) << "identifier changed";
    EXPECT_FALSE(commitChannelLevel(view.model, room.channel, room.channelId, 1.5));
    // NaN fails ordinary comparisons, so a plain test for too low or too high would let it
    // through.
    EXPECT_FALSE(commitChannelLevel(view.model, room.channel, room.channelId, std::nan("")));
    EXPECT_FALSE(commitChannelLevel(view.model, room.channel, room.channelId, 0.5)) << "unchanged";
    // Counted after the refused calls, so the difference of one belongs to the accepted commit
    // alone.
    const auto steps = view.model.history.undoList().size();
    EXPECT_TRUE(commitChannelLevel(view.model, room.channel, room.channelId, 0.8));
    ASSERT_EQ(view.model.history.undoList().size(), steps + 1);
    EXPECT_STREQ(view.model.history.undoList().back().command->name(), "Set room channel default level");
    EXPECT_DOUBLE_EQ(view.model.layerDefaultLevel(room.channel), 0.8);
}

TEST_F(Levels, AFinishedDragCommitsOnceAndIsHeardWhileItLasts)
{
    ChannelLevelPanel panel;
    hook(panel);
    auto rows = channelLevelRows(view.model, everyLayer(), true);
    // Twice full level is 20 * log10(2), about +6.0 dB, which the slider's 100 % cannot show.
    rows[1].level = 2.0;
    panel.setRows(rows, 2);
    widgets::B6HSlider& room = *panel.slider(1);
    EXPECT_EQ(room.getValue(), 100.0) << "stored above full level shows as 100 %";
    EXPECT_EQ(room.getTooltip(), "Stored above the full recorded level (+6.0 dB). Moving the slider replaces it.");
    EXPECT_EQ(panel.getHeight(), 58 + 60 + 4);
    test::saveSnapshot(panel, "channel-level-panel");

    // The slider already shows 100, so its value does not change: no "set" is heard, and the
    // stored 2.0 is not overwritten by a mere click.
    dragTo(room, 100.0);
    EXPECT_THAT(heard, ElementsAre("begin 1", "end 1 unchanged"));
    EXPECT_TRUE(committed.empty()) << "released where it started";

    heard.clear();
    dragTo(room, 60.0);
    EXPECT_THAT(heard, ElementsAre("begin 1", "set 1 60", "end 1 changed"));
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(std::get<0>(committed[0]), rows[1].channel);
    EXPECT_EQ(std::get<1>(committed[0]), rows[1].channelId);
    // The slider works in percent and the model in factors, so 60 is committed as 0.6.
    EXPECT_DOUBLE_EQ(std::get<2>(committed[0]), 0.6);

    ChannelLevelPanel unheard;
    hook(unheard);
    heard.clear();
    unheard.setRows(channelLevelRows(view.model, everyLayer(), false), 2);
    dragTo(*unheard.slider(1), 30.0);
    EXPECT_TRUE(heard.empty()) << "without live levels no live hook is called";
    // The list was not cleared: the second entry shows that a row with slot -1 still commits.
    EXPECT_EQ(committed.size(), 2u);
}

TEST_F(Levels, SetRowsKeepsItsSlidersUnlessTheChannelsChange)
{
    ChannelLevelPanel panel;
    auto rows = channelLevelRows(view.model, everyLayer(), true);
    panel.setRows(rows, 2);
    widgets::B6HSlider* before = panel.slider(1);
    EXPECT_EQ(panel.labelColumnWidth(), 64);
    rows[1].level = 0.25;
    panel.setRows(rows, 2);
    EXPECT_EQ(panel.slider(1), before);
    EXPECT_EQ(before->getValue(), 25.0);
    // A new level alone reuses the slider, but a new name counts as a changed channel and rebuilds
    // it. From then on the old pointer is only compared, not dereferenced.
    rows[1].name = "A room channel with a name far too long to show in full";
    panel.setRows(rows, 2);
    EXPECT_NE(panel.slider(1), before);
    EXPECT_EQ(panel.labelColumnWidth(), 160);
}

} // namespace
} // namespace bt6::ui::qubedit
