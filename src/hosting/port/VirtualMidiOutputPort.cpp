/*
 * Gathers MIDI messages from the ring of each client and passes them to one backend on a worker
 * thread. A client pushes and wakes the worker, which drains the registered rings under the mutex.
 * The user count and the switch together give `active`, which gates both the pushing and the
 * sending.
 */
#include "hosting/port/VirtualMidiOutputPort.h"

#include "core/log/Log.h"
#include "core/threads/SharedSlot.h"

namespace bt6 {
namespace {

constexpr const char* workerName = "bt6 midi feed";

std::atomic<std::int32_t> processPresence{static_cast<std::int32_t>(midi::FeedPresence::Unknown)};

} // namespace

VirtualMidiOutputPort::VirtualMidiOutputPort(std::unique_ptr<FeedBackend> given) : backend(std::move(given)) {}

VirtualMidiOutputPort::~VirtualMidiOutputPort()
{
    // `serve` uses the backend, the rings and the mutex, so it must have ended before they are
    // destroyed.
    worker.stop();
}

void VirtualMidiOutputPort::use(bool on)
{
    const std::scoped_lock lock(mutex);
    enabled = on;
    ++userCount;
    applyActivity();
}

void VirtualMidiOutputPort::release()
{
    const std::scoped_lock lock(mutex);
    if (userCount > 0)
        --userCount;
    applyActivity();
}

void VirtualMidiOutputPort::setEnabled(bool on)
{
    const std::scoped_lock lock(mutex);
    enabled = on;
    applyActivity();
}

int VirtualMidiOutputPort::users() const
{
    const std::scoped_lock lock(mutex);
    return userCount;
}

// The caller holds the mutex, which guards the count and `workerStarted`.
void VirtualMidiOutputPort::applyActivity()
{
    active = userCount > 0 && enabled;
    if (active && !std::exchange(workerStarted, true))
        worker.start(workerName, [this] { serve(); });
    // Also needed when switching off: the worker then empties the rings without sending.
    worker.wake();
}

void VirtualMidiOutputPort::addRing(Ring& ring)
{
    const std::scoped_lock lock(mutex);
    rings.push_back(&ring);
}

void VirtualMidiOutputPort::removeRing(Ring& ring)
{
    // The worker holds this mutex while it drains, so once this returns it no longer touches the
    // ring.
    const std::scoped_lock lock(mutex);
    std::erase(rings, &ring);
}

void VirtualMidiOutputPort::serve()
{
    while (worker.wait()) {
        const bool sending = active.load();
        // Marked before the attempt, so a failed opening is not tried again for this port.
        if (sending && !opened.exchange(true)) {
            std::string whyNot;
            const auto presence = backend->open(whyNot);
            lastPresence = static_cast<std::int32_t>(presence);
            processPresence = lastPresence.load();
            if (presence != midi::FeedPresence::Usable)
                log::write("virtual MIDI output absent: " + whyNot);
        }
        const bool usable = presence() == midi::FeedPresence::Usable;
        const std::scoped_lock lock(mutex);
        for (auto* ring : rings)
            ring->drain([&](const midi::ChannelMessage& message) {
                // Messages are taken out even when they cannot be sent, or old hits would sound
                // once the port is switched on.
                if (sending && usable)
                    backend->send(message);
            });
    }
}

namespace midi {

std::shared_ptr<VirtualMidiOutputPort> acquireFeedPort()
{
    static core::SharedSlot<VirtualMidiOutputPort> slot;
    return slot.acquire([] { return std::make_shared<VirtualMidiOutputPort>(makeSequencerBackend()); });
}

FeedPresence midiFeedPresence() noexcept
{
    return static_cast<FeedPresence>(processPresence.load());
}

} // namespace midi

FeedClient::FeedClient(std::shared_ptr<VirtualMidiOutputPort> shared) : port(std::move(shared))
{
    port->addRing(ring);
}

FeedClient::~FeedClient()
{
    // The ring is a member of this client, so it must be unregistered before it goes.
    port->removeRing(ring);
    if (using_)
        port->release();
}

void FeedClient::setEnabled(bool on)
{
    // Only the first call counts this client as a user, to match the single `release` in the
    // destructor.
    if (std::exchange(using_, true))
        port->setEnabled(on);
    else
        port->use(on);
}

void FeedClient::send(std::span<const midi::MidiEvent> events, double) noexcept
{
    if (events.empty() || !port->isActive())
        return;
    for (const auto& event : events)
        ring.push(event.message);
    port->wake();
}

} // namespace bt6
