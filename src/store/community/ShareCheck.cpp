#include "store/community/ShareCheck.h"

#include "format/Qub6File.h"
#include "format/container/Superblock.h"
#include "format/model/DrumType.h"
#include "store/FileIo.h"
#include "store/community/UploadCopy.h"

#include <algorithm>
#include <map>

namespace bt6::core::store::community {
namespace {

constexpr std::uint64_t articulationLimit = 16;
constexpr std::string_view legacyMagic = "Qub_v";

bool isMainLayer(const fmt::Qub6Model& model, const fmt::SmplEntry& sample)
{
    if (!sample.layer_id)
        return true;
    for (const auto& layer : model.mtad.layers)
        if (layer.id == *sample.layer_id)
            return !(layer.slot && *layer.slot >= 1 && *layer.slot <= 3);
    return true;
}

std::string fallbackName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
            [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        if (tail == ".qub")
            name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

ShareStats shareStatsOf(const fmt::Qub6Model& model)
{
    ShareStats stats;
    stats.sampleCount = static_cast<std::uint32_t>(model.samples.size());
    const std::uint64_t groups = model.mtad.dynamics.size();
    if (groups == 0)
        return stats;
    // samples per (articulation, group)
    std::map<std::uint64_t, std::map<std::uint64_t, std::uint32_t>> table;
    for (const auto& sample : model.samples) {
        const std::uint64_t art = sample.articulation_id.value_or(0);
        const std::uint64_t group = sample.dynamics_band.value_or(0);
        if (art >= 1 && art <= articulationLimit && group >= 1 && group <= groups && isMainLayer(model, sample))
            ++table[art][group];
    }
    for (std::uint64_t art = 1; art <= articulationLimit; ++art) {
        const auto column = table.find(art);
        if (column == table.end())
            continue;
        ArticulationStats row;
        row.number = art;
        for (const auto& definition : model.mtad.articulations)
            if (definition.id == art)
                row.name = definition.name.value_or("");
        for (const auto& [group, count] : column->second) {
            row.samples += count;
            ++row.dynamicGroups;
            row.roundRobins = std::max(row.roundRobins, count);
        }
        stats.playableSamples += row.samples;
        stats.maxDynamicGroups = std::max(stats.maxDynamicGroups, row.dynamicGroups);
        stats.maxRoundRobins = std::max(stats.maxRoundRobins, row.roundRobins);
        stats.articulations.push_back(std::move(row));
    }
    stats.articulationCount = static_cast<std::uint32_t>(stats.articulations.size());
    return stats;
}

std::string drumWordOf(const fmt::Qub6Model& model)
{
    const auto type = lib::parseDrumType(model.mtad.drum_type.value_or(""));
    return type == lib::DrumType::Unknown ? "other" : lib::drumTypeName(type);
}

ShareCheck inspectForShare(const std::string& path, const std::atomic<bool>* cancel)
{
    ShareCheck check;
    const auto status = fileio::statPath(path);
    if (!status.exists || status.isFolder || fileio::isLink(path)) {
        check.refusal = ShareRefusal::notAFile;
        return check;
    }
    check.size = status.size;
    std::uint8_t head[fmt::superblockBytes] = {};
    std::size_t got = 0;
    {
        const auto file = fileio::openFile(path, "rb");
        if (!file) {
            check.refusal = ShareRefusal::unreadable;
            return check;
        }
        got = std::fread(head, 1, sizeof head, file.get());
    }
    if (got >= legacyMagic.size() && std::equal(legacyMagic.begin(), legacyMagic.end(), head)) {
        check.refusal = ShareRefusal::legacyFormat;
        return check;
    }
    if (got < sizeof head || !fmt::parseSuperblock(fmt::ByteSpan(head, sizeof head))) {
        check.refusal = ShareRefusal::notAQub;
        return check;
    }
    if (check.size > maxShareBytes) {
        check.refusal = ShareRefusal::tooLarge;
        return check;
    }
    auto opened = fmt::Qub6File::open(path);
    if (!opened) {
        check.refusal = opened.error().code == fmt::ErrorCode::Unsupported ? ShareRefusal::encryptedStore
                                                                           : ShareRefusal::notAQub;
        return check;
    }
    const auto& model = opened->model();
    check.stats = shareStatsOf(model);
    if (check.stats.playableSamples == 0) {
        check.refusal = ShareRefusal::noPlayableSamples;
        return check;
    }
    check.drum = drumWordOf(model);
    if (auto found = fmt::community::findCommunityRecord(model.mtad.extras);
        found.state == fmt::community::CommunityRecordRead::State::Valid)
        check.record = std::move(found.record);
    auto scrubbed = model;
    std::string place;
    if (!scrubPrivateData(scrubbed, check.privacyNotes, place)) {
        check.detail = place;
        check.refusal = ShareRefusal::privateData;
        return check;
    }
    check.name = scrubbed.mtad.name.value_or("");
    if (check.name.empty())
        check.name = fallbackName(path);
    check.sha256 = fileio::sha256File(path, cancel);
    if (check.sha256.empty())
        check.refusal = ShareRefusal::unreadable;
    return check;
}

} // namespace bt6::core::store::community
