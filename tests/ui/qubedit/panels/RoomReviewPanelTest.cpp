/*
 * Checks the panel in which a user settles rooms that were not paired automatically. A review
 * built from the model or from the matcher supplies the rows, a chooser in each row holds the
 * candidates, and the choice is read back through the panel's review when PAIR is clicked. The
 * other tests cover the reasons shown beside the rows, which must agree with the number of direct
 * samples that fit.
 */
#include "ui/qubedit/panels/RoomReviewPanel.h"
#include "drums/Sets.h"
#include "rooms/ReviewWording.h"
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
    // The added sample has no direct sample matched to it by name, so it turns up as a row to be
    // decided.
    const std::uint64_t mystery =
        view.addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    const auto nameOf = [&](rooms::Uid uid) { return logic::sampleText(view.model, uid); };
    RoomReviewPanel panel(logic::buildReview(view), nameOf);
    int laters = 0;
    panel.later = [&] { ++laters; };
    // Reads the review at the moment of the click, so it applies the choices made since the panel
    // was built.
    panel.pair = [&] { logic::applyReview(view.model, panel.review()); };
    panel.setBounds(panel.getBounds());
    const auto row = std::ranges::find(panel.review().rows, mystery, &rooms::Review::Row::room);
    ASSERT_NE(row, panel.review().rows.end());
    // Rows and choosers share their order, so the position in the review also finds the drop chip.
    const auto index = static_cast<std::size_t>(row - panel.review().rows.begin());
    widgets::B6DropChip& chip = *panel.chooserOfRow(index);
    ASSERT_GE(chip.getNumItems(), 2);
    EXPECT_EQ(chip.getItemText(0), "None");
    EXPECT_EQ(chip.getItemText(1).toStdString(), nameOf(row->candidates.front()));
    test::saveSnapshot(panel, "room-review-panel");

    // Identifiers count from 1 while item positions count from 0: 2 selects item 1, the first
    // candidate, and 1 selects "None". The synchronous notification lets the choice land before
    // the buttons are clicked.
    chip.setSelectedId(2, juce::sendNotificationSync);
    test::click(test::control(panel, "LATER"));
    EXPECT_EQ(laters, 1);
    EXPECT_TRUE(view.model.roomLinks.empty()) << "LATER applies nothing";
    test::click(test::control(panel, "PAIR"));
    EXPECT_EQ(view.model.roomLinks.at(mystery), row->candidates.front());

    chip.setSelectedId(1, juce::sendNotificationSync);
    test::click(test::control(panel, "PAIR"));
    // The entry stays in the map with partner 0, which differs from having no entry: at() would
    // throw for a missing one.
    EXPECT_EQ(view.model.roomLinks.at(mystery), 0u) << "None leaves it without a partner";
}

// Looks at direct children only, so a label nested deeper in the panel is not found.
std::vector<std::string> labelTexts(juce::Component& root)
{
    std::vector<std::string> texts;
    for (auto* child : root.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.push_back(label->getText().toStdString());
    return texts;
}

TEST(RoomReviewPanel, ARoomHeldWithItsOneFittingDirectSampleIsNotSaidToHaveSeveral)
{
    // Room names glued to their channel word ("SnareRoom1") read as a channel number and pair nothing, yet each
    // room is offered exactly its own direct sample.
    rooms::MatchInput input;
    const std::vector<std::pair<std::string, std::int32_t>> names{
        {"Snare1", 0}, {"Snare2", 0}, {"Snare3", 0}, {"SnareRoom1", 1}, {"SnareRoom2", 1}, {"SnareRoom3", 1}};
    for (const auto& [name, channel] : names)
        input.samples.push_back({.uid = input.samples.size() + 1, .name = name, .group = 1, .channel = channel});
    const auto result = rooms::matchRoomSamples(input);
    ASSERT_TRUE(result.pairs.empty());
    const auto nameOf = [&](rooms::Uid uid) { return names[uid - 1].first; };
    // Offers the three direct samples for whichever room is asked about, so narrowing them down to
    // one is left to the review.
    const auto directs = [](std::uint64_t) { return std::vector<rooms::Uid>{1, 2, 3}; };
    RoomReviewPanel panel(rooms::makeReview(result, nameOf, directs, "PAIR"), nameOf);
    ASSERT_EQ(panel.review().rows.size(), 3u);
    test::saveSnapshot(panel, "room-review-glued-names");
    const auto texts = labelTexts(panel);
    EXPECT_THAT(texts, testing::Not(testing::Contains(rooms::whyText(rooms::Why::SeveralFit))));
    EXPECT_EQ(std::ranges::count(texts, rooms::whyText(rooms::Why::HeldForCheck)), 3);
    // Item 0 is "None", so item 1 is the first candidate: row 0 must offer "Snare1", row 1
    // "Snare2" and row 2 "Snare3".
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_EQ(panel.chooserOfRow(row)->getItemText(1).toStdString(), "Snare" + std::to_string(row + 1));
}

TEST(RoomReviewPanel, SeveralFittingDirectSamplesAreNamedAsSuch)
{
    EXPECT_EQ(rooms::pendingReasonText(rooms::Why::SeveralFit, 2), "more than one direct sample fits");
    // With a single candidate and another reason, the general wording is used unchanged.
    EXPECT_EQ(rooms::pendingReasonText(rooms::Why::SameDirect, 1), rooms::whyText(rooms::Why::SameDirect));
}

} // namespace
} // namespace bt6::ui::qubedit
