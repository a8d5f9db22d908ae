// The session markers that dead processes leave in the telemetry folder, and the list of what was already sent, as
// the sweep of a later session reads them. Mode 0 takes the input as a marker; any other mode as the sent list
// beside a marker of a session that died.

#include "fuzz/FuzzInput.h"
#include "telemetry/TelemetryRig.h"
#include "telemetry/sweep/DeadSessionSweep.h"

using namespace bt6;

namespace {

constexpr std::int64_t startMs = 1'797'466'219'000;

juce::String deadMarker(const juce::File& log)
{
    return R"({"hostPath":"/opt/host/Host","host":"Host","format":"VST3","version":"6.0.13",)"
           R"("releasePrefix":"brontal6@","startMs":)" +
           juce::String(startMs - 600000) + R"(,"beatMs":)" + juce::String(startMs) + R"(,"logFile":")" +
           log.getFullPathName() + R"(","crashSdk":false,"sourceCommit":"unknown","pid":4242})";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    static const auto root = juce::File(fuzz::fileOf({}, "sweep/placeholder")).getParentDirectory();
    const auto folder = root.getChildFile("Brontal 6/telemetry");
    folder.deleteRecursively();
    folder.createDirectory();

    const auto log = folder.getChildFile("log-aa.txt");
    log.replaceWithText("t  last words\n");
    const auto marker = folder.getChildFile("marker-aa.json");
    if (mode == 0) {
        marker.replaceWithData(input.data(), input.size());
    } else {
        marker.replaceWithText(deadMarker(log));
        folder.getChildFile("sent-records.txt").replaceWithData(input.data(), input.size());
    }

    test::SteppedClock clock{startMs};
    int submitted = 0;
    telem::DeadSessionSweep sweep({clock,
                                   {root, root, root, {}},
                                   [&submitted](const auto&, const juce::var& event, const auto&, int) {
                                       fuzz::expect(event.isObject(), "what is sent is an event");
                                       ++submitted;
                                       return true;
                                   },
                                   {},
                                   [](const juce::String&) {}});
    const telem::DeadSessionSweep::Session own{folder, folder.getChildFile("marker-self.json"),
                                               folder.getChildFile("log-self.txt"), "Linux", "install"};
    const telem::ScheduleLimits limits;
    for (int pass = 0; pass < 3; ++pass) {
        sweep.sweepDeadSessions(own, limits);
        clock.advanceMs(limits.recheckDelayMs + limits.recentDeathMs);
    }
    fuzz::expect(submitted <= 1, "a dead session is reported at most once");
    return 0;
}
