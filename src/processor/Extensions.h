#pragma once

#include "engine/StereoSpan.h"
#include "engine/transport/TransportSnapshot.h"
#include "midi/FeedPresence.h"
#include "midi/HitMidiScheduler.h"
#include "midi/time/HostTimeMap.h"
#include "state/records/HostedInstrumentState.h"
#include "telemetry/TelemetryService6.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace bt6 {

class Brontal6AudioProcessor;

/// An instrument of another maker that the hits play.
class HostedInstrument {
public:
    virtual ~HostedInstrument() = default;

    /// With neither of the processor's locks held.
    virtual void prepare(double sampleRate, int blockSize) = 0;
    /// Audio thread. Absent when nothing was rendered.
    virtual engine::ConstStereoSpan render(std::span<const midi::MidiEvent> events, int frames) noexcept = 0;
    /// Audio thread. For a block in which it is not heard.
    virtual void decayMeters() noexcept = 0;
    /// The fader of one of its outputs. Nothing happens without such an output.
    virtual void setChannelGainDb(int channel, float gainDb) = 0;
    /// Message thread. Returns a bit for each way in which its saved state has changed.
    virtual std::uint32_t poll() = 0;

    virtual state::HostedInstrumentState captureState(bool on) = 0;
    virtual void restoreState(const state::HostedInstrumentState& saved) = 0;
};

/// A MIDI output of the system that other programs can listen to.
class MidiPort {
public:
    virtual ~MidiPort() = default;

    virtual void setEnabled(bool on) = 0;
    /// Audio thread. In real time only.
    virtual void send(std::span<const midi::MidiEvent> events, double sampleRate) noexcept = 0;

    /// @name Any thread. What the MIDI page shows.
    /// @{
    /// Whether it is switched on, as the setting "virtualMidiOutput" has it.
    virtual bool isEnabled() const noexcept { return false; }
    /// Whether other programs can see it: `midi::FeedPresence::Usable` once the system's port is open, `Absent`
    /// where the system has no MIDI sequencer.
    virtual midi::FeedPresence presence() const noexcept { return midi::FeedPresence::Unknown; }
    /// @}
};

/// The instance's tie to a host's document, which hands over whole tracks.
class AraBinding {
public:
    virtual ~AraBinding() = default;

    /// @name Any thread.
    /// @{
    virtual bool isBound() const noexcept = 0;
    /// The instance plays the document's regions, which it reads ahead of time, so it reports no latency.
    virtual bool hasZeroLatency() const noexcept = 0;
    /// The engine renders the drums from the host's track, which the instance reads itself.
    virtual bool rendersHostTrack() const noexcept { return false; }
    /// @}

    /// What a put-off preparation was asked for.
    struct PutOffPrepare {
        double sampleRate = 0.0;
        int blockSize = 0;
    };

    /// At the end of the processor's full preparation.
    virtual void prepare(double sampleRate, int blockSize) = 0;
    /// Instead of the full preparation, for an instance that only plays the host's regions: true when it has
    /// prepared that playback and put the rest off until an editor opens.
    virtual bool prepareLightly(double sampleRate, int blockSize) = 0;
    /// Message thread. The host uses the instance only to view its document's tracks: its editor is the track
    /// window, which shows the editor of the instance that owns the chosen track.
    virtual bool showsTrackWindow() const { return false; }
    /// Message thread. The main editor is about to open: the analysis may start, and the preparation that was put
    /// off, if any, is due now.
    virtual std::optional<PutOffPrepare> editorWillOpen() = 0;
    virtual void release() = 0;
    /// Audio thread. True when it has rendered the block, false when the engine is to. It may then have put the
    /// host's audio of the track into the block, and say in `transport` where on the timeline that plays.
    virtual bool renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                             engine::TransportSnapshot& transport) noexcept = 0;
    /// Message thread.
    virtual void poll() = 0;
    /// Message thread. The name of the host's track that the instance covers; empty for none.
    virtual std::string boundTrackName() const { return {}; }
    /// Message thread. Jobs that read the host's audio for the analysis are queued or running.
    virtual bool readsHostAudio() const { return false; }
    /// Message thread. The track's audio at the session rate from `start`: for each sample the largest magnitude over
    /// the channels, or with `mean` their mean, and NaN where no region plays. False, with `out` empty, when nothing
    /// could be read, as while the analysis reads the same audio.
    virtual bool readTrackAudio(std::int64_t start, std::int64_t length, std::vector<float>& out, bool mean)
    {
        (void)start, (void)length, (void)mean;
        out.clear();
        return false;
    }
    /// Message thread. The user's re-detect: the host's track is analysed afresh. False when it cannot be.
    virtual bool redetectTrack() = 0;
    /// Under the state lock. The track map came with the host's state, which goes before what the document has.
    virtual void mapWasRestored() = 0;
    /// Message thread. The tempo map of the track's musical context, or null.
    virtual midi::HostTimeMap::Ptr timeMap(double sampleRate) = 0;
    /// Message thread. First in the instance's destructor, while all of it still works: the document keeps what
    /// the track needs.
    virtual void unbind() = 0;
};

/// The standalone program's crash reports, which carry tags that say what the program was doing.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    /// Any thread. Tags go nowhere while its client does not run.
    virtual bool isActive() const noexcept = 0;
    virtual void setTag(const std::string& key, const std::string& value) = 0;
};

/// What stands above the processor or may be missing from a build. Each is optional.
struct Extensions {
    std::function<juce::AudioProcessorEditor*(Brontal6AudioProcessor&)> createEditor;
    /// The editor of an instance whose binding `showsTrackWindow`.
    std::function<juce::AudioProcessorEditor*(Brontal6AudioProcessor&)> createTrackWindow;
    /// The process's shared crash and error reports.
    std::shared_ptr<telem::TelemetryService6> telemetry;
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<HostedInstrument> hostedInstrument;
    std::shared_ptr<MidiPort> midiPort;
    std::shared_ptr<AraBinding> ara;
};

} // namespace bt6
