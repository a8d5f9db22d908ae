/*
 * Forwards each request of the community views to the one client, adding no state, checks or
 * retries of its own. The client is held by reference and must outlive this object;
 * CommunityWiring ensures that by declaring the client before it.
 */
#include "ui/editor/community/HostRequests.h"

namespace bt6::ui::editor {

namespace cs = core::store::community;
using community::Answered;
using community::StatusAnswered;

// The arguments arrive by value and are moved on, so the caller's query and callback need not live
// until the answer.
void HostRequests::fetchCatalog(cs::CatalogQuery query, Answered<cs::CatalogPage> done)
{
    host.fetchCatalog(std::move(query), std::move(done));
}

void HostRequests::fetchQub(std::string id, Answered<cs::QubDetail> done)
{
    host.fetchQub(std::move(id), std::move(done));
}

void HostRequests::fetchCollection(std::string id, Answered<cs::CollectionPage> done)
{
    host.fetchCollection(std::move(id), std::move(done));
}

void HostRequests::fetchMatchSet(std::string drum, unsigned descriptorVersion, Answered<cs::MatchSet> done)
{
    host.fetchMatchSet(std::move(drum), descriptorVersion, std::move(done));
}

void HostRequests::like(std::string id, bool on, Answered<cs::LikeAnswer> done)
{
    host.like(std::move(id), on, std::move(done));
}

// Nothing is clamped here: the star count reaches the client exactly as the view gave it.
void HostRequests::rate(std::string id, int stars, Answered<cs::RateAnswer> done)
{
    host.rate(std::move(id), stars, std::move(done));
}

void HostRequests::report(std::string id, std::string reason, std::string note, StatusAnswered done)
{
    host.report(std::move(id), std::move(reason), std::move(note), std::move(done));
}

void HostRequests::fetchMine(Answered<cs::MineAnswer> done)
{
    host.fetchMine(std::move(done));
}

void HostRequests::fetchAccountList(cs::AccountList list, unsigned page, Answered<cs::AccountListPage> done)
{
    host.fetchAccountList(list, page, std::move(done));
}

// Unsharing and deleting are separate client requests, so neither may stand in for the other.
void HostRequests::unshare(std::string id, StatusAnswered done)
{
    host.unshare(std::move(id), std::move(done));
}

void HostRequests::unshareCollection(std::string id, StatusAnswered done)
{
    host.unshareCollection(std::move(id), std::move(done));
}

void HostRequests::deleteShare(std::string id, StatusAnswered done)
{
    host.deleteShare(std::move(id), std::move(done));
}

void HostRequests::deleteCollection(std::string id, StatusAnswered done)
{
    host.deleteCollection(std::move(id), std::move(done));
}

void HostRequests::setHandle(std::string handle, Answered<std::string> done)
{
    host.setHandle(std::move(handle), std::move(done));
}

} // namespace bt6::ui::editor
