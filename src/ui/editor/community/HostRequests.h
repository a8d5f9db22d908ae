#pragma once

#include "store/community/CommunityHost.h"
#include "ui/community/CommunityHooks.h"

namespace bt6::ui::editor {

/// The community client as the community views' requests of the catalog and of the user's own lists: each is
/// passed on as it stands, and its answer comes back on the message thread. Message thread.
class HostRequests final : public community::CatalogRequests, public community::MySharesRequests {
public:
    explicit HostRequests(core::store::community::CommunityHost& client) : host(client) {}

    void fetchCatalog(community::cs::CatalogQuery, community::Answered<community::cs::CatalogPage>) override;
    void fetchQub(std::string id, community::Answered<community::cs::QubDetail>) override;
    void fetchCollection(std::string id, community::Answered<community::cs::CollectionPage>) override;
    void fetchMatchSet(std::string drum, unsigned descriptorVersion,
                       community::Answered<community::cs::MatchSet>) override;
    void like(std::string id, bool on, community::Answered<community::cs::LikeAnswer>) override;
    void rate(std::string id, int stars, community::Answered<community::cs::RateAnswer>) override;
    void report(std::string id, std::string reason, std::string note, community::StatusAnswered) override;

    void fetchMine(community::Answered<community::cs::MineAnswer>) override;
    void fetchAccountList(community::cs::AccountList, unsigned page,
                          community::Answered<community::cs::AccountListPage>) override;
    void unshare(std::string id, community::StatusAnswered) override;
    void unshareCollection(std::string id, community::StatusAnswered) override;
    void deleteShare(std::string id, community::StatusAnswered) override;
    void deleteCollection(std::string id, community::StatusAnswered) override;
    void setHandle(std::string handle, community::Answered<std::string>) override;

private:
    core::store::community::CommunityHost& host;
};

} // namespace bt6::ui::editor
