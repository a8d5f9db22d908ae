/*
 * Frames every load: the constructor creates the instrument that the derived loaders fill,
 * buildHeads decodes and measures the start of each sample, and conclude turns the outcome into a
 * LoadResult. The audio source must be in the instrument before buildHeads runs, because the heads
 * are read through activeSource().
 */
#include "sources/instrument/InstrumentLoad.h"

#include "dsp/resample/Decimator.h"

namespace bt6::sources {

InstrumentLoad::InstrumentLoad(const std::string& path, int sampleRate, std::size_t sampleCount,
                               std::vector<std::string> warnings)
    : instrument(std::make_unique<Instrument>()), notes(std::move(warnings))
{
    instrument->path = path;
    instrument->rate = sampleRate;
    instrument->sampleCount = static_cast<int>(sampleCount);
}

InstrumentLoad::Refusal InstrumentLoad::mixedRatesAt(std::size_t sampleIndex)
{
    return {LoadCode::MixedRates,
            "mixed native sample rates in one qub are not supported (sample " + std::to_string(sampleIndex + 1) + ")"};
}

InstrumentLoad::Step InstrumentLoad::buildHeads(int nativeRate, std::uint64_t shortestHead,
                                                std::span<const std::uint64_t> headLengths,
                                                const std::function<std::string()>& explain)
{
    const int rate = instrument->rate;
    const auto decimation = static_cast<unsigned>(dsp::analysisDecimation(static_cast<float>(rate)));
    // The attack is counted in decimated frames, so the product is a length at the session's rate,
    // which headFramesFor converts to native frames.
    const std::uint64_t headFrames =
        stream::headFramesFor(shortestHead, stream::attackFrames * decimation, nativeRate, rate);
    instrument->heads = {instrument->activeSource().get(), nativeRate, rate, headLengths, headFrames};
    // Decoding reports no error itself: it stops at the first sample it cannot read or finds
    // empty, so a different count is the sign of failure.
    if (const std::size_t built = instrument->heads.headCount(); std::cmp_not_equal(built, instrument->sampleCount))
        return Refusal{LoadCode::HeadsIncomplete, "load stopped at sample " + std::to_string(built) + " of " +
                                                      std::to_string(instrument->sampleCount) + explain()};
    instrument->measureOnsets();
    return {};
}

Instrument::LoadResult InstrumentLoad::conclude(Step outcome)
{
    // The notes go out with a refusal too. Both paths move them away, so a load can conclude only
    // once.
    if (outcome)
        return {nullptr, std::move(outcome->message), std::move(notes), outcome->code};
    return {std::move(instrument), {}, std::move(notes), LoadCode::Loaded};
}

} // namespace bt6::sources
