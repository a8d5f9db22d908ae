#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/CommunityModel.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// What a GET press does: downloads a set or a collection's sets, asks for a sign-in where one is wanted, and loads
/// a set onto the lane it was asked for once its download is in the library. Message thread.
class GetRequests {
public:
    /// The model and hooks are the owner's and outlive this; `changed` runs after a press or an answer changed
    /// what the pages show.
    GetRequests(logic::CommunityModel&, CommunityHooks&, std::function<void()> changed);

    /// Gets the set, or asks for a sign-in; with `loadAfter`, loads it onto the editor's load lane once it is in the
    /// library (at once when it already is).
    void pressGet(const std::string& id, bool loadAfter);
    /// Gets every set of the open collection.
    void pressGetAll();
    void applyGetAllAnswer(const cs::CommunityStatus&, const std::vector<std::string>& ids);
    /// Loads the waiting sets whose downloads finished and forgets those that failed. True when one was loaded.
    bool loadFinishedGets();

    /// The sets waiting for their download, with the lane that each loads onto.
    const std::map<std::string, std::int32_t>& waiting() const noexcept { return pendingGets; }

private:
    int laneForGets() const;
    void askSignIn();

    logic::CommunityModel& catalog;
    CommunityHooks& outward;
    std::function<void()> changed;
    std::map<std::string, std::int32_t> pendingGets;

    JUCE_DECLARE_WEAK_REFERENCEABLE(GetRequests)
};

} // namespace bt6::ui::community
