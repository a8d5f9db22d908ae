#pragma once

#include "dsp/detect/TrackerRecords.h"

#include <cstdint>
#include <span>

namespace bt6::engine {

/// A hit as a drum model announces it. Playback and the track map judge it by the same rules.
struct ModelCandidate {
    /// Its window ends this many analysis samples after it.
    static constexpr int samplesAfterHit = 1024;

    std::int64_t position = 0;
    float probability = 0.0f;
    float threshold = 0.0f; ///< the probability at which the model itself accepts
    float aux = -1.0f;
    bool bleedChecked = false;

    /// From 0 at the model's own threshold to 65535 at certainty.
    std::uint16_t confidence() const noexcept;

    /// `detail`, 0..1, raises the threshold towards certainty. At 0 everything passes.
    bool passesDetail(float detail) const noexcept;
};

/// The model knows the time to within a frame of its own; the audio in the candidate's window says where exactly.
/// `scaled` and `searchRate` are those of `dsp::findOnsetPeak`; `onStem` where the window is cut from a separated
/// stem, searched by `dsp::findStemOnsetPeak`.
int findCandidateOnset(std::span<const float> window, float analysisRate, bool scaled, float searchRate,
                       bool onStem) noexcept;

/// Where a kit model's candidate begins, given the `onset` that `findCandidateOnset` found in its window. The window
/// is cut from the separated stem of the candidate's class, which may carry another drum's attack struck a few
/// milliseconds before this stroke: the search takes the first attack. Where the attack found comes before the
/// model's time and dies away before it, the stroke begins with the rise that follows, if that comes within half of
/// the model's frame after its time and is louder than what died away. Where it comes further before the model's
/// time than half of that frame and stands no clearer of what already sounded as the window began, it is a crossing
/// of the ring of a louder stroke before the window, which a soft stroke struck on it hardly rises out of: the stroke
/// begins at the model's time. Else `onset`.
int kitStrokeOnset(std::span<const float> window, int onset, float analysisRate) noexcept;

/// The search that a kit model's candidate in `window` is aligned by, for `dsp::SearchedOnset::modelOnsetIn`: its
/// `kitStrokeOnset` where that lies past the onset the level search finds, or where that onset lies within half of the
/// model's frame of its time and a level search of the whole window finds one further before it or later than that
/// half frame (a later stroke in the window, as a flam's main stroke after its grace note); else no search at all. A stroke placed at the model's time is placed there, by no match. Every pass that aligns the same window so
/// places the stroke alike.
dsp::SearchedOnset kitStrokeSearch(std::span<const float> window, float analysisRate) noexcept;

} // namespace bt6::engine
