// Answers of the store and community services: the JSON reader, then every answer reader on what it gives, the
// store's pack and library answers among them.
// Mode 0 reads the input as it is; mode 1 wraps it as the value of the member that most readers look at first; mode 2
// reads it as a list of ids and the words of a share's state.

#include "fuzz/FuzzInput.h"
#include "store/community/CommunityStatus.h"
#include "store/community/ShareAnswers.h"
#include "store/included/IdList.h"
#include "store/json/JsonParser.h"
#include "store/packs/HttpPackBackend.h"

#include <cstdlib>

using namespace bt6::core::store;
using namespace bt6::core::store::community;

namespace {

const ObjectHosts hosts{"https://objects.example/", "https://cdn.example/"};

void readEverything(const json::Value& answer)
{
    CatalogPage catalog;
    (void)readCatalogPage(hosts, answer, catalog);
    QubDetail detail;
    (void)readQubDetail(hosts, answer, detail);
    CollectionPage collection;
    (void)readCollectionPage(hosts, answer, collection);
    MatchSet match;
    (void)readMatchSet(answer, match);
    MineAnswer mine;
    (void)readMineAnswer(hosts, answer, mine);
    AccountListPage list;
    (void)readAccountListPage(hosts, answer, AccountList::Got, list);
    (void)readAccountListPage(hosts, answer, AccountList::Liked, list);
    CollectionDownload download;
    (void)readCollectionDownload(answer, "c1", download);
    UploadReservation reservation;
    (void)readUploadReservation(answer, reservation);
    UploadTicket ticket;
    if (readUploadTicket(answer, ticket).ok()) {
        std::vector<std::pair<std::string, std::string>> headers;
        (void)ticket.putHeaders(1, std::string(64, 'a'), headers);
    }
    std::optional<Refusal> refusal;
    (void)readRefusal(answer, refusal);
    std::optional<Removal> removal;
    if (readRemoval(answer, removal) && removal)
        (void)refusalFromRemoval(*removal);
    ShareStatusItem status;
    (void)readShareStatusItem(answer, status);
    DownloadItem item;
    (void)readDownloadItem(answer, item, {});
    QubSummary row;
    (void)readQubSummary(hosts, answer, row);

    std::vector<StorePack> packs;
    (void)readPackCatalog(answer, packs);
    std::vector<StoreLibrary> libraries;
    (void)readLibraryList(answer, libraries);
    LibraryDetail library;
    (void)readLibraryDetail(hosts, answer, "kit-1", library);
    std::string version;
    (void)readStoreVersion(answer, version);
    PackManifest manifest;
    if (readPackManifest(hosts, answer, "pack-1", manifest).ok())
        for (const auto& file : manifest.files)
            bt6::fuzz::expect(file.sha256.size() == 64, "a manifest's file names its whole digest");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bt6::fuzz::Input input(data, size);
    const auto mode = bt6::fuzz::takeMode(input);
    std::string text(reinterpret_cast<const char*>(input.data()), input.size());
    if (mode % 3 == 2) {
        const auto ids = parseIdList(text);
        bt6::fuzz::expect(ids.size() <= idListMaxIds, "a list keeps at most its most ids");
        bt6::fuzz::expect(parseIdList(joinIdList(ids)) == ids, "a joined list reads back as it was");
        (void)parseShareState(text);
        return 0;
    }
    if (mode % 3 == 1)
        text = "{\"status\":\"success\",\"items\":" + text + ",\"qub\":" + text + "}";
    json::Value answer;
    if (json::parseDocument(text, answer))
        readEverything(answer);
    return 0;
}
