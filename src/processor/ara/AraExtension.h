/*
 * Lets the processor talk to its document binding through the general extension interface. Each
 * override forwards to the one binding given at construction and adds no state, lock or check, so
 * results and thread rules are the binding's own.
 */
#pragma once

#include "ara/instance/InstanceBinding.h"
#include "processor/Extensions.h"

#include <memory>

namespace bt6 {

/// The processor's extension for a host's document: each call goes to the instance's binding.
class AraExtension final : public AraBinding {
public:
    // `bound` must not be null, since the calls below dereference it unchecked.
    explicit AraExtension(std::shared_ptr<ara::InstanceBinding> bound) noexcept : tie(std::move(bound)) {}

    // Reached by documentBinding() once it has cast the interface back to this class. The
    // reference is good for as long as someone owns the binding.
    ara::InstanceBinding& binding() const noexcept { return *tie; }

    bool isBound() const noexcept override { return tie->isBound(); }
    bool hasZeroLatency() const noexcept override { return tie->hasZeroLatency(); }
    bool rendersHostTrack() const noexcept override { return tie->rendersHostTrack(); }
    void prepare(double sampleRate, int blockSize) override { tie->prepare(sampleRate, blockSize); }
    bool prepareLightly(double sampleRate, int blockSize) override
    {
        return tie->prepareLightly(sampleRate, blockSize);
    }
    bool showsTrackWindow() const override { return tie->showsTrackWindow(); }
    std::optional<PutOffPrepare> editorWillOpen() override;
    void release() override { tie->release(); }
    // An exception that left the binding here would end the program, as the override is noexcept.
    bool renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                     engine::TransportSnapshot& transport) noexcept override
    {
        return tie->renderBlock(buffer, midi, transport);
    }
    void poll() override { tie->poll(); }
    std::string boundTrackName() const override { return tie->boundTrackName(); }
    bool readsHostAudio() const override { return tie->readsHostAudio(); }
    bool readTrackAudio(std::int64_t start, std::int64_t length, std::vector<float>& out, bool mean) override
    {
        return tie->readTrackAudio(start, length, out, mean);
    }
    bool redetectTrack() override { return tie->redetectTrack(); }
    void mapWasRestored() override { tie->mapWasRestored(); }
    midi::HostTimeMap::Ptr timeMap(double sampleRate) override { return tie->timeMap(sampleRate); }
    void unbind() override { tie->unbind(); }

private:
    // Shared with whoever made the binding. The pointer is fixed for the extension's life:
    // unbind() acts inside the binding and leaves it in place, so later calls still have an object
    // to ask.
    const std::shared_ptr<ara::InstanceBinding> tie;
};

} // namespace bt6
