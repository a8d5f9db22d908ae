#include "processor/standalone/StrandedWindowEvents.h"
#include "support/MessageLoop.h"

// The X11 headers' macros come after the test framework's names that they would change.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6 {
namespace {

/// A window that counts how often it is drawn.
class CountedWindow final : public juce::Component {
public:
    CountedWindow()
    {
        setBounds(40, 40, 200, 120);
        addToDesktop(0);
        setVisible(true);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkblue);
        ++paints;
    }

    int paints = 0;
};

/// As when another window above this one goes: the server asks for the whole window again, and a call that waits on
/// the server draws that request into the connection's queue, past the socket that JUCE waits on.
void strandAnExpose(juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x.xClearArea(display, (::Window) window.getPeer()->getNativeHandle(), 0, 0, 0, 0, True);
    x.xSync(display, False);
}

TEST(StrandedWindowEvents, AWindowUncoveredOutsideTheEventReadIsDrawnAgainWithNoFurtherEvent)
{
    CountedWindow window;
    ASSERT_TRUE(test::pumpUntil([&] { return window.paints > 0; }));
    test::pumpUntil([] { return false; }, 300);

    StrandedWindowEvents events;
    const auto before = window.paints;
    strandAnExpose(window);
    ASSERT_GT(StrandedWindowEvents::waiting(), 0);

    EXPECT_TRUE(test::pumpUntil([&] { return window.paints > before; }, 10'000));
    EXPECT_EQ(StrandedWindowEvents::waiting(), 0);
}

} // namespace
} // namespace bt6
