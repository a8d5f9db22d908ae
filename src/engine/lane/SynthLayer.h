#pragma once

#include "core/FixedList.h"
#include "dsp/strip/LinearRamp.h"
#include "engine/StereoSpan.h"
#include "engine/hits/SynthLeadEvent.h"
#include "engine/voices/SynthVoice.h"

namespace bt6::engine {

/// A lane's drum synth under its samples, a little after each hit or ahead of it. Audio thread.
class SynthLayer {
public:
    void prepare(double rate, std::uint64_t seed) noexcept;
    /// `canLead` is false while the lane has no look-ahead to spare.
    void configure(const SynthParams& params, bool canLead) noexcept;
    void reset() noexcept;

    /// The frames by which the synth starts before its hit.
    int lead() const noexcept { return leadFrames; }
    bool isSoloed() const noexcept { return on && solo; }

    /// For a hit that a lead event is about to start, or has started already.
    bool hasLeadFor(SynthLeadKey key) const noexcept;

    /// Triggers the synth once for each hit, by its lead event if it has one, and mixes it into `samples`.
    /// `silent` says that `samples` came in as +0; returns whether they are still known to be.
    bool process(std::span<const HitRecord> hits, std::int64_t blockStart, StereoSpan samples,
                 bool silent = false) noexcept;

    /// Those of the coming segment.
    core::FixedList<SynthLeadEvent, 64> leadEvents;

private:
    void buildSynthTriggers(std::span<const HitRecord> hits, std::int64_t blockStart) noexcept;

    SynthVoice voice;
    double sampleRate = 44100.0;
    bool on = false;
    bool solo = false;
    int delayFrames = 0;
    int leadFrames = 0;
    dsp::LinearRamp sampleLevel;
    bool levelSnaps = true;
    core::FixedList<SynthLeadEvent, 64> started;
};

} // namespace bt6::engine
