#include "telemetry/outbox/EnvelopePoster.h"

namespace bt6::telem {
namespace {

constexpr int answerBytesRead = 256;

} // namespace

int EnvelopePoster::post(const juce::String& address, const juce::String& headers, const juce::MemoryBlock& body)
{
    try {
        juce::WebInputStream stream(juce::URL(address).withPOSTData(body), true);
        stream.withExtraHeaders(headers).withConnectionTimeout(connectTimeoutMs);
        {
            const std::lock_guard guard(lock);
            if (cancelled)
                return 0;
            inFlight = &stream;
        }
        // Goes before the stream does, so `cancel` never reaches a stream that has gone.
        const juce::ScopeGuard release{[this] {
            const std::lock_guard guard(lock);
            inFlight = nullptr;
        }};
        if (!stream.connect(nullptr))
            return 0;
        char answer[answerBytesRead];
        stream.read(answer, answerBytesRead);
        return stream.getStatusCode();
    } catch (...) {
        return 0;
    }
}

void EnvelopePoster::cancel()
{
    const std::lock_guard guard(lock);
    cancelled = true;
    if (inFlight != nullptr)
        inFlight->cancel();
}

} // namespace bt6::telem
