/*
 * Times two jobs on large sample sets: opening one in the editor and indexing it, and saving one
 * after a band boundary has moved. Each benchmark writes its set to a scratch path through a
 * function-local static, so the file is built once, before the timed loop. Each pass then makes a
 * fresh view model and opens the file again, which puts the cost of opening inside both timings.
 * All samples of a set share one encoded payload, so building even the 200 MiB set encodes audio
 * only once.
 */
#include "FigureTable.h"
#include "format/Qub6Writer.h"
#include "format/audio/PayloadCodec.h"
#include "import/AttackAnalysis.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace bt6;
using namespace bt6::fmt;
using test::valueOf;
namespace logic = bt6::ui::qubedit::logic;

constexpr std::uint64_t editedSetSamples = 2000;
constexpr std::uint64_t bigSetSamples = 100;
constexpr std::uint32_t bigSampleFrames = 1 << 20; ///< 2 MiB of 16-bit mono each, 200 MiB in all

/// Raw 16-bit mono noise that fades out.
Bytes fadingNoise(std::size_t frames, std::uint32_t seed)
{
    const test::Signal noise = test::noise(frames, seed);
    Bytes packed(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The level falls from 1 at the first frame to about e^-6 at the last. A noise value of
        // 1.0 becomes 30000 at the start, about 1494 halfway and about 75 at the end. The factor
        // 30000 leaves headroom below the 16-bit limit of 32767.
        const double level = std::exp(-6.0 * static_cast<double>(i) / static_cast<double>(frames));
        const auto value = static_cast<std::int16_t>(std::lround(noise[i] * level * 30000.0));
        // The low byte goes first: -2 is 0xFFFE and is stored as FE, FF.
        packed[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        packed[2 * i + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    return packed;
}

/// A set of `count` samples of `frames` frames over four bands and two articulations, every sample with its
/// stored attack analysis, so that opening it needs no measuring.
std::string writeSet(const std::string& name, std::uint64_t count, std::uint32_t frames)
{
    Qub6Model model;
    model.mtad.layers = {{.id = 1, .name = "Direct", .slot = 0}};
    model.mtad.articulations = {{.id = 1, .name = "CENTER"}, {.id = 2, .name = "RIM"}};
    // Four equal bands cover 0 to 1, each with its impulse in the middle: band 2 runs from 0.25 to
    // 0.5 and gets 0.375.
    for (std::uint64_t band = 1; band <= 4; ++band) {
        model.mtad.dynamics.push_back({.band = band, .lower = (band - 1) / 4.0, .upper = band / 4.0});
        model.mtad.dynamics.back().setGroupImpulse((band - 0.5) / 4.0);
    }
    const Bytes pcm = fadingNoise(frames, 7);
    const Bytes payload = valueOf(encodePayload(pcm, {Codec::RawPcm, 16, 1, 44100}));
    std::vector<PayloadRef> refs;
    for (std::uint64_t uid = 1; uid <= count; ++uid) {
        // Articulation and band both follow the uid, so odd uids get articulation 2 in bands 2 and
        // 4, and even uids articulation 1 in bands 1 and 3. Uid 1 lands in band 2, uid 4 in band
        // 1. With 2,000 samples each band holds 500.
        SmplEntry entry{.uid = uid,
                        .name = "Hit " + std::to_string(uid),
                        .layer_id = 1,
                        .articulation_id = 1 + uid % 2,
                        .dynamics_band = 1 + uid % 4,
                        .rate = 44100,
                        .bits = 16,
                        .channels = 1,
                        .frames = frames,
                        .peak = 0.9,
                        .audi_uid = uid,
                        .plain_hash = blake2b128(pcm)};
        // Levels step from -1 down to -37 and repeat after 37 samples, so neighbours in a band
        // differ in level. The key must be written before the entry is moved into the model.
        lib::writeAnalysisKey(entry, {.measured = true,
                                      .hasLevel = true,
                                      .level = -1.0 - static_cast<double>(uid % 37),
                                      .position = 0});
        model.samples.push_back(std::move(entry));
        refs.push_back({uid, ChunkType::AUDI});
    }
    // One above the highest uid in use, so that a new sample cannot collide with these.
    model.mtad.next_uid = count + 1;
    model.summ.tally(model.samples);
    const std::string path = test::scratchPath(name);
    // The callback ignores the index it gets and returns a view of the same payload for each
    // reference. The payload must therefore outlive the write, which it does as a local of this
    // function.
    valueOf(writeQub6File(path, model, refs, [&](std::size_t, Bytes&) -> Result<ByteSpan> { return ByteSpan{payload}; }));
    return path;
}

/// Opening a large set in the editor and building its band indexes, sort suggestions and room groups.
void openEditedSet(benchmark::State& state)
{
    // At 2,000 frames a sample holds only 4,000 bytes of audio, so the number of samples weighs
    // more here than their length.
    static const std::string path = writeSet("edited.qub", editedSetSamples, 2000);
    for (auto _ : state) {
        logic::QubEditViewModel view;
        if (!view.openFile(path, logic::standardReadLimits()))
            state.SkipWithError(view.openError.message.c_str());
        view.model.refreshIndex();
        state.counters["suggestions"] = static_cast<double>(view.model.sortSuggestions.size());
    }
}

/// A boundary moved in a 200 MiB set: the save copies every chunk as it is, then measures the set.
void saveMovedBoundary(benchmark::State& state)
{
    static const std::string path = writeSet("big.qub", bigSetSamples, bigSampleFrames);
    for (auto _ : state) {
        logic::QubEditViewModel view;
        if (!view.openFile(path, logic::standardReadLimits()))
            state.SkipWithError(view.openError.message.c_str());
        // The drag state is filled in by hand: the boundary's index, then a working copy of all
        // boundaries with that one changed, then the commit.
        view.model.boundaryDrag.boundary = 0;
        view.model.boundaryDrag.working = view.model.boundaries;
        // The boundary moves by one step in either case, so there is a real change to commit. A
        // boundary at 25 goes to 24, one at 20 goes to 21.
        view.model.boundaryDrag.working[0] += view.model.boundaries[0] > 20 ? -1 : 1;
        view.model.commitBoundaryDrag();
        const auto saved = view.save("", "");
        if (!saved)
            state.SkipWithError(saved.error().message.c_str());
    }
    state.counters["setMiB"] = static_cast<double>(bigSetSamples * bigSampleFrames * 2) / mebibyte;
}

BENCHMARK(openEditedSet)->Unit(benchmark::kMillisecond);
// Three passes are enough for a job that opens and saves 200 MiB each time, and keep the run
// short.
BENCHMARK(saveMovedBoundary)->Unit(benchmark::kMillisecond)->Iterations(3);

using bt6::bench::Aim;
using bt6::bench::wallMs;
BT6_FIGURE({"2,000-sample set, open in the editor and index", "openEditedSet", wallMs, Aim::Below, 300.0, "ms"});
BT6_FIGURE({"200 MiB set, save a moved boundary (chunks copied, not encoded)", "saveMovedBoundary", wallMs, Aim::None,
            0.0, "ms"});

} // namespace
