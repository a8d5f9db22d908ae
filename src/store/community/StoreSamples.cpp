/*
 * Maps the samples named in a refusal to the rows of the user's set, and writes a copy of the set
 * without chosen rows. Matching compares triples of articulation, group and round robin, taken
 * from the refusal and from sampleAddresses. The match lists the uids of the rows it found, which
 * is the form writeCopyWithout takes. That function reduces the model through modelWithoutSamples,
 * then gathers the audio the remaining rows still use and writes both to a new file.
 */
#include "store/community/StoreSamples.h"

#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/model/Mtad.h"
#include "platform/FileReplace.h"
#include "store/FileIo.h"
#include "store/community/CommunityCopy.h"
#include "store/community/ShareCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace bt6::core::store::community {
namespace {

using Triple = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// Duplicates in the refusal collapse here. The order is articulation, group, round robin; all
// three have the same type, so a swapped pair would compile and match the wrong rows.
std::set<Triple> triplesOf(const std::vector<RefusalSample>& samples)
{
    std::set<Triple> triples;
    for (const auto& sample : samples)
        triples.insert({sample.art, sample.group, sample.rr});
    return triples;
}

// If several definitions share the number, the last one wins. No definition, or one without a
// name, gives an empty string.
std::string articulationName(const fmt::Qub6Model& model, std::uint32_t number)
{
    std::string name;
    for (const auto& definition : model.mtad.articulations)
        if (definition.id == number)
            name = definition.name.value_or("");
    return name;
}

} // namespace

// The results index model.samples, so this relies on sampleAddresses giving one address per sample
// in the same order. Room layers count too: a main row 4 and a room row 5 at the same triple give
// 4 and 5.
std::vector<std::size_t> matchingSampleIndexes(const fmt::Qub6Model& model, const std::vector<RefusalSample>& samples)
{
    const auto triples = triplesOf(samples);
    const auto addresses = sampleAddresses(model);
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (triples.contains({addresses[i].articulation, addresses[i].group, addresses[i].roundRobin}))
            indexes.push_back(i);
    return indexes;
}

// The uids cover every layer, while the rows and counts cover main samples only. A matched triple
// with one main and two room rows gives three uids but raises matchedSamples by one.
StoreSampleMatch storeSampleMatchOf(const fmt::Qub6Model& model, const Refusal& refusal)
{
    StoreSampleMatch match;
    match.truncated = refusal.truncated ? 1 : 0;
    const auto triples = triplesOf(refusal.samples);
    for (auto index : matchingSampleIndexes(model, refusal.samples))
        match.sampleUids.push_back(model.samples[index].uid);
    // The map puts the articulations in ascending order of number.
    std::map<std::uint32_t, std::vector<StoreSampleEntry>> rows;
    for (const auto& address : sampleAddresses(model))
        if (address.main)
            rows[address.articulation].push_back(
                {address.group, address.roundRobin, triples.contains({address.articulation, address.group,
                                                        address.roundRobin})});
    for (auto& [number, entries] : rows) {
        std::sort(entries.begin(), entries.end(), [](const StoreSampleEntry& a, const StoreSampleEntry& b) {
            return std::tie(a.group, a.roundRobin) < std::tie(b.group, b.roundRobin);
        });
        StoreSampleArticulation row{number, articulationName(model, number), entries, 0, 0, 0};
        for (const auto& entry : entries) {
            ++match.mainSamples;
            if (!entry.matched)
                continue;
            ++row.matchedCount;
            ++match.matchedSamples;
            // The first match sets the lowest group, because the initial 0 would win every min.
            // Matches in groups 3 and 5 give lowest 3 and highest 5.
            row.lowestMatchedGroup = row.matchedCount == 1 ? entry.group : std::min(row.lowestMatchedGroup, entry.group);
            row.highestMatchedGroup = std::max(row.highestMatchedGroup, entry.group);
        }
        match.articulations.push_back(std::move(row));
    }
    return match;
}

fmt::Result<StoreSampleMatch> scanStoreSamples(const std::string& path, const Refusal& refusal)
{
    BT6_TRY_VALUE(file, fmt::Qub6File::open(path));
    return storeSampleMatchOf(file.model(), refusal);
}

// Works on a copy and leaves the source model as it was. Uids that no sample has are ignored.
fmt::Result<fmt::Qub6Model> modelWithoutSamples(const fmt::Qub6Model& source, const std::vector<std::uint64_t>& uids)
{
    fmt::Qub6Model model = source;
    const std::size_t rowBytes = model.peakRowBytes();
    // The peak table holds one row of fixed size per sample, in sample order. With a different row
    // count the slices below would belong to other samples or run past the end; an empty table is
    // allowed.
    if (!model.peaks.empty() && model.peakRowCount() != model.samples.size())
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "community copy: PEAK rows do not match SMPL");
    const std::set<std::uint64_t> removed(uids.begin(), uids.end());
    std::vector<fmt::SmplEntry> kept;
    fmt::Bytes peaks;
    for (std::size_t i = 0; i < model.samples.size(); ++i) {
        if (removed.contains(model.samples[i].uid))
            continue;
        kept.push_back(model.samples[i]);
        // With rows of 128 bytes, sample 2 owns bytes 256 to 383.
        if (!model.peaks.empty())
            peaks.insert(peaks.end(), model.peaks.begin() + static_cast<std::ptrdiff_t>(i * rowBytes),
                model.peaks.begin() + static_cast<std::ptrdiff_t>((i + 1) * rowBytes));
    }
    model.samples = std::move(kept);
    if (!model.peaks.empty())
        model.peaks = std::move(peaks);
    // Must follow the replacement of model.samples, so that the summary counts only the rows kept.
    if (model.summ.present)
        model.summ.tally(model.samples);
    return model;
}

// An accepted target is deleted before the source is examined, so a later refusal does not leave
// an older copy there.
ShareRefusal writeCopyWithout(const std::string& source, const std::string& target,
    const std::vector<std::uint64_t>& uids)
{
    // The target is deleted further down, so a path equal to the source must be turned away first.
    if (target.empty() || target == source || fileio::isLink(target))
        return ShareRefusal::copyFailed;
    // Makes the folder's parent before the folder: "/a/b/c.qub" makes "/a", then "/a/b".
    if (const auto slash = target.find_last_of("/\\"); slash != std::string::npos && slash > 0) {
        const std::string folder = target.substr(0, slash);
        if (const auto up = folder.find_last_of("/\\"); up != std::string::npos && up > 0)
            fileio::makeDirectory(folder.substr(0, up));
        fileio::makeDirectory(folder);
    }
    fileio::removeFile(target);
    if (fmt::community::isEncryptedStoreFile(source))
        return ShareRefusal::encryptedStore;
    auto opened = fmt::Qub6File::open(source);
    if (!opened)
        return opened.error().code == fmt::ErrorCode::Unsupported ? ShareRefusal::encryptedStore
                                                                  : ShareRefusal::notAQub;
    auto without = modelWithoutSamples(opened->model(), uids);
    if (!without)
        return ShareRefusal::copyFailed;
    auto& model = *without;
    // Counted on the reduced model, since removing rows can leave nothing to play. It comes before
    // any audio is read.
    if (shareStatsOf(model).playableSamples == 0)
        return ShareRefusal::noPlayableSamples;
    std::erase_if(model.mtad.extras,
        [](const fmt::MetaEntry& entry) { return entry.key == fmt::publisherCertificateKey; });
    // Rows can refer to the same audio, so a chunk is dropped only when no remaining row uses it,
    // not when one of its rows goes.
    std::set<std::uint64_t> audio;
    for (const auto& sample : model.samples) {
        audio.insert(sample.audi_uid);
        if (sample.audt_uid)
            audio.insert(*sample.audt_uid);
    }
    std::vector<fmt::PayloadBlob> blobs;
    // All the audio kept is held in memory until the file is written.
    for (const auto& chunk : opened->chunks()) {
        if (!fmt::isAudioChunk(chunk.type) || !audio.contains(chunk.uid))
            continue;
        auto bytes = opened->readChunk(chunk);
        if (!bytes)
            return ShareRefusal::copyFailed;
        blobs.push_back({chunk.uid, chunk.type, std::move(*bytes)});
    }
    // The set is written beside the target and then moved over it, so the target's name appears
    // only on a finished file. A draft left from an earlier run is removed first.
    const std::string draft = target + ".bt6tmp";
    fileio::removeFile(draft);
    // This mark sits in the superblock, not in the model, so it has to be handed to the writer
    // separately.
    const bool legacyMark = (opened->superblock().flags & fmt::legacyOriginFlag) != 0;
    if (fmt::writeQub6(draft, model, blobs, {.legacyOrigin = legacyMark}) && fs::moveReplacing(draft, target))
        return ShareRefusal::none;
    fileio::removeFile(draft);
    fileio::removeFile(target);
    return ShareRefusal::copyFailed;
}

} // namespace bt6::core::store::community
