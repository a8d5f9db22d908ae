/*
 * Tests the port that passes a plug-in's MIDI notes on to other programs. A FeedClient hands its
 * events to a shared VirtualMidiOutputPort, whose worker thread passes them to a backend; here
 * that is one which records them, so the tests wait for the worker before they look. The last test
 * opens a real ALSA port and is skipped where there is no sequencer.
 */
#include "hosting/port/VirtualMidiOutputPort.h"

#include "platform/AlsaSequencerPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace bt6 {
namespace {

/// Records what reaches it, as a port that other programs see would get it.
class RecordingBackend final : public FeedBackend {
public:
    explicit RecordingBackend(midi::FeedPresence answer) : answer(answer) {}

    midi::FeedPresence open(std::string& whyNot) override
    {
        ++opens;
        if (answer != midi::FeedPresence::Usable)
            whyNot = "no sequencer in this test";
        return answer;
    }

    void send(const midi::ChannelMessage& message) override
    {
        // The worker appends here while the test thread polls received(), so both take the lock
        // and received() returns a copy.
        const std::scoped_lock lock(mutex);
        got.push_back(message);
    }

    std::vector<midi::ChannelMessage> received()
    {
        const std::scoped_lock lock(mutex);
        return got;
    }

    const midi::FeedPresence answer;
    std::atomic<int> opens{0};

private:
    std::mutex mutex;
    std::vector<midi::ChannelMessage> got;
};

// Builds a port on a recording backend and keeps a plain pointer to the backend, taken before
// ownership moves into the port. The pointer is good for as long as the port lives.
struct Port {
    explicit Port(midi::FeedPresence answer = midi::FeedPresence::Usable)
    {
        auto made = std::make_unique<RecordingBackend>(answer);
        backend = made.get();
        port = std::make_shared<VirtualMidiOutputPort>(std::move(made));
    }

    /// Waits until the worker has taken everything that was sent.
    std::vector<midi::ChannelMessage> settle(std::size_t expected)
    {
        // The limit on the spins turns a lost message into a failed size check in the caller
        // instead of a test that hangs.
        for (int spins = 0; spins < 2'000'000 && backend->received().size() < expected; ++spins)
            std::this_thread::yield();
        return backend->received();
    }

    RecordingBackend* backend = nullptr;
    std::shared_ptr<VirtualMidiOutputPort> port;
};

// A note-on and note-off on channel 1, then a note-on on channel 10, so a changed status byte or
// channel would show.
const std::vector<midi::MidiEvent> hits{{0, {0x90, 38, 100}}, {12, {0x80, 38, 0}}, {40, {0x99, 36, 90}}};

TEST(VirtualMidiOutputPort, CarriesExactlyTheNotesItIsSent)
{
    Port fake;
    FeedClient client(fake.port);
    client.setEnabled(true);
    client.send(hits, 44100.0);
    const auto got = fake.settle(hits.size());
    ASSERT_EQ(got.size(), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(got[i], hits[i].message) << i;
    EXPECT_EQ(client.presence(), midi::FeedPresence::Usable);
    EXPECT_EQ(midi::midiFeedPresence(), midi::FeedPresence::Usable);
    EXPECT_EQ(fake.backend->opens, 1);
}

TEST(VirtualMidiOutputPort, SendsNothingWhileSwitchedOffAndCountsItsUsers)
{
    Port fake;
    {
        FeedClient first(fake.port), second(fake.port);
        first.setEnabled(false);
        second.setEnabled(false);
        // Users are counted by the clients that exist, not by those switched on: both are off and
        // the count is 2.
        EXPECT_EQ(fake.port->users(), 2);
        EXPECT_FALSE(fake.port->isActive());
        first.send(hits, 44100.0);

        // The switch belongs to the port, so turning it on through one client turns it on for the
        // other.
        second.setEnabled(true);
        EXPECT_TRUE(first.isEnabled());
        EXPECT_EQ(fake.port->users(), 2);
        // One event is sent now, so a size of 1 also shows that the three sent while the port was
        // off were not held back for later.
        second.send(std::span(hits).first(1), 44100.0);
        const auto got = fake.settle(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], hits[0].message);
    }
    // Both clients are gone, which leaves the port inactive although nobody switched it off.
    EXPECT_EQ(fake.port->users(), 0);
    EXPECT_FALSE(fake.port->isActive());
}

TEST(VirtualMidiOutputPort, WithoutASequencerItIsAbsentAndDropsTheNotes)
{
    Port fake(midi::FeedPresence::Absent);
    FeedClient client(fake.port);
    client.setEnabled(true);
    client.send(hits, 44100.0);
    // The backend's answer arrives some time after the port is switched on; until then the
    // presence is Unknown.
    for (int spins = 0; spins < 1'000'000 && client.presence() == midi::FeedPresence::Unknown; ++spins)
        std::this_thread::yield();
    EXPECT_EQ(client.presence(), midi::FeedPresence::Absent);
    EXPECT_TRUE(fake.backend->received().empty());
}

TEST(VirtualMidiOutputPort, InstancesShareOnePortAtATime)
{
    // The first pointer is held while the second is asked for, so the port is still in use and
    // must be handed out again.
    const auto first = midi::acquireFeedPort();
    EXPECT_EQ(midi::acquireFeedPort(), first);
}

TEST(AlsaSequencerPort, OpensThePortWhereTheSystemHasASequencer)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has no ALSA sequencer (/dev/snd/seq)";
    std::string whyNot;
    const auto port = platform::AlsaSequencerPort::open("Brontal 6", "Brontal 6 Feed", whyNot);
    ASSERT_NE(port, nullptr) << whyNot;
    const std::uint8_t note[] = {0x90, 38, 100};
    EXPECT_TRUE(port->sendNow(note));
}

} // namespace
} // namespace bt6
