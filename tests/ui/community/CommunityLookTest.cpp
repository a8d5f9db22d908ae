#include "ui/community/cards/CommunityTermsCard.h"
#include "ui/community/cards/LiveNoteCard.h"
#include "ui/community/cards/SignInCard.h"
#include "ui/community/detail/CommunityDetail.h"
#include "ui/community/detail/DetailGeometry.h"

#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

/// A shared set as the detail page shows it whole: rated, tagged, described, three previews per articulation.
logic::CommunityModel modelWithDetail()
{
    cs::QubDetail detail;
    detail.id = "abc";
    detail.name = "Dry Snare";
    detail.drum = "snare";
    detail.handle = "maker";
    detail.version = 3;
    detail.gets = 1234;
    detail.likes = 42;
    detail.created = 1735689600;
    detail.rating = {4.3, 12};
    detail.tags = {"dry", "wood", "tight"};
    detail.stats = {96, 2, 5, 3, 48000000, 48000, 24};
    detail.wave = std::vector<std::uint8_t>(200, 0);
    for (std::size_t i = 0; i < detail.wave.size(); ++i)
        detail.wave[i] = static_cast<std::uint8_t>(255 * std::exp(-static_cast<double>(i) / 40.0));
    detail.description = "Recorded in a small wooden room with two close microphones.";
    for (std::uint32_t index = 1; index <= 2; ++index) {
        cs::ArticulationRow row;
        row.index = index;
        row.name = index == 1 ? "Centre" : "Rimshot";
        row.dynamic_groups = 5;
        row.round_robins = 3;
        for (const char* level : {"soft", "medium", "hard"})
            row.previews.push_back({index, level, "https://cdn.example/" + std::string(level)});
        detail.articulations.push_back(row);
    }
    logic::CommunityModel model;
    model.rows["abc"] = detail;
    model.details["abc"] = detail;
    model.signedIn = true;
    model.openDetail("abc");
    return model;
}

struct Palettes : testing::TestWithParam<bool> {
    Palettes() { Theme::instance().setColourSafe(GetParam()); }
    ~Palettes() override { Theme::instance().setColourSafe(false); }
    juce::String suffix() const { return GetParam() ? "-colour-safe" : ""; }
};

TEST_P(Palettes, TheDetailPageAndTheCardsPaintInEachPalette)
{
    auto model = modelWithDetail();
    CommunityHooks hooks;
    hooks.loadIntoLane = [](int, const std::string&) {};
    CommunityDetail detail(model, hooks);
    test::Stage stage(1200, 760);
    stage.show(detail);
    const auto page = test::saveSnapshot(stage, "community-detail" + suffix());
    const auto get = DetailGeometry(1200, 760).getPill();
    EXPECT_EQ(page.getPixelAt(get.getX() + 12, get.getCentreY()), themeColour(ThemeColour::accent))
        << "GET is the accent pill";

    CommunityTermsCard terms(CommunityTermsCard::Presentation::overlay);
    test::Stage overlay(1200, 760);
    overlay.show(terms);
    const auto asked = test::saveSnapshot(overlay, "community-terms" + suffix());
    EXPECT_NE(asked.getPixelAt(5, 5), themeColour(ThemeColour::background)) << "the backdrop is dimmed";

    ShareLayer layer;
    test::Stage signIn(1200, 760);
    signIn.show(layer);
    showSignInCard(layer, [](std::string, std::string, SignInCard::Answer done) {
        done(std::string("The store didn\xe2\x80\x99t accept that e-mail address and password."));
    });
    auto* card = dynamic_cast<SignInCard*>(layer.currentCard());
    ASSERT_NE(card, nullptr);
    card->email.setText("me@example.com");
    card->password.setText("secret");
    card->submit();
    test::saveSnapshot(signIn, "community-sign-in" + suffix());
    EXPECT_FALSE(card->currentRefusal().isEmpty());

    LiveNoteCard note;
    LiveNote shared;
    shared.id = "share:1";
    shared.name = "Dry Snare";
    shared.drum = "snare";
    shared.peaks = std::vector<std::uint8_t>(30, 160);
    note.setNote(shared);
    note.setVisible(true);
    test::Stage strip(640, 58);
    strip.show(note);
    test::saveSnapshot(strip, "community-live-note" + suffix());
}

INSTANTIATE_TEST_SUITE_P(CommunityLook, Palettes, testing::Bool());

} // namespace
} // namespace bt6::ui::community
