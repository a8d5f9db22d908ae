#include "ui/qubedit/panels/RoomReviewPanel.h"
#include "drums/Sets.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/logic/RoomReviewing.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

TEST(RoomReviewPanel, TheUsersChoiceOfADirectSampleBecomesAPairing)
{
    logic::QubEditViewModel view;
    const std::string path =
        drums::writeSet(test::scratchPath("Review.qub"), drums::SetRecipe{.bands = 1, .takes = 2, .withRoom = true});
    ASSERT_TRUE(view.openFile(path, logic::standardReadLimits()));
    const std::uint64_t mystery =
        view.addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    const auto nameOf = [&](rooms::Uid uid) { return logic::sampleText(view.model, uid); };
    RoomReviewPanel panel(logic::buildReview(view), nameOf);
    int laters = 0;
    panel.later = [&] { ++laters; };
    panel.pair = [&] { logic::applyReview(view.model, panel.review()); };
    panel.setBounds(panel.getBounds());
    const auto row = std::ranges::find(panel.review().rows, mystery, &rooms::Review::Row::room);
    ASSERT_NE(row, panel.review().rows.end());
    const auto index = static_cast<std::size_t>(row - panel.review().rows.begin());
    widgets::B6DropChip& chip = *panel.chooserOfRow(index);
    ASSERT_GE(chip.getNumItems(), 2);
    EXPECT_EQ(chip.getItemText(0), "None");
    EXPECT_EQ(chip.getItemText(1).toStdString(), nameOf(row->candidates.front()));
    test::saveSnapshot(panel, "room-review-panel");

    chip.setSelectedId(2, juce::sendNotificationSync);
    test::click(test::control(panel, "LATER"));
    EXPECT_EQ(laters, 1);
    EXPECT_TRUE(view.model.roomLinks.empty()) << "LATER applies nothing";
    test::click(test::control(panel, "PAIR"));
    EXPECT_EQ(view.model.roomLinks.at(mystery), row->candidates.front());

    chip.setSelectedId(1, juce::sendNotificationSync);
    test::click(test::control(panel, "PAIR"));
    EXPECT_EQ(view.model.roomLinks.at(mystery), 0u) << "None leaves it without a partner";
}

} // namespace
} // namespace bt6::ui::qubedit
