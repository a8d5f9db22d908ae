#pragma once

#include "import/AutoTrim.h"
#include "ui/qubedit/logic/HitFinder.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace bt6::ui::qubedit::logic {

class QubEditViewModel;

/// The room channel and the articulation that added samples go to, by index.
struct SampleTarget {
    std::int32_t layer = 0;
    std::int32_t articulation = 0;
};

/// Turns recorded audio into samples of the open set: it cuts and fades the hits, brings them to the set's rate,
/// skips audio that the set holds already, names them, and hands each to the view model that owns it, which keeps
/// the audio in memory and adds the sample as one "Add sample" step. Message thread.
class SampleAdding {
public:
    explicit SampleAdding(QubEditViewModel& owner) noexcept : owner(owner) {}

    std::int32_t addSamplesFromAudio(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                                     const std::string& prefix, const std::optional<lib::trim::Thresholds>& trims,
                                     std::int64_t& lastHitEnd, std::int32_t* duplicates, SampleTarget target);
    std::int32_t addCapturedHits(std::span<const float> mono, std::int32_t sampleRate, const std::string& prefix,
                                 std::int64_t fromFrame, std::int64_t toFrame, std::int64_t& lastHitEnd,
                                 SampleTarget target);
    std::int32_t addFoundHits(std::span<const float> mono, std::int32_t sampleRate, std::span<const FoundHit> hits,
                              const std::string& prefix, std::int64_t fromFrame, std::int64_t toFrame,
                              std::int64_t& lastHitEnd, SampleTarget target);
    bool addSingleSample(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                         const std::string& name, const std::optional<lib::trim::Thresholds>& trims, bool* duplicate,
                         SampleTarget target);

    std::vector<float> cutClip(std::span<const float> audio, std::int32_t channels, std::int32_t sampleRate,
                               std::int64_t start, std::int64_t end, std::int32_t& clipRate) const;
    std::vector<float> resampleToSetRate(std::vector<float> values, std::int32_t channels,
                                         std::int32_t& sampleRate) const;
    std::int32_t commonSampleRate() const;
    std::int32_t nextNumberFor(const std::string& prefix) const;
    std::set<Digest128> liveSampleHashes() const;

private:
    QubEditViewModel& owner;
};

} // namespace bt6::ui::qubedit::logic
