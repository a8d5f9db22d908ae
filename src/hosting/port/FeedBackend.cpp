#include "hosting/port/FeedBackend.h"

#include "platform/AlsaSequencerPort.h"

namespace bt6 {
namespace {

constexpr const char* portName = "Brontal 6 Feed";

class SequencerBackend final : public FeedBackend {
public:
    midi::FeedPresence open(std::string& whyNot) override
    {
        // Named alike, so that tools which look clients up by name find the port.
        port = platform::AlsaSequencerPort::open(portName, portName, whyNot);
        return port ? midi::FeedPresence::Usable : midi::FeedPresence::Absent;
    }

    void send(const midi::ChannelMessage& message) override
    {
        const std::uint8_t bytes[] = {message.status, message.data1, message.data2};
        if (port)
            port->sendNow(bytes);
    }

private:
    std::unique_ptr<platform::AlsaSequencerPort> port;
};

} // namespace

std::unique_ptr<FeedBackend> makeSequencerBackend()
{
    return std::make_unique<SequencerBackend>();
}

} // namespace bt6
