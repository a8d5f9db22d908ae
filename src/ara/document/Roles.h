#pragma once

#include "ara/model/Document.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace bt6::ara {

class DocumentControllerBase;

/// Plays the regions that the host assigns to it into the host's buffers.
class PlaybackRenderer {
public:
    explicit PlaybackRenderer(DocumentControllerBase& controller) noexcept : controller(controller) {}
    virtual ~PlaybackRenderer() = default;

    /// The controller that made the role; nothing in the product asks for it.
    DocumentControllerBase& documentController() const noexcept { return controller; }

    /// Document thread, under the controller's edit lock, which they take.
    void addPlaybackRegion(PlaybackRegion& region);
    void removePlaybackRegion(const PlaybackRegion& region);
    /// On the audio thread only inside the reader side of the controller's edit lock.
    const std::vector<PlaybackRegion*>& playbackRegions() const noexcept { return regions; }

    /// Not the audio thread. Never while a block renders.
    virtual void prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int channelCount, bool alwaysNonRealtime);
    virtual void releaseResources();
    /// Audio thread. False when the renderer does not render this precision.
    virtual bool processBlock(juce::AudioBuffer<float>& buffer, bool realtime,
                              const juce::AudioPlayHead::PositionInfo& position) noexcept;
    virtual bool processBlock(juce::AudioBuffer<double>& buffer, bool realtime,
                              const juce::AudioPlayHead::PositionInfo& position) noexcept;

private:
    DocumentControllerBase& controller;
    std::vector<PlaybackRegion*> regions;
};

/// Tells the plug-in which regions and sequences its editing affects.
class EditorRenderer {
public:
    explicit EditorRenderer(DocumentControllerBase& controller) noexcept : controller(controller) {}
    virtual ~EditorRenderer() = default;

    /// The controller that made the role; nothing in the product asks for it.
    DocumentControllerBase& documentController() const noexcept { return controller; }

    /// Document thread.
    void addPlaybackRegion(PlaybackRegion& region);
    void removePlaybackRegion(const PlaybackRegion& region);
    void addRegionSequence(RegionSequence& sequence);
    void removeRegionSequence(const RegionSequence& sequence);

    const std::vector<PlaybackRegion*>& playbackRegions() const noexcept { return regions; }
    const std::vector<RegionSequence*>& regionSequences() const noexcept { return sequences; }

private:
    DocumentControllerBase& controller;
    std::vector<PlaybackRegion*> regions;
    std::vector<RegionSequence*> sequences;
};

/// What the user has selected in the host.
struct ViewSelection {
    std::vector<PlaybackRegion*> playbackRegions;
    std::vector<RegionSequence*> regionSequences;
};

/// The host's view of the plug-in's editor: its selection, and whether the editor is open.
class EditorView {
public:
    explicit EditorView(DocumentControllerBase& controller) noexcept : controller(controller) {}
    virtual ~EditorView() = default;

    /// The controller that made the role; nothing in the product asks for it.
    DocumentControllerBase& documentController() const noexcept { return controller; }

    /// Document thread.
    void notifySelection(ViewSelection selection);
    void setOpen(bool isOpen) noexcept { open = isOpen; }

    const ViewSelection& selection() const noexcept { return current; }
    /// Tests read it; the product only sets it.
    bool isOpen() const noexcept { return open; }

    /// Document thread. Called after each new selection.
    std::function<void(const ViewSelection&)> onNewSelection;

private:
    friend class DocumentControllerBase;
    void forget(const PlaybackRegion& region);
    void forget(const RegionSequence& sequence);

    DocumentControllerBase& controller;
    ViewSelection current;
    bool open = false;
};

} // namespace bt6::ara
