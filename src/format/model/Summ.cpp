/*
 * Builds, writes and reads the summary that lets a set be browsed without its sample table. tally
 * derives the counts and lists from the sample entries. encodeSumm and decodeSumm then share one
 * codec from asSummary, so both directions follow the same key table. The measurement marker
 * travels apart from that table: encodeMeasurementMarker makes its bytes, and
 * readMeasurementMarker looks them up among the extras of a decoded summary.
 */
#include "format/model/Summ.h"

#include "format/cbor/Schema.h"

#include <map>
#include <set>

namespace bt6::fmt {
namespace {

using namespace cbor;
using SampleField = std::optional<std::uint64_t> SmplEntry::*;

constexpr std::uint64_t markerVersion = 1;
constexpr int malformedMarker = 8247;

ValueCodec<Histogram> asHistogram(const char* name)
{
    // A bin is a two-element array, so the size is checked before either number is read. An array
    // of any other length is refused with the histogram's name in the message.
    const auto read = [name](Reader& reader) -> Result<HistogramBin> {
        BT6_TRY_VALUE(size, reader.enterArray());
        if (size != 2)
            return failure(ErrorCode::ModelInvalid, "SUMM ", name, " entries must be [id,count] pairs");
        BT6_TRY_VALUE(id, reader.readUnsigned());
        BT6_TRY_VALUE(count, reader.readUnsigned());
        return HistogramBin{id, count};
    };
    const auto encode = [](const HistogramBin& bin) {
        return encodeArray(std::array{bin.id, bin.count}, encodeUnsigned);
    };
    return arrayOf<HistogramBin>({read, encode});
}

// Checks the length while decoding, so a thumbnail of the wrong size fails the whole summary. The
// encoder paired with this reader is plain encodeBytes, which is why encodeSumm makes the same
// check itself.
Result<Bytes> readThumbnail(Reader& reader)
{
    BT6_TRY_VALUE(bytes, asByteString().read(reader));
    if (bytes.size() != thumbnailBytes)
        return failure(ErrorCode::ModelInvalid, "SUMM thumbnail must be exactly ", thumbnailBytes, " bytes; got ",
                       bytes.size());
    return bytes;
}

const ValueCodec<Summ>& asSummary()
{
    // Built once, on first use, and shared by all later calls. The numbers are the keys stored in
    // files, so renumbering a field breaks the reading of existing sets. Key 16 must stay out of
    // this table, because the measurement marker is looked up under it in the extras.
    static const auto codec = Schema<Summ>{}
                                  .always(1, &Summ::sample_count, asUnsigned())
                                  .unlessEmpty(2, &Summ::band_histogram, asHistogram("band_histogram"))
                                  .unlessEmpty(3, &Summ::articulation_histogram, asHistogram("articulation_histogram"))
                                  .unlessEmpty(4, &Summ::layer_histogram, asHistogram("layer_histogram"))
                                  .unlessEmpty(5, &Summ::sample_rates, arrayOf(asUnsigned()))
                                  .unlessEmpty(6, &Summ::bit_depths, arrayOf(asUnsigned()))
                                  .unlessEmpty(7, &Summ::channel_counts, arrayOf(asUnsigned()))
                                  .always(8, &Summ::total_frames, asUnsigned())
                                  .unlessEmpty(12, &Summ::thumbnail, ValueCodec<Bytes>{readThumbnail, encodeBytes})
                                  .always(13, &Summ::smpl_bytes, asUnsigned())
                                  .always(14, &Summ::peak_bytes, asUnsigned())
                                  .codec();
    return codec;
}

// The map groups equal ids and yields them in ascending order. Samples without the field share bin
// 0 with samples that state id 0. For example, ids 2, unset, 2 give the bins {0,1} and {2,2}.
Histogram histogramOf(std::span<const SmplEntry> samples, SampleField field)
{
    std::map<std::uint64_t, std::uint64_t> counts;
    for (const SmplEntry& sample : samples)
        ++counts[(sample.*field).value_or(0)];
    Histogram histogram;
    for (const auto& [id, count] : counts)
        histogram.push_back({id, count});
    return histogram;
}

// Unlike histogramOf, this skips samples that lack the field instead of counting them as 0. Rates
// 48000, unset, 44100, 48000 give 44100, 48000.
std::vector<std::uint64_t> distinctValuesOf(std::span<const SmplEntry> samples, SampleField field)
{
    std::set<std::uint64_t> values;
    for (const SmplEntry& sample : samples)
        if (sample.*field)
            values.insert(*(sample.*field));
    return {values.begin(), values.end()};
}

} // namespace

void Summ::tally(std::span<const SmplEntry> samples)
{
    // The thumbnail, the two byte totals and the extras are left as they were, so they may be set
    // before or after this call.
    present = true;
    sample_count = samples.size();
    band_histogram = histogramOf(samples, &SmplEntry::dynamics_band);
    articulation_histogram = histogramOf(samples, &SmplEntry::articulation_id);
    layer_histogram = histogramOf(samples, &SmplEntry::layer_id);
    sample_rates = distinctValuesOf(samples, &SmplEntry::rate);
    bit_depths = distinctValuesOf(samples, &SmplEntry::bits);
    channel_counts = distinctValuesOf(samples, &SmplEntry::channels);
    // Starts from zero so that a repeated tally does not add to the previous total.
    total_frames = 0;
    for (const SmplEntry& sample : samples)
        total_frames += sample.frames.value_or(0);
}

Result<Bytes> encodeSumm(const Summ& summary)
{
    if (!summary.thumbnail.empty() && summary.thumbnail.size() != thumbnailBytes)
        return failure(ErrorCode::ModelInvalid, "SUMM thumbnail must be exactly ", thumbnailBytes,
                       " bytes (128 int8 min/max pairs); got ", summary.thumbnail.size());
    return asSummary().encode(summary);
}

Result<Summ> decodeSumm(ByteSpan payload)
{
    BT6_TRY_VALUE(summary, decode(payload, asSummary()));
    // The flag has no key in the codec, so it is set here once decoding has succeeded.
    summary.present = true;
    return summary;
}

// The row count must lie between 1 and maxMeasuredArticulations, or readMeasurementMarker will
// refuse the result.
Bytes encodeMeasurementMarker(std::uint32_t rowCount)
{
    return encodeArray(std::array<std::uint64_t, 2>{markerVersion, rowCount}, encodeUnsigned);
}

Result<std::optional<std::uint32_t>> readMeasurementMarker(const Summ& summary)
{
    // A missing marker is a success with an empty value, which callers must tell apart from the
    // failure given for a marker that is there but malformed.
    if (findExtra(summary.extras, measurementMarkerKey) == nullptr)
        return std::optional<std::uint32_t>{};
    const auto marker = decodeExtra(summary.extras, measurementMarkerKey, arrayOf(asUnsigned()));
    // The size test has to come before front and back, which are undefined on an empty vector. The
    // upper bound of 1024 also makes the narrowing cast below lossless. So [1,12] gives 12 rows,
    // while [1,0], [2,12] and [1,1025] fail.
    if (!marker || marker->size() != 2 || marker->front() != markerVersion || marker->back() < 1 ||
        marker->back() > maxMeasuredArticulations)
        return numberedFailure(malformedMarker);
    return std::optional{static_cast<std::uint32_t>(marker->back())};
}

} // namespace bt6::fmt
