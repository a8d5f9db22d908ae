/*
 * Joins a set's measurement table with its summary and metadata into rows for the library.
 * readPhysicalArticulations decodes the table, compares its ids with the summary, picks one
 * default row, then names the rows and places their descriptors in the file. The first failure
 * ends the work, and no rows are returned.
 */
#include "format/head/AudioMeasurement.h"

#include "format/Failure.h"
#include "format/head/Phdm.h"

#include <algorithm>
#include <set>

namespace bt6::lib {
namespace {

constexpr std::uint64_t preferredDefaultId = 1;

enum Fault { RowCountDiffers = 8272, ArticulationsDiffer = 8273, DrumTypeDiffers = 8274 };

// Bins with a zero count are left out, since the result must equal the ids of the measurement
// rows.
std::set<std::uint64_t> articulationsInUse(const fmt::Summ& summary)
{
    std::set<std::uint64_t> ids;
    for (const fmt::HistogramBin& bin : summary.articulation_histogram)
        if (bin.count > 0)
            ids.insert(bin.id);
    return ids;
}

std::string articulationName(const fmt::Mtad& mtad, std::uint64_t id, bool isDefault)
{
    const auto entry = std::ranges::find(mtad.articulations, id, &fmt::ArticulationEntry::id);
    if (entry != mtad.articulations.end() && entry->name && !entry->name->empty())
        return *entry->name;
    return isDefault ? "Default" : "Articulation " + std::to_string(id);
}

// Needs a record decoded with an interpreter, which is what sets classCode and features. Metadata
// without a drum type is not compared.
fmt::Result<fmt::Unit> interpret(ArticulationMeasurement& row, const fmt::PhdmRecord& record, const fmt::Mtad& mtad,
                                 const DescriptorInterpreter& interpreter)
{
    if (mtad.drum_type && parseDrumType(*mtad.drum_type) != record.classCode)
        return fmt::numberedFailure(DrumTypeDiffers);
    const PlanePoint position = interpreter.projectClassFeatures(record.features, record.classCode);
    row.features = record.features;
    row.x = position.x;
    row.y = position.y;
    row.characterBits = interpreter.characterBits(record.features, record.classCode);
    return fmt::Unit{};
}

} // namespace

void AudioMeasurement::setSummary(fmt::Summ decoded)
{
    hasSummary = true;
    summary = std::move(decoded);
    // The keys are read from the member, because the parameter has been moved from.
    summaryKey9 = readSummaryKey9(summary);
    summaryKey10 = readSummaryKey10(summary);
    summaryKey11 = readSummaryKey11(summary);
}

fmt::Result<std::vector<ArticulationMeasurement>>
readPhysicalArticulations(fmt::ByteSpan payload, std::uint32_t declaredCount, const fmt::Mtad& mtad,
                          const fmt::Summ& summary, std::uint64_t payloadOffset,
                          const DescriptorInterpreter* interpreter)
{
    BT6_TRY_VALUE(records, fmt::decodePhdm(payload, interpreter));
    if (records.size() != declaredCount)
        return fmt::numberedFailure(RowCountDiffers);
    std::set<std::uint64_t> ids;
    for (const fmt::PhdmRecord& record : records)
        ids.insert(record.id);
    if (ids != articulationsInUse(summary))
        return fmt::numberedFailure(ArticulationsDiffer);

    // decodePhdm refuses a table without rows, so ids has a first element. Ids {1, 4} give default
    // 1; ids {3, 5} give 3, the smallest.
    const std::uint64_t defaultId = ids.contains(preferredDefaultId) ? preferredDefaultId : *ids.begin();
    std::vector<ArticulationMeasurement> rows;
    for (const fmt::PhdmRecord& record : records) {
        const bool isDefault = record.id == defaultId;
        rows.push_back({record.id, articulationName(mtad, record.id, isDefault), isDefault, record.kind});
        if (record.payload.empty())
            continue;
        ArticulationMeasurement& row = rows.back();
        // The record counts from the table's start. A table at 4096 whose first descriptor is at
        // 44 gives 4140.
        row.featureOffset = payloadOffset + record.payloadOffset;
        row.featureLength = static_cast<std::uint32_t>(record.payload.size());
        row.extra = record.extra;
        if (interpreter != nullptr)
            BT6_TRY(interpret(row, record, mtad, *interpreter));
    }
    return rows;
}

} // namespace bt6::lib
