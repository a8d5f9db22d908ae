#pragma once

#include "engine/status/PipelineMachine.h"
#include "processor/ProcessorContext.h"
#include "processor/block/LaneOutputs.h"
#include "processor/kit/StemFeed.h"
#include "processor/transport/TransportDelayLine.h"

namespace bt6 {

/// Gives the lanes what a step of the kit pipeline says they are to hear, and renders them. Audio thread.
class StemRouter {
public:
    StemRouter(ProcessorContext& shared, StemFeed& stemFeed, const LaneOutputs& outputs)
        : context(shared), feed(stemFeed), laneOutputs(outputs)
    {}

    /// Not the audio thread. With it held out, after the feed.
    void prepare(const engine::KitTiming& kitTiming);

    /// Keeps the block's input, both as it is and as late as its stems. `restart` forgets the earlier input.
    void takeInput(engine::ConstStereoSpan input, bool restart) noexcept;

    /// After the feed has had the block. Writes the main and the lane outputs.
    void render(const Block& block, const engine::PipelineStep& step, bool stemsOk,
                const diag::DelayedTransport& segments, BlockHits& played) noexcept;

private:
    struct Segment : diag::TransportSegment {
        int frames = 0;

        /// The host has jumped ahead and is still sending silence, which the lanes must not take for the track.
        bool awaitsAudio() const noexcept { return jumpPending && !backward; }
    };

    void shapeStems(const engine::PipelineStep& step) noexcept;
    void crossToSingleLane(std::int64_t handBackPosition) noexcept;
    engine::LaneInputSet stemInputs(const engine::PipelineStep& step, bool stemsOk, const Segment& segment) noexcept;
    engine::LaneInputSet handBackInputs(const Segment& segment) noexcept;
    engine::LaneInputSet singleLaneInputs(const Segment& segment) noexcept;
    engine::LaneInputSet inputsFromStems(const Segment& segment) noexcept;
    void cacheStems(const engine::LaneInputSet& inputs, const Segment& segment, bool record) noexcept;
    void writeLaneDirectOutputs(const Block& block, const engine::PipelineStep& step, const Segment& segment) noexcept;

    engine::ConstStereoSpan part(const engine::StereoBuffer& buffer, const Segment& segment) const noexcept
    {
        return buffer.first(blockFrames).slice(segment.offset, segment.frames);
    }

    ProcessorContext& context;
    StemFeed& feed;
    const LaneOutputs& laneOutputs;

    engine::KitTiming timing;
    int blockFrames = 0;
    dsp::DualDelay dryDelay;
    engine::StereoBuffer undelayed;
    engine::StereoBuffer dry;
    core::PerLane<engine::StereoBuffer> heldStems;
};

} // namespace bt6
