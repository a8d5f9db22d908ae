/*
 * Reads optional extension values from a summary's extra entries and encodes such values. The
 * readers share readExtension, which finds an entry by key and fills the variables it is given. An
 * entry that is absent, malformed or not finite becomes an empty optional, so the caller gets no
 * error to handle.
 */
#include "format/head/SummaryExtensions.h"

#include "format/cbor/SealedMap.h"

#include <cmath>

namespace bt6::lib {
namespace {

using namespace fmt::cbor;

bool readExtension(const fmt::Summ& summary, std::uint64_t key, std::initializer_list<SealedField> fields)
{
    const fmt::MetaEntry* entry = fmt::findExtra(summary.extras, key);
    // The null test must come first, since the entry is dereferenced next. The reason for a failed
    // parse is dropped.
    return entry != nullptr && readSealedMap(entry->value, fmt::ErrorCode::ModelInvalid, "SUMM extension", fields);
}

std::optional<PlanePoint> readSummaryPair(const fmt::Summ& summary, std::uint64_t key)
{
    PlanePoint pair;
    if (!readExtension(summary, key, {readInto(pair.x, asFloat()), readInto(pair.y, asFloat())}) ||
        !std::isfinite(pair.x) || !std::isfinite(pair.y))
        return std::nullopt;
    return pair;
}

} // namespace

std::optional<PlanePoint> readSummaryKey9(const fmt::Summ& summary)
{
    return readSummaryPair(summary, summaryValuePairKey);
}

std::optional<SummaryFeatures> readSummaryKey10(const fmt::Summ& summary)
{
    SummaryFeatures measured;
    std::vector<double> values;
    if (!readExtension(summary, summaryFeaturesKey,
                       {readInto(measured.version, asUnsigned()), readInto(values, arrayOf(asFloat()))}) ||
        values.size() != featureCount ||
        !std::ranges::all_of(values, [](double value) { return std::isfinite(value); }))
        return std::nullopt;
    // The array has room for featureCount values, so this copy relies on the count check above.
    std::ranges::copy(values, measured.features.begin());
    return measured;
}

std::optional<PlanePoint> readSummaryKey11(const fmt::Summ& summary)
{
    return readSummaryPair(summary, summaryMapPointKey);
}

fmt::Bytes encodeSummaryPair(const PlanePoint& pair)
{
    // Both coordinates must be finite, or readSummaryPair will refuse the pair.
    return encodeMap({{1, encodeFloat(pair.x)}, {2, encodeFloat(pair.y)}});
}

fmt::Bytes encodeSummaryFeatures(const SummaryFeatures& measured)
{
    return encodeMap({{1, encodeUnsigned(measured.version)}, {2, encodeArray(measured.features, encodeFloat)}});
}

} // namespace bt6::lib
