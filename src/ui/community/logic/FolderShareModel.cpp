/*
 * Carries a folder share from setup through sending to its end and gives the page its texts. In
 * setup the files are read, repeats are marked and the problem check decides whether sharing may
 * start. From then on "order" lists the members to send, as indexes into "members", and progress,
 * counts and the saved JSON follow it. Each change of a member's state must be followed by
 * updateStage, or the stage falls out of step. A saved share is rebuilt from its JSON and goes on
 * from the states stored there.
 */
#include "ui/community/logic/FolderShareModel.h"

#include "store/community/CommunityAddresses.h"
#include "store/json/JsonParser.h"
#include "store/json/JsonWriter.h"
#include "ui/widgets/text/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bt6::ui::community::logic {

namespace json = core::store::json;
using core::store::community::ShareJob;
using core::store::community::ShareOutcome;
using core::store::community::ShareStep;

namespace {

// A member counts only after its read is done, so the number of shareable files grows while the
// folder is being read.
bool isShareable(const FolderMember& m) noexcept
{
    return m.listed && m.skip == SkipReason::none && m.read;
}

// The words bring their own leading space: 1 gives "1 file", 3 gives "3 files".
std::string plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + (n == 1 ? one : many);
}

// These words are the saved form of a state and are read back by stateOfWord, so changing one
// alters how existing saved shares load.
const char* stateWord(MemberState state) noexcept
{
    switch (state) {
    case MemberState::waiting: return "waiting";
    case MemberState::converting: return "converting";
    case MemberState::sending: return "sending";
    case MemberState::live: return "live";
    case MemberState::notShared: return "not_shared";
    case MemberState::stopped: return "stopped";
    case MemberState::sent: return "sent";
    }
    return "waiting";
}

// "converting" and "sending" are left to the fallback on purpose of the format: work that was
// under way when the share was saved comes back as waiting and starts over. Unknown words do the
// same.
MemberState stateOfWord(const std::string& word) noexcept
{
    if (word == "live")
        return MemberState::live;
    if (word == "sent")
        return MemberState::sent;
    if (word == "stopped")
        return MemberState::stopped;
    if (word == "not_shared")
        return MemberState::notShared;
    return MemberState::waiting;
}

bool isDrumKey(const std::string& word)
{
    for (const char* key : {"kick", "snare", "hh", "tom", "cymbal", "other"})
        if (word == key)
            return true;
    return false;
}

const std::string* stringAt(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.find(key);
    return v != nullptr && v->isString() ? &v->text : nullptr;
}

} // namespace

// Returns indexes into "members", good only until the list is rebuilt. A member leaves this list
// when "read" is set; marking it unreadable alone doesn't remove it, and sharing stays blocked
// until then.
std::vector<std::size_t> FolderShareModel::pendingReads() const
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].listed && members[i].skip != SkipReason::overLimit && !members[i].read)
            out.push_back(i);
    return out;
}

bool FolderShareModel::hasPendingReads() const
{
    return std::any_of(members.begin(), members.end(),
                       [](const FolderMember& m) { return m.listed && m.skip != SkipReason::overLimit && !m.read; });
}

std::size_t FolderShareModel::shareableCount() const
{
    return static_cast<std::size_t>(std::count_if(members.begin(), members.end(), isShareable));
}

std::string FolderShareModel::descriptionError() const
{
    return logic::descriptionError(description);
}

// Reports the first obstacle only, so the order of the tests is the order in which a user meets
// them.
FolderProblem FolderShareModel::problem() const
{
    if (stage != FolderStage::setup)
        return FolderProblem::started;
    // Comes before the count, because unread members aren't shareable yet and a folder still being
    // read would be reported as having nothing to share.
    if (hasPendingReads())
        return FolderProblem::reading;
    if (shareableCount() == 0)
        return FolderProblem::nothingToShare;
    if (!nameError(name).empty())
        return FolderProblem::name;
    if (!descriptionError().empty())
        return FolderProblem::description;
    // A known handle isn't enough while it is being edited or saved, since it could still change
    // under the share.
    if (handle.state == HandleState::missing || handle.editing || handle.saving)
        return FolderProblem::handle;
    if (!rightsConfirmed)
        return FolderProblem::rights;
    return FolderProblem::none;
}

// The user's choice wins over the drum detected from the file name, and that over the folder's
// drum, which also answers for an index out of range.
std::string FolderShareModel::effectiveDrum(std::size_t index) const
{
    if (index >= members.size())
        return drum;
    const FolderMember& m = members[index];
    if (!m.drum.empty())
        return m.drum;
    if (!m.detectedDrum.empty())
        return m.detectedDrum;
    return drum;
}

std::string FolderShareModel::scanSummary() const
{
    std::string out = plural(members.size(), " file", " files");
    if (hasPendingReads()) {
        std::size_t m = 0, r = 0;
        for (const FolderMember& member : members) {
            if (member.listed && member.skip != SkipReason::overLimit)
                ++m;
            if (member.read)
                ++r;
        }
        // Shows the file now being read, not the number finished: 3 read of 10 gives "reading 4 of
        // 10". The cap keeps it from passing the total.
        const std::size_t i = r + 1 <= m ? r + 1 : m;
        return out + " · reading " + std::to_string(i) + " of " + std::to_string(m) + "…";
    }
    out += " · " + plural(shareableCount(), " will be shared as its own QUB", " will be shared as their own QUBs");
    const auto skipped =
        std::count_if(members.begin(), members.end(), [](const FolderMember& m) { return m.skip != SkipReason::none; });
    if (skipped != 0)
        out += " · " + std::to_string(skipped) + " skipped";
    return out;
}

std::string FolderShareModel::rowStatus(std::size_t index) const
{
    if (index >= members.size())
        return {};
    const FolderMember& m = members[index];
    switch (m.skip) {
    case SkipReason::notAudio: return "Skipped · not audio";
    case SkipReason::unreadable: return "Skipped · can't be read";
    case SkipReason::sameAs:
        // sameAs is an index into "members", so it is checked before use; the plain wording covers
        // one that points nowhere.
        if (m.sameAs >= 0 && static_cast<std::size_t>(m.sameAs) < members.size())
            return "Skipped · same as " + members[static_cast<std::size_t>(m.sameAs)].name;
        return "Skipped · a repeat";
    case SkipReason::overLimit: return "Skipped · past the 500-file limit";
    case SkipReason::none: break;
    }
    return m.read ? "Its own QUB" : "Reading…";
}

std::string FolderShareModel::memberStatus(std::size_t index) const
{
    if (index >= members.size())
        return {};
    const FolderMember& m = members[index];
    switch (m.state) {
    case MemberState::waiting: return "Waiting";
    case MemberState::converting: return "Making its QUB";
    case MemberState::sending: return "Sending " + std::to_string(m.percent) + "%";
    case MemberState::live: return "Live";
    case MemberState::notShared: return m.reason.empty() ? "Not shared" : "Not shared · " + m.reason;
    case MemberState::stopped: return "Not sent";
    case MemberState::sent: return "Sent · going live";
    }
    return {};
}

std::string FolderShareModel::title() const
{
    std::string upper = normaliseSpaces(name);
    // Only ASCII letters are raised, so accented letters in UTF-8 stay intact but keep their case.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return (allFinished() ? "SHARED " : "SHARING ") + upper;
}

std::string FolderShareModel::subtitle() const
{
    // Counts the members to send, not all files of the folder, so skipped ones don't appear in the
    // number.
    std::string out = plural(order.size(), " QUB", " QUBs") + " · a collection";
    if (handle.state == HandleState::known)
        out += " by " + handle.handle;
    return out;
}

ShareStatusPill FolderShareModel::statusPill() const
{
    if (stage == FolderStage::setup || order.empty())
        return {};
    const StateCounts counts = stateCounts();
    // Done covers live and sent members only. With 10 in the order, 3 live and 2 refused, the pill
    // reads "3 OF 10" while the others are unfinished.
    if (!allFinished())
        return {ShareStatusPill::Sharing,
                "SHARING FOLDER · " + std::to_string(counts.done) + " OF " + std::to_string(order.size())};
    if (counts.done != 0)
        return {ShareStatusPill::Live, "FOLDER SHARED · " + std::to_string(counts.done) + " LIVE"};
    return {ShareStatusPill::NotShared, "FOLDER NOT SHARED"};
}

core::store::community::CollectionFields FolderShareModel::collectionFields() const
{
    core::store::community::CollectionFields fields;
    fields.name = normaliseSpaces(name);
    fields.description = normaliseDescription(description).value_or(std::string{});
    fields.tags = tags;
    std::string shared;
    // An empty order has no common drum and starts out as mixed, which also skips the loop.
    bool mixed = order.empty();
    for (std::size_t i = 0; i < order.size() && !mixed; ++i) {
        const std::string d = effectiveDrum(order[i]);
        if (i == 0)
            shared = d;
        else if (d != shared)
            mixed = true;
    }
    // "mixed" is a word for the collection only: kick, kick, kick gives "kick", while kick, kick,
    // snare gives "mixed". isDrumKey rejects it for a member.
    fields.drum = mixed ? std::string("mixed") : shared;
    return fields;
}

// Takes the collection id as it stands now, so it has to be in the model before the job is built.
// The path is the converted file's, not the member's source file.
ShareJob FolderShareModel::memberJob(std::size_t index, const std::string& convertedFile) const
{
    ShareJob job;
    job.path = convertedFile;
    if (index < members.size())
        job.name = members[index].name;
    job.drum = effectiveDrum(index);
    job.tags = tags;
    job.collectionId = collectionId;
    return job;
}

void FolderShareModel::setSending(std::size_t index, std::int32_t percent)
{
    if (index >= members.size())
        return;
    members[index].state = MemberState::sending;
    members[index].percent = std::clamp(percent, 0, 100);
    // Sending a member again after the share was done moves the stage back to running.
    updateStage();
}

void FolderShareModel::setNotShared(std::size_t index, std::string reason)
{
    if (index >= members.size())
        return;
    members[index].state = MemberState::notShared;
    members[index].percent = 0;
    updateStage();
    members[index].reason = std::move(reason);
}

// True for an empty order as well, so callers that need at least one member test for that
// themselves. Indexes outside "members" are passed over.
bool FolderShareModel::allFinished() const
{
    return std::none_of(order.begin(), order.end(),
                        [this](std::size_t i) { return i < members.size() && members[i].unfinished(); });
}

StateCounts FolderShareModel::stateCounts() const
{
    StateCounts counts;
    for (std::size_t i : order) {
        if (i >= members.size())
            continue;
        switch (members[i].state) {
        case MemberState::live:
        case MemberState::sent: ++counts.done; break;
        case MemberState::converting:
        case MemberState::sending: ++counts.working; break;
        case MemberState::waiting: ++counts.waiting; break;
        case MemberState::notShared: ++counts.notShared; break;
        case MemberState::stopped: ++counts.stopped; break;
        }
    }
    return counts;
}

// Moves only between running and done, in both directions; setup is never left here. Calling it
// again without a change has no effect.
void FolderShareModel::updateStage()
{
    if (stage == FolderStage::running && allFinished())
        stage = FolderStage::done;
    else if (stage == FolderStage::done && !order.empty() && !allFinished())
        stage = FolderStage::running;
}

// Works everything out afresh, so it can run after each read. The first member with a given
// content stays shareable and later ones point to it.
void FolderShareModel::markRepeats()
{
    // Old marks must go first: isShareable turns down any skipped member, so one marked earlier
    // would never be compared again, even if the member it repeated is no longer shareable.
    for (FolderMember& m : members)
        if (m.skip == SkipReason::sameAs) {
            m.skip = SkipReason::none;
            m.sameAs = -1;
        }
    std::map<ContentKey, std::size_t> firstOf;
    for (std::size_t i = 0; i < members.size(); ++i) {
        FolderMember& m = members[i];
        if (!isShareable(m))
            continue;
        // emplace leaves an existing entry alone, so "it" holds the first index. If members 0, 2
        // and 5 have equal content, both 2 and 5 point to 0, never to each other.
        const auto [it, inserted] = firstOf.emplace(m.contentKey, i);
        if (!inserted) {
            m.skip = SkipReason::sameAs;
            m.sameAs = static_cast<std::int64_t>(it->second);
        }
    }
}

// Saves the members in sending order and leaves out those that aren't in it, so skipped files are
// gone after a reload. Percentages and content keys aren't written either.
std::string FolderShareModel::toJson() const
{
    std::string out = "{\"v\":1,\"folder\":" + json::quote(folder) + ",\"name\":" + json::quote(name) +
                      ",\"description\":" + json::quote(description) + ",\"drum\":" + json::quote(drum) +
                      ",\"handle\":" + json::quote(handle.state == HandleState::known ? handle.handle : "") +
                      ",\"collection_id\":" + json::quote(collectionId) +
                      ",\"stopped\":" + (stopped ? "true" : "false") + ",\"tags\":[";
    for (std::size_t i = 0; i < tags.size(); ++i)
        out += (i == 0 ? "" : ",") + json::quote(tags[i]);
    out += "],\"members\":[";
    bool first = true;
    for (std::size_t i : order) {
        if (i >= members.size())
            continue;
        const FolderMember& m = members[i];
        out += first ? "{" : ",{";
        first = false;
        // The drum is written as resolved, not as chosen. After loading it counts as the member's
        // own choice, and neither detection nor the folder's drum is needed again.
        out += "\"path\":" + json::quote(m.path) + ",\"rel\":" + json::quote(m.rel) +
               ",\"name\":" + json::quote(m.name) + ",\"drum\":" + json::quote(effectiveDrum(i)) + ",\"state\":\"" +
               stateWord(m.state) + "\",\"qub_id\":" + json::quote(m.qubId) + ",\"reason\":" + json::quote(m.reason) +
               "}";
    }
    return out + "]}";
}

// Gives either a complete model or nothing: one malformed member rejects the whole text. Only
// "rel", "tags" and "stopped" may be absent or of the wrong type.
std::optional<FolderShareModel> fromJson(std::string_view text)
{
    // 8 MiB, tested before parsing so that an oversized text costs no parsing time or memory.
    if (text.size() > 8388608)
        return std::nullopt;
    json::Value root;
    if (!json::parseDocument(text, root) || !root.isObject())
        return std::nullopt;
    const json::Value* v = root.find("v");
    if (v == nullptr || !v->isNumber() || std::trunc(v->number) != 1.0)
        return std::nullopt;
    // These point into "root" and stay valid only while it lives unchanged; the model takes
    // copies. The indexes below follow the order of "keys", so 4 is the handle and 5 the
    // collection id.
    const std::string* fields[6];
    const char* keys[6] = {"folder", "name", "description", "drum", "handle", "collection_id"};
    for (int i = 0; i < 6; ++i)
        if ((fields[i] = stringAt(root, keys[i])) == nullptr)
            return std::nullopt;
    // An empty id is accepted, as a share can be saved before it has a collection.
    if (!fields[5]->empty() && !core::store::community::isCommunityId(*fields[5]))
        return std::nullopt;
    const json::Value* items = root.find("members");
    if (items == nullptr || !items->isArray() || items->items.size() > maxFolderMembers)
        return std::nullopt;

    FolderShareModel model;
    model.folder = *fields[0];
    model.name = *fields[1];
    model.description = *fields[2];
    model.drum = *fields[3];
    model.collectionId = *fields[5];
    const json::Value* stopped = root.find("stopped");
    model.stopped = stopped != nullptr && stopped->isBool() && stopped->boolean;
    if (const json::Value* tags = root.find("tags"); tags != nullptr && tags->isArray())
        for (const json::Value& tag : tags->items) {
            // Tags are treated more leniently than members: extra ones and those that can't be
            // normalised are dropped without failing the load.
            if (model.tags.size() >= maxTags)
                break;
            if (!tag.isString())
                continue;
            if (auto normal = normaliseTag(tag.text))
                model.tags.push_back(std::move(*normal));
        }
    for (const json::Value& item : items->items) {
        if (!item.isObject())
            return std::nullopt;
        const std::string *path = stringAt(item, "path"), *name = stringAt(item, "name"),
                          *drum = stringAt(item, "drum"), *state = stringAt(item, "state"),
                          *qubId = stringAt(item, "qub_id"), *reason = stringAt(item, "reason");
        if (!path || !name || !drum || !state || !qubId || !reason || path->empty() || !isDrumKey(*drum))
            return std::nullopt;
        FolderMember m;
        m.path = *path;
        if (const std::string* rel = stringAt(item, "rel"))
            m.rel = *rel;
        m.name = *name;
        m.drum = *drum;
        m.qubId = *qubId;
        m.reason = *reason;
        // Only members of a sending order are saved, so they are taken as listed and read;
        // otherwise they would show up as pending reads.
        m.listed = m.read = true;
        m.state = stateOfWord(*state);
        // In a stopped share nothing waits any more. This also catches members saved as converting
        // or sending, which stateOfWord has just turned into waiting.
        if (m.state == MemberState::waiting && model.stopped)
            m.state = MemberState::stopped;
        // The index is taken before the push, so the new order is simply 0, 1, 2 and so on. A
        // share saved with order 2, 0 comes back with those two as members 0 and 1, in the same
        // sequence.
        model.order.push_back(model.members.size());
        model.members.push_back(std::move(m));
    }
    if (!fields[4]->empty())
        model.handle.setKnown(*fields[4]);
    // The confirmation isn't part of the saved text; a loaded share counts as confirmed.
    model.rightsConfirmed = true;
    // Running has to be set first because updateStage does nothing in setup. It then turns to done
    // if no loaded member is unfinished.
    model.stage = FolderStage::running;
    model.updateStage();
    return model;
}

// Looks for the most specific cause first: the server's refusal, then a local one, then the plain
// status. The result is the text that memberStatus puts after "Not shared".
std::string memberReason(const ShareOutcome& outcome)
{
    if (outcome.kind == ShareStep::refused && outcome.serverRefusal) {
        const auto& refusal = *outcome.serverRefusal;
        // These two codes get their own short wording, which can name the earlier sharer; other
        // codes go through the common refusal messages.
        if (refusal.code == "duplicate")
            return refusal.original_handle.empty() ? "same as a QUB already shared"
                                                   : "same as a QUB by " + refusal.original_handle;
        if (refusal.code == "store_samples")
            return "matches a Brontal Store library";
        return usermsg::shareRefusalMessage(refusalKindOfCode(refusal.code));
    }
    if (outcome.refusal != core::store::community::ShareRefusal::none)
        return usermsg::shareRefusalMessage(refusalKindOfLocal(outcome.refusal));
    return usermsg::shareRefusalMessage(refusalKindOfStatus(outcome.status));
}

} // namespace bt6::ui::community::logic
