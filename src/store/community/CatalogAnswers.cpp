/*
 * Turns parsed JSON answers of the community catalog into typed rows, pages and sets. Small
 * readers check single members, row readers combine them, and the page readers call those for each
 * element and report a StoreStatus. Row and page readers reset their output first, but a failed
 * read may leave it partly filled, so the result has to be checked before use. Tags, waves and
 * previews that do not fit are dropped without failing their row, while a wrong type in most other
 * members fails it. The hosts are handed down to the check of preview addresses.
 */
#include "store/community/CatalogAnswers.h"

#include "store/Encoding.h"

#include <cmath>
#include <cstring>

namespace bt6::core::store::community {

// An absent or null member succeeds with an empty text, so a caller that needs the member must
// test for emptiness itself. The limit counts bytes and is inclusive: with 32, a text of 33 bytes
// fails and is not cut. On failure the output is empty.
bool readText(const json::Value& object, std::string_view key, std::string& out, std::size_t limit)
{
    out.clear();
    const auto* member = object.find(key);
    if (member == nullptr || member->isNull())
        return true;
    if (!member->isString() || member->text.size() > limit)
        return false;
    out = member->text;
    return true;
}

bool readCount(const json::Value& object, std::string_view key, std::uint64_t& out)
{
    return object.getUInt(key, out, false);
}

// On false the output may already hold the value that was too large.
bool readUIntAtMost(const json::Value& object, std::string_view key, std::uint64_t& out, std::uint64_t most)
{
    return object.getUInt(key, out, false) && out <= most;
}

bool readUInt32(const json::Value& object, std::string_view key, std::uint32_t& out)
{
    // Read at full width first: 4294967296 would become 0 in the cast, but is refused here.
    std::uint64_t wide = 0;
    if (!readUIntAtMost(object, key, wide, 0xFFFFFFFFu))
        return false;
    out = static_cast<std::uint32_t>(wide);
    return true;
}

void readTags(const json::Value& object, std::vector<std::string>& out)
{
    out.clear();
    const auto* tags = object.find("tags");
    if (tags == nullptr || !tags->isArray())
        return;
    // Only accepted tags count towards the 16, so unusable ones take no place. A tag of 97 bytes
    // is left out whole, not shortened.
    for (const auto& tag : tags->items)
        if (out.size() < 16 && tag.isString() && !tag.text.empty() && tag.text.size() <= 96)
            out.push_back(tag.text);
}

void readWave(const json::Value& object, std::vector<std::uint8_t>& out)
{
    out.clear();
    const auto* wave = object.find("wave");
    // Two limits are needed: 1024 base64 characters can hold up to 768 bytes, while a wave may
    // have 512, which take 684 characters.
    if (wave == nullptr || !wave->isString() || wave->text.size() > 1024)
        return;
    // Clearing drops whatever the decoder put there, so a wave is either complete or empty.
    if (!base64Decode(wave->text, out) || out.size() > 512)
        out.clear();
}

// With an articulation given, that number is used and the object's own "art" is not looked at;
// without one, "art" must be present and fit 32 bits. The result is a complete preview or nothing.
std::optional<Preview> readPreview(const ObjectHosts& hosts, const json::Value& value,
    std::optional<std::uint32_t> articulation)
{
    if (!value.isObject())
        return std::nullopt;
    Preview preview;
    if (articulation) {
        preview.art = *articulation;
    } else {
        std::uint64_t art = 0;
        if (!value.getUInt("art", art, true) || art > 0xFFFFFFFFu)
            return std::nullopt;
        preview.art = static_cast<std::uint32_t>(art);
    }
    if (!readText(value, "level", preview.level, 32) || !readText(value, "url", preview.url, 2048))
        return std::nullopt;
    // readText lets an absent level through as empty, so this test is what makes it required.
    if (preview.level.empty() || !isPreviewAddress(hosts, preview.url))
        return std::nullopt;
    return preview;
}

namespace {

bool readId(const json::Value& value, std::string& out)
{
    // An absent id passes readText as an empty text; isCommunityId has the last word on it.
    return readText(value, "id", out, 64) && isCommunityId(out);
}

// A preview that cannot be read ends as an empty optional, just like an absent one, and the row
// goes on.
void readPreviewMember(const ObjectHosts& hosts, const json::Value& value, std::optional<Preview>& out)
{
    out.reset();
    if (const auto* member = value.find("preview"); member != nullptr && !member->isNull())
        out = readPreview(hosts, *member, std::nullopt);
}

// Absent stats succeed and leave the values the caller set. An explicit null is no object and
// fails, unlike in readMe and readPreviewMember.
bool readQubStats(const json::Value& value, QubSummary::Stats& stats)
{
    const auto* member = value.find("stats");
    if (member == nullptr)
        return true;
    if (!member->isObject())
        return false;
    return readUInt32(*member, "samples", stats.samples) && readUInt32(*member, "articulations", stats.articulations)
        && readUInt32(*member, "dynamic_groups", stats.dynamic_groups)
        && readUInt32(*member, "round_robins", stats.round_robins) && readCount(*member, "size_bytes", stats.size_bytes)
        && readUInt32(*member, "rate", stats.rate) && readUInt32(*member, "bits", stats.bits);
}

bool readRating(const json::Value& value, QubSummary::Rating& rating)
{
    const auto* member = value.find("rating");
    if (member == nullptr)
        return true;
    if (!member->isObject() || !readUInt32(*member, "count", rating.count))
        return false;
    if (const auto* avg = member->find("avg"); avg != nullptr) {
        // NaN is neither below 0 nor above 5 and would pass the range test alone, hence isfinite.
        if (!avg->isNumber() || !std::isfinite(avg->number) || avg->number < 0.0 || avg->number > 5.0)
            return false;
        rating.avg = avg->number;
    }
    return true;
}

// Three outcomes: absent or null gives true and an empty optional, a sound object gives true and a
// value, and anything else gives false. The local copy is stored only when complete, so a
// half-read one never reaches the row.
bool readMe(const json::Value& value, std::optional<QubSummary::Me>& out)
{
    out.reset();
    const auto* member = value.find("me");
    if (member == nullptr || member->isNull())
        return true;
    if (!member->isObject())
        return false;
    QubSummary::Me me;
    if (const auto* liked = member->find("liked"); liked != nullptr) {
        if (!liked->isBool())
            return false;
        me.liked = liked->boolean;
    }
    std::uint64_t stars = 0;
    if (!readUIntAtMost(*member, "stars", stars, 5) || !readCount(*member, "got_version", me.got_version))
        return false;
    // At most 5 after the check above, so the cast loses nothing.
    me.stars = static_cast<std::uint32_t>(stars);
    out = me;
    return true;
}

} // namespace

// The id, texts, counts, stats, rating and "me" decide whether the row counts; tags, wave and
// preview cannot fail it.
bool readQubSummary(const ObjectHosts& hosts, const json::Value& value, QubSummary& row)
{
    row = QubSummary{};
    if (!value.isObject())
        return false;
    if (!readId(value, row.id) || !readText(value, "name", row.name, 512) || !readText(value, "drum", row.drum, 32)
        || !readText(value, "handle", row.handle, 256) || !readCount(value, "version", row.version)
        || !readCount(value, "likes", row.likes) || !readCount(value, "gets", row.gets)
        || !readCount(value, "created", row.created) || !readCount(value, "updated", row.updated))
        return false;
    readTags(value, row.tags);
    if (!readQubStats(value, row.stats) || !readRating(value, row.rating))
        return false;
    readWave(value, row.wave);
    readPreviewMember(hosts, value, row.preview);
    if (!readText(value, "collection_id", row.collection_id, 64)
        || !readText(value, "collection_name", row.collection_name, 512))
        return false;
    // Empty means that the row names no collection; any other text must be a valid id.
    if (!row.collection_id.empty() && !isCommunityId(row.collection_id))
        return false;
    return readMe(value, row.me);
}

bool readCollectionSummary(const ObjectHosts& hosts, const json::Value& value, CollectionSummary& row)
{
    row = CollectionSummary{};
    if (!value.isObject())
        return false;
    if (!readId(value, row.id) || !readText(value, "name", row.name, 512)
        || !readText(value, "handle", row.handle, 256) || !readText(value, "description", row.description, 16384)
        || !readText(value, "drum", row.drum, 32) || !readText(value, "status", row.status, 32)
        || !readCount(value, "count", row.count) || !readCount(value, "live_count", row.live_count)
        || !readCount(value, "created", row.created) || !readCount(value, "updated", row.updated))
        return false;
    readTags(value, row.tags);
    // Optional as a whole, but a "stats" that is present must be an object, so null fails the row.
    if (const auto* stats = value.find("stats"); stats != nullptr) {
        if (!stats->isObject() || !readCount(*stats, "samples", row.stats.samples)
            || !readCount(*stats, "size_bytes", row.stats.size_bytes) || !readCount(*stats, "gets", row.stats.gets)
            || !readCount(*stats, "likes", row.stats.likes))
            return false;
    }
    readWave(value, row.wave);
    readPreviewMember(hosts, value, row.preview);
    return true;
}

bool readArticulationRow(const ObjectHosts& hosts, const json::Value& value, ArticulationRow& row)
{
    row = ArticulationRow{};
    if (!value.isObject())
        return false;
    std::uint64_t index = 0;
    // The bound comes before the cast; otherwise index 4294967296 would turn into articulation 0.
    if (!value.getUInt("index", index, true) || index > 0xFFFFFFFFu)
        return false;
    row.index = static_cast<std::uint32_t>(index);
    if (!readText(value, "name", row.name, 512) || !readUInt32(value, "dynamic_groups", row.dynamic_groups)
        || !readUInt32(value, "round_robins", row.round_robins) || !readUInt32(value, "samples", row.samples))
        return false;
    const auto* previews = value.find("previews");
    if (previews == nullptr)
        return true;
    if (!previews->isArray())
        return false;
    // Each preview takes the row's index as its articulation. One that cannot be read is left out,
    // and the others keep their order.
    for (const auto& element : previews->items)
        if (auto preview = readPreview(hosts, element, row.index))
            row.previews.push_back(std::move(*preview));
    return true;
}

// A missing items array or bad paging fails the page, but a bad element only raises the skipped
// count. On success, items and skipped add up to the length of the array: of 10 elements, one with
// an unknown kind and one with a bad id leave 8 items and 2 skipped.
StoreStatus readCatalogPage(const ObjectHosts& hosts, const json::Value& answer, CatalogPage& page)
{
    page = CatalogPage{};
    const auto* items = answer.find("items");
    if (items == nullptr || !items->isArray())
        return malformed("catalog carried no items array");
    if (!readCount(answer, "total", page.total) || !readCount(answer, "page", page.page)
        || !readCount(answer, "per_page", page.per_page) || !readText(answer, "sort", page.sort, 32)
        || !readText(answer, "group", page.group, 32))
        return malformed("catalog paging");
    for (const auto& element : items->items) {
        std::string kind;
        if (!element.isObject() || !readText(element, "kind", kind, 32)) {
            ++page.skipped;
            continue;
        }
        CatalogItem item;
        bool read = false;
        if (kind == "collection") {
            item.kind = CatalogItem::Kind::Collection;
            read = readCollectionSummary(hosts, element, item.collection);
        } else if (kind.empty() || kind == "qub") {
            read = readQubSummary(hosts, element, item.qub);
        }
        if (read)
            page.items.push_back(std::move(item));
        else
            ++page.skipped;
    }
    return StoreStatus::success();
}

StoreStatus readQubDetail(const ObjectHosts& hosts, const json::Value& answer, QubDetail& detail)
{
    detail = QubDetail{};
    const auto* qub = answer.find("qub");
    // The detail is passed as its QubSummary part, so this call resets and fills that part alone;
    // the description and articulations were reset by the assignment above.
    if (qub == nullptr || !qub->isObject() || !readQubSummary(hosts, *qub, detail))
        return malformed("qub answer shape");
    if (!readText(*qub, "description", detail.description, 16384))
        return malformed("qub description");
    const auto* rows = qub->find("articulations");
    if (rows == nullptr)
        return StoreStatus::success();
    // 256 rows are accepted; 257 fail the whole detail.
    if (!rows->isArray() || rows->items.size() > 256)
        return malformed("qub articulations");
    for (const auto& element : rows->items) {
        ArticulationRow row;
        // Stricter than the page readers: one bad articulation fails the whole answer instead of
        // being skipped and counted.
        if (!readArticulationRow(hosts, element, row))
            return malformed("qub articulation row");
        detail.articulations.push_back(std::move(row));
    }
    return StoreStatus::success();
}

// The collection's own summary must be sound, or the page fails. Its qubs are judged one by one,
// and bad ones are only counted.
StoreStatus readCollectionPage(const ObjectHosts& hosts, const json::Value& answer, CollectionPage& page)
{
    page = CollectionPage{};
    const auto* collection = answer.find("collection");
    const auto* items = answer.find("items");
    if (!answer.isObject() || collection == nullptr || !readCollectionSummary(hosts, *collection, page.collection)
        || items == nullptr || !items->isArray())
        return malformed("collection answer shape");
    for (const auto& element : items->items) {
        QubSummary row;
        if (readQubSummary(hosts, element, row))
            page.qubs.push_back(std::move(row));
        else
            ++page.skipped;
    }
    return StoreStatus::success();
}

StoreStatus readMatchSet(const json::Value& answer, MatchSet& set)
{
    set = MatchSet{};
    const auto* items = answer.find("items");
    if (items == nullptr || !items->isArray() || !readText(answer, "drum", set.drum, 32)
        || !readUInt32(answer, "descriptor_version", set.descriptor_version))
        return malformed("match-set shape");
    for (const auto& element : items->items) {
        MatchItem item;
        std::string encoded;
        std::vector<std::uint8_t> bytes;
        // The terms run in order and stop at the first failure. A missing "d" decodes from an
        // empty text and fails the size test, which also keeps the indexes up to i * 4 + 3 below
        // within the bytes.
        bool read = element.isObject() && readId(element, item.id) && readText(element, "d", encoded, 1024)
            && base64Decode(encoded, bytes) && bytes.size() == descriptorValues * sizeof(float);
        if (read) {
            item.descriptor.resize(descriptorValues);
            for (std::size_t i = 0; i < descriptorValues && read; ++i) {
                // The bytes are joined lowest first, so the result does not depend on the byte
                // order of the machine: 00 00 80 3F gives 0x3F800000, which is 1.0. Each byte is
                // widened before its shift, because a promoted int could overflow into the sign at
                // 24 bits.
                const std::uint32_t bits = static_cast<std::uint32_t>(bytes[i * 4])
                    | static_cast<std::uint32_t>(bytes[i * 4 + 1]) << 8
                    | static_cast<std::uint32_t>(bytes[i * 4 + 2]) << 16
                    | static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24;
                // Copies the bit pattern; a cast would convert the integer's value instead.
                std::memcpy(&item.descriptor[i], &bits, sizeof bits);
                // An infinity or NaN ends the loop and drops the item, so each item kept has
                // descriptorValues finite numbers.
                read = std::isfinite(item.descriptor[i]);
            }
        }
        if (read)
            set.items.push_back(std::move(item));
        else
            ++set.skipped;
    }
    return StoreStatus::success();
}

} // namespace bt6::core::store::community
