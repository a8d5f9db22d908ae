#pragma once

#include "engine/RestingInput.h"
#include "engine/audition/AuditionArchive.h"
#include "map/analysis/LaneRender.h"
#include "models/kitsense/KitSenseEngine.h"
#include "models/stemworker/StemWorker.h"
#include "processor/standalone/FileSession.h"

namespace bt6 {

struct KitPassResult {
    bool ok = false;        ///< all six lanes were analysed
    KitReport failure = {}; ///< without a problem when the pass was cancelled
    core::PerLane<map::PreChainResult> lanes = {};
    std::shared_ptr<engine::AuditionArchive> archive = {}; ///< the stems; null when they could not be stored
};

/// Splits a whole track into the six lanes' stems, lets the kit model listen to them, and analyses each as its lane.
/// It runs once, on a job's thread.
class StemPass {
public:
    struct Setup {
        StandaloneFilePlayer::Audio audio;
        double sampleRate = 0.0;
        int blockSize = 0;
        core::PerLane<map::AnalysisInput> inputs;
        std::unique_ptr<kitsense::KitSenseEngine> kitSense; ///< null leaves the hits to each lane's tracker
        JobHandle job;
    };

    explicit StemPass(Setup given) : setup(std::move(given)) {}

    /// The worker is running, has been asked to start its stream afresh, and is fed by nobody else meanwhile.
    bool separate(kitsense::Rsc6&);

    /// After `separate` has succeeded.
    void analyseStems();

    KitPassResult result;

private:
    bool awaitReset(const kitsense::Rsc6&);
    bool stream(kitsense::Rsc6&);
    bool retry(const kitsense::Rsc6&, const std::function<bool()>& attempt);
    void takeStems(int skipped, int frames);
    void primeKitSense();
    void listen(std::int64_t position, engine::ConstStereoSpan mix, engine::ConstStereoSpan ahead, int offset);
    bool finishListening();
    engine::ConstStereoSpan trackAt(std::int64_t position, int frames, engine::StereoBuffer& scratch) const;
    bool fail(KitProblem, const juce::String& detail);

    Setup setup;
    JobSignals& job = *setup.job;
    const int length = setup.audio->getNumSamples();
    int latency = 0;
    int written = 0;

    engine::StereoBuffer mixBlock, aheadBlock;
    /// The separator and the kit model hear the track without its DC offset, as they do when it plays.
    engine::RestingInput separatorInput, modelInput;
    std::array<engine::StereoBuffer, kitsense::separatedCount> stemBlocks;
    core::PerLane<engine::StereoBuffer> stems;
    core::PerLane<std::vector<map::SeedCandidate>> seeds;
};

} // namespace bt6
