#pragma once

#include "map/hits/HitMap.h"
#include "ui/edit/similar/HitSimilarity.h"
#include "ui/edit/similar/SimilarInfo.h"

#include <deque>

namespace bt6::ui::edit {

class EditViewModel;

/// Finds the hits of a lane that sound like one of them: it fetches their features from the model's backend and
/// clusters them. It works in short slices and never waits. Message thread.
class SimilarScan {
public:
    /// False when the reference is not among the hits that play.
    bool start(EditViewModel& model, HitKey referenceHit);

    /// One slice. Returns whether work remains.
    bool step(EditViewModel& model);

    /// Completes the clustering and returns the similar hits in the lane's order, the reference among them.
    /// None when they could not be determined.
    std::vector<HitKey> finish(SimilarInfo* info = nullptr);

    /// Once finished, why the result must not be applied.
    logic::similarrefusal::Reason refusal() const noexcept;

    /// It follows its hit into another lane.
    HitKey reference() const noexcept { return referenceKey; }
    std::size_t candidateCount() const noexcept { return candidates.size(); }
    float progress() const noexcept;

private:
    struct Candidate {
        std::int64_t position = 0;
        std::int64_t gap = 0; ///< since the onset before
        float level = 0.0f;
        bool analysed = false;
    };

    /// What must stay as it is while the scan runs.
    struct Circumstances {
        const void* backend = nullptr;
        const map::HitMap* map = nullptr;
        int viewMode = 0;
        std::uint32_t nextEditId = 0;
        std::size_t editCount = 0;
        int rate = 0;
        std::uint64_t featureGeneration = 0;

        bool operator==(const Circumstances&) const = default;
    };

    static Circumstances circumstancesOf(EditViewModel& model);
    void listCandidates(EditViewModel& model);
    bool followReference(EditViewModel& model);
    void fetchFeatures(EditViewModel& model);
    void startClustering();
    HitKey keyOf(std::size_t candidate) const noexcept { return {referenceKey.lane, candidates[candidate].position}; }

    HitKey referenceKey;
    std::int64_t referenceOnset = 0;
    Circumstances circumstances;
    bool hearingExpected = false; ///< a hit without features gets them by being played

    std::vector<Candidate> candidates;
    float quietestFullStroke = 0.0f; ///< of the lane's hits; a quieter one is never read again from further back
    std::deque<std::size_t> pending;
    std::vector<std::size_t> unavailable;
    std::vector<map::HitSpectrum> rows;    ///< one for each candidate, until the clustering takes the analysed ones
    std::vector<std::size_t> rowCandidate; ///< of the clustering's rows
    HitSimilarity similarity;

    bool referenceAnalysed = false;
    bool clusteringStarted = false;
    bool finished = false;
    bool invalidated = false;
};

} // namespace bt6::ui::edit
