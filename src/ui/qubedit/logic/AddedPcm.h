#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace bt6::ui::qubedit::logic {

/// Audio that only memory holds: of a sample added in the editor, or one version of an edited sample's audio.
/// Made once and never changed, so any thread may read it through its shared pointer.
struct AddedPcm {
    std::vector<float> samples; ///< interleaved
    std::int32_t channels = 1;
    std::int32_t sampleRate = 44100;
};

using SharedPcm = std::shared_ptr<const AddedPcm>;

} // namespace bt6::ui::qubedit::logic
