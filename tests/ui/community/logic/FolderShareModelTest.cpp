/*
 * Checks the model that shares a folder's files one by one as a collection: what blocks the start,
 * how member states drive the stage and the texts, and how a run is written to JSON and read back.
 * The members vector holds the files and order holds indexes into it. Code that changes a state by
 * hand must call updateStage afterwards, while setNotShared brings the stage up to date itself.
 * After a change in what is read or listed, markRepeats has to run again.
 */
#include "ui/community/logic/FolderShareModel.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

// Builds a listed audio file whose content is told apart by the first key byte, so two members
// given the same number count as repeats. The path and rel are built before the name is moved
// from, since the string can't be relied on after that.
FolderMember audio(std::string name, std::uint8_t key, bool read = true)
{
    FolderMember m;
    m.path = "/f/" + name + ".wav";
    m.rel = name + ".wav";
    m.name = std::move(name);
    m.listed = true;
    m.read = read;
    m.contentKey[0] = key;
    return m;
}

// Builds a started run with the given states. Each member's key is its index, so none repeats
// another, and updateStage then settles whether the run is still going: live and waiting stay
// running, notShared and stopped end as done.
FolderShareModel running(std::vector<MemberState> states)
{
    FolderShareModel model;
    for (std::size_t i = 0; i < states.size(); ++i) {
        model.members.push_back(audio("m" + std::to_string(i), static_cast<std::uint8_t>(i)));
        model.members.back().state = states[i];
        model.order.push_back(i);
    }
    model.stage = FolderStage::running;
    model.updateStage();
    return model;
}

TEST(FolderShareModel, SummaryFollowsReadingAndRepeats)
{
    FolderShareModel model;
    FolderMember text;
    text.name = "notes";
    text.skip = SkipReason::notAudio;
    model.members = {audio("kick 1", 7), text, audio("kick 2", 7, false)};
    // The text file counts among the 3 files but not in "2 of 2", which covers just the two audio
    // files, one read and one in progress.
    EXPECT_EQ(model.scanSummary(), "3 files · reading 2 of 2…");
    EXPECT_EQ(model.problem(), FolderProblem::reading);
    EXPECT_EQ(model.rowStatus(2), "Reading…");

    model.members[2].read = true;
    // Running it twice must give the same result as once; a member already marked as a repeat
    // stays tied to "kick 1".
    model.markRepeats();
    model.markRepeats();
    EXPECT_EQ(model.scanSummary(), "3 files · 1 will be shared as its own QUB · 2 skipped");
    EXPECT_EQ(model.rowStatus(2), "Skipped · same as kick 1");
    EXPECT_EQ(model.rowStatus(1), "Skipped · not audio");
    EXPECT_EQ(model.rowStatus(0), "Its own QUB");

    model.members[0].listed = false; // gone from the listing
    model.markRepeats();
    // Once the first file is gone, its repeat becomes the one to share. The stored index is
    // cleared as well, or it would still point at a member that is no longer listed.
    EXPECT_EQ(model.members[2].skip, SkipReason::none);
    EXPECT_EQ(model.members[2].sameAs, -1);
}

TEST(FolderShareModel, ProblemsComeInOrder)
{
    // Only the first obstacle is reported, so each step below removes one to uncover the next:
    // something to share, then the name, the handle, the rights, and last whether the run has
    // already started.
    FolderShareModel model;
    EXPECT_EQ(model.problem(), FolderProblem::nothingToShare);
    model.members = {audio("a", 1)};
    EXPECT_EQ(model.problem(), FolderProblem::name);
    model.name = "Kicks";
    model.handle.setKnown("");
    EXPECT_EQ(model.problem(), FolderProblem::handle);
    model.handle.setKnown("maker");
    EXPECT_EQ(model.problem(), FolderProblem::rights);
    model.rightsConfirmed = true;
    EXPECT_EQ(model.problem(), FolderProblem::none);
    model.stage = FolderStage::running;
    EXPECT_EQ(model.problem(), FolderProblem::started);
}

TEST(FolderShareModel, CollectionDrumIsSharedOrMixed)
{
    FolderShareModel model = running({MemberState::waiting, MemberState::waiting});
    model.name = "  My   Kicks ";
    model.drum = "kick";
    // Neither member has a drum of its own, so both fall back to the folder's "kick" and the
    // collection is uniform. One detected "snare" is enough to make it mixed.
    EXPECT_EQ(model.collectionFields().drum, "kick");
    EXPECT_EQ(model.collectionFields().name, "My Kicks");
    model.members[1].detectedDrum = "snare";
    EXPECT_EQ(model.collectionFields().drum, "mixed");
    model.order.clear();
    EXPECT_EQ(model.collectionFields().drum, "mixed");

    model.collectionId = "c1";
    model.tags = {"dry"};
    // The path comes from the caller, here a staged file and not the member's own wav. The
    // detected "snare" wins over the folder's "kick", while tags and collection id come from the
    // model.
    const auto job = model.memberJob(1, "/staging/member-1-a.qub");
    EXPECT_EQ(job.path, "/staging/member-1-a.qub");
    EXPECT_EQ(job.name, "m1");
    EXPECT_EQ(job.drum, "snare");
    EXPECT_EQ(job.collectionId, "c1");
    EXPECT_EQ(job.tags, std::vector<std::string>{"dry"});
}

TEST(FolderShareModel, StatesMoveTheStageAndThePill)
{
    FolderShareModel model = running({MemberState::waiting, MemberState::live});
    model.name = "kicks";
    EXPECT_EQ(model.stage, FolderStage::running);
    EXPECT_EQ(model.statusPill().text, "SHARING FOLDER · 1 OF 2");
    EXPECT_EQ(model.title(), "SHARING KICKS");
    // Percentages are held to 0 to 100, so 140 is stored as 100 and -5 as 0.
    model.setSending(0, 140);
    EXPECT_EQ(model.members[0].percent, 100);
    model.setSending(0, -5);
    EXPECT_EQ(model.members[0].percent, 0);
    EXPECT_EQ(model.memberStatus(0), "Sending 0%");
    // The other member is already live, so this ends the last open one and the stage moves to
    // done.
    model.setNotShared(0, "too quiet");
    EXPECT_EQ(model.memberStatus(0), "Not shared · too quiet");
    EXPECT_EQ(model.stage, FolderStage::done);
    EXPECT_EQ(model.statusPill().text, "FOLDER SHARED · 1 LIVE");
    EXPECT_EQ(model.title(), "SHARED KICKS");

    // Putting a finished member back to waiting reopens the run once the stage is recomputed.
    model.members[0].state = MemberState::waiting;
    model.updateStage();
    EXPECT_EQ(model.stage, FolderStage::running);

    FolderShareModel failed = running({MemberState::notShared, MemberState::stopped});
    EXPECT_EQ(failed.stage, FolderStage::done);
    EXPECT_EQ(failed.statusPill().text, "FOLDER NOT SHARED");
    EXPECT_EQ(failed.statusPill().state, ShareStatusPill::NotShared);
}

TEST(FolderShareModel, FileRoundTripsTheRun)
{
    FolderShareModel model = running({MemberState::live, MemberState::sending, MemberState::waiting});
    model.name = "Say \"hi\"\nthere";
    model.drum = "tom";
    model.tags = {"dry", "dry"};
    model.handle.setKnown("maker");
    model.members[0].qubId = "q1";
    model.members[1].drum = "snare";
    const std::string text = model.toJson();
    EXPECT_NE(text.find("\"name\":\"Say \\\"hi\\\"\\nthere\""), std::string::npos);
    EXPECT_NE(text.find("\"drum\":\"tom\",\"state\":\"waiting\""), std::string::npos); // the model's drum
    // The line break in the name is escaped, which keeps the whole text on one line.
    EXPECT_EQ(text.find('\n'), std::string::npos);

    auto back = fromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, model.name);
    EXPECT_EQ(back->stage, FolderStage::running);
    EXPECT_EQ(back->tags, (std::vector<std::string>{"dry", "dry"}));
    EXPECT_EQ(back->handle.handle, "maker");
    ASSERT_EQ(back->members.size(), 3u);
    EXPECT_EQ(back->members[0].state, MemberState::live);
    EXPECT_EQ(back->members[0].qubId, "q1");
    // A member caught in mid-transfer comes back as waiting, so it gets sent again when the run is
    // picked up.
    EXPECT_EQ(back->members[1].state, MemberState::waiting);
    EXPECT_EQ(back->members[1].drum, "snare");
    EXPECT_EQ(back->members[1].rel, "m1.wav");
    EXPECT_EQ(back->order, (std::vector<std::size_t>{0, 1, 2}));

    // In a stopped run the unfinished members come back as stopped, which leaves nothing to do and
    // makes the stage done.
    model.stopped = true;
    back = fromJson(model.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->members[1].state, MemberState::stopped);
    EXPECT_EQ(back->stage, FolderStage::done);
}

TEST(FolderShareModel, FileIsCheckedBeforeItIsTrusted)
{
    const std::string head = R"({"v":1,"folder":"/f","name":"n","description":"","drum":"other","handle":"",)";
    const std::string member = R"({"path":"/f/a.wav","name":"a","drum":"kick","state":"live","qub_id":"","reason":""})";
    auto file = [&](const std::string& id, const std::string& members) {
        return head + "\"collection_id\":\"" + id + "\",\"members\":[" + members + "]}";
    };
    // One member plus 500 more makes 501, one past the limit.
    std::string many = member;
    for (int i = 1; i < 501; ++i)
        many += "," + member;
    std::string noReason = member;
    // Cuts out the whole field, 12 characters with its comma: a missing reason is refused, while
    // an empty one is accepted.
    noReason.replace(noReason.find(",\"reason\":\"\""), 12, "");
    struct Case {
        std::string text;
        bool ok;
    };
    // Position 5 in the text is the version digit, so that case turns version 1 into 2. White
    // space after the closing brace is allowed, but a stray "x" is not. An empty collection id
    // passes, one of 33 characters doesn't, and an unknown drum or an empty path rejects the whole
    // file.
    for (const auto& [text, ok] : std::vector<Case>{
             {file("c1", member), true},
             {file("", member) + " \r\n", true},
             {std::string(file("c1", member)).replace(5, 1, "2"), false},
             {file("c1", std::string(member).replace(member.find("kick"), 4, "toms")), false},
             {file("c1", noReason), false},
             {file("c1", many), false},
             {file(std::string(33, 'a'), member), false},
             {file("c1", std::string(member).replace(member.find("/f/a.wav"), 8, "")), false},
             {file("c1", member) + "x", false},
             {"[]", false},
         })
        EXPECT_EQ(fromJson(text).has_value(), ok) << text.substr(0, 200);

    // Surplus tags don't reject the file: the first eight are kept, so "i" and the number 7 are
    // dropped.
    const std::string tags =
        head + R"("collection_id":"","tags":["a","b","c","d","e","f","g","h","i",7],"members":[]})";
    auto back = fromJson(tags);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tags.size(), 8u);
    EXPECT_EQ(back->tags.back(), "h");
    EXPECT_EQ(back->stage, FolderStage::done);
    EXPECT_EQ(back->handle.state, HandleState::unknown);
}

TEST(FolderShareModel, MemberReasonsName)
{
    using namespace core::store::community;
    ShareOutcome refused;
    refused.kind = ShareStep::refused;
    refused.serverRefusal = Refusal{};
    refused.serverRefusal->code = "duplicate";
    refused.serverRefusal->original_handle = "drummer";
    EXPECT_EQ(memberReason(refused), "same as a QUB by drummer");
    refused.serverRefusal->original_handle.clear();
    EXPECT_EQ(memberReason(refused), "same as a QUB already shared");
    refused.serverRefusal->code = "store_samples";
    EXPECT_EQ(memberReason(refused), "matches a Brontal Store library");
    ShareOutcome failed;
    // With no refusal from the server, the reason has to come from the status.
    failed.status.code = CommunityStatus::Code::Unavailable;
    EXPECT_FALSE(memberReason(failed).empty());
}

} // namespace
} // namespace bt6::ui::community::logic
