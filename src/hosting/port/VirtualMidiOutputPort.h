#pragma once

#include "core/threads/SpscRing.h"
#include "core/threads/Worker.h"
#include "hosting/port/FeedBackend.h"
#include "processor/Extensions.h"

#include <mutex>

namespace bt6 {

/// The process's one virtual MIDI output, which carries the hits of every instance that uses it to other programs.
/// It is on unless the user switched it off. Its worker thread starts, and opens the system's port, when it is first
/// switched on while an instance uses it; both last until the last instance has gone.
class VirtualMidiOutputPort {
public:
    /// The messages of one instance, on their way from its audio thread to the worker.
    using Ring = core::SpscRing<midi::ChannelMessage, 4096>;

    explicit VirtualMidiOutputPort(std::unique_ptr<FeedBackend>);
    ~VirtualMidiOutputPort();

    /// @name Not the audio thread.
    /// @{

    /// An instance starts using the port, with the switch as its settings have it.
    void use(bool enabled);
    /// An instance that used it has gone.
    void release();
    void setEnabled(bool);
    void addRing(Ring&);
    void removeRing(Ring&);
    /// @}

    /// @name Any thread.
    /// @{
    bool isEnabled() const noexcept { return enabled.load(); }
    /// Whether messages reach the audio thread's rings now.
    bool isActive() const noexcept { return active.load(); }
    /// The last that the backend reported.
    midi::FeedPresence presence() const noexcept { return static_cast<midi::FeedPresence>(lastPresence.load()); }
    int users() const;
    /// Wakes the worker; the audio thread may call it.
    void wake() noexcept { worker.wake(); }
    /// @}

private:
    void applyActivity();
    void serve();

    std::unique_ptr<FeedBackend> backend;
    mutable std::mutex mutex;
    std::vector<Ring*> rings; ///< under `mutex`
    int userCount = 0;        ///< under `mutex`
    bool workerStarted = false; ///< under `mutex`: it starts when the port is first active
    std::atomic<bool> enabled{true}, active{false}, opened{false};
    std::atomic<std::int32_t> lastPresence{static_cast<std::int32_t>(midi::FeedPresence::Unknown)};
    core::Worker worker;
};

namespace midi {

/// Not the audio thread. The process's port, made over the system's sequencer when no instance holds it.
std::shared_ptr<VirtualMidiOutputPort> acquireFeedPort();

/// Any thread. What the port reported last, process-wide; `Unknown` before a port was opened. While a port lives its
/// `presence` says the same, and the MIDI page asks that.
FeedPresence midiFeedPresence() noexcept;

} // namespace midi

/// One instance's use of the port: the `MidiPort` that its MIDI output sends to, in real time only.
class FeedClient final : public MidiPort {
public:
    explicit FeedClient(std::shared_ptr<VirtualMidiOutputPort>);
    ~FeedClient() override;

    /// Not the audio thread. The first call starts using the port.
    void setEnabled(bool on) override;
    /// Audio thread. Messages that find the ring full are dropped.
    void send(std::span<const midi::MidiEvent> events, double sampleRate) noexcept override;
    bool isEnabled() const noexcept override { return port->isEnabled(); }
    midi::FeedPresence presence() const noexcept override { return port->presence(); }

private:
    const std::shared_ptr<VirtualMidiOutputPort> port;
    VirtualMidiOutputPort::Ring ring;
    bool using_ = false;
};

} // namespace bt6
