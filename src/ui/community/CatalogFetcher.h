#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/CommunityModel.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

namespace bt6::ui::community {

/// Carries out the model's fetches through the catalog interface and takes the answers into the model, telling its
/// owner once for each answer. A fetch with no catalog to ask is answered at once as not available. Answers that
/// arrive after the fetcher is gone are dropped. Message thread.
class CatalogFetcher {
public:
    /// The model and hooks are the owner's and outlive the fetcher; `answered` runs after each answer is taken in.
    CatalogFetcher(logic::CommunityModel&, CommunityHooks&, std::function<void()> answered);

    void issue(const logic::CommunityModel::Fetch&);

    void applyCatalogAnswer(logic::CommunityModel::FetchKind, std::uint64_t serial, const cs::CommunityStatus&,
                            const cs::CatalogPage&);
    void applyMatchSetAnswer(std::uint64_t serial, const cs::CommunityStatus&, const cs::MatchSet&);
    void applyDetailAnswer(const std::string& id, const cs::CommunityStatus&, const cs::QubDetail&);
    void applyCollectionAnswer(std::uint64_t serial, const cs::CommunityStatus&, const cs::CollectionPage&);

private:
    logic::CommunityModel& catalog;
    CommunityHooks& outward;
    std::function<void()> answered;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CatalogFetcher)
};

} // namespace bt6::ui::community
