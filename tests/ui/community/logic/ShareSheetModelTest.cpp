#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/logic/ShareSheetTexts.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

using core::store::community::PrivacyNote;
using core::store::community::PrivacyNoteKind;
using core::store::community::Refusal;
using core::store::community::ShareProgress;
using core::store::community::ShareRefusal;
using Code = CommunityStatus::Code;

SharePreparation preparedKick()
{
    SharePreparation p;
    p.name = "Dry Kick";
    p.drum = "kick";
    p.size = 400000;
    p.stats.playableSamples = 12;
    p.articulations = {{3, "Centre"}, {4, ""}};
    return p;
}

/// A model that may be sent: prepared, named, with a handle and the rights ticked.
ShareSheetModel readyModel()
{
    ShareSheetModel m;
    m.reset("/sets/Kicks/Dry Kick.qub", "Kicks");
    m.load(preparedKick());
    m.handle.setKnown("Drummer");
    m.rightsConfirmed = true;
    return m;
}

ShareOutcome refusedFor(const std::string& code)
{
    ShareOutcome o;
    o.kind = ShareStep::refused;
    o.serverRefusal = Refusal{};
    o.serverRefusal->code = code;
    return o;
}

TEST(ShareSheetModel, LoadCleansWhatTheFileGives)
{
    auto p = preparedKick();
    p.drum = "";
    p.tags = {" Dry ", "DRY", "a.b", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    p.description = std::string(1999, 'x') + "\xC3\xA9\xC3\xA9" + std::string(499, 'y');
    ShareSheetModel m;
    m.reset("/a/b.qub", "a");
    m.load(p);
    EXPECT_EQ(m.stage, SheetStage::ready);
    EXPECT_EQ(m.drum, "other");
    EXPECT_EQ(m.tags, (std::vector<std::string>{"dry", "one", "two", "three", "four", "five", "six", "seven"}));
    EXPECT_EQ(m.description, std::string(1999, 'x') + "\xC3\xA9");
    EXPECT_EQ(m.previewArt, 3);

    p.refusal = ShareRefusal::legacyFormat;
    m.reset("/a/b.qub", "a");
    m.load(p);
    EXPECT_EQ(m.stage, SheetStage::refused);
    EXPECT_EQ(m.refusalKind, 2);
    EXPECT_EQ(m.name, "");
    EXPECT_NE(m.refusalText.find("(Error 441)"), std::string::npos) << m.refusalText;
    m.retry();
    EXPECT_EQ(m.stage, SheetStage::refused);
}

TEST(ShareSheetModel, TagsAreAddedByTheirRules)
{
    auto m = readyModel();
    EXPECT_FALSE(m.addTag("   "));
    EXPECT_EQ(m.tagError, "");
    EXPECT_FALSE(m.addTag("a.b"));
    EXPECT_EQ(m.tagError, "A tag is up to 24 letters, digits, spaces or hyphens.");
    for (const char* tag : {"a", "b", "c", "d", "e", "f", "g", "h"})
        EXPECT_TRUE(m.addTag(tag));
    EXPECT_TRUE(m.addTag(" A "));
    EXPECT_EQ(m.tags.size(), 8u);
    EXPECT_FALSE(m.addTag("i"));
    EXPECT_EQ(m.tagError, "A QUB can have at most 8 tags.");
    m.preparation.suggestedTags = {"punchy"};
    EXPECT_TRUE(m.suggestedTags().empty());

    m.tags = {"dry"};
    m.preparation.suggestedTags = {"Dry", "punchy", "PUNCHY", "x.y", "room", "tight", "warm"};
    EXPECT_EQ(m.suggestedTags(), (std::vector<std::string>{"punchy", "room", "tight"}));
}

TEST(ShareSheetModel, TheProblemIsTheFirstThatApplies)
{
    ShareSheetModel m;
    EXPECT_EQ(m.problem(), SheetProblem::reading);
    m = readyModel();
    EXPECT_EQ(m.problem(), SheetProblem::none);
    m.name = "  ";
    m.description = "a\tb";
    EXPECT_EQ(m.problem(), SheetProblem::name);
    EXPECT_EQ(m.job().name, "");
    EXPECT_EQ(m.validatedName(), "Dry Kick");
    m.name = "Kick";
    EXPECT_EQ(m.problem(), SheetProblem::description);
    m.description = "";
    m.handle.beginEdit();
    EXPECT_EQ(m.problem(), SheetProblem::handle);
    m.handle.editing = false;
    m.rightsConfirmed = false;
    EXPECT_EQ(m.problem(), SheetProblem::rights);
    m.rightsConfirmed = true;
    m.startSending(5);
    EXPECT_EQ(m.problem(), SheetProblem::notReady);
}

TEST(ShareSheetModel, TheJobCarriesTheCopyAndAWholeDescriptorOnly)
{
    auto m = readyModel();
    m.name = "  Dry   Kick 2 ";
    m.description = "line\r\n\r\n\r\nnext ";
    m.setQubId("abc123");
    EXPECT_EQ(m.job().path, "/sets/Kicks/Dry Kick.qub");
    m.setUploadPath("/data/without-1f.qub");
    auto job = m.job();
    EXPECT_EQ(job.path, "/data/without-1f.qub");
    EXPECT_EQ(job.name, "Dry Kick 2");
    EXPECT_EQ(job.description, "line\n\nnext");
    EXPECT_EQ(job.qubId, "abc123");
    EXPECT_EQ(job.previewArt, 3u);
    for (const auto& [version, size, sent] : std::vector<std::tuple<std::uint32_t, std::size_t, bool>>{
             {2, 57, true}, {2, 56, false}, {2, 58, false}, {0, 57, false}}) {
        m.preparation.descriptorVersion = version;
        m.preparation.descriptor.assign(size, 0.5f);
        job = m.job();
        EXPECT_EQ(job.descriptor.size(), sent ? 57u : 0u);
        EXPECT_EQ(job.descriptorVersion, sent ? version : 0u);
    }
}

TEST(ShareSheetModel, ProgressSetsTheUploadStartOnceAndGivesThePercent)
{
    auto m = readyModel();
    m.applyProgress({ShareStep::uploading, 1, 2}, 10);
    EXPECT_EQ(m.progressStep, ShareStep::checking); // not sending yet
    m.startSending(100);
    EXPECT_EQ(m.statusPill().text, "SHARING \xC2\xB7 0%");
    m.applyProgress({ShareStep::copying, 0, 0}, 150);
    m.applyProgress({ShareStep::uploading, 0, 0}, 200);
    EXPECT_EQ(m.percent(), 0);
    m.applyProgress({ShareStep::uploading, 250, 1000}, 300);
    EXPECT_EQ(m.uploadStartMs, 200u);
    EXPECT_EQ(m.percent(), 25);
    EXPECT_EQ(m.lastProgressMs, 300u);
    m.applyProgress({ShareStep::completing, 0, 0}, 400);
    EXPECT_EQ(m.percent(), 100);
    EXPECT_EQ(m.statusPill().text, "SHARING \xC2\xB7 ALMOST LIVE");
    EXPECT_EQ(m.progressText(), "Live in a minute or two");
}

TEST(ShareSheetModel, OutcomesMoveTheStage)
{
    struct Case {
        ShareOutcome outcome;
        SheetStage stage;
        int kind;
        RefusalAction action;
    };
    ShareOutcome live;
    live.kind = ShareStep::live;
    live.qubId = "k1";
    ShareOutcome offline;
    offline.status = CommunityStatus::make(Code::Offline, 0);
    ShareOutcome signIn;
    signIn.status = CommunityStatus::make(Code::SignIn, 401);
    ShareOutcome copyFailed;
    copyFailed.refusal = ShareRefusal::copyFailed;
    ShareOutcome canceled;
    canceled.kind = ShareStep::canceled;
    for (const auto& [outcome, stage, kind, action] : std::vector<Case>{
             {live, SheetStage::live, 0, RefusalAction::none},
             {refusedFor("store_samples"), SheetStage::storeSamples, 0, RefusalAction::none},
             {refusedFor("duplicate"), SheetStage::duplicate, 0, RefusalAction::none},
             {refusedFor("invalid"), SheetStage::refused, 8, RefusalAction::tryAgain},
             {refusedFor("removed"), SheetStage::refused, 9, RefusalAction::none},
             {offline, SheetStage::refused, 12, RefusalAction::tryAgain},
             {copyFailed, SheetStage::refused, 7, RefusalAction::tryAgain},
             {signIn, SheetStage::refused, 0, RefusalAction::signIn},
             {canceled, SheetStage::ready, 0, RefusalAction::none},
         }) {
        auto m = readyModel();
        m.startSending(1);
        m.applyOutcome(outcome);
        EXPECT_EQ(m.stage, stage) << int(outcome.kind);
        EXPECT_EQ(m.refusalKind, kind);
        EXPECT_EQ(m.refusalAction, action);
    }
    auto m = readyModel();
    m.applyOutcome(signIn);
    EXPECT_EQ(m.refusalText, "Sign in to the Brontal store to share.");
    m.applyOutcome(live);
    EXPECT_EQ(m.liveId(), "k1");
}

TEST(ShareSheetModel, AMissingHandleReturnsToReadyWithItsEditorOpen)
{
    auto m = readyModel();
    m.startSending(1);
    ShareOutcome handleRequired;
    handleRequired.status = CommunityStatus::make(Code::HandleRequired, 409);
    m.applyOutcome(handleRequired);
    EXPECT_EQ(m.stage, SheetStage::ready);
    EXPECT_EQ(m.handle.state, HandleState::missing);
    EXPECT_TRUE(m.handle.editing);
    EXPECT_EQ(m.problem(), SheetProblem::handle);
    m.handle.applySaveAnswer(CommunityStatus::make(Code::Ok, 200), "Other");
    EXPECT_EQ(m.problem(), SheetProblem::none);
}

TEST(ShareSheetModel, TryAgainLeavesASendAlone)
{
    auto m = readyModel();
    m.startSending(1);
    m.retry();
    EXPECT_EQ(m.stage, SheetStage::sending);
    m.refuse(12);
    m.retry();
    EXPECT_EQ(m.stage, SheetStage::ready);
    EXPECT_EQ(m.refusalText, "");
}

TEST(ShareSheetTexts, BylineSizeAndPrivacyNotes)
{
    auto m = readyModel();
    EXPECT_EQ(m.byline(), "by Drummer \xC2\xB7 2 articulations");
    m.handle = {};
    m.preparation.articulations.resize(1);
    EXPECT_EQ(m.byline(), "by you \xC2\xB7 1 articulation");
    EXPECT_EQ(m.sizeLine(), "From Kicks \xE2\x80\xBA Dry Kick \xC2\xB7 12 samples \xC2\xB7 1 MB of the 2 GB limit");
    m.folderName.clear();
    m.preparation.size = 0;
    m.preparation.stats.playableSamples = 1;
    EXPECT_EQ(m.sizeLine(), "1 sample \xC2\xB7 0 MB of the 2 GB limit");

    m.preparation.privacyNotes = {
        {"sample name", PrivacyNoteKind::folderName}, {"layer name", PrivacyNoteKind::folderName},
        {"sample name", PrivacyNoteKind::folderName}, {"description", PrivacyNoteKind::folderName},
        {"tag", PrivacyNoteKind::emailAddress},       {"x", PrivacyNoteKind::legacyImport}};
    EXPECT_EQ(
        m.privacyNotes(),
        (std::vector<std::string>{
            "Folder names from this computer are left out of the sample names, layer names and description.",
            "Email addresses are left out of the tags.", "Old import details that name this computer are left out."}));
    m.preparation.privacyNotes = {{"x", PrivacyNoteKind::legacyImport}};
    EXPECT_EQ(m.privacyNotes().size(), 1u);
}

TEST(ShareSheetTexts, ProgressAndTimeLeft)
{
    auto m = readyModel();
    m.startSending(0);
    m.applyProgress({ShareStep::uploading, 499999, 10000000}, 1000);
    EXPECT_EQ(m.progressText(), "0 of 10 MB");
    EXPECT_EQ(m.etaText(2999), "");
    // Bytes left over the rate so far give the seconds.
    const auto etaAfter = [&](double secondsLeft) {
        m.sentBytes = 1000000;
        m.totalBytes = 1000000 + static_cast<std::uint64_t>(secondsLeft * 100000.0);
        return m.etaText(m.uploadStartMs + 10000);
    };
    EXPECT_EQ(etaAfter(4.9), "A few seconds left");
    EXPECT_EQ(etaAfter(57.5), "About 60 seconds left");
    EXPECT_EQ(etaAfter(89), "About 1 minute left");
    EXPECT_EQ(etaAfter(90), "About 2 minutes left");
    m.sentBytes = m.totalBytes;
    EXPECT_EQ(m.etaText(m.uploadStartMs + 10000), "");
    m.takingLonger = true;
    EXPECT_EQ(m.progressText(), "It's taking longer than usual. It goes live on its own.");
}

TEST(ShareSheetTexts, StoreSampleAndDuplicateTexts)
{
    auto m = readyModel();
    m.applyOutcome(refusedFor("duplicate"));
    EXPECT_EQ(m.duplicateNote(), "This is the same as a QUB already shared");
    m.outcome->serverRefusal->original_handle = "Ana";
    m.duplicateName = "Big Kick";
    EXPECT_EQ(m.duplicateNote(), "This is the same as Big Kick by Ana");

    m.applyOutcome(refusedFor("store_samples"));
    EXPECT_EQ(m.excludedCountText(), "0 samples can't be shared");
    EXPECT_EQ(m.withoutExplanation(), "Finding those samples\xE2\x80\xA6");
    m.storeMatch = StoreSampleMatch{};
    m.storeMatch->articulations = {
        {1, "Centre", {}, 2, 1, 3}, {2, "", {}, 0, 0, 0}, {3, "", {}, 1, 2, 2}, {4, "Rim", {}, 1, 1, 1}};
    m.storeMatch->matchedSamples = 1;
    m.storeMatch->mainSamples = 4;
    EXPECT_EQ(m.excludedCountText(), "1 sample can't be shared");
    EXPECT_EQ(m.excludedWhereText(),
              "Centre, dynamic groups 1 to 3 \xC2\xB7 Articulation 3, dynamic group 2 \xC2\xB7 and 1 more");
    EXPECT_EQ(m.withoutExplanation(), "Brontal couldn't find those samples in this QUB.");
    m.storeMatch->sampleUids = {7};
    EXPECT_EQ(m.withoutExplanation(), "The shared copy leaves that sample out. Your own QUB stays exactly as it is.");
    EXPECT_TRUE(m.canShareWithout());
    m.storeMatch->matchedSamples = 4;
    EXPECT_EQ(m.withoutExplanation(), "Every sample in this QUB matches, so nothing would be left to share.");
    EXPECT_FALSE(m.canShareWithout());
    m.storeMatch->mainSamples = 0;
    EXPECT_TRUE(m.canShareWithout());
    m.outcome->serverRefusal->count = 9;
    EXPECT_EQ(m.excludedCountText(), "9 samples can't be shared");
}

TEST(ShareSheetTexts, MailLinkAndEditNotice)
{
    EXPECT_EQ(percentEncode(" \xC3\xA9~"), "%20%C3%A9~");
    EXPECT_EQ(joinWithAnd({}), "");
    EXPECT_EQ(joinWithAnd({"a", "b", "c"}), "a, b and c");
    auto m = readyModel();
    EXPECT_EQ(m.reportMailLink(""), "");
    EXPECT_EQ(
        m.reportMailLink("help@example.com"),
        "mailto:help@example.com?subject=Community%20share%3A%20Dry%20Kick&body=Brontal%20says%20the%20QUB%20%22Dry"
        "%20Kick%22%20holds%20samples%20from%20a%20Brontal%20Store%20library%2C%20and%20I%20think%20that%20is%20a"
        "%20mistake.%0A%0A");
    EXPECT_EQ(editNotice("/a/b.qub", "", "B", "KICK"), "To edit it, B is loaded on the KICK lane.");
    EXPECT_EQ(editNotice("/a/./b.qub", "/a/c/../b.qub", "B", "KICK"), std::nullopt);
    EXPECT_EQ(editNotice("/a/b.qub", "/a/c.qub", "B", "SNARE"), "To edit it, B is loaded on the SNARE lane.");
}

} // namespace
} // namespace bt6::ui::community::logic
