/*
 * Decides whether a local file can be shared and gathers what the share needs: statistics, name,
 * digest, preview picture, tags and descriptor. inspectForShare runs its checks from cheap to
 * costly and stops at the first refusal; prepareShare builds on its result and adds the rest only
 * when nothing was refused. The statistics and the preview rest on the same idea of a playable
 * sample: one on the main layer, with an articulation and a dynamics group in range. Text that
 * goes out with the share is taken from a scrubbed copy of the model, never from the model as
 * opened.
 */
#include "store/community/ShareCheck.h"

#include "format/Qub6File.h"
#include "format/container/Superblock.h"
#include "format/model/DrumType.h"
#include "library/index/FileIndexing.h"
#include "library/index/IndexRecord.h"
#include "store/FileIo.h"
#include "store/community/CommunityCopy.h"
#include "store/community/UploadCopy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace bt6::core::store::community {
namespace {

// Highest articulation number that counts as playable. shareStatsOf and sampleAddresses both use
// it, so the statistics and the preview agree on which samples exist.
constexpr std::uint64_t articulationLimit = 16;
constexpr std::string_view legacyMagic = "Qub_v";

// Only a layer with slot 1, 2 or 3 makes a sample secondary. A sample without a layer id, or with
// an id that no layer has, counts as main. This must stay in step with layerKindOf, which returns
// 0 in exactly the cases where this returns true.
bool isMainLayer(const fmt::Qub6Model& model, const fmt::SmplEntry& sample)
{
    if (!sample.layer_id)
        return true;
    for (const auto& layer : model.mtad.layers)
        if (layer.id == *sample.layer_id)
            return !(layer.slot && *layer.slot >= 1 && *layer.slot <= 3);
    return true;
}

// Takes the part after the last separator of either kind and strips the extension in any letter
// case: "kits/Snare.QUB" gives "Snare". A name that is just ".qub" stays whole, so the result does
// not become empty through stripping.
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

std::uint8_t layerKindOf(const fmt::Qub6Model& model, const fmt::SmplEntry& sample)
{
    if (!sample.layer_id)
        return 0;
    for (const auto& layer : model.mtad.layers)
        if (layer.id == *sample.layer_id)
            return layer.slot && *layer.slot >= 1 && *layer.slot <= 3 ? static_cast<std::uint8_t>(*layer.slot) : 0;
    return 0;
}

// A group without a definition or without an impulse has level 0.0, so such groups tie and the
// caller's tie rule decides between them.
double groupLevel(const fmt::Qub6Model& model, std::uint32_t group)
{
    for (const auto& definition : model.mtad.dynamics)
        if (definition.band == group)
            return definition.groupImpulse().value_or(0.0);
    return 0.0;
}

} // namespace

// Counts samples per articulation and group, then sums each articulation into a row. For example,
// 3 samples in group 1 and 5 in group 2 give 8 samples, 2 dynamic groups and 5 round robins, the
// last being the largest group and not the sum.
ShareStats shareStatsOf(const fmt::Qub6Model& model)
{
    ShareStats stats;
    stats.sampleCount = static_cast<std::uint32_t>(model.samples.size());
    const std::uint64_t groups = model.mtad.dynamics.size();
    // Without dynamics no group number can be in range, so the playable count stays 0 and
    // inspectForShare refuses the file.
    if (groups == 0)
        return stats;
    // samples per (articulation, group)
    std::map<std::uint64_t, std::map<std::uint64_t, std::uint32_t>> table;
    for (const auto& sample : model.samples) {
        const std::uint64_t art = sample.articulation_id.value_or(0);
        const std::uint64_t group = sample.dynamics_band.value_or(0);
        // Missing numbers were read as 0 and drop out here. Such samples still count in
        // sampleCount, which can therefore exceed playableSamples.
        if (art >= 1 && art <= articulationLimit && group >= 1 && group <= groups && isMainLayer(model, sample))
            ++table[art][group];
    }
    // Goes by number and not by the order in the file, so the rows come out ascending;
    // articulations without playable samples get no row.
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

// The order of the checks decides which reason the user sees when several apply. Fields filled
// before a refusal stay set, so callers must look at `refusal` before using the others.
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
    // The inner block ends the life of the file handle before the path is opened again below.
    std::size_t got = 0;
    {
        const auto file = fileio::openFile(path, "rb");
        if (!file) {
            check.refusal = ShareRefusal::unreadable;
            return check;
        }
        got = std::fread(head, 1, sizeof head, file.get());
    }
    // Comes before the length check, so an old file shorter than a superblock is still reported as
    // legacy and not as a foreign file.
    if (got >= legacyMagic.size() && std::equal(legacyMagic.begin(), legacyMagic.end(), head)) {
        check.refusal = ShareRefusal::legacyFormat;
        return check;
    }
    if (got == sizeof head && fmt::community::isEncryptedStoreSuperblock(fmt::ByteSpan(head, sizeof head))) {
        check.refusal = ShareRefusal::encryptedStore;
        return check;
    }
    if (got < sizeof head || !fmt::parseSuperblock(fmt::ByteSpan(head, sizeof head))) {
        check.refusal = ShareRefusal::notAQub;
        return check;
    }
    // The size is checked before the whole container is opened, so an oversized file costs no more
    // than its header.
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
    // Scrubbing changes the model, so it works on a copy. When it fails, `place` names where the
    // trouble was and goes to the caller as the detail.
    auto scrubbed = model;
    std::string place;
    if (!scrubPrivateData(scrubbed, check.privacyNotes, place)) {
        check.detail = place;
        check.refusal = ShareRefusal::privateData;
        return check;
    }
    // The name comes from the scrubbed copy, and the file name serves only when that leaves none.
    check.name = scrubbed.mtad.name.value_or("");
    if (check.name.empty())
        check.name = fallbackName(path);
    // The digest reads the whole file and so comes last. An empty result, whatever its cause, is
    // reported as unreadable.
    check.sha256 = fileio::sha256File(path, cancel);
    if (check.sha256.empty())
        check.refusal = ShareRefusal::unreadable;
    return check;
}

// Returns one address per sample at the same index as in model.samples; representativeSample
// relies on that to turn an address back into a sample.
std::vector<SampleAddress> sampleAddresses(const fmt::Qub6Model& model)
{
    std::vector<SampleAddress> addresses(model.samples.size());
    const std::uint64_t groups = model.mtad.dynamics.size();
    // The sets of this format mark no alternates, so every row is taken in the first pass.
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint8_t>, std::uint32_t> taken;
    for (std::size_t i = 0; i < model.samples.size(); ++i) {
        const auto& sample = model.samples[i];
        const std::uint64_t art = sample.articulation_id.value_or(0);
        const std::uint64_t group = sample.dynamics_band.value_or(0);
        auto& address = addresses[i];
        address.layerKind = layerKindOf(model, sample);
        // Round robins count from 0 in file order. The key holds the raw numbers, so samples of
        // articulations 17 and 18 count apart even though both show articulation 0 in their
        // address.
        address.roundRobin = taken[{art, group, address.layerKind}]++;
        address.articulation = art >= 1 && art <= articulationLimit ? static_cast<std::uint32_t>(art) : 0;
        address.group = group >= 1 && group <= groups ? static_cast<std::uint32_t>(group) : 0;
        address.main = address.layerKind == 0 && address.articulation != 0 && address.group != 0;
    }
    return addresses;
}

// Picks the lowest articulation that has main samples, in it the loudest group, and in that the
// first round robin. Returns nothing when no sample is main.
std::optional<std::size_t> representativeSample(const fmt::Qub6Model& model)
{
    const auto addresses = sampleAddresses(model);
    std::uint32_t art = 0;
    for (const auto& address : addresses)
        if (address.main && (art == 0 || address.articulation < art))
            art = address.articulation;
    if (art == 0)
        return std::nullopt;
    std::uint32_t chosen = 0;
    double chosenLevel = 0.0;
    for (const auto& address : addresses) {
        if (!address.main || address.articulation != art)
            continue;
        const double level = groupLevel(model, address.group);
        // 0 can mark "none yet" because main samples have groups from 1 up. Equal levels go to the
        // higher group number: with groups 1 to 3 and no impulses, group 3 wins.
        if (chosen == 0 || level > chosenLevel || (level == chosenLevel && address.group > chosen)) {
            chosen = address.group;
            chosenLevel = level;
        }
    }
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (addresses[i].main && addresses[i].articulation == art && addresses[i].group == chosen
            && addresses[i].roundRobin == 0)
            return i;
    return std::nullopt;
}

// Returns one picture of 64 columns, or an empty list when there is no representative sample, no
// usable peak data or no audible range.
std::vector<std::array<std::uint8_t, 64>> previewPictureOf(const fmt::Qub6Model& model)
{
    const auto index = representativeSample(model);
    const std::uint64_t width = model.points_per_sample;
    // The row count must equal the sample count, since the sample index is used directly as the
    // row index into the peaks.
    if (!index || model.peaks.empty() || width == 0 || model.peakRowCount() != model.samples.size())
        return {};
    const auto& sample = model.samples[*index];
    const std::uint64_t frames = sample.frames.value_or(0);
    const std::uint64_t rate = sample.rate.value_or(0);
    if (frames == 0 || rate == 0)
        return {};
    const std::uint64_t start = std::min(sample.playback_start.value_or(0), frames);
    std::uint64_t end = std::min(sample.playback_end.value_or(frames), frames);
    // Shows at most two seconds from the playback start: at 44100 Hz that is 88200 frames.
    end = std::min<std::uint64_t>(end, start + static_cast<std::uint64_t>(std::llround(2.0 * static_cast<double>(rate))));
    if (end <= start)
        return {};
    const std::uint64_t length = end - start;
    const std::uint8_t* row = model.peaks.data() + *index * model.peakRowBytes();
    std::array<int, 64> columns{};
    for (std::uint64_t i = 0; i < 64; ++i) {
        const std::uint64_t a = start + (i * length) / 64;
        // Each column covers at least one frame, so ranges shorter than 64 frames repeat values
        // and leave no gaps. With 88200 frames from 0, column 1 covers frames 1378 to 2755; at 512
        // points per sample those are points 7 to 15.
        const std::uint64_t b = std::max(a + 1, start + ((i + 1) * length) / 64);
        const std::uint64_t first = std::min(width * a / frames, width - 1);
        const std::uint64_t last = std::min(width * (b - 1) / frames, width - 1);
        int peak = 0;
        // Each point holds two signed bytes, and the larger magnitude counts. Widening to int
        // before abs lets -128 become 128.
        for (std::uint64_t point = first; point <= last; ++point)
            for (int half = 0; half < 2; ++half)
                peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int8_t>(row[point * 2 + half]))));
        columns[i] = peak;
    }
    const int top = *std::max_element(columns.begin(), columns.end());
    std::array<std::uint8_t, 64> picture{};
    // Scales to the loudest column, so quiet samples fill the height too: with a top of 100, a
    // peak of 50 becomes 128. A silent range skips the division by zero and yields a picture of
    // zeros.
    if (top != 0)
        for (std::size_t i = 0; i < 64; ++i)
            picture[i] = static_cast<std::uint8_t>(
                std::min<long>(255, std::lround(static_cast<double>(columns[i]) * 255.0 / top)));
    return {picture};
}

// `kind` picks the row and each of the six low bits a word in it: kind 0 with bits 5 gives "sub"
// and "click". Higher bits are ignored, and a kind above 4 has no words. The order of the table is
// therefore part of the meaning of the mask.
std::vector<std::string> characterTags(std::uint8_t kind, std::uint32_t bits)
{
    static constexpr const char* words[5][6] = {
        {"sub", "punch", "click", "boxy", "tight", "boomy"},
        {"crack", "fat", "wires", "ringy", "tight", "piccolo"},
        {"closed", "open", "sloshy", "crisp", "dark", "trashy"},
        {"deep", "high", "boomy", "dead", "snap", "ringy"},
        {"pingy", "washy", "dark", "shimmer", "trashy", "fast"},
    };
    std::vector<std::string> tags;
    if (kind > 4)
        return tags;
    for (int bit = 0; bit < 6; ++bit)
        if ((bits >> bit) & 1u)
            tags.emplace_back(words[kind][bit]);
    return tags;
}

// `record` may be null; the file is then measured here unless `cancel` is set. Without a record
// the preparation is still returned, just without suggested tags and descriptor.
SharePreparation prepareShare(const std::string& path, const lib::IndexRecord* record,
    const std::atomic<bool>* cancel)
{
    SharePreparation preparation;
    // Assigns only the base part, so the fields that belong to SharePreparation keep their
    // defaults.
    static_cast<ShareCheck&>(preparation) = inspectForShare(path, cancel);
    if (preparation.refusal != ShareRefusal::none)
        return preparation;
    for (const auto& row : preparation.stats.articulations)
        preparation.articulations.push_back(
            {static_cast<std::uint32_t>(row.number), row.name, row.samples, row.dynamicGroups, row.roundRobins});
    if (auto opened = fmt::Qub6File::open(path)) {
        preparation.previewPicture = previewPictureOf(opened->model());
        // inspectForShare keeps only the name of its scrubbed copy, so tags and description need a
        // second pass. Its notes are dropped because the first pass already put them in
        // privacyNotes.
        auto scrubbed = opened->model();
        std::vector<PrivacyNote> ignoredNotes;
        std::string ignoredPlace;
        scrubPrivateData(scrubbed, ignoredNotes, ignoredPlace);
        preparation.tags = scrubbed.mtad.aux_texts;
        preparation.description = scrubbed.mtad.aux_text_7.value_or("");
    }
    std::optional<lib::IndexRecord> measured;
    if (record == nullptr && !(cancel != nullptr && cancel->load()))
        if (auto indexed = lib::indexSampleFile(path))
            measured = std::move(*indexed);
    // Points into the caller's record or the local `measured`, so it must not outlive this call.
    const lib::IndexRecord* used = record != nullptr ? record : measured ? &*measured : nullptr;
    if (used == nullptr)
        return preparation;
    preparation.suggestedTags = characterTags(static_cast<std::uint8_t>(used->drumType), used->articulationMask);
    if (used->hasFeatures) {
        preparation.descriptor.assign(used->features.begin(), used->features.end());
        preparation.descriptorVersion = 2;
        // One value that is NaN or infinite discards the whole descriptor and resets the version
        // to 0, so a version of 2 comes only with finite values.
        for (float value : preparation.descriptor)
            if (!std::isfinite(value)) {
                preparation.descriptor.clear();
                preparation.descriptorVersion = 0;
                break;
            }
    }
    return preparation;
}

} // namespace bt6::core::store::community
