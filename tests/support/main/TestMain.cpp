/*
 * Runs the tests of one program, each in a fresh world that a listener builds before the test and
 * drops after it. Allocation hooks and, in GUI programs, the display are set up before any test
 * starts.
 */
#include "support/AllocationGuard.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>
#if BT6_GUI_TESTS
#include "support/gui/BareDisplay.h"

#include <juce_events/juce_events.h>
#endif

#include <optional>

namespace {

/// Gives each test its own home folder and, in the GUI programs, its own message manager.
class TestWorld final : public testing::EmptyTestEventListener {
    struct World {
        // Declared first, so it outlives the message manager.
        bt6::test::PrivateHome home;
#if BT6_GUI_TESTS
        juce::ScopedJuceInitialiser_GUI gui;
#endif
    };

    void OnTestStart(const testing::TestInfo&) override
    {
        world.emplace();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        world.reset();
    }

    std::optional<World> world;
};

} // namespace

int main(int argc, char** argv)
{
    bt6::test::installAllocationHooks();
#if BT6_GUI_TESTS
    bt6::test::prepareBareDisplay();
#endif
    testing::InitGoogleMock(&argc, argv);
    // The listener list takes ownership and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new TestWorld);
    return RUN_ALL_TESTS();
}
