/*
 * Describes a whole set by at most eight of its samples: the median of their features, and the
 * loudness, peak and overview of the loudest one. Current and legacy sets take the same path: each
 * sample gets a standing, `chooseSamples` picks from these, the start of each pick is decoded to
 * mono, and a `Summariser` collects the results. A sample that cannot be read becomes a note and
 * the rest go on; an error is returned only when the set itself cannot be opened or parsed.
 */
#include "library/measure/SetMeasurement.h"

#include "dsp/math/Levels.h"
#include "format/Failure.h"
#include "format/audio/PackedPcm.h"
#include "library/features/FeatureExtraction.h"
#include "library/features/Spectra.h"
#include "sources/legacy/LegacyPayload.h"
#include "sources/legacy/LegacyReader.h"

#include <cmath>

namespace bt6::lib {

using namespace fmt;

namespace {

/// A sample's dynamics band, or `noStanding` for one that does not stand for its set.
using Standing = std::uint64_t;
constexpr Standing noStanding = UINT64_MAX;

// With four bands, 0 and 5 have no standing. A set that declares no bands accepts any number.
Standing standingOf(bool isPlayed, std::uint64_t band, std::size_t bandCount)
{
    return isPlayed && (bandCount == 0 || (band >= 1 && band <= bandCount)) ? band : noStanding;
}

/// The first samples of the median band, or the first of all when none has a standing.
std::vector<std::size_t> chooseSamples(std::span<const Standing> standings)
{
    constexpr std::size_t mostSamples = 8;

    std::vector<Standing> bands(standings.begin(), standings.end());
    std::erase(bands, noStanding);
    std::ranges::sort(bands);
    // The median is taken over samples, not over distinct bands, and is the lower middle one: 1,
    // 2, 2, 5 gives 2. It is thus a band that really occurs.
    const Standing median = bands.empty() ? noStanding : bands[(bands.size() - 1) / 2];

    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < standings.size() && chosen.size() < mostSamples; ++i)
        if (standings[i] == median)
            chosen.push_back(i);
    return chosen;
}

class Summariser {
public:
    explicit Summariser(DrumType type) : band(kindBandFor(type)) {}

    // Asked before decoding, so that no more frames are read than the features use.
    std::size_t frameLimit(int rate) const { return framesToMeasure(band, rate); }

    void add(std::uint64_t id, Pa6 audio)
    {
        const FeatureVector measured = featuresOfHit(audio.samples, audio.sampleRate, band);
        // One value that is not finite would spoil the median, so such a sample is left out of the
        // features and of the choice of the loudest.
        if (!areFinite(measured))
            return skip(id, "nonfinite analysis input");
        features.push_back(measured);
        result.measuredIds.push_back(id);
        // The first sample is taken even when it is silent, so `loudest` is filled as soon as
        // there are features. On equal peaks the earlier sample stays.
        if (features.size() == 1 || dsp::peakAbs(audio.samples) > dsp::peakAbs(loudest.samples))
            loudest = std::move(audio);
    }

    void skip(std::uint64_t id, std::string_view reason)
    {
        result.notes.push_back("sample " + std::to_string(id) + ": " + std::string(reason));
    }

    // Moves the result out, so it is the last call on a summariser. If nothing was measured, the
    // result holds just the notes and its defaults.
    SetMeasurement finish() &&
    {
        if (!features.empty()) {
            result.measured = true;
            result.features = medianFeatures(features);
            describeLoudest(toAnalysisRate(loudest.samples, loudest.sampleRate));
        }
        return std::move(result);
    }

private:
    void describeLoudest(std::span<const float> audio)
    {
        constexpr double loudnessOffsetDb = -0.691;
        const float peak = dsp::peakAbs(audio);
        const double meanSquare = dsp::sumOfSquares(audio) / static_cast<double>(audio.size());
        // The floor keeps both logarithms finite for silence.
        result.loudness = 10.0 * std::log10(meanSquare + featureFloor) + loudnessOffsetDb;
        result.peakDb = 20.0 * std::log10(peak + featureFloor);

        result.hasOverview = peak > 0.0f;
        // The peak maps to 127: with a peak of 0.5, the value -0.25 becomes -63.5 and rounds to
        // -64. Silence would divide by zero, so it gets no points below.
        const auto scaled = [peak](float value) { return static_cast<std::int8_t>(std::lround(value * 127.0f / peak)); };
        const std::size_t points = result.hasOverview ? result.overview.size() : 0;
        for (std::size_t i = 0; i < points; ++i) {
            // Computing both edges from the index spreads the remainder: 10 values over 4 points
            // start at 0, 2, 5 and 7. With fewer values than points, `start + 1` keeps each
            // stretch from being empty, and neighbouring points share a value.
            const std::size_t start = i * audio.size() / points;
            const std::size_t end = std::max(start + 1, (i + 1) * audio.size() / points);
            const auto [low, high] = std::ranges::minmax(audio.subspan(start, end - start));
            // Including zero makes each point reach the centre line, even where the audio stays on
            // one side of it.
            result.overview[i] = {scaled(std::min(low, 0.0f)), scaled(std::max(high, 0.0f))};
        }
    }

    KindBand band;
    std::vector<FeatureVector> features;
    Pa6 loudest;
    SetMeasurement result;
};

struct PayloadStart {
    std::vector<float> mono;
    std::pair<int, int> bitsAndChannels;
};

Result<PayloadStart> readStart(const Qub6File& file, ChunkType type, std::uint64_t uid, std::uint64_t frameLimit,
                               ReadTally& tally)
{
    BT6_TRY_VALUE(payload, OpenPayload::open(file, type, uid, tally));
    const PayloadHead& head = payload.head();
    // `OpenPayload::read` fails when it gets fewer frames than it was asked for, so the request
    // stops at the payload's length.
    BT6_TRY_VALUE(pcm, payload.read(0, static_cast<std::uint32_t>(std::min(frameLimit, head.frames))));
    return PayloadStart{decodeToMono(pcm, head.bits, head.channels), {head.bits, head.channels}};
}

void measureSample(const Qub6File& file, const SmplEntry& sample, Summariser& summariser, ReadTally& tally)
{
    // The rate is capped while still 64 bits wide, before the cast could cut it.
    const auto rate = static_cast<int>(std::min<std::uint64_t>(sample.rate.value_or(analysisRate), maxPayloadSampleRate));
    const std::size_t limit = summariser.frameLimit(rate);
    auto head = readStart(file, ChunkType::AUDI, sample.audi_uid, limit, tally);
    if (!head)
        return summariser.skip(sample.uid, "AUDI payload unreadable — skipped");

    std::vector<float>& mono = head->mono;
    // The tail is read only if the head ends before the limit, and only for the frames still
    // lacking. One that fails or has another format is left out, and the head is measured alone.
    if (sample.audt_uid && mono.size() < limit) {
        const auto tail = readStart(file, ChunkType::AUDT, *sample.audt_uid, limit - mono.size(), tally);
        if (tail && tail->bitsAndChannels == head->bitsAndChannels)
            mono.insert(mono.end(), tail->mono.begin(), tail->mono.end());
    }
    if (mono.empty())
        return summariser.skip(sample.uid, "empty decode — skipped");
    summariser.add(sample.uid, {std::move(mono), rate});
}

/// A coded sample can only be read whole. The error's message is the note for the user.
Result<Bytes> readLegacyStart(const fs::ReadDescriptor& file, const LegacyQub& set, std::size_t index,
                              std::uint64_t frameLimit, ReadTally& tally)
{
    const LegacySample& sample = set.samples[index];
    const std::uint64_t wanted = frameLimit * sample.frameBytes();
    const bool isCoded = sample.codec == LegacyCodec::Flac;
    // An offset beyond the end of the file gives zero here instead of wrapping.
    const std::uint64_t inFile = set.fileSize - std::min(sample.payloadOffset, set.fileSize);

    // A raw sample that wants 40000 bytes of a 100000-byte payload reads 30000 if the file ends
    // there. A coded one ignores `wanted`.
    Bytes stored(std::min({isCoded ? sample.payloadBytes : wanted, sample.payloadBytes, inFile}));
    if (!file.preadAll(stored, sample.payloadOffset))
        return failure(ErrorCode::ReadIo, "payload read failed — skipped");
    tally.bytes += stored.size();
    ++tally.reads;
    if (!isCoded)
        return stored;

    auto [pcm, error] = legacyBlobDecoder()({stored, sample.bits, sample.channels(), sample.sampleRate, sample.length,
                                             sample.storedCrc, static_cast<int>(index + 1)});
    if (!error.empty())
        return failure(ErrorCode::FlacError, error);
    // The decoder returns the whole sample, so it is cut here to the length that a raw one would
    // have.
    pcm.resize(std::min<std::uint64_t>(pcm.size(), wanted));
    return pcm;
}

} // namespace

Result<SetMeasurement> measureSetFile(const std::string& path, DrumType type, ReadTally& tally)
{
    BT6_TRY_VALUE(file, Qub6File::open(path));
    return measureQub6Set(file, type, tally);
}

SetMeasurement measureQub6Set(const Qub6File& file, DrumType type, ReadTally& tally)
{
    const Qub6Model& model = file.model();
    std::vector<Standing> standings;
    for (const SmplEntry& sample : model.samples) {
        const bool isRoom = std::ranges::any_of(
            model.mtad.layers, [&](const LayerEntry& layer) { return layer.id == sample.layer_id && isRoomLayer(layer); });
        // A sample without a band counts as band 0, which has no standing once the set declares
        // bands.
        standings.push_back(standingOf(!isRoom && !sample.muted.value_or(false), sample.dynamics_band.value_or(0),
                                       model.mtad.dynamics.size()));
    }

    Summariser summariser(type);
    for (const std::size_t index : chooseSamples(standings))
        measureSample(file, model.samples[index], summariser, tally);
    return std::move(summariser).finish();
}

Result<SetMeasurement> measureLegacySet(const std::string& path, DrumType type, ReadTally& tally)
{
    const LegacyReadResult read = readLegacyQub(path);
    if (!read.qub)
        return failure(ErrorCode::ModelInvalid, read.error);
    // The parsed set gives just offsets and formats; the audio is read through this second opening
    // of the file.
    const fs::ReadDescriptor file = fs::openReadDescriptor(path);
    if (!file)
        return failure(ErrorCode::ReadIo, "cannot open '", path, "'");

    const LegacyQub& set = *read.qub;
    std::vector<Standing> standings;
    for (const LegacySample& sample : set.samples)
        standings.push_back(standingOf(!sample.excluded && sample.roomSlot == 0,
                                       static_cast<std::uint64_t>(std::max(sample.dynamicPart, 0)),
                                       set.dynamicLevels.size()));

    Summariser summariser(type);
    for (const std::size_t index : chooseSamples(standings)) {
        const LegacySample& sample = set.samples[index];
        // A rate below 1 cannot be used for a frame limit, so the analysis rate stands in.
        const int rate = sample.sampleRate < 1 ? analysisRate : sample.sampleRate;
        const auto pcm = readLegacyStart(file, set, index, summariser.frameLimit(rate), tally);
        // Legacy samples are known by their position, counted from 1, in notes and measured ids
        // alike.
        if (!pcm)
            summariser.skip(index + 1, pcm.error().message);
        else if (auto mono = decodeToMono(*pcm, sample.bits, sample.channels()); !mono.empty())
            summariser.add(index + 1, {std::move(mono), rate});
    }
    return std::move(summariser).finish();
}

} // namespace bt6::lib
