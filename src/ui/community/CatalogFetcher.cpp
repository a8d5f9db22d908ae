/*
 * Turns each fetch the model asks for into a call on the catalog interface and leads the answer
 * back into the model. issue picks the call by kind; the callback goes to the matching apply
 * method, which updates the model first and then tells the owner. The token or id travels with the
 * request and comes back with its answer, so the model can tell which fetch it belongs to.
 */
#include "ui/community/CatalogFetcher.h"

namespace bt6::ui::community {
namespace {

using Kind = logic::CommunityModel::FetchKind;

// The answer given in place of a real one when the hooks hold no catalog, so the model hears back
// on this path too.
cs::CommunityStatus notAvailable()
{
    return cs::CommunityStatus::make(cs::CommunityStatus::Code::Unavailable, 404, "This service is not available.");
}

} // namespace

// onAnswer must hold a callable: the apply methods call it without a check, and an empty
// std::function would throw.
CatalogFetcher::CatalogFetcher(logic::CommunityModel& model, CommunityHooks& hooks, std::function<void()> onAnswer)
    : catalog(model), outward(hooks), answered(std::move(onAnswer))
{}

// Without a catalog the apply method runs inside this call, so the owner's callback fires before
// issue returns. The caller must be ready for the model to change during the call.
void CatalogFetcher::issue(const logic::CommunityModel::Fetch& fetch)
{
    // The callbacks capture this weak reference instead of a bare pointer, because an answer may
    // come after the fetcher is destroyed; it then reads as null and the answer is dropped.
    const juce::WeakReference<CatalogFetcher> self(this);
    const auto serial = fetch.token;
    switch (fetch.kind) {
    case Kind::ListPage:
    case Kind::TrendingRail:
    case Kind::CollectionsRail:
    case Kind::MatchCount:
    case Kind::MatchRail:
        if (outward.catalog == nullptr)
            return applyCatalogAnswer(fetch.kind, serial, notAvailable(), {});
        // Five kinds share this request and differ only in where the page goes, so the kind is
        // copied into the callback. Capturing fetch itself would leave a reference that may dangle
        // by the time of the answer.
        outward.catalog->fetchCatalog(
            fetch.query, [self, kind = fetch.kind, serial](cs::CommunityStatus status, cs::CatalogPage page) {
                if (self != nullptr)
                    self->applyCatalogAnswer(kind, serial, status, page);
            });
        return;
    case Kind::MatchSet:
        if (outward.catalog == nullptr)
            return applyMatchSetAnswer(serial, notAvailable(), {});
        outward.catalog->fetchMatchSet(fetch.drum, fetch.descriptorVersion,
                                       [self, serial](cs::CommunityStatus status, cs::MatchSet set) {
                                           if (self != nullptr)
                                               self->applyMatchSetAnswer(serial, status, set);
                                       });
        return;
    case Kind::Detail:
        if (outward.catalog == nullptr)
            return applyDetailAnswer(fetch.id, notAvailable(), {});
        // A detail answer is matched by id, not by token, so the id is copied into the callback.
        outward.catalog->fetchQub(fetch.id, [self, id = fetch.id](cs::CommunityStatus status, cs::QubDetail detail) {
            if (self != nullptr)
                self->applyDetailAnswer(id, status, detail);
        });
        return;
    case Kind::Collection:
        if (outward.catalog == nullptr)
            return applyCollectionAnswer(serial, notAvailable(), {});
        outward.catalog->fetchCollection(fetch.id, [self, serial](cs::CommunityStatus status, cs::CollectionPage page) {
            if (self != nullptr)
                self->applyCollectionAnswer(serial, status, page);
        });
        return;
    }
}

void CatalogFetcher::applyCatalogAnswer(Kind kind, std::uint64_t serial, const cs::CommunityStatus& status,
                                        const cs::CatalogPage& page)
{
    switch (kind) {
    case Kind::ListPage: catalog.onListPage(serial, status, page); break;
    case Kind::TrendingRail: catalog.onTrendingPage(serial, status, page); break;
    case Kind::MatchCount: catalog.onCountPage(serial, status, page); break;
    case Kind::MatchRail: catalog.onMatchRailPage(serial, status, page); break;
    // Of the kinds that issue sends here, only CollectionsRail is left for the default. A new kind
    // that uses catalog pages needs its own case, or its page lands in the collections rail.
    default: catalog.onCollectionsRailPage(serial, status, page); break;
    }
    // Comes after the model has taken the page, so the owner sees the new state when it reads the
    // model; the other apply methods keep the same order.
    answered();
}

void CatalogFetcher::applyMatchSetAnswer(std::uint64_t serial, const cs::CommunityStatus& status,
                                         const cs::MatchSet& set)
{
    catalog.onMatchSet(serial, status, set);
    answered();
}

void CatalogFetcher::applyDetailAnswer(const std::string& id, const cs::CommunityStatus& status,
                                       const cs::QubDetail& detailAnswer)
{
    catalog.onDetail(id, status, detailAnswer);
    answered();
}

void CatalogFetcher::applyCollectionAnswer(std::uint64_t serial, const cs::CommunityStatus& status,
                                           const cs::CollectionPage& page)
{
    catalog.onCollectionPage(serial, status, page);
    answered();
}

} // namespace bt6::ui::community
