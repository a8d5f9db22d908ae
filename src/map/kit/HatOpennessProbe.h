#pragma once

#include "core/Fn.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bt6 {
class OriginalAuditionCache;
namespace dsp {
struct ArticulationModel;
}
} // namespace bt6

namespace bt6::map {

/// Gives the openness, or -1, of the hi-hat hit that begins at each position. Called on a pool thread.
using HatProbe = fn::Fn<std::vector<float>(std::span<const std::int64_t> positions, const std::atomic<bool>& cancel)>;

/// The `HatProbe` that listens to the hi-hat's stem in the audition cache, with the whole decay to go by.
struct HatOpennessProbe {
    OriginalAuditionCache& cache;                        ///< must outlive the job
    std::shared_ptr<const dsp::ArticulationModel> model; ///< as `dsp::HitAnalyzer::model`
    float hatThreshold = 0.15f;
    float sampleRate = 44100.0f;
    int decimation = 1;

    std::vector<float> operator()(std::span<const std::int64_t> positions, const std::atomic<bool>& cancel) const;
};

} // namespace bt6::map
