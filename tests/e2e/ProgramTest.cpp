/*
 * Runs the built program without a display, and opens and closes the plugin's editor around state
 * loads and playback in one lasting host.
 */
#include "drums/Sets.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/ProgramRuns.h"
#include "support/Signals.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

TEST(Program, AnswersTheMidiProbeWithoutADisplay)
{
    // `env -u` takes DISPLAY out of the child's environment alone; the test keeps its own.
    const auto probe = platform::runProgramForOutput(
        "/usr/bin/env", {"-u", "DISPLAY", buildPath("Brontal 6"), "--bt6-midi-probe"}, 60'000, nullptr,
        platform::CollectedStreams::OutputAndErrors);
    EXPECT_TRUE(exitedCleanly(probe));
}

TEST(Program, TheHostOpensAndClosesTheEditorBetweenLoads)
{
    PluginHost host;
    host.prepare(44100.0, 512);
    const auto set = drums::writeSet(scratchPath("snare.qub"));
    for (int round = 0; round < 3; ++round) {
        // Destroyed at the end of each round, so that the next round gets a new editor from the
        // same plugin.
        const std::unique_ptr<juce::AudioProcessorEditor> window(host.plugin().createEditorIfNeeded());
        ASSERT_NE(window, nullptr);
        window->addToDesktop(0);
        window->setVisible(true);
        host.restoreState(stateOf({laneSetsChunk({{1, set}})}));
        EXPECT_TRUE(allFinite(host.play(noise(8192)).channels[0]));
        // A window 1480 wide must be 920 high, within a pixel.
        EXPECT_NEAR(window->getWidth() * 920.0 / 1480.0, window->getHeight(), 1.0);
    }
    pumpPending();
}

} // namespace
} // namespace bt6::test
