#pragma once

#include "store/StoreStatus.h"
#include "store/community/CommunityAddresses.h"
#include "store/json/JsonValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The browsing answers of the community service and their readers. A reader resets its output first; rows of a
// list are appended only when they read whole, and unreadable rows are counted, never fatal. Texts are limited in
// bytes. Pure functions over the JSON value; any thread.
namespace bt6::core::store::community {

/// One audio preview of a shared set.
struct Preview {
    std::uint32_t art = 0;
    std::string level;
    std::string url;
};

/// One shared sample set as every list shows it.
struct QubSummary {
    struct Stats {
        std::uint32_t samples = 0, articulations = 0, dynamic_groups = 0, round_robins = 0;
        std::uint64_t size_bytes = 0;
        std::uint32_t rate = 0, bits = 0;
    };
    struct Rating {
        double avg = 0.0;
        std::uint32_t count = 0;
    };
    /// The signed-in user's own marks.
    struct Me {
        bool liked = false;
        std::uint32_t stars = 0;
        std::uint64_t got_version = 0;
    };

    std::string id, name, drum, handle;
    std::uint64_t version = 0;
    std::vector<std::string> tags;
    Stats stats;
    std::uint64_t likes = 0;
    Rating rating;
    std::uint64_t gets = 0, created = 0, updated = 0;
    std::vector<std::uint8_t> wave;
    std::optional<Preview> preview;
    std::string collection_id, collection_name;
    std::optional<Me> me;
};

/// One shared collection.
struct CollectionSummary {
    struct Stats {
        std::uint64_t samples = 0, size_bytes = 0, gets = 0, likes = 0;
    };

    std::string id, name, handle, description;
    std::vector<std::string> tags;
    std::string drum;
    std::uint64_t count = 0, live_count = 0;
    Stats stats;
    std::uint64_t created = 0, updated = 0;
    std::vector<std::uint8_t> wave;
    std::optional<Preview> preview;
    std::string status;
};

struct ArticulationRow {
    std::uint32_t index = 0;
    std::string name;
    std::uint32_t dynamic_groups = 0, round_robins = 0, samples = 0;
    std::vector<Preview> previews;
};

struct CatalogItem {
    enum class Kind : std::uint8_t { Qub = 0, Collection = 1 };
    Kind kind = Kind::Qub;
    QubSummary qub;
    CollectionSummary collection;
};

struct CatalogPage {
    std::uint64_t total = 0, page = 1, per_page = 0;
    std::string sort, group;
    std::vector<CatalogItem> items;
    std::uint32_t skipped = 0;
};

/// A set's detail page: its row, then what only the detail carries.
struct QubDetail : QubSummary {
    std::string description;
    std::vector<ArticulationRow> articulations;
};

struct CollectionPage {
    CollectionSummary collection;
    std::vector<QubSummary> qubs;
    std::uint32_t skipped = 0;
};

/// The 57-value sound descriptor of one shared set.
struct MatchItem {
    std::string id;
    std::vector<float> descriptor;
};

struct MatchSet {
    std::string drum;
    std::uint32_t descriptor_version = 0;
    std::vector<MatchItem> items;
    std::uint32_t skipped = 0;
};

inline constexpr std::size_t descriptorValues = 57;

/// A missing member or null leaves the text empty; a string of at most `limit` bytes is taken; anything else fails.
bool readText(const json::Value& object, std::string_view key, std::string& out, std::size_t limit);
bool readCount(const json::Value& object, std::string_view key, std::uint64_t& out);
bool readUInt32(const json::Value& object, std::string_view key, std::uint32_t& out);
bool readUIntAtMost(const json::Value& object, std::string_view key, std::uint64_t& out, std::uint64_t most);
/// Up to 16 string tags of 1 to 96 bytes; anything else is skipped.
void readTags(const json::Value& object, std::vector<std::string>& out);
/// "wave" as base64 of at most 512 bytes, else empty.
void readWave(const json::Value& object, std::vector<std::uint8_t>& out);
std::optional<Preview> readPreview(const ObjectHosts& hosts, const json::Value& value,
    std::optional<std::uint32_t> articulation);

bool readQubSummary(const ObjectHosts& hosts, const json::Value& value, QubSummary& row);
bool readCollectionSummary(const ObjectHosts& hosts, const json::Value& value, CollectionSummary& row);
bool readArticulationRow(const ObjectHosts& hosts, const json::Value& value, ArticulationRow& row);

StoreStatus readCatalogPage(const ObjectHosts& hosts, const json::Value& answer, CatalogPage& page);
StoreStatus readQubDetail(const ObjectHosts& hosts, const json::Value& answer, QubDetail& detail);
StoreStatus readCollectionPage(const ObjectHosts& hosts, const json::Value& answer, CollectionPage& page);
StoreStatus readMatchSet(const json::Value& answer, MatchSet& set);

/// A malformed-answer status with one of the readers' fixed texts.
inline StoreStatus malformed(std::string text)
{
    return StoreStatus::make(StoreStatus::Code::Malformed, std::move(text));
}

} // namespace bt6::core::store::community
