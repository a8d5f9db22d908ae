/*
 * Serves signals in memory through the stream reader interface. The constructor stores the signals
 * first and then hands this object to the instrument's sample source as the reader, so the object
 * must stay alive and in place while the instrument is used. Lowering unreadableFrom makes reads
 * that start at or after that frame fail.
 */
#pragma once

#include "format/audio/TailReader.h"
#include "sources/instrument/Instrument.h"
#include "support/Signals.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace bt6::test {

/// An instrument made straight from signals, each sample a list of channels, that is also its own reader.
struct SignalInstrument : stream::TailReader {
    static constexpr std::uint64_t wholeSample = std::numeric_limits<std::uint64_t>::max();

    explicit SignalInstrument(std::vector<std::vector<Signal>> audio, std::uint64_t headFrames = wholeSample,
                              int nativeRate = 44100)
        : samples(std::move(audio))
    {
        instrument.sampleCount = static_cast<int>(samples.size());
        instrument.heads = stream::SampleSource(this, nativeRate, 44100, {}, headFrames);
    }

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override
    {
        // Also catches an unknown sample number, which has 0 frames, before samples is indexed.
        if (first >= numFrames(sample))
            return {Status::OutOfRange};
        if (first >= unreadableFrom)
            return {Status::Failed};
        // Shortened at the end of the sample: 20 frames asked from frame 90 of 100 give 10.
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, numFrames(sample) - first));
        for (std::size_t channel = 0; channel < std::min(destination.size(), samples[sample].size()); ++channel)
            std::copy_n(&samples[sample][channel][first], count, destination[channel]);
        return {Status::Delivered, count};
    }

    std::uint64_t numFrames(std::uint32_t sample) const override
    {
        // The first channel speaks for the whole sample, so each sample needs one, and its other
        // channels must be no shorter.
        return sample < samples.size() ? samples[sample][0].size() : 0;
    }

    std::uint32_t numChannels(std::uint32_t sample) const override
    {
        return sample < samples.size() ? static_cast<std::uint32_t>(samples[sample].size()) : 0;
    }

    std::vector<std::vector<Signal>> samples;
    std::atomic<std::uint64_t> unreadableFrom = wholeSample;
    Instrument instrument;
};

} // namespace bt6::test
