/*
 * Starts a Python ingest server as a child process and deals with it through files in a fresh
 * temporary folder. The server's port arrives in `port`, its requests in files numbered from 0,
 * and a `stop` file asks it to end.
 */
#include "telemetry/TelemetryRig.h"

#include "support/PrivateHome.h"

#include <thread>

namespace bt6::test {
namespace {

constexpr int pollMs = 20;
constexpr int longestWaitMs = 20000;

template <typename Done>
bool waitFor(Done done)
{
    // 1000 sleeps of 20 ms make up the 20 s limit.
    for (int waited = 0; waited < longestWaitMs; waited += pollMs) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    // Catches a condition that came true during the last sleep.
    return done();
}

} // namespace

LoopbackIngest::LoopbackIngest(juce::StringArray statuses)
    : folder(juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ingest", ""))
{
    folder.createDirectory();
    juce::StringArray command{"python3", juce::String(sourcePath("tests/telemetry/loopback_ingest.py")),
                              folder.getFullPathName()};
    command.addArray(statuses);
    // A failed start leaves `port` at 0, which isRunning reports as false.
    if (!server.start(command, 0))
        return;
    const auto portFile = folder.getChildFile("port");
    if (waitFor([&] { return portFile.existsAsFile(); }))
        port = portFile.loadFileAsString().getIntValue();
}

LoopbackIngest::~LoopbackIngest()
{
    // The server gets 5 s to end by itself before it is killed.
    folder.getChildFile("stop").create();
    if (!server.waitForProcessToFinish(5000))
        server.kill();
}

juce::Array<juce::var> LoopbackIngest::waitForPosts(int count) const
{
    waitFor([&] { return folder.getChildFile(juce::String(count - 1) + ".json").existsAsFile(); });
    juce::Array<juce::var> posts;
    // Stops at the first missing number, so posts beyond `count` are returned too.
    for (int i = 0; folder.getChildFile(juce::String(i) + ".json").existsAsFile(); ++i)
        posts.add(juce::JSON::parse(folder.getChildFile(juce::String(i) + ".json")));
    return posts;
}

juce::MemoryBlock LoopbackIngest::body(int index) const
{
    juce::MemoryBlock bytes;
    folder.getChildFile(juce::String(index) + ".body").loadFileAsData(bytes);
    return bytes;
}

juce::String LoopbackIngest::headers(int index) const
{
    return folder.getChildFile(juce::String(index) + ".headers").loadFileAsString();
}

} // namespace bt6::test
