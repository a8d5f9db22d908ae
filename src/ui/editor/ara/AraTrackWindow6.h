#pragma once

#include "ara/controller/AraDocumentController6.h"
#include "ui/editor/ara/TrackWindowRooms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace bt6 {
class Brontal6AudioProcessor;
}

namespace bt6::ara {

class InstanceBinding;

/// The editor of an instance that a host uses only to view its document: it follows the host's selection, finds
/// the instance that owns the chosen track and holds that instance's own editor. One track's editor is in at most one
/// window; a window that lost its track to another says so, and a click brings the track back.
///
/// Message thread.
class AraTrackWindow6 final : public juce::AudioProcessorEditor, public TrackWindow, private juce::Timer {
public:
    enum class State { Empty = 0, Hosting = 1, OpenElsewhere = 2 };

    /// What the window tells whoever made it, for the log.
    struct Callbacks {
        /// The processor shown, its track's order key (-1 without one) and the state, whenever one changes.
        std::function<void(const Brontal6AudioProcessor* shown, std::int64_t orderKey, State)> status;
        /// An AAX view notification: type, byte count, the largest view, the six sizes, whether the strip room is on.
        std::function<void(int type, int bytes, double maxWidth, double maxHeight, std::array<int, 6> sizes,
                           bool strip)>
            aaxNote;
        /// The layout, when it changed.
        std::function<void(const std::array<int, 10>& layout)> layout;
    };

    /// `vst3EventHost`: the plug-in runs as VST3 in a host that binds per audio event, which sizes the window.
    AraTrackWindow6(Brontal6AudioProcessor& processor, InstanceBinding& binding, Callbacks callbacks,
                    bool vst3EventHost);
    ~AraTrackWindow6() override;

    State state() const noexcept;
    juce::AudioProcessorEditor* hostedEditor() const noexcept { return hosted.get(); }
    /// What an empty or displaced window paints; empty while it holds an editor.
    juce::String bannerText() const;
    const RoomModes& roomModes() const noexcept { return rooms; }

    /// Asks for the track again. `force` also takes back a track that another window shows.
    void chooseTrack(bool force);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    void handleCommandMessage(int command) override;
    void mouseDown(const juce::MouseEvent& event) override;

    void instanceLeaving(AraInstanceLink& link) override;
    void trackClaimedElsewhere() override;

    /// Every 200 ms.
    void timerCallback() override;

private:
    struct RememberedTrack {
        TrackIdentity track = noTrack;
        bool valid = false;
    };

    EditorView* editorView() const;
    std::vector<TrackIdentity> selectedTracks() const;
    bool isShownTrack(const AraInstanceLink& link) const;
    AraInstanceLink* ownerOf(TrackIdentity track) const;
    std::optional<TrackIdentity> wantedTrack() const;
    void attach(AraInstanceLink& link, TrackIdentity track);
    void releaseHostedEditor();
    void forgetShownTrack();
    void publishStatus();
    void updateRoomModes();
    void pushRoomsToEditor();
    void takeRoomSize();
    void centreHostedEditor();
    void traceLayout();
    void traceAaxNote(int type, int bytes);

    InstanceBinding& binding;
    juce::WeakReference<AraDocumentController6> document;
    Callbacks callbacks;
    const bool vst3EventHost;

    std::unique_ptr<juce::AudioProcessorEditor> hosted;
    AraInstanceLink* shownLink = nullptr;
    RememberedTrack remembered;
    bool openElsewhere = false;
    const Brontal6AudioProcessor* lastShown = nullptr;
    State lastState = State::Empty;
    RoomModes rooms;
    double aaxMaxWidth = -1, aaxMaxHeight = -1;
    int resizeCount = 0;
    juce::Point<int> lastWindowSize;
    std::optional<std::array<int, 10>> lastLayout;
    bool firstTickPending = true;
    bool wasShowing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(AraTrackWindow6)
};

/// The size a track window opens at: the stage's width for the display and the user's saved width, at 1480:920.
juce::Point<int> initialTrackWindowSize();

/// The editor of an instance that views its document's tracks, with the three traces of its callbacks. What
/// `Extensions::createTrackWindow` holds.
juce::AudioProcessorEditor* createTrackWindow(Brontal6AudioProcessor& processor);

} // namespace bt6::ara
