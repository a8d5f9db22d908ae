/*
 * Checks how a drum set becomes a playable instrument and how its audio is read back. `load`
 * writes a set draft to disk and opens it, handing back the instrument together with the error,
 * code and notes, while `drums::makeInstrument` supplies an instrument without them. `play` joins
 * the head held in memory to the resampled rest, so a test can compare one continuous signal.
 * Further tests feed audio from memory or from a synthetic reader, and look at the overview, mixed
 * rates, detector snapshots and the guessed drum type.
 */
#include "drums/Sets.h"
#include "dsp/detect/TriggerDetector.h"
#include "dsp/resample/Resampler.h"
#include "format/Qub6SampleSource.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/readers/ResidentAudioSource.h"
#include "support/AllocationGuard.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <bit>
#include <cstdlib>

namespace bt6::test {
namespace {

using namespace fmt;
using testing::ElementsAre;
using Code = Instrument::LoadCode;

// The file's name matters: a set whose own drum type is not recognised takes its type from the
// path, here Tom. The draft has to be one that opens as a file, since only the failures of
// `fromQub6` are returned.
Instrument::LoadResult load(const SetDraft& set, int rate = 44100)
{
    const std::string path = drums::writeSet(scratchPath("Floor Tom.qub"), set);
    return Instrument::fromQub6(*Qub6File::open(path), path, rate);
}

/// Continues the head as the streamer does, and reads both as a voice does.
Signal play(const Instrument& instrument, std::uint32_t sample)
{
    const stream::SampleSource& heads = instrument.heads;
    const auto& info = heads.headInfo[sample];
    Signal ring;
    if (!info.isWhole()) {
        // One resampler, primed with the stored tail of the head, converts everything after it.
        // The filter thus carries on across the join instead of starting from silence, which would
        // be heard as a seam.
        dsp::Resampler resampler(heads.nativeRate, heads.targetRate, heads.taps);
        resampler.prime(heads.tails[sample][0]);
        resampler.process(stream::readFrames(*heads.reader, sample, info.headFrames, info.frames).channels[0], ring);
        resampler.flush(ring);
    }
    // The mask is a power of two less one, so each index below the ring's size maps to itself:
    // 3000 frames give the mask 4095. A sample held whole leaves the ring empty, with mask 0 and
    // no frames to offer.
    const stream::Continuation rest{ring.data(), std::bit_ceil(ring.size()) - 1, ring.size()};

    // The 1000 spare frames keep the last window inside the buffer, when `done` has reached
    // `framesOut` and the final read returns 0. The size is fixed before the guard begins, so the
    // loop itself has nothing to allocate.
    Signal played(info.framesOut + 1000);
    std::size_t done = 0;
    {
        const AllocationGuard guard;
        while (const auto frames = heads.readHead(sample, 0, done, std::span(played).subspan(done, 1000), &rest))
            done += frames;
    }
    played.resize(done);
    return played;
}

std::shared_ptr<MemorySampleSource> inMemory(const Signal& signal)
{
    // A set of one sample, whose payload is stored in one piece, so the single blob serves the
    // whole of it.
    SetDraft set = drums::makeSetOf({signal});
    const PayloadBlob whole = *storeWholeAndRaw(set.model.samples[0], lib::WavData::fromFloat(signal, 1, 44100));
    return *MemorySampleSource::create(set.model, std::make_shared<std::vector<PayloadBlob>>(1, whole));
}

TEST(Instrument, PlaysAtAnyRateWithoutASeamBetweenHeadAndTail)
{
    const SetDraft set = drums::makeSetOf({sine(44100, 1000.0, 44100.0, 0.5f)});
    for (const int rate : {22050, 44100, 48000, 96000}) {
        const auto instrument = drums::makeInstrument(set, rate);
        // A quarter of a second, give or take 50 ms: at 48000 that is 12000 ± 2400 frames. The
        // sample lasts a full second, so `play` must cross from the head into the continuation.
        EXPECT_NEAR(instrument->heads.headInfo[0].headFramesOut, rate / 4, rate / 20) << "holds only the head";
        const Signal played = play(*instrument, 0), expected = sine(rate, 1000.0, rate, 0.5f);
        ASSERT_EQ(played.size(), expected.size());
        float worst = 0.0f;
        // The first and last 300 frames are left out, because there the resampling filter reaches
        // past the signal's abrupt ends and cannot match an ideal sine.
        for (int i = 300; i < rate - 300; ++i)
            worst = std::max(worst, std::abs(played[i] - expected[i]));
        EXPECT_LT(worst, 1e-4f) << rate;
        // The RMS of a sine is its amplitude divided by the square root of two, here about 0.354,
        // whatever the rate.
        EXPECT_NEAR(instrument->onsetRms[0], 0.5 / std::sqrt(2.0), 0.002);
        EXPECT_EQ(instrument->streamSource->cachedHeadBytes(), 0u);
    }
}

TEST(Instrument, AVoiceGetsOnlyWhatItsRingHolds)
{
    const auto instrument = drums::makeInstrument(drums::makeSetOf({Signal(20000, 0.5f)}));
    const std::uint64_t headEnd = instrument->heads.headInfo[0].headFramesOut;
    // The values are the frame numbers they stand for. Six frames have gone into a ring of four,
    // so 4 and 5 have overwritten 0 and 1, and frame n sits at index n & 3.
    const float ring[]{4, 5, 2, 3};
    const stream::Continuation rest{ring, 3, 6};
    Signal out(6, -1.0f);
    // Without a continuation the read stops at the head's end, though six frames were asked for.
    EXPECT_EQ(instrument->heads.readHead(0, 0, headEnd - 2, out), 2u);
    // Two frames past the head is frame 2 of the ring, and six were written, so 2, 3, 4 and 5 are
    // delivered in order across the wrap. The last two places keep their -1, which shows that
    // nothing is written beyond the count returned.
    EXPECT_EQ(instrument->heads.readHead(0, 0, headEnd + 2, out, &rest), 4u);
    EXPECT_THAT(out, ElementsAre(2, 3, 4, 5, -1, -1));
}

TEST(Instrument, PlacesSamplesInCellsAndLinksTheirRooms)
{
    // Direct and room recordings alternate: odd uids are direct and the next even one is its room.
    // Each articulation has two bands of two takes, so uids 1 to 8 belong to the first and 9 to 16
    // to the second.
    SetDraft set = drums::makeSet(
        {.withRoom = true, .articulations = {{"Tip", {drums::Drum::HiHat}}, {"Pedal", {drums::Drum::HiHat}}}});
    set.model.mtad.drum_type = "gong";
    // Index 2 is uid 3. Muting takes it out of its cell, which then holds only uid 1, but it keeps
    // its place of band 1, articulation 1.
    set.model.samples[2].muted = true;
    // Uid 5 has no partner in room 1, uid 6 in room 2 and an unknown one in room 3. The bad link
    // costs a note, not the load.
    set.model.samples[4].setRoomPartners({0, 6, 77});
    // Articulation 17 does not exist, so uid 9 gets articulation 0 in its place and appears in no
    // cell, leaving uid 11 alone in the pedal's soft cell.
    set.model.samples[8].articulation_id = 17;
    const auto [instrument, error, notes, code] = load(set);

    EXPECT_THAT(instrument->layers.cell(1, 1), ElementsAre(1));
    EXPECT_THAT(instrument->layers.cell(2, 1), ElementsAre(5, 7));
    EXPECT_THAT(instrument->layers.cell(1, 2), ElementsAre(11));
    EXPECT_EQ(instrument->places[2], (SamplePlace{1, 1}));
    EXPECT_EQ(instrument->places[8], (SamplePlace{1, 0}));
    // Bit 1 stands for the second articulation, "Pedal".
    EXPECT_EQ(instrument->layers.pedalMask, 0b10);
    EXPECT_EQ(instrument->roomLinks.linked(1, 1), 2);
    EXPECT_EQ(instrument->roomLinks.linked(5, 2), 6);
    EXPECT_EQ(instrument->roomGains[0], 0.5f);
    EXPECT_EQ(instrument->drumType, lib::DrumType::Tom) << "from the file's name";
    EXPECT_THAT(notes, ElementsAre("sample 5 room 3 link uid 77 unknown: dropped"));
}

TEST(Instrument, RefusesSetsWhoseBandsAreUnusable)
{
    using Bands = std::vector<DynamicsEntry>;
    // Each row damages a sound two-band set and gives the numeric load code and the exact message.
    // Swapping the bands is no fault, since their numbers count and not their order, while a
    // repeated number and one out of range are refused alike.
    const std::tuple<void (*)(Bands&), int, const char*> cases[]{
        {[](Bands& bands) { std::swap(bands[0], bands[1]); }, 0, ""},
        {[](Bands& bands) { bands.clear(); }, 3, "qub 6 file carries no dynamics bands"},
        {[](Bands& bands) { bands[1].band = 1; }, 4, "dynamics bands are not 1..2 (band 1)"},
        {[](Bands& bands) { bands[1].band = 3; }, 4, "dynamics bands are not 1..2 (band 3)"},
        {[](Bands& bands) { bands[0].extras.clear(); }, 5,
         "dynamics band 1 carries no group_impulse (dynamics key 5 — the Qub6Import contract)"},
    };
    for (const auto& [change, code, message] : cases) {
        SetDraft set = drums::makeSetOf({noise(100), noise(100)});
        change(set.model.mtad.dynamics);
        const auto result = load(set);
        EXPECT_EQ(static_cast<int>(result.code), code);
        EXPECT_EQ(result.error, message);
    }
}

TEST(Instrument, FailsToLoadWhenAHeadCannotBeRead)
{
    // Not split at 250 ms, so the head reaches into a tail, which opening the set does not verify.
    SetDraft set = drums::makeSetOf({noise(100)});
    ASSERT_TRUE(set.addSample({}, lib::WavData::fromFloat(noise(30000), 1, 44100, 16), {.headMs = 10}));
    set.summarise();
    // The first 2000 bytes stay intact and the rest is zeroed, so the damage shows only when the
    // 250 ms head is decoded past the 10 ms split. The message counts samples from 0, hence 1 for
    // the second.
    std::fill(set.blobs.back().bytes.begin() + 2000, set.blobs.back().bytes.end(), 0);
    const auto result = load(set);
    EXPECT_EQ(result.code, Code::HeadsIncomplete);
    EXPECT_THAT(result.error, testing::StartsWith("load stopped at sample 1 of 2: "));
}

TEST(Instrument, PlaysAndMeasuresOnlyThePlaybackRegion)
{
    Signal signal = noise(40000, 1, 0.2f);
    // The loudest frame lies before the region and must not count. The -0.6 lies inside it, so it
    // sets the peak, as an absolute value.
    signal[50] = 0.9f;
    signal[15100] = -0.6f;
    SetDraft set = drums::makeSetOf({signal});
    set.model.samples[0].playback_start = 100;
    set.model.samples[0].playback_end = 30100;
    const auto instrument = drums::makeInstrument(set);
    instrument->computeOverview();

    EXPECT_EQ(play(*instrument, 0), Signal(signal.begin() + 100, signal.begin() + 30100));
    EXPECT_EQ(instrument->peaks[0], 0.6f);
    // Bins divide the region and not the file: frame 15100 is 15000 into a region of 30000, and
    // 15000 * 220 / 30000 = 110.
    EXPECT_EQ(instrument->overviewBins[110], 0.6f);
    EXPECT_LE(instrument->overviewBins[109], 0.2f);
}

/// One sample, of a given length and channel count, that reads as a single spike of 1.5.
class SpikeReader : public stream::TailReader {
public:
    SpikeReader(std::uint64_t length, std::uint32_t channelCount, std::uint64_t spikeAt)
        : frames(length), channels(channelCount), spike(spikeAt)
    {}

    // Follows the reader's contract at the edges: an unknown sample or a start at or past the end
    // is OutOfRange, and a request that runs over the end is shortened, with the shorter count
    // reported.
    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override
    {
        if (sample != 0 || first >= frames)
            return {Status::OutOfRange};
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, frames - first));
        // Fills no more channels than both sides have, so a caller's surplus channels are left as
        // they were.
        for (float* channel : destination.first(std::min<std::size_t>(destination.size(), channels)))
            for (std::uint32_t i = 0; i < count; ++i)
                channel[i] = first + i == spike ? 1.5f : 0.0f;
        return {Status::Delivered, count};
    }

    std::uint64_t numFrames(std::uint32_t sample) const override { return sample == 0 ? frames : 0; }
    std::uint32_t numChannels(std::uint32_t sample) const override { return sample == 0 ? channels : 0; }

private:
    std::uint64_t frames;
    std::uint32_t channels;
    std::uint64_t spike;
};

TEST(Instrument, OutlinesItsLoudestSampleWhenThereIsAudioToRead)
{
    struct Case {
        std::uint32_t channels;
        std::vector<float> peaks;
        std::size_t bins;
    };
    // A known peak, no peaks at all, and a reader without channels. Missing peaks do not prevent
    // an overview, but a sample with no channels leaves the bins empty.
    for (const auto& [channels, peaks, bins] : {Case{1, {0.5f}, 220}, Case{2, {}, 220}, Case{0, {0.5f}, 0}}) {
        // The instrument refers to the reader through a plain pointer, so the reader is declared
        // first and destroyed last.
        SpikeReader reader(100, channels, 50);
        Instrument instrument;
        instrument.sampleCount = 1;
        instrument.peaks = peaks;
        instrument.heads = stream::SampleSource(&reader, 44100, 44100);
        instrument.computeOverview();

        ASSERT_EQ(instrument.overviewBins.size(), bins) << channels;
        if (bins == 0)
            continue;
        // Frame 50 of 100 falls into bin 110, and its 1.5 is limited to 1. With more bins than
        // frames, the spike still marks a single bin, so the other 219 stay zero.
        EXPECT_EQ(instrument.overviewBins[50 * 220 / 100], 1.0f) << "counted as full scale";
        EXPECT_EQ(std::ranges::count(instrument.overviewBins, 0.0f), 219);
    }
}

TEST(Instrument, BringsMixedRatesToTheMostCommonOne)
{
    SetDraft set = drums::makeSetOf({sine(4410, 500.0, 44100.0, 0.5f)});
    ASSERT_TRUE(set.addSample({}, lib::WavData::fromFloat(noise(20000), 1, 48000)));
    set.summarise();
    // Given in frames of the sample's own rate: 2205 at 44100 is 50 ms, which becomes 2400 frames
    // at 48000. The region has to be converted with the audio.
    set.model.samples[0].playback_end = 2205;
    const auto instrument = load(set, 48000).instrument;

    ASSERT_TRUE(instrument && instrument->residentSource);
    EXPECT_EQ(instrument->heads.nativeRate, 48000);
    EXPECT_EQ(play(*instrument, 0).size(), 2400u);
    // The tone is still at 500 Hz with its old level, so the sample was resampled and not just
    // relabelled. The sample already at 48000 comes back unchanged.
    EXPECT_NEAR(amplitudeAt(play(*instrument, 0), 500.0, 48000.0), 0.5, 0.005);
    EXPECT_EQ(stream::readWholeSample(instrument->heads.reader, 1, 2, 99999)[0], noise(20000)) << "decoded again";
}

TEST(ResidentAudio, StaysInMemoryOnlyWhileItIsRetained)
{
    int loads = 0;
    bool gone = false;
    // The source starts with its audio in memory and calls the loader only when it has to fetch it
    // again. The counter and the flag are captured by reference, so they are declared before it.
    const auto source =
        std::make_shared<ResidentAudioSource>(inMemory(noise(500)), [&]() -> ResidentAudioSource::Loaded {
            ++loads;
            if (gone)
                return Error{ErrorCode::ReadIo, "moved"};
            return inMemory(noise(500));
        });
    const auto loadsAfterTwoReads = [&] {
        for (int i = 0; i < 2; ++i)
            stream::readFrames(*source, 0, 0, 500);
        // Hands back the count and resets it, so each expectation sees only the loads since the
        // last one.
        return std::exchange(loads, 0);
    };

    EXPECT_EQ(loadsAfterTwoReads(), 0);
    source->release();
    // Once released, nothing is kept between reads and each one loads anew. After `retain`, a
    // single load serves both.
    EXPECT_EQ(loadsAfterTwoReads(), 2);
    source->retain();
    EXPECT_EQ(loadsAfterTwoReads(), 1);
    source->release();

    // The source is released again by now, so building an instrument needs the loader, whose error
    // text ends up in the load error.
    gone = true;
    const auto result = Instrument::fromResidentSource(source, "set.qub", "hit.wav", 44100);
    EXPECT_EQ(result.error, "load stopped at sample 0 of 1: moved");
}

TEST(ResidentAudio, EqualHeadsAreSharedAndCanBeConvertedWithoutTheFile)
{
    const auto build = [](const Signal& signal, int rate) {
        // The loader is null, so whatever is played or converted must come from the audio already
        // in memory.
        return Instrument::fromResidentSource(std::make_shared<ResidentAudioSource>(inMemory(signal), nullptr),
                                              "set.qub", "hit.wav", rate)
            .instrument;
    };
    const Signal tone = sine(22050, 440.0, 44100.0, 0.5f);
    const auto first = build(tone, 48000);
    EXPECT_EQ(build(tone, 48000)->heads.headAudio, first->heads.headAudio);
    EXPECT_NE(build(noise(22050), 48000)->heads.headAudio, first->heads.headAudio);

    Instrument copy = *first;
    copy.heads = first->heads.withRate(96000);
    EXPECT_EQ(play(copy, 0).size(), 48000u);
    EXPECT_NEAR(amplitudeAt(play(copy, 0), 440.0, 96000.0), 0.5, 0.001);
    // The same half second opened from a set file has only its first 250 ms in the head. That is
    // not enough to convert from, so `withRate` returns a source without heads.
    EXPECT_EQ(drums::makeInstrument(drums::makeSetOf({tone}))->heads.withRate(96000).headCount(), 0u)
        << "partial heads";
}

TEST(Instrument, DetectorsLearnTheDirectSamplesAtAnyRate)
{
    SetDraft set = drums::makeSet({.bands = 1, .withRoom = true});
    set.model.mtad.layers[0].slot = 1; // the late room recordings become the direct ones
    set.model.mtad.layers[1].slot = 0;
    for (const int rate : {44100, 96000}) {
        detect::Al6 detector;
        // Of the four samples only the two now in the direct slot are learned. Their attack lies
        // about 10 ms in, which is 441 frames at 44100 and 960 at 96000, and sample 0, now a room,
        // has no reference.
        EXPECT_EQ(drums::makeInstrument(set, rate)->reconfigureDetector(
                      detector, {.sampleRate = static_cast<float>(rate), .downsample = true}),
                  2);
        EXPECT_NEAR(detector.attackOffset(1), rate / 100, rate / 2000) << rate;
        EXPECT_EQ(detector.references()[0].length, 0);
    }
}

TEST(Instrument, RemembersTheLastFourDetectors)
{
    const auto instrument = drums::makeInstrument();
    const auto settings = [](int n) { return detect::DetectorSettings{.searchScale = static_cast<float>(n)}; };
    detect::Al6 detector;
    // Five settings go through a memory of four, so the first is forgotten.
    for (int n = 1; n <= 5; ++n)
        instrument->reconfigureDetector(detector, settings(n));
    EXPECT_FALSE(instrument->findDetectorSnapshot(settings(1)));
    // A copied instrument starts without the snapshots of the one it came from.
    EXPECT_FALSE(Instrument(*instrument).findDetectorSnapshot(settings(2)));

    instrument->heads = {}; // only a copy can know the samples now
    detector.setQuickAlign(true);
    // With the heads gone, the four references can only come from the snapshot of settings 2.
    // Restoring it must leave quick align as the detector's user set it.
    EXPECT_EQ(instrument->reconfigureDetector(detector, settings(2)), 4);
    EXPECT_GT(detector.references()[3].length, 0);
    EXPECT_EQ(detector.settings(), settings(2));
    EXPECT_TRUE(detector.quickAlign());
}

TEST(Instrument, TheTestsInstrumentsAreOnlyTheDrumTheirSetsName)
{
    // Set files found under such folders are guessed to be snares, and random folder or file names may spell one.
    EXPECT_EQ(lib::nameWords(homeFolder().parent_path().filename().string(), false),
              (std::vector<std::string>{"bt", "test"}));

    const auto snares = homeFolder().parent_path() / "Snares";
    std::filesystem::create_directories(snares);
    // Copied into a string before `setenv`, which may invalidate the pointer from `getenv`. TMPDIR
    // must be set at this point, and is put back below so that later tests do not write under
    // "Snares".
    const std::string privateTemp = std::getenv("TMPDIR");
    setenv("TMPDIR", snares.c_str(), 1);
    const auto unnamed = drums::makeInstrument(drums::makeSetOf({Signal(441, 0.5f)}));
    const auto kick = drums::makeInstrument({.drum = drums::Drum::Kick});
    setenv("TMPDIR", privateTemp.c_str(), 1);
    EXPECT_EQ(unnamed->drumType, lib::DrumType::Unknown);
    EXPECT_EQ(kick->drumType, lib::DrumType::Kick);
}

} // namespace
} // namespace bt6::test
