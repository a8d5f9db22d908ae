#pragma once

#include "ara/analysis/AraAnalysis.h"
#include "ara/analysis/InputModeCode.h"
#include "ara/controller/AraDocumentController6.h"
#include "ara/instance/CoveredTrack.h"
#include "ara/instance/DepartedTrackAdoption.h"
#include "ara/instance/HostProfile.h"
#include "ara/instance/PlaybackUpkeep.h"
#include "ara/instance/PreviewPeer.h"
#include "ara/instance/TempoMapCache.h"
#include "ara/instance/TrackAssignment.h"
#include "ara/instance/TrackStateExchange.h"
#include "ara/port/ProcessorPort.h"
#include "ara/render/AraDiagnostics.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "ara/render/AraRenderer.h"
#include "ara/render/WarmUp.h"
#include "engine/transport/TransportSnapshot.h"
#include "midi/time/HostTimeMap.h"
#include "state/SessionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace bt6::ara {

/// The roles a host gives an instance when it binds it to a document; each may be absent.
struct BoundRoles {
    PlaybackRenderer* playbackRenderer = nullptr;
    EditorRenderer* editorRenderer = nullptr;
    EditorView* editorView = nullptr;
};

/// How an instance takes part in its document.
enum class RenderMode : std::uint8_t {
    None = 0,
    RegionPlayback = 1, ///< plays the host's regions
    EditorInsert = 2,   ///< sits in the track's insert as its editor renderer
    TrackRender = 3,    ///< renders its track in a host that binds per event
    Observer = 4,       ///< follows a track that another instance renders
};

/// An instance's tie to a host's document: what the processor's extension for it forwards to, and the link through
/// which the document controller and the other instances reach it. It reaches the processor only through the port
/// that it is attached to once the processor is made.
///
/// Message thread. A member that runs elsewhere says so.
class InstanceBinding final : public AraInstanceLink {
public:
    explicit InstanceBinding(HostProfile profile);
    ~InstanceBinding() override;

    /// Message thread. Once, right after the processor is made with this binding among its extensions, with the
    /// port through which the binding reaches it from then on. The processor goes first: `unbind` comes first in its
    /// destructor, and the binding uses the port no more.
    void attach(std::unique_ptr<ProcessorPort> port);

    /// Message thread. The host binds the instance to the document with these roles.
    void bindToDocumentController(AraDocumentController6& controller, BoundRoles roles);
    PlaybackRenderer* playbackRenderer() const noexcept { return roles.playbackRenderer; }
    EditorRenderer* editorRenderer() const noexcept { return roles.editorRenderer; }
    EditorView* editorView() const noexcept { return roles.editorView; }
    AraDocumentController6* document() const noexcept { return controller; }

    /// What a put-off preparation was asked for.
    struct PutOffPrepare {
        double sampleRate = 0.0;
        int blockSize = 0;
    };

    /// @name The processor's extension
    /// What the processor asks of its tie to the document; its extension forwards each call here.
    /// @{
    /// Any thread.
    bool isBound() const noexcept { return bound.load(std::memory_order_acquire); }
    /// Any thread. The instance plays the document's regions, which it reads ahead of time, so it reports no latency.
    bool hasZeroLatency() const noexcept { return zeroLatency.load(std::memory_order_acquire); }
    /// Any thread. The engine renders the drums from the host's track, which the instance reads itself.
    bool rendersHostTrack() const noexcept { return renderMode() == RenderMode::TrackRender; }
    /// At the end of the processor's full preparation.
    void prepare(double sampleRate, int blockSize);
    /// Instead of the full preparation, for an instance that only plays the host's regions: true when it has
    /// prepared that playback and put the rest off until an editor opens.
    bool prepareLightly(double sampleRate, int blockSize);
    /// Bound with the editor view, without the playback renderer, and without the editor renderer unless the host
    /// binds per event.
    bool showsTrackWindow() const;
    /// The main editor is about to open: the analysis may start, and the preparation that was put off, if any, is due
    /// now.
    std::optional<PutOffPrepare> editorWillOpen();
    void release();
    /// Audio thread. True when it has rendered the block, false when the engine is to. It may then have put the
    /// host's audio of the track into the block, and say in `transport` where on the timeline that plays.
    bool renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                     engine::TransportSnapshot& transport) noexcept;
    void poll();
    /// `poll` on a clock of the caller's: `nowMs` is the high-resolution clock's.
    void pollAt(double nowMs);
    std::string boundTrackName() const { return trackName(); }
    /// Jobs that read the host's audio for the analysis are queued or running.
    bool readsHostAudio() const { return trackAnalysis.outstandingJobs() > 0; }
    /// The track's audio at the session rate from `start`: for each sample the largest magnitude over the channels,
    /// or with `mean` their mean, and NaN where no region plays. False, with `out` empty, when nothing could be read,
    /// as while a job reads a source of the document.
    bool readTrackAudio(std::int64_t start, std::int64_t length, std::vector<float>& out, bool mean);
    /// The user's re-detect: the host's track is analysed afresh. False when it cannot be.
    bool redetectTrack() { return isBound() && owner && trackAnalysis.redetectDocument(); }
    /// Under the state lock. The track map came with the host's state, which goes before what the document has.
    void mapWasRestored()
    {
        stateExchange.mapWasRestored();
        trackAnalysis.noteHostStateApplied();
    }
    /// From the timing of the musical context that the instance's first covered region plays against, else of the
    /// document's first context; null without two tempo entries. Rebuilt only when the context, its timing or the
    /// rate changes.
    midi::HostTimeMap::Ptr timeMap(double sampleRate);
    /// First in the instance's destructor, while all of it still works: the document keeps what the track needs.
    void unbind();
    /// @}

    /// @name AraInstanceLink
    /// @{
    map::MapSession* mapSession() override;
    fmt::Bytes exportMapBlock() override { return stateExchange.exportMapBlock(); }
    TrackIdentity trackIdentity() const override { return assignment.identity(); }
    std::int64_t trackOrderKey() const override { return assignment.orderKey(); }
    bool isTrackOwner() const override;
    ProcessorPort* port() override { return owner; }
    bool isOwnerWithoutView() const override { return isTrackOwner() && !roles.editorView; }
    std::string trackName() const override;
    std::vector<std::string> audioModificationIds() const override;
    fmt::Bytes captureStateForKeep() override;
    fmt::Bytes captureState() override;
    bool isEligibleOwner() const override;
    bool hasEditorRole() const override { return roles.editorRenderer || roles.editorView; }
    bool isEventEditorRenderer() const override;
    std::uint64_t renderCounter() const noexcept override;
    /// A departed peer is let go at once.
    void linkDeparted(AraInstanceLink& link) override { previews.linkDeparted(link); }
    /// @}

    /// @name Track assignment
    /// @{
    void refreshTracks();
    /// A region the instance's analysis, rendering and archive count.
    bool coversRegion(const PlaybackRegion* region) const { return assignment.covers(region); }
    bool hasRelevantRegion() const;
    const std::vector<CoveredTrack>& coveredTracks() const noexcept { return assignment.coveredTracks(); }
    bool inRegionMode() const noexcept { return assignment.inRegionMode(); }
    /// @}

    /// @name The preview peer
    /// In a host that binds per event, the instance that renders a track plays its previews through an instance of
    /// the same track whose output the host is processing now.
    /// @{
    /// On every poll. `nowMs` is the high-resolution clock's.
    void choosePeer(double nowMs);
    /// Links the own previews to the peer's player, or unlinks them for null. True when the peer asked for is linked.
    bool setPeer(ProcessorPort* other) { return previews.set(other); }
    ProcessorPort* previewPeer() const noexcept { return previews.current(); }
    /// @}

    /// @name The track's analysis
    /// @{
    /// The binding's collaborators, through which tests and the bench drive and read it; the product works inside.
    AraAnalysis& analysis() noexcept { return trackAnalysis; }
    const AraRenderer& renderer() const noexcept { return trackRenderer; }
    const WarmUp& warmUps() const noexcept { return warmUp; }
    /// Any thread. The host's loop changed, as an AAX host tells it. Returns the loop's start, -1 without one. The AAX
    /// wrapper's loop listener calls it; this build has no AAX wrapper, so only tests do.
    std::int64_t aaxLoopChanged(bool enabled, std::int64_t start, std::int64_t end) noexcept
    {
        return trackRenderer.hostLoopChanged(enabled, start, end);
    }
    /// Hands the track map to the document for the instance's track.
    bool storeTrackMapBlock(bool force) { return controller && stateExchange.storeMapBlock(*controller, force); }
    bool mapIsEmptyNow() const { return stateExchange.mapIsEmpty(); }
    bool mapRestoredFromHost() const noexcept { return stateExchange.mapRestoredFromHost(); }
    bool mapWasImported() const noexcept { return stateExchange.mapWasImported(); }
    /// The flag of the departed track's record that the instance took over.
    bool adoptedRecordFlag() const noexcept { return adoption.adoptedPending(); }
    /// The processor's input mode as the analysis carries it; kit until the binding has a processor.
    InputModeCode inputModeCode() const noexcept;
    /// Plays the host's regions and nothing else, so that the rest of its preparation can wait for an editor.
    bool isPureRegionPlayer() const noexcept;
    bool preparePutOff() const noexcept { return putOff.has_value(); }
    /// @}

    /// Whether the host plays, by its own word in the instances' last blocks; the engine's flag until a block told a
    /// position. An instance that renders the track does not run its engine while the host stands still.
    bool hostIsPlaying() const noexcept;
    const HostProfile& hostProfile() const noexcept { return host; }
    RenderMode renderMode() const noexcept { return mode.load(std::memory_order_acquire); }
    bool bindsPerEvent() const noexcept { return perEventHost; }
    /// Whether the instance has taken over the state of a track whose instance had gone. Tests read it.
    bool adoptedDepartedTrack() const noexcept { return adoption.adopted(); }
    /// The version of the owner's shared state last imported; 0 for none. Tests read it.
    std::int64_t importedStateVersion() const noexcept { return stateExchange.importedStateVersion(); }
    /// Whether that import only set parameters. Tests read it.
    bool lastImportSetOnlyParameters() const noexcept { return stateExchange.lastImportSetOnlyParameters(); }

    /// The sound of the instance without the analysis of its track: what the other instances of the track mirror.
    fmt::Bytes buildSharedStateBlock() { return stateExchange.buildSharedStateBlock(); }

private:
    AraRenderer::Links renderLinks() noexcept;
    const MusicalContext* renderedContext() const;
    void didBindToARA();
    void decideRenderMode();
    void keepDepartedTrack(KeepReason reason);
    void runAnalysisSection();
    void updateFollowedTrack();
    /// The playback's readers, and where the engine hears that the playback renderer has regions to play.
    void refreshPlayback();
    AraDiagnostics::Sources diagnosticSources();

    const HostProfile host;
    std::unique_ptr<ProcessorPort> attachedPort;
    ProcessorPort* owner = nullptr;
    AraDocumentController6* controller = nullptr;
    BoundRoles roles;
    std::atomic<bool> bound{false};
    std::atomic<bool> zeroLatency{false};
    std::atomic<RenderMode> mode{RenderMode::None};
    bool perEventHost = false;
    bool oldReaper = false;
    int hostMajorVersion = -1;

    TrackAssignment assignment;

    PreviewPeer previews{*this, host};
    TempoMapCache tempo;
    DepartedTrackAdoption adoption{*this};
    bool editorRequested = false;
    std::optional<PutOffPrepare> putOff;
    AraPlaybackRenderer6* playback = nullptr;
    AraRenderer trackRenderer;
    WarmUp warmUp{trackRenderer};
    PlaybackUpkeep upkeep{trackRenderer};
    TrackStateExchange stateExchange{*this, warmUp};
    AraDiagnostics diagnostics;
    AraAnalysis trackAnalysis{*this};
};

} // namespace bt6::ara
