/*
 * Picks a window size from the saved width, the display or the host, and scales the shell to
 * match. Sizes set here pass through applySize, whose flag keeps windowResized from storing them
 * as the user's choice. While a host room is set, the shell is laid out to fill it; otherwise it
 * keeps its design size and is only scaled. Leaving a room goes back to the saved size.
 */
#include "ui/editor/window/WindowSizer.h"

#include "core/log/Log.h"
#include "ui/shell/frame/FrameMetrics.h"

namespace bt6::ui::editor {
namespace {

using shell::designHeight;
using shell::designWidth;

constexpr std::uint16_t traceSizeRestored = 1856, traceFittedToDisplay = 1857;

int heightFor(int width)
{
    return static_cast<int>(std::lround(static_cast<double>(width) * designHeight / designWidth));
}

int scalePercent(int width)
{
    return static_cast<int>(std::lround(100.0 * width / designWidth));
}

// Heights from 480 to 600 keep the scale at 1, shorter rooms shrink it and taller ones enlarge it,
// unless the width allows less. A room of 1520 by 500 gets min(1, 0.8) = 0.8, one of 2400 by 720
// gets min(1.2, 1.26) = 1.2.
double roomScale(int width, int height)
{
    constexpr double fullWidth = 1900.0, fullHeight = 600.0, leastFullHeight = 480.0, smallest = 0.5, largest = 1.6;
    const double byHeight = height >= fullHeight ? height / fullHeight : std::min(1.0, height / leastFullHeight);
    return std::clamp(std::min(byHeight, width / fullWidth), smallest, largest);
}

} // namespace

void WindowSizer::restoreWindowSize()
{
    const auto& settings = shell.viewState;
    // Starts from an empty request, so that without a saved width nothing from an earlier call is
    // left over.
    sizeRequest = {};
    if (settings.containsKey("ui.window.w"))
        sizeRequest = {settings.getIntValue("ui.window.w", designWidth),
                       settings.getIntValue("ui.window.deliberate", 0) == 1};

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto total = display != nullptr ? display->totalArea : juce::Rectangle<int>();
    const auto usable = display != nullptr ? display->userArea : juce::Rectangle<int>();
    const auto fit = computeStageWindow(sizeRequest, usable.getWidth(), usable.getHeight());
    applyWidth(fit.width);

    window.setResizable(true, false);
    auto& limits = *window.getConstrainer();
    limits.setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    limits.setSizeLimits(StageWindow::narrowest, heightFor(StageWindow::narrowest), StageWindow::widest,
                         heightFor(StageWindow::widest));

    // 1 when the display is too small, 2 when the fit is only below the minimum, otherwise 0.
    const int shortfall = fit.displayTooSmall ? 1 : 2 * fit.belowMinimum;
    log::trace(traceSizeRestored, {total.getWidth(), total.getHeight(), usable.getWidth(), usable.getHeight(),
                                   sizeRequest.width.value_or(-1), sizeRequest.deliberate, fit.deliberate, fit.width,
                                   scalePercent(fit.width), shortfall, fit.fittedWidth});
}

void WindowSizer::fitToDisplayOnce()
{
    if (fittedToDisplay || !hostRoom.isOrigin() || hostResizesWindow || !window.isShowing() ||
        window.getScreenBounds().isEmpty())
        return;

    // Set before the checks below, so the one attempt is used up even when they turn it down.
    fittedToDisplay = true;
    const int width = window.getWidth();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds());
    // A width other than the applied one was set by the user or the host and is left alone. After
    // a user's resize appliedWidth is 0, which no showing window matches.
    if (width != appliedWidth || display == nullptr || display->userArea.isEmpty())
        return;

    const auto total = display->totalArea, usable = display->userArea;
    const int fitted = computeStageWindow(sizeRequest, usable.getWidth(), usable.getHeight()).width;
    if (fitted != width) {
        applyWidth(fitted);
        log::trace(traceFittedToDisplay,
                   {total.getWidth(), total.getHeight(), usable.getWidth(), usable.getHeight(), width, fitted});
    }
}

void WindowSizer::applyWidth(int width)
{
    // Stored before the resize, because windowResized compares the window with it.
    appliedWidth = width;
    applySize(width, heightFor(width));
}

void WindowSizer::applySize(int width, int height)
{
    const juce::ScopedValueSetter applying(applyingSize, true);
    window.setSize(width, height);
    // JUCE calls no resized() when the size stays the same, yet the shell must still be laid out
    // again, for instance when a room of the window's present size begins.
    windowResized();
}

void WindowSizer::windowResized()
{
    if (window.getBounds().isEmpty())
        return;
    if (!hostRoom.isOrigin())
        return fillRoom();

    shell.setBounds(0, 0, designWidth, designHeight);
    shell.setTransform(juce::AffineTransform::scale(static_cast<float>(window.getWidth()) / designWidth));
    if (!applyingSize && window.getWidth() != appliedWidth)
        rememberUsersSize();
}

void WindowSizer::fillRoom()
{
    const double scale = roomScale(window.getWidth(), window.getHeight());
    // The bounds are divided by the scale that the transform multiplies back. A window of 950 by
    // 240 has scale 0.5, so the shell is laid out at 1900 by 480 and drawn at half size.
    shell.setBounds(0, 0, juce::roundToInt(window.getWidth() / scale), juce::roundToInt(window.getHeight() / scale));
    shell.setTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
}

// A size that the constrainer would not allow is a host's doing.
void WindowSizer::rememberUsersSize()
{
    // Leaves space for rounding, since heightFor gives whole pixels.
    constexpr int tolerancePixels = 2;
    const int width = window.getWidth(), height = window.getHeight();
    if (width < StageWindow::narrowest || width > StageWindow::widest ||
        std::abs(height - heightFor(width)) > tolerancePixels)
        return;

    appliedWidth = 0;
    auto& settings = shell.viewState;
    settings.setValue("ui.window.w", width);
    settings.setValue("ui.window.h", height);
    settings.setValue("ui.window.deliberate", 1);
    settings.setValue("ui.scale", scalePercent(width));
}

void WindowSizer::setHostRoom(int width, int height, bool valid)
{
    constexpr double leastAspect = 2.4;
    // A room 500 high must be at least 1200 wide.
    const bool usable = valid && height > 0 && width >= leastAspect * height;
    const auto room = usable ? juce::Point(width, height) : juce::Point<int>();
    // Repeating the same room does nothing, nor does an unusable one while there is none. The new
    // room is in place before any sizing below, since windowResized chooses its layout by it.
    if (std::exchange(hostRoom, room) == room)
        return;

    shell.setRoomMode(usable);
    if (usable)
        applySize(width, height);
    else
        restoreWindowSize();
}

void WindowSizer::setHostFrame(int width, int height, bool hostResizes)
{
    hostResizesWindow = hostResizes;
    shell.setGripSuppressed(hostResizes);
    // Bypasses applyWidth, so appliedWidth keeps the width chosen here and the host's size is not
    // saved as the user's.
    if (hostResizes && width > 0 && height > 0)
        applySize(width, height);
}

} // namespace bt6::ui::editor
